/*
 * Gives the ODBC tests their data sources and a direct way to run SQL, past the classes under
 * test. A global test environment writes the ini files, the source directory and the settings
 * before the first test, and stops the MariaDB server after the last. Adding a source extends the
 * text in gSources and rewrites odbc.ini from it; a MariaDB source also gets its name and
 * credentials as directory lines. Exec and Query call the driver manager themselves, each over a
 * new connection that closes when its Handles object goes out of scope.
 */
#include "odbc/odbctestsupport.h"

#include <gtest/gtest.h>
#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <mutex>

#include "testlib/mariadbserver.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/config.h"
#include "weblib/misc.h"
#include "weblib/odbc/sqldirectory.h"

namespace odbctest {
namespace {

const char kDriverFolder[] = "/usr/lib/x86_64-linux-gnu/odbc/";
// A zone with daylight saving, whose repeated hour the tests copy.
const char kBerlin[] = "Europe/Berlin";

// Guards gSources and the two files that grow while tests run, odbc.ini and sqldir.
std::mutex gLock;
std::string gSources;  // odbc.ini text

// Writes the complete text each time, so the file holds the sources added so far. Code that
// changes gSources calls this with gLock held.
void WriteIni() { testenv::WriteFile(Folder() + "/odbc.ini", gSources); }

// Runs before any test: ini files, directory file and the settings that name it.
class Setup : public testing::Environment {
  public:
    void SetUp() override {
        std::string folder = Folder();
        mkdir(folder.c_str(), 0700);
        testenv::WriteFile(folder + "/odbcinst.ini",
                           std::string("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=") +
                               kDriverFolder + "libsqlite3odbc.so\nDontDLClose=1\n\n" +
                               "[MariaDB]\nDescription=MariaDB Connector/ODBC\nDriver=" +
                               kDriverFolder + "libmaodbc.so\nDontDLClose=1\n");
        WriteIni();
        // The drivers load the installer library for their ini files and the driver manager
        // unloads it with them; loaded by the binary itself it stays, so that what it keeps
        // for the process shows under its name to the leak checker.
        UWORD mode = 0;
        SQLGetConfigMode(&mode);
        // The driver manager finds its ini files through these variables, so they must be set
        // before the first connection.
        setenv("ODBCSYSINI", folder.c_str(), 1);
        setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
        std::string directory = folder + "/sqldir";
        testenv::WriteFile(directory, "# test data sources\n");
        // The lines added later carry user names and passwords, so only the owner gets access.
        chmod(directory.c_str(), 0600);
        std::string settings = folder + "/settings.ini";
        testenv::WriteFile(settings, std::string(kConfigOdbcSqlDir) + "=" + directory + "\n");
        config_ = std::make_unique<Config>(settings);
        // gConfig does not own the settings; they live as long as this object does.
        gConfig = config_.get();
    }
    void TearDown() override;

  private:
    std::unique_ptr<Config> config_;
};

// Registered while globals are initialized, so a test program that links this code needs no call
// of its own. Googletest takes ownership of the object.
testing::Environment* const gSetup = testing::AddGlobalTestEnvironment(new Setup);

// Releases in the order that ODBC demands: disconnect, free the connection, then free the
// environment. Pass it by reference, since a copy would free the same handles twice.
struct Handles {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    ~Handles() {
        if (dbc) {
            SQLDisconnect(dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        }
        if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
};

// Diagnostic records are numbered from 1. At most four are read, and the first number without a
// record ends the loop. The handle must still be allocated, so callers collect the text before
// freeing it.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::string text;
    for (SQLSMALLINT i = 1; i < 5; ++i) {
        // Five characters of SQLSTATE and the terminator.
        SQLCHAR state[6] = {0};
        SQLCHAR message[512] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(
                SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length))) {
            break;
        }
        text += std::string(reinterpret_cast<char*>(state)) + " " +
                reinterpret_cast<char*>(message) + "; ";
    }
    return text;
}

bool Connect(Handles& h, const std::string& dsn, const std::string& user,
             const std::string& password, std::string* error) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h.env);
    // The version has to be declared before a connection handle can be allocated from this
    // environment.
    SQLSetEnvAttr(h.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, h.env, &h.dbc);
    auto text = [](const std::string& s) {
        return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str()));
    };
    // An empty user or password is passed as null, that is, as not given, and not as a text of
    // length zero.
    SQLRETURN rc = SQLConnect(h.dbc, text(dsn), SQL_NTS, user.empty() ? nullptr : text(user),
                              SQL_NTS, password.empty() ? nullptr : text(password), SQL_NTS);
    if (!SQL_SUCCEEDED(rc)) {
        if (error) *error = "connect " + dsn + ": " + Diagnostics(SQL_HANDLE_DBC, h.dbc);
        // Freed and reset here so that the destructor does not try to disconnect a connection that
        // was never made. The environment is left to the destructor.
        SQLFreeHandle(SQL_HANDLE_DBC, h.dbc);
        h.dbc = SQL_NULL_HDBC;
        return false;
    }
    return true;
}

// The process's server, started on first demand and reachable under two data sources.
class ProcessServer {
  public:
    // Later calls return the same information without a second start. A failure is kept too, and
    // each later caller gets the same reason without another attempt. This has no lock of its own
    // and relies on StartMariaDb for that.
    const MariaDb* Start(std::string* reason) {
        if (started_) return &info_;
        if (failure_.empty())
            failure_ = server_.Start(Folder() + "/mariadb", {"rhtest", "rhtest2"}, {kBerlin});
        if (!failure_.empty()) {
            *reason = failure_;
            return nullptr;
        }
        info_.user = server_.user();
        info_.password = server_.password();
        info_.dsn = "rhmaria";
        info_.dsn2 = "rhmaria2";
        info_.laxDsn = "rhmarialax";
        info_.berlinDsn = "rhmariaberlin";
        info_.berlinDsn2 = "rhmaria2berlin";
        // Sessions that start as a server set up with sql_mode '', or in a zone, starts them.
        const std::string berlin = std::string("INITSTMT=SET time_zone='") + kBerlin + "'\n";
        // The rows refer to the names in info_ instead of copying them, so info_ must be filled
        // before this table.
        const struct {
            const std::string& dsn;
            const char* database;
            std::string settings;
        } sources[] = {{info_.dsn, "rhtest", ""},
                       {info_.dsn2, "rhtest2", ""},
                       {info_.laxDsn, "rhtest", "INITSTMT=SET SESSION sql_mode=''\n"},
                       {info_.berlinDsn, "rhtest", berlin},
                       {info_.berlinDsn2, "rhtest2", berlin}};
        for (const auto& source : sources) {
            AddMariaDbSource(source.dsn, server_, source.database, source.settings);
        }
        // Set last, so the short way out above is open only once the sources have been added.
        started_ = true;
        return &info_;
    }

    void Stop() { server_.Stop(); }

  private:
    testenv::MariaDbServer server_;
    bool started_ = false;
    std::string failure_;
    MariaDb info_;
};

ProcessServer gMariaDb;

// Defined here because it needs gMariaDb, which is declared after the class.
void Setup::TearDown() { gMariaDb.Stop(); }

}  // namespace

std::string Folder() { return testenv::Root() + "/odbc"; }

std::string AddSqliteSource(const std::string& dsn) {
    std::string file = Folder() + "/" + dsn + ".sqlite";
    // Removes a database left under this name, so that the source begins with an empty one.
    unlink(file.c_str());
    AddSqliteAlias(dsn, file);
    return file;
}

// Called directly, this gives one database file a second data source name.
void AddSqliteAlias(const std::string& dsn, const std::string& path) {
    std::lock_guard<std::mutex> guard(gLock);
    gSources +=
        "[" + dsn + "]\nDriver=SQLite3\nDatabase=" + path + "\nSyncPragma=OFF\nTimeout=10000\n\n";
    WriteIni();
}

void AddMariaDbSource(const std::string& dsn, const testenv::MariaDbServer& server,
                      const std::string& database, const std::string& settings) {
    {
        // The lock is confined to this block because AddDirectoryLine takes it again, and a
        // std::mutex locked twice by one thread would hang.
        std::lock_guard<std::mutex> guard(gLock);
        gSources += "[" + dsn +
                    "]\nDriver=MariaDB\nSERVER=127.0.0.1\nPORT=" + std::to_string(server.port()) +
                    "\nDATABASE=" + database + "\n" + settings + "\n";
        WriteIni();
    }
    AddDirectoryLine("dsn.name." + dsn + "=" + dsn);
    AddDirectoryLine("dsn.userid." + dsn + "=" + server.user());
    // The password goes through Rot13 for the directory. Neither it nor the user name is put into
    // the ini section by this function itself.
    AddDirectoryLine("dsn.password." + dsn + "=" + Rot13(server.password()));
}

void AddDirectoryLine(const std::string& line) {
    std::lock_guard<std::mutex> guard(gLock);
    {
        // The inner block closes the stream, so the line has reached the file before the directory
        // is loaded again.
        std::ofstream out(Folder() + "/sqldir", std::ios::app);
        out << line << "\n";
    }
    // Read at once, not after the directory's minute.
    SQLDirectory::instance().load();
}

// Runs the statements in order over one connection and stops at the first failure, whose text and
// diagnostics go to error if that is not null.
bool Exec(const std::string& dsn, const std::vector<std::string>& statements, std::string* error,
          const std::string& user, const std::string& password) {
    Handles h;
    if (!Connect(h, dsn, user, password, error)) return false;
    for (const std::string& sql : statements) {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, h.dbc, &stmt);
        SQLRETURN rc = SQLExecDirect(
            stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
        // An update or delete that matches no row returns SQL_NO_DATA, which counts as success
        // here.
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            if (error) *error = sql + ": " + Diagnostics(SQL_HANDLE_STMT, stmt);
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            return false;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
    return true;
}

// Returns one string per row with the columns joined by a bar, such as 1|Lions|3. Failures to
// connect or execute come back as a row beginning with ERROR, so a comparison with expected rows
// fails and shows the cause.
std::vector<std::string> Query(const std::string& dsn, const std::string& sql,
                               const std::string& user, const std::string& password) {
    std::vector<std::string> rows;
    Handles h;
    std::string error;
    if (!Connect(h, dsn, user, password, &error)) return {"ERROR " + error};
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, h.dbc, &stmt);
    SQLRETURN rc =
        SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    if (!SQL_SUCCEEDED(rc)) {
        rows.push_back("ERROR " + Diagnostics(SQL_HANDLE_STMT, stmt));
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return rows;
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    while (SQL_SUCCEEDED(SQLFetch(stmt))) {
        std::string row;
        for (SQLUSMALLINT c = 1; c <= columns; ++c) {
            // Each value is read as text with a single call, which leaves room for 4095 bytes and
            // the terminator.
            char value[4096] = {0};
            SQLLEN indicator = 0;
            SQLGetData(stmt, c, SQL_C_CHAR, value, sizeof value, &indicator);
            if (c > 1) row += "|";
            // The indicator has to be asked, because a null would otherwise look like an empty
            // text.
            row += indicator == SQL_NULL_DATA ? std::string("NULL") : std::string(value);
        }
        rows.push_back(row);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return rows;
}

// Sets only what describes a column. Buffer, C type and maxlen keep the defaults of FieldData
// until a test sets them.
FieldData Column(const char* name, int number, int sqltype, int precision, int scale,
                 int nullable) {
    FieldData column;
    column.name = name;
    column.colNum = number;
    column.sqltype = sqltype;
    column.precision = precision;
    column.scale = scale;
    column.nullable = nullable;
    return column;
}

const MariaDb* StartMariaDb(std::string* reason) {
    // Lets simultaneous callers wait for one start. It cannot be gLock, which is taken during the
    // start when the sources are added.
    static std::mutex startLock;
    std::lock_guard<std::mutex> guard(startLock);
    return gMariaDb.Start(reason);
}

}  // namespace odbctest
