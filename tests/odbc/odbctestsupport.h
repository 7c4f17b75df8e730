#pragma once

// Real data sources for the ODBC tests.
//
// Before anything else of the binary runs, the driver manager is pointed at an odbcinst.ini
// and an odbc.ini of the test's own (ODBCSYSINI/ODBCINI in <root>/odbc), a data-source
// directory file is written there (mode 0600) and a settings file names it. SQLite data
// sources use Debian's SQLite ODBC driver over a fresh database file; a MariaDB server is
// started on demand on 127.0.0.1 (a free port, a temporary data folder, the zone
// Europe/Berlin in its zone tables) and stopped when the process ends.
//
// The raw helpers talk ODBC directly, so tests can set up and check tables without the layer
// under test.

#include <string>
#include <vector>

#include "testlib/mariadbserver.h"
#include "weblib/odbc/fielddata.h"

namespace odbctest {

// The folder holding the ini files and databases.
std::string Folder();

// Adds (or replaces) a SQLite data source named dsn over a new database file; its path.
std::string AddSqliteSource(const std::string& dsn);
// Adds a SQLite data source named dsn over the existing database file at path.
void AddSqliteAlias(const std::string& dsn, const std::string& path);

// Adds a data source named dsn for a database of a MariaDB server, with its credentials in the
// directory; settings are more odbc.ini lines ("KEY=value\n").
void AddMariaDbSource(const std::string& dsn, const testenv::MariaDbServer& server,
                      const std::string& database, const std::string& settings = "");

// Adds a directory entry: dsn.<field>.<name>=value lines appended to the directory file.
void AddDirectoryLine(const std::string& line);

// Runs each statement on the data source through raw ODBC; false (with the reason in
// *error) on the first failure.
bool Exec(const std::string& dsn, const std::vector<std::string>& statements,
          std::string* error = nullptr, const std::string& user = "",
          const std::string& password = "");
// The rows of a query, each row's values joined by "|" (NULL as "NULL").
std::vector<std::string> Query(const std::string& dsn, const std::string& sql,
                               const std::string& user = "", const std::string& password = "");

// The MariaDB server of this process: started on first call. The data-source name it is
// reachable under with the directory's credentials, or "" with *reason set.
struct MariaDb {
    std::string dsn;   // ODBC data-source name (credentials in the directory)
    std::string dsn2;  // the same server's second database
    // dsn's database in sessions that start with sql_mode '', as on a server set up so
    std::string laxDsn;
    // dsn's and dsn2's databases in sessions whose time zone is Europe/Berlin, as on a server
    // whose system zone it is: its repeated hour at the end of summer time reads twice
    std::string berlinDsn;
    std::string berlinDsn2;
    std::string user;  // for raw helpers
    std::string password;
};
const MariaDb* StartMariaDb(std::string* reason);

// A column description as a driver would give it.
FieldData Column(const char* name, int number, int sqltype, int precision, int scale = 0,
                 int nullable = SQL_NULLABLE);

}  // namespace odbctest
