#pragma once

// One SQL statement: prepare, bind, step, read columns by name, finalize.
//
// This is the only place that touches raw SQLite statements. The statement text is a literal;
// every value goes in through Bind. Columns are found by name without regard to case; a
// column the result does not have reads as "" or 0, and so does NULL. The result's column names
// are read once per prepared statement, and each name asked for is resolved to its index once:
// reading a row costs no search.
//
// Failures (prepare, bind or step) are logged once, at the first failure, as
//     "<prefix> <statement>\n<SQLite's message>"   (or "<prefix> <statement>" without one)
// at the given level, with the source file and line of the code that made the statement.
// A null prefix logs nothing; the caller may then call LogFailure itself.
//
//     SqlStatement st("select * from games where tdrri=?", "Unable to read db");
//     st.Bind(1, index);
//     while (st.Next()) name = st.GetText("tournament");
//     if (st.Failed()) return false;
//
// The statement belongs to the thread that made it; the connection must stay open (for
// gDatabase: the bracket must stay open) until the statement is destroyed.

#include <sqlite3.h>

#include <cstdint>
#include <source_location>
#include <string>
#include <vector>

class SqlConnection;

class SqlStatement {
  public:
    // Prepares sql on the shared connection gDatabase; the caller holds a bracket.
    explicit SqlStatement(const char* sql, const char* failurePrefix = "Unable to read db",
                          const char* level = "ERROR",
                          std::source_location site = std::source_location::current());
    // Prepares sql on the given connection (null: the statement fails as "not open").
    SqlStatement(sqlite3* db, const char* sql, const char* failurePrefix = "Unable to read db",
                 const char* level = "ERROR",
                 std::source_location site = std::source_location::current());
    SqlStatement(const SqlConnection& connection, const char* sql,
                 const char* failurePrefix = "Unable to read db", const char* level = "ERROR",
                 std::source_location site = std::source_location::current());
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // Parameters are numbered from 1. False (and the statement failed) on a bad index.
    bool Bind(int index, const std::string& value);
    bool Bind(int index, const char* value) { return Bind(index, std::string(value)); }
    bool Bind(int index, int64_t value);
    bool Bind(int index, int value) { return Bind(index, static_cast<int64_t>(value)); }
    bool BindNull(int index);

    // Steps to the next row. True: a row is ready for the Get calls. False: no more rows,
    // or the statement failed (see Failed).
    bool Next();
    // Steps to the end, for statements that return no rows; a row that comes anyway is
    // logged ("What are we doing here!"). True when the statement succeeded.
    bool Run();

    // The current row's column of that name (case-insensitive).
    bool HasColumn(const char* name) const;
    std::string GetText(const char* name) const;
    int GetInt(const char* name) const;
    int64_t GetInt64(const char* name) const;

    bool Failed() const { return failed_; }
    // SQLite's result code and message of the failure (SQLITE_OK and "" before one).
    int ErrorCode() const { return errorCode_; }
    const std::string& ErrorMessage() const { return errorMessage_; }
    // Rows changed by the statement once it has run.
    int Changes() const;
    const char* Text() const { return sql_; }

    // Logs the failure as described above, at the given level and with the given prefix.
    void LogFailure(const char* level, const char* prefix,
                    std::source_location site = std::source_location::current()) const;

  private:
    void Prepare();
    void Fail(int code);
    int ColumnIndex(const char* name) const;
    int FindColumn(const char* name) const;

    // A name asked for (the caller's pointer, checked against the text on every use, since a
    // caller's buffer may be reused for another name) and the column it resolved to.
    struct ResolvedName {
        const char* name;
        int column;
    };

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    const char* sql_;
    const char* failurePrefix_;
    const char* level_;
    std::source_location site_;
    bool failed_ = false;
    bool done_ = false;
    int errorCode_ = SQLITE_OK;
    std::string errorMessage_;
    // The result's column names in lower case, read at the first lookup.
    mutable std::vector<std::string> columnNames_;
    mutable bool columnNamesRead_ = false;
    mutable std::vector<ResolvedName> resolved_;
};
