#pragma once

// A cursor on one ODBC data source: its connection (shared through the pool or its own), one
// scrollable statement, the column buffers bound to it, and the insert, update and delete
// statements that work through those buffers.
//
// Calling order: construct, select (or a catalog operation), bind columns, scroll and read
// or change rows, close, then select again or destroy. A record belongs to one thread at a
// time; records on different threads may share a pooled connection.
//
// Failures throw a pointer to an SQLexception made with new (the catcher deletes it); ODBC
// diagnostics are logged. Values of inserted, updated and deleted rows are always bound
// parameters; table and column names that the record itself writes into statement text must
// pass IsSafeIdentifier, else the operation throws "Invalid identifier <name>", and are quoted
// with the driver's identifier quote, where it has one, so that reserved words stay names
// (quoteName). Statement text
// that a caller passes to select or deleteRecord is the caller's own SQL and runs as given
// (after the driver rewriting below); it must never be built from outside input.
//
// Names: a data-source name is lower-cased, cut to 119 characters and looked up in the
// data-source directory (sqldirectory.h), which may supply the real data-source name, a
// schema, the user id and the password. No password is ever logged.

#include <sql.h>
#include <sqlext.h>

#include <map>
#include <string>
#include <vector>

#include "weblib/odbc/columnhelpers.h"
#include "weblib/odbc/fielddata.h"

class SQLconnect;
class SQLexception;

class SQLrecord {
  public:
    // Which connection a record uses: the pool's (or its own when the data source is in the
    // own-connection list), or always one of its own, for work in transactions of its own, or
    // one of its own on which a forward-only cursor reads its rows as it goes: SQLite's driver
    // holds a whole result in memory unless told at connect time (StepAPI=1), which is done
    // when the name can stand in a connection string (IsPlainDataSourceName) and the directory
    // gives no user id or password.
    enum class Connection { kPooled, kOwn, kStreaming };

    explicit SQLrecord(std::string dataSourceName);
    SQLrecord(std::string dataSourceName, std::string userId, std::string password);
    SQLrecord(std::string dataSourceName, Connection connection);
    // Closes an open cursor (failures are logged only) and gives the connection back.
    ~SQLrecord();
    SQLrecord(const SQLrecord&) = delete;
    SQLrecord& operator=(const SQLrecord&) = delete;

    // --- statements -------------------------------------------------------------------
    // Runs text on a new cursor statement. The record's table (for insert, update, delete)
    // becomes the part of table after its first "."; an empty text selects every row of
    // table. Grave accents become blanks (kept on drivers that use them, and on drivers
    // whose identifier quote is the grave accent, so that names quoted by quoteName survive),
    // " for update of ..." is cut after " for update", and with a schema the table list is
    // qualified.
    void select(std::string table, std::string text);
    // The text select would run for these arguments (it also sets the record's table).
    std::string statementText(const std::string& table, std::string text);
    // A catalog cursor over the data source's tables of type "TABLE".
    void GetTableNames();
    // A catalog cursor over the primary-key columns of table.
    void GetPrimaryKeys(std::string table);

    void first();
    void next();
    void prior();
    void last();
    void absolute(int row);
    void relative(int offset);
    bool isEof() const { return eof_; }
    bool isDeleted() const { return deleted_; }
    bool isOpen() const { return cursorOpen_; }
    // The SQL states ("01004 01S07") of the last fetch or insert when it succeeded with
    // information, "" otherwise: how a caller learns that a value was cut or rounded.
    const std::string& lastInfoStates() const { return lastInfoStates_; }

    // Inserts one row made of the bound buffers; the row count: 0 when the table did not take
    // the row although the statement succeeded (a conflict clause IGNORE, a value MariaDB
    // refuses with a warning only), -1 when the driver cannot count. The statement is prepared
    // once and executed again for each row until the columns are bound anew or the record
    // closed. A bound column's C type (FieldData::ctype, with its buffer large enough for
    // each) may change from one row to the next, so that a column that keeps each value's
    // kind (SQLite, no declared type) gets an integer, a real, a text or a blob as it is: the
    // parameter is bound anew in the row's type.
    SQLLEN insert();
    // Rows in batches. SQLite's driver compiles a statement anew at every execution, so there
    // one statement "INSERT INTO t (names) VALUES (?,...),(?,...)..." takes several rows at
    // once and saves most of the work. A driver that takes parameter arrays
    // (SQL_PARAM_ARRAY_ROW_COUNTS) gets the rows of a batch as arrays of one prepared INSERT
    // (SQL_ATTR_PARAMSET_SIZE), 100 at a time, which MariaDB's sends to the server in one
    // round trip. Either is one statement, which a transactional table takes whole or not at
    // all, so a batch that fails has inserted nothing and its rows can be inserted one by one.
    // Other drivers get batches of one row (use insert). The staged rows are copies of the
    // bound buffers; binding columns anew or closing the record drops them.
    //
    // The rows a full batch holds for the bound columns on this driver (1: no batches).
    int batchRows() const;
    // Copies the bound buffers, their indicators and their C types as the next staged row; the
    // number of staged rows. Throws for a text longer than its buffer (nothing staged).
    int stageRow();
    int stagedRows() const { return staged_; }
    // Inserts a full batch of staged rows with one statement: the rows the table took, by the
    // statement's row count (all of them when the driver cannot count). 0 when the statement
    // failed or the table took no row (or the batch is not full): the rows stay staged, to be
    // put back one by one (unstageRow) and inserted alone, as they are when a parameter array
    // would hold values of two C types. Otherwise the batch is emptied; when the table took
    // fewer rows than staged, which ones it passed over is not known. Throws when the
    // connection is lost (isConnectionLost).
    SQLLEN insertStaged();
    // Copies staged row r back into the bound buffers, indicators and C types.
    void unstageRow(int r);
    void clearStaged() { staged_ = 0; }

    // Autocommit on or off for the record's connection, and the commit of its open work.
    // Meant for a record with a connection of its own: on a shared connection the
    // transaction would take in the other records' statements. Both throw on failure; a
    // transaction must be ended before the record is destroyed.
    void setAutoCommit(bool on);
    void commit();
    // Writes the updateable bound buffers to the cursor's current row; the row count. With
    // noPosUpdate set there is no way to address the row: it throws.
    SQLLEN update();
    // "CURRENT OF " deletes the current row (positioned, or by its values when noPosDelete
    // is set); another text is the caller's where condition; "" deletes every row.
    SQLLEN deleteRecord(std::string condition);
    // Frees the statements and the columns (and the buffers the record allocated).
    void close();

    // --- columns ----------------------------------------------------------------------
    void bindField(const FieldBinding& binding);
    // Binds every column (but "defprimkey") to buffers the record allocates by SQL type.
    void bindAll();
    // New descriptions owned by the caller, or nullptr.
    FieldData* describeColumn(int number);
    FieldData* describeColumn(const std::string& name);
    FieldData* findColumn(const std::string& name);
    SQLSMALLINT numResultCols();
    std::string normalizeName(const std::string& name) const;
    bool hasColumn(const std::string& name) const;
    void listColumns() const;

    // The bound buffer; a NULL value reads as its type's default while the indicator stays
    // SQL_NULL_DATA. nullptr (logged) for a name that is not bound.
    void* getFieldBuffer(const std::string& name, SQLLEN& indicator);
    void* getFieldBuffer(const std::string& name);
    void* getColumnBuffer(int number, SQLLEN& indicator);
    void* getColumnBuffer(int number);
    // Copies length bytes (cut to the buffer, logged) into the bound buffer: 0, or -1.
    int setField(const std::string& name, const void* data, int length, SQLLEN indicator);
    int setField(const std::string& name, const void* data, int length);
    int setColumn(int number, const void* data, int length, SQLLEN indicator);
    int setColumn(int number, const void* data, int length);
    FieldData* getField(const std::string& name);
    FieldData* getField(int number);
    FieldData* fieldAt(int number) { return getField(number); }
    FieldData* getFieldByName(const std::string& name);

    bool isNull(const std::string& name);
    bool isNull(int number);
    bool writeNull(const std::string& name);
    bool writeNull(int number);
    SQLLEN getStrlenInd(const std::string& name);
    SQLLEN getStrlenIndex(int number);
    void setStrlenInd(const std::string& name, SQLLEN value);
    void setStrlenIndex(int number, SQLLEN value);

    // --- diagnostics ------------------------------------------------------------------
    // Fills e from the statement's diagnostics (or "RTC = <rc>") and logs the failure; a
    // duplicate key sets e->duplicate and is not logged. Nothing is logged for "the_log".
    void fillException(const char* file, int line, SQLexception* e, SQLRETURN rc, SQLHSTMT hstmt);
    void logDiagnostics(const char* file, int line, SQLHSTMT hstmt);
    void logConnectionDiagnostics(const char* file, int line, SQLHDBC hdbc);

    // --- settings of the data source --------------------------------------------------
    const std::string& getDbmsName() const { return dbmsName_; }
    const std::string& getDataSourceName() const { return dataSourceName_; }
    const std::string& getSchema() const { return schema_; }
    const std::string& getTableName() const { return tableName_; }
    void setTableName(const std::string& table) { tableName_ = table; }
    const std::string& getUserId() const { return userId_; }
    const std::string& getPassword() const { return password_; }
    bool isOwnConnection() const { return ownConnection_; }
    SQLconnect* connection() const { return connection_; }
    bool isDB2() const;
    // The driver's identifier quote character ("" when it has none), and how it folds the
    // letters of unquoted names.
    const std::string& getIdentifierQuote() const { return identifierQuote_; }
    NameCase identifierCase() const { return nameCase_; }
    // A table (allowQualified) or column name as statement text for this driver: every part in
    // the driver's quotes, folded as the driver folds unquoted names (grave accents with
    // usegrave, which encloses every name); without quotes, plain words only. Throws "Invalid
    // identifier <name>" for a name that cannot be written safely.
    std::string quoteName(const std::string& name, bool allowQualified = true) const;
    // Whether quoteName takes the name; false without a word.
    bool canQuoteName(const std::string& name, bool allowQualified = true) const;
    const std::map<std::string, FieldData*>& columns() const { return columns_; }

    bool requireupd = false;
    bool usegrave = false;
    bool noPosUpdate = false;
    bool noPosDelete = false;
    bool db2PosUpdate = false;
    bool db2PosDelete = false;
    bool fixFieldNames = false;
    // select opens a forward-only, read-only cursor: first once, then next. Its driver need
    // not keep rows it has handed out; a SQLite cursor on a streaming connection holds the
    // database's read lock until it is closed, so nothing may write to the same file while
    // it is open.
    bool forwardOnly = false;

    SQLUINTEGER fetchDirection = 0;
    SQLUINTEGER dynamicCursorAttributes1 = 0;
    SQLUINTEGER dynamicCursorAttributes2 = 0;
    SQLUINTEGER keysetCursorAttributes1 = 0;
    SQLUINTEGER keysetCursorAttributes2 = 0;

  private:
    void init(std::string dataSourceName, std::string userId, std::string password,
              Connection connection = Connection::kPooled);
    void releaseConnection();
    std::string rewrite(const std::string& text) const;
    // The name as quoteName writes it; "" when it cannot be written.
    std::string quoted(const std::string& name, bool allowQualified) const;
    std::string qualify(const std::string& text) const;
    void fetch(SQLSMALLINT orientation, SQLLEN offset, bool passThroughFill);
    SQLHSTMT allocStatement();
    // After a catalog call on the cursor statement: the cursor is open, or it is freed and
    // the failure thrown.
    void openCatalog(SQLRETURN rc);
    void freeStatement(SQLHSTMT& hstmt);
    [[noreturn]] void fail(const char* file, int line, SQLRETURN rc, SQLHSTMT hstmt,
                           const std::string& suffix = std::string());
    std::string cursorName();
    FieldData* boundByNumber(int number) const;
    FieldData* boundByNameNoCase(const std::string& name) const;
    void bindParameter(SQLHSTMT hstmt, int number, FieldData* column);
    void freeInsertAndUpdate();
    void prepareBatch();
    // Binds the batch statement's markers (markerRows rows of them) in the C types of the
    // staged values where they differ from their binding: false when that fails, or when a
    // parameter array's values differ in their C type.
    bool bindBatch(int markerRows);
    // Whether batches go as parameter arrays rather than as rows of markers.
    bool batchesAsArrays() const;
    // SQLExecute of an insert statement; sets lastInfoStates_ and logs them.
    SQLRETURN execute(SQLHSTMT hstmt);
    void clearDateTime(FieldData* column);
    bool isTheLog() const;

    bool ownConnection_ = false;
    SQLHDBC hdbc_ = SQL_NULL_HDBC;
    SQLconnect* connection_ = nullptr;
    std::string dbmsName_;
    std::string identifierQuote_;
    NameCase nameCase_ = NameCase::kKept;
    std::string dataSourceName_;
    std::string schema_;
    std::string userId_;
    std::string password_;
    std::string tableName_;

    SQLHSTMT cursor_ = SQL_NULL_HSTMT;
    SQLHSTMT update_ = SQL_NULL_HSTMT;
    SQLHSTMT insert_ = SQL_NULL_HSTMT;
    SQLHSTMT delete_ = SQL_NULL_HSTMT;
    SQLUSMALLINT rowStatus_ = 0;
    SQLUSMALLINT rowOperation_ = SQL_ROW_PROCEED;
    SQLULEN rowsFetched_ = 0;
    bool eof_ = true;
    bool deleted_ = true;
    bool cursorOpen_ = false;
    std::string insertText_;
    bool insertFailed_ = false;
    // The C type each parameter of the insert statement is bound in, in map order.
    std::vector<int> insertCTypes_;
    // The batch: its statement, the bound columns in map order, and per column an array of
    // batchRows_ values (at its offset in batchData_) and of as many indicators.
    SQLHSTMT batch_ = SQL_NULL_HSTMT;
    int batchRows_ = 0;
    int staged_ = 0;
    std::vector<FieldData*> batchColumns_;
    std::vector<size_t> batchOffsets_;
    std::vector<char> batchData_;
    std::vector<SQLLEN> batchIndicators_;
    // The C type of each staged value, as the indicators; and of each marker's binding.
    std::vector<int> batchCTypes_;
    std::vector<int> batchBoundCTypes_;
    bool takesParameterArrays_ = false;
    std::string lastInfoStates_;

    std::map<std::string, FieldData*> columns_;
};
