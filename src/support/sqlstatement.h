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
//
// Statements made on gDatabase (the constructor without a connection) stay prepared when they
// are destroyed: the next statement of the same text on that connection takes the prepared
// one (reset, its parameters cleared) instead of compiling the text again, since the office
// reads thousands of games with the same few statements. At most kKeptStatements texts are
// kept. Whoever closes gDatabase calls ForgetSharedStatements first; like the statements
// themselves, both are used only by the holder of the database lock.

#include <sqlite3.h>

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

class SqlConnection;

class SqlStatement {
  public:
    static constexpr size_t kKeptStatements = 32;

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

    // For loops over many rows: the index of the column of that name (-1 when the result has
    // none), found once before the loop, and the current row's column at that index, read
    // without a lookup (-1 reads as "" or 0). The view stays valid until the next Next.
    int Column(const char* name) const { return ColumnIndex(name); }
    std::string GetTextAt(int column) const { return std::string(GetTextViewAt(column)); }
    std::string_view GetTextViewAt(int column) const;
    int GetIntAt(int column) const;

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

    // Finalizes the statements kept prepared on gDatabase; called before gDatabase closes.
    static void ForgetSharedStatements();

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
    // Made on gDatabase: the prepared statement is kept for the next one of the same text.
    bool shared_ = false;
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
