#pragma once

// The picture of one table in one ODBC data source: the data source's settings, the table's
// column descriptions and its primary-key columns, read through an SQLrecord. The table
// converter (converttable.h) builds a copy of a table from it and the comparison
// (comparetabledata.h) checks two tables against each other with it.
//
// Diagnostics go to standard output (most only with verbose); ODBC failures are logged. The
// password is held in memory only and never printed or logged. A TableData is a plain value
// that owns copies of its column descriptions; it is used on one thread at a time.

#include <map>
#include <string>
#include <vector>

#include "weblib/odbc/columnhelpers.h"
#include "weblib/odbc/fielddata.h"
#include "weblib/odbc/keydataobj.h"

class SQLrecord;

class TableData {
  public:
    TableData();

    // Describes the table of the data source: 0, or -1 (logged) when the table cannot be
    // read. Missing primary-key information only prints a line.
    int init(const std::string& dataSourceName, const std::string& tableName);
    // Copies the cursor's data-source settings and counts its result columns (throws the
    // cursor's SQLexception on a driver error).
    void loadFrom(SQLrecord& cursor);
    // Appends the table's primary-key columns to keys: 0, or -1 (logged).
    int GetPrimaryKeys(const std::string& tableName, const std::string& dataSourceName);

    // Recognises the one extra "defprimkey" column of a DB2 copy; n becomes the number of
    // columns to compare.
    bool checkDefKey(const TableData& other, int& n, bool verbose) const;
    // Whether the two descriptions match (columns, as match says, then keys). The reason they
    // differ is printed when verbose and appended to reason when given.
    bool compare(const TableData& other, bool verbose, std::string* reason = nullptr,
                 ColumnMatch match = ColumnMatch::kDescription) const;
    void print() const;

    // Creates a table of this structure in the destination data source and fills dst from
    // it: 0, or -1 after the reason is printed and logged. An existing table is dropped and
    // created anew only with dropExisting, and only when it is the reason the create failed.
    int createDuplicate(TableData& dst, const std::string& dataSourceName, bool charToVarchar,
                        bool defaultKey, bool dropExisting, bool verbose);
    // Appends the definition of column i to text: 0, or -1 (text unchanged) when its type
    // has no type word or its name cannot be written into a statement. The name is written as
    // QuoteIdentifier does with the destination driver's quote and letter case (no quote: a
    // name that is not a plain word is refused). On a MySQL-family destination (its DBMS
    // name) a time stamp becomes "datetime(n)", or "timestamp(n)" (nullable: " null") where
    // it is a MySQL-family TIMESTAMP, which keeps an instant, and a time "time(n)", n the
    // source's fraction digits (FractionDigits; none: no parentheses); a yes/no column (BIT)
    // becomes "bit(1)" and a 4-byte REAL "float", as the server describes them again; an
    // unsigned whole or decimal column gets " unsigned" and a text column " character set
    // utf8mb4".
    int columnDef(int i, std::string& text, bool charToVarchar, bool verbose, bool removeBlanks,
                  const std::string& quote = std::string(), NameCase fold = NameCase::kKept,
                  const std::string& destinationDbms = std::string()) const;
    // The fraction digits of a second that the values of a time or time-stamp column of this
    // table may hold: its scale, at most 6; 6 on SQLite, which keeps any.
    int FractionDigits(const FieldData& column) const;

    // Whether a DBMS name marks DB2 ("DB2" at its start, letter case ignored).
    static bool IsDB2(const std::string& dbms);

    std::string DBMS;
    std::string Dsn;
    std::string Schema;
    std::string TableN;
    std::string User;
    std::string Pass;
    int requireupd = 0;
    int usegrave = 0;
    int noPosUpdate = 0;
    int noPosDelete = 0;
    int db2PosUpdate = 0;
    int db2PosDelete = 0;
    int fixFieldNames = 0;
    int maxCol = 0;
    std::vector<FieldData> columns;
    std::vector<KeyDataObj> keys;
    std::map<int, std::string> SqlText2Type;
};

// Appends the names of the data source's tables (lower case) to names: 0, or -1 (logged).
int ListTableNames(const std::string& dataSourceName, std::vector<std::string>& names);
