/*
 * Runs a cursor over one table, query or catalog list, and the inserts, updates and deletes that
 * go with it. The constructor resolves the name through the directory and takes a pooled or own
 * connection; select() or a catalog call then opens cursor_, binding fills columns_, and each
 * fetch writes into the bound buffers. The writing methods send the values of those same buffers.
 * The driver holds the addresses of buffers and indicators, so a change of the bindings also drops
 * the prepared insert, update and batch. Failures are thrown as pointers to an SQLexception.
 */
#include "weblib/odbc/sqlrecord.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>

#include "weblib/logger.h"
#include "weblib/misc.h"
#include "weblib/odbc/columnhelpers.h"
#include "weblib/odbc/exactvalue.h"
#include "weblib/odbc/sqlconnect.h"
#include "weblib/odbc/sqlconnectionpool.h"
#include "weblib/odbc/sqldirectory.h"
#include "weblib/odbc/sqlexception.h"

namespace {

const size_t kNameLimit = 119;
// Room for most names at the first try; longer ones are read again in full.
const size_t kNameBuffer = 64;
const int kCursorNameBuffer = 40;
const int kMaxDiagnosticRecords = 9;
const int kDiagnosticMessageSize = 1024;
const int kLongTextBuffer = 131072;
const int kBytesPerCharacter = 4;
const char kTheLog[] = "the_log";
const char kDefaultKeyColumn[] = "defprimkey";

// Searched for, letter case included, in the joined driver messages by fillException, for drivers
// that report a duplicate key under some other state.
const char* const kDuplicatePhrases[] = {
    "Duplicate value in index",
    "Key violation",
    "name of the object to be created is identical",
    "duplicate values in the index",
    "Uniqueness of index",
    "Duplicate entry",
    "duplicate rows",
    "UNIQUE constraint failed",
};

// The SQL standard's state for a unique-key violation (PostgreSQL, DB2), and the class of
// states that say the connection is gone.
const char kUniqueViolationState[] = "23505";
// Compared with the first two characters of a state, so "08S01" and "08003" both belong to it.
const char kConnectionStateClass[] = "08";

// Batches: the driver that gets them, the sizes tried (each divides 1000, so that a copy's
// commits every 1,000 rows fall between two batches), SQLite's smallest limit of parameters
// in one statement (999 before version 3.32) and the memory one batch's copies may take.
const char kBatchDbms[] = "SQLite";
// The driver whose columns are never unsigned, whatever it says of them.
const char kSignedOnlyDbms[] = "SQLite";
// The driver that must be told to read rows as a cursor goes, and how.
const char kSteppingDbms[] = "SQLite";
const char kSteppingAttributes[] = "StepAPI=1";
// batchRows() takes the first size that fits, so the list has to stay in descending order.
const int kBatchSizes[] = {50, 25, 20, 10, 5, 2};
// Rows of one parameter array on drivers that take them: 100 divides 1000 as well.
const int kArraySizes[] = {100, 50, 25, 20, 10, 5, 2};
const size_t kMaxBatchParameters = 999;
const size_t kMaxBatchBytes = 8 * 1024 * 1024;
// The C type of a parameter not bound yet (no C type is 0).
const int kNotBound = 0;

// SQL_NO_DATA is not a success here. Executions that may rightly touch no row test for it
// separately.
bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The wide types need no mention: describeColumn stores the type only after NarrowType has mapped
// them.
bool IsCharType(int sqltype) {
    return sqltype == SQL_CHAR || sqltype == SQL_VARCHAR || sqltype == SQL_LONGVARCHAR;
}

// Drivers may report either the ODBC 2 code or the ODBC 3 code of a date.
bool IsDateType(int sqltype) { return sqltype == SQL_DATE || sqltype == SQL_TYPE_DATE; }

// The file's base name without its extension.
std::string BaseWithoutExtension(const char* file) {
    std::string base = LogBaseName(file);
    size_t dot = base.rfind('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

std::string Text(const SQLCHAR* text) { return reinterpret_cast<const char*>(text); }

// The result points into text and is usable only as long as that string lives unchanged. The cast
// is needed because the ODBC prototypes take non-const pointers.
SQLCHAR* Sql(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

// Drivers that speak Unicode describe texts with the wide types; this layer binds every text
// as UTF-8 bytes, so they are the plain text types here.
int NarrowType(int sqltype) {
    switch (sqltype) {
        case SQL_WCHAR:
            return SQL_CHAR;
        case SQL_WVARCHAR:
            return SQL_VARCHAR;
        case SQL_WLONGVARCHAR:
            return SQL_LONGVARCHAR;
        default:
            return sqltype;
    }
}

// Whether the value in a bound buffer claims more bytes than the buffer holds (a text needs
// room for its NUL as well): it would be read past the buffer.
bool Overflows(const FieldData& column) {
    // In a buffer of 10, a text may claim 9 bytes and a binary value 10. SQL_NTS and SQL_NULL_DATA
    // are negative and therefore pass.
    if (column.ctype == SQL_C_CHAR) return column.strlen_ind >= column.maxlen;
    if (column.ctype == SQL_C_BINARY) return column.strlen_ind > column.maxlen;
    return false;
}

// The bytes of a bound value that a staged copy must keep: none for NULL, a text up to and
// with its NUL, every byte of a fixed-size value.
size_t ValueBytes(const FieldData& column, const char* data, SQLLEN indicator) {
    size_t size = static_cast<size_t>(column.maxlen);
    if (indicator == SQL_NULL_DATA) return 0;
    if (column.ctype != SQL_C_CHAR) return size;
    // "abc" with indicator 3 in a buffer of 10 needs 4 bytes. With SQL_NTS the length is measured,
    // but not beyond the buffer, and the result is capped at the buffer's size as well.
    size_t text = indicator >= 0 ? static_cast<size_t>(indicator) : strnlen(data, size);
    return std::min(text + 1, size);
}

// Reads a text the driver describes, calling read(buffer, room, &length) again with more room
// while the text may have been cut: a driver reports a cut with the full length, or, as
// SQLite's does, with the length it wrote and no word. SQL_ERROR when the text could not be
// read whole.
SQLRETURN ReadWhole(const std::function<SQLRETURN(SQLCHAR*, SQLSMALLINT, SQLSMALLINT*)>& read,
                    std::string& text) {
    // The room is handed over as an SQLSMALLINT, so 32767 is the largest buffer that can be
    // offered.
    const size_t most = std::numeric_limits<SQLSMALLINT>::max();
    std::vector<SQLCHAR> buffer(kNameBuffer, 0);
    SQLSMALLINT length = 0;
    for (;;) {
        SQLRETURN rc = read(buffer.data(), static_cast<SQLSMALLINT>(buffer.size()), &length);
        if (!Succeeded(rc)) return rc;
        // A negative length, such as SQL_NO_TOTAL, says nothing about how much room is needed, so
        // the reading gives up.
        if (length < 0) break;
        size_t written = static_cast<size_t>(length);
        // A text that fills the buffer may go on beyond it.
        if (written + 1 < buffer.size()) {
            text.assign(reinterpret_cast<const char*>(buffer.data()), written);
            return rc;
        }
        if (buffer.size() >= most) break;
        // A text of 100 characters reported in full at the first try gives max(101, 128) = 128,
        // which is enough. A driver that reports only the 63 characters it wrote leads to the same
        // 128, then to 256, until the text ends short of the buffer.
        buffer.assign(std::min(std::max(written + 1, 2 * buffer.size()), most), 0);
    }
    LogError("A name the driver describes could not be read whole (%d bytes)", length);
    return SQL_ERROR;
}

// The SQL states of a statement's diagnostic records, joined by blanks.
std::string InfoStates(SQLHSTMT hstmt) {
    std::string states;
    for (SQLSMALLINT record = 1; record <= kMaxDiagnosticRecords; ++record) {
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        // Only the state is wanted, so no message buffer is given.
        if (!Succeeded(SQLGetDiagRec(SQL_HANDLE_STMT, hstmt, record, state, &native, nullptr, 0,
                                     &length))) {
            break;
        }
        states += (states.empty() ? "" : " ") + Text(state);
    }
    return states;
}

// Whether one of the states (joined by blanks) is of the class that says the connection is
// gone.
bool HasConnectionState(const std::string& states) {
    // Looks only where a state begins: in "22008 08S01" the "08" at the end of the first state is
    // passed over, and the second state, at position 6, matches. An empty text gives false.
    for (size_t at = 0;;) {
        if (states.compare(at, 2, kConnectionStateClass) == 0) return true;
        size_t blank = states.find(' ', at);
        if (blank == std::string::npos) return false;
        at = blank + 1;
    }
}

// The SQL type and size a bound value is sent as: its column's, but a time given as text goes
// as text. A time may carry a sign, more hours than a day and a fraction (MySQL-family
// servers keep all three); a driver that reads the text into the ODBC time record, which has
// room for none of them, refuses such a value, while the server reads the text itself.
SQLSMALLINT ParameterType(const FieldData& column, int ctype) {
    bool timeText = ctype == SQL_C_CHAR && IsTimeType(column.sqltype);
    return timeText ? SQL_VARCHAR : column.sqltype;
}

SQLULEN ParameterSize(const FieldData& column, int ctype) {
    // A time sent as text is described by its buffer, one byte less for the NUL: a buffer of 34
    // gives size 33. Everything else keeps the size the driver described.
    if (ParameterType(column, ctype) == column.sqltype || column.maxlen <= 0) {
        return column.precision;
    }
    return static_cast<SQLULEN>(column.maxlen - 1);
}

}  // namespace

// A macro so that __FILE__ and __LINE__ are those of the failing call. The "##" removes the comma
// when no suffix is given.
#define ODBC_FAIL(rc, hstmt, ...) fail(__FILE__, __LINE__, rc, hstmt, ##__VA_ARGS__)

// --- connection ---------------------------------------------------------------------------

SQLrecord::SQLrecord(std::string dataSourceName)
    : SQLrecord(std::move(dataSourceName), std::string(), std::string()) {}

SQLrecord::SQLrecord(std::string dataSourceName, std::string userId, std::string password) {
    init(std::move(dataSourceName), std::move(userId), std::move(password));
}

SQLrecord::~SQLrecord() {
    // A record that holds no statement and no column skips close(). The catch is needed because an
    // exception leaving a destructor ends the process.
    if (cursorOpen_ || cursor_ || insert_ || update_ || delete_ || batch_ || !columns_.empty()) {
        try {
            close();
        } catch (SQLexception* e) {
            delete e;  // already logged by fillException
        }
    }
    // Comes last: the statements belong to the connection and have to be freed before it is closed
    // or handed back.
    releaseConnection();
}

SQLrecord::SQLrecord(std::string dataSourceName, Connection connection) {
    init(std::move(dataSourceName), std::string(), std::string(), connection);
}

void SQLrecord::init(std::string name, std::string userId, std::string password,
                     Connection connection) {
    // Cut and lower-cased before any look-up, because the directory's keys are lower-case.
    if (name.size() > kNameLimit) name.resize(kNameLimit);
    ToLower(name);
    SQLDirectory& directory = SQLDirectory::instance();
    // User id, password and schema are looked up by the directory name, so this must happen before
    // name is replaced by the data-source name below. Values given by the caller win over those of
    // the directory.
    if (userId.empty()) userId = directory.getUserId(name);
    if (password.empty()) password = directory.getPassword(name);
    schema_ = directory.getSchema(name);
    name = directory.getName(name);
    dataSourceName_ = name;

    // The own-connection setting is compared with the resolved data-source name, not with the
    // directory name the caller passed.
    ownConnection_ = connection != Connection::kPooled || SQLconnectionPool::isOwnConnection(name);
    if (ownConnection_) {
        connection_ = new SQLconnect(name, userId, password);
        // The plain connection has to be open first, since only it can tell which DBMS answers.
        // The second form of connecting takes no user id or password, so it is tried only when
        // both are empty.
        if (connection == Connection::kStreaming && userId.empty() && password.empty() &&
            IsPlainDataSourceName(name) &&
            strcasecmp(connection_->getDbmsName().c_str(), kSteppingDbms) == 0) {
            try {
                // The plain connection is deleted only after this one is open; if the constructor
                // throws, connection_ still holds a working connection.
                SQLconnect* stepping = new SQLconnect(name, kSteppingAttributes);
                delete connection_;
                connection_ = stepping;
            } catch (SQLexception* e) {
                // Already logged; the plain connection reads the same rows, held in memory.
                delete e;
            }
        }
        connection_->useCount = 1;
    } else {
        connection_ = SQLconnectionPool::acquire(name, userId, password);
    }
    hdbc_ = connection_->handle();

    // The results of these queries are not checked: a driver that does not know one of them leaves
    // the field at its earlier value.
    SQLGetInfo(hdbc_, SQL_FETCH_DIRECTION, &fetchDirection, sizeof fetchDirection, nullptr);
    SQLGetInfo(hdbc_, SQL_DYNAMIC_CURSOR_ATTRIBUTES1, &dynamicCursorAttributes1,
               sizeof dynamicCursorAttributes1, nullptr);
    SQLGetInfo(hdbc_, SQL_DYNAMIC_CURSOR_ATTRIBUTES2, &dynamicCursorAttributes2,
               sizeof dynamicCursorAttributes2, nullptr);
    SQLGetInfo(hdbc_, SQL_KEYSET_CURSOR_ATTRIBUTES1, &keysetCursorAttributes1,
               sizeof keysetCursorAttributes1, nullptr);
    SQLGetInfo(hdbc_, SQL_KEYSET_CURSOR_ATTRIBUTES2, &keysetCursorAttributes2,
               sizeof keysetCursorAttributes2, nullptr);

    dbmsName_ = connection_->getDbmsName();
    char quote[8] = {0};
    SQLSMALLINT quoteLength = 0;
    if (Succeeded(
            SQLGetInfo(hdbc_, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &quoteLength))) {
        // A blank is how a driver says it has no quote character.
        identifierQuote_ = quote;
        if (identifierQuote_ == " ") identifierQuote_.clear();
    }
    // A driver that cannot answer is taken not to support parameter arrays, and its rows are then
    // not sent that way.
    SQLUINTEGER arrayCounts = 0;
    takesParameterArrays_ = Succeeded(SQLGetInfo(hdbc_, SQL_PARAM_ARRAY_ROW_COUNTS, &arrayCounts,
                                                 sizeof arrayCounts, nullptr)) &&
                            (arrayCounts == SQL_PARC_BATCH || arrayCounts == SQL_PARC_NO_BATCH);
    SQLUSMALLINT identifierCase = 0;
    if (Succeeded(SQLGetInfo(hdbc_, SQL_IDENTIFIER_CASE, &identifierCase, sizeof identifierCase,
                             nullptr))) {
        // Drivers that report mixed or case-sensitive names, or nothing usable, fall under kKept,
        // so quoting leaves the letters alone.
        nameCase_ = identifierCase == SQL_IC_UPPER   ? NameCase::kUpper
                    : identifierCase == SQL_IC_LOWER ? NameCase::kLower
                                                     : NameCase::kKept;
    }
    // What the switches do: requireupd adds "for update of *" to the default select, usegrave
    // quotes names with backticks, fixFieldNames drops blanks inside accented names, and
    // db2PosUpdate and db2PosDelete send changes through SQLSetPos on the open cursor instead of
    // an SQL statement.
    if (strcasecmp(dbmsName_.c_str(), "Paradox") == 0) {
        requireupd = true;
        usegrave = true;
    } else if (strcasecmp(dbmsName_.c_str(), "ACCESS") == 0) {
        usegrave = true;
    } else if (strncasecmp(dbmsName_.c_str(), "DB2", 3) == 0) {
        fixFieldNames = true;
        db2PosUpdate = true;
        db2PosDelete = true;
        usegrave = false;
    } else if (strncasecmp(dbmsName_.c_str(), "Microsoft SQL Server", 20) == 0) {
        LogWarning("SQL Server support not implemented");
    }
}

// An own connection is deleted here, a pooled one goes back under its resolved name, which is the
// pool's key. Both members are cleared, so a second call does nothing.
void SQLrecord::releaseConnection() {
    if (!connection_) return;
    if (ownConnection_) {
        delete connection_;
    } else {
        SQLconnectionPool::release(dataSourceName_, connection_);
    }
    connection_ = nullptr;
    hdbc_ = SQL_NULL_HDBC;
}

bool SQLrecord::isDB2() const { return strncasecmp(dbmsName_.c_str(), "DB2", 3) == 0; }

// Asked before log lines are written: a failure on this table reaches the caller by exception,
// without a log entry for it.
bool SQLrecord::isTheLog() const { return tableName_ == kTheLog; }

// --- diagnostics --------------------------------------------------------------------------

void SQLrecord::fillException(const char* file, int line, SQLexception* e, SQLRETURN rc,
                              SQLHSTMT hstmt) {
    e->duplicate = false;
    e->connectionLost = false;
    // Only SQL_ERROR is followed up through the statement's records. Any other code is reported by
    // number, so SQL_INVALID_HANDLE gives "RTC = -2".
    if (rc != SQL_ERROR) {
        e->message = FormatText("RTC = %d", rc);
        if (!isTheLog()) {
            LogError("SQL error: %s File: %s LineNum: %d", e->message.c_str(), LogBaseName(file),
                     line);
        }
        return;
    }
    std::string message;
    bool uniqueState = false;
    for (SQLSMALLINT record = 1; record <= kMaxDiagnosticRecords; ++record) {
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR text[kDiagnosticMessageSize] = {0};
        SQLSMALLINT length = 0;
        if (!Succeeded(SQLGetDiagRec(SQL_HANDLE_STMT, hstmt, record, state, &native, text,
                                     sizeof text, &length))) {
            break;
        }
        // Only the unique-key violation of class 23: a CHECK, NOT NULL or foreign-key
        // violation refuses the row for a reason that a copy must report.
        if (std::strcmp(reinterpret_cast<char*>(state), kUniqueViolationState) == 0) {
            uniqueState = true;
        }
        if (std::strncmp(reinterpret_cast<char*>(state), kConnectionStateClass, 2) == 0) {
            e->connectionLost = true;
        }
        message += "Native Error = " + IntToString(native) + " State: " + Text(state) +
                   " Msg: " + Text(text) + "\n";
    }
    e->message = message;
    // For the log table the message is complete at this point, but duplicate stays false and
    // nothing is logged.
    if (isTheLog()) return;
    bool duplicate = uniqueState;
    // The phrases are searched for in the text of all records together, and the state found above
    // counts as well. A duplicate is only flagged, not logged, which leaves the caller to decide
    // whether it matters.
    for (const char* phrase : kDuplicatePhrases) {
        if (message.find(phrase) != std::string::npos) duplicate = true;
    }
    if (duplicate) {
        e->duplicate = true;
    } else {
        LogError("SQL error: %s", message.c_str());
    }
}

void SQLrecord::logDiagnostics(const char* file, int line, SQLHSTMT hstmt) {
    if (isTheLog()) return;
    std::string text = OdbcDiagnosticText(SQL_HANDLE_STMT, hstmt);
    LogInfo("SQL info: File %s Line %d\nError: %s", BaseWithoutExtension(file).c_str(), line,
            text.c_str());
}

void SQLrecord::logConnectionDiagnostics(const char* file, int line, SQLHDBC hdbc) {
    if (isTheLog()) return;
    std::string text = OdbcDiagnosticText(SQL_HANDLE_DBC, hdbc);
    LogInfo("SQL error: File: %s Line: %d\nError: %s", BaseWithoutExtension(file).c_str(), line,
            text.c_str());
}

// Builds and throws the exception while hstmt is still allocated, because its records are read
// here; callers free the statement afterwards, in their catch blocks. The suffix, usually the SQL
// text, is added last since fillException sets the message afresh, so it does not appear in the
// log line.
void SQLrecord::fail(const char* file, int line, SQLRETURN rc, SQLHSTMT hstmt,
                     const std::string& suffix) {
    SQLexception* e = new SQLexception();
    fillException(file, line, e, rc, hstmt);
    e->message += suffix;
    throw e;
}

// Gives "" for a name that must not be written into a statement. canQuoteName turns that into
// false and quoteName into an exception, so that no SQL text is built with a refused name.
std::string SQLrecord::quoted(const std::string& name, bool allowQualified) const {
    if (usegrave) return IsSafeIdentifier(name, allowQualified) ? "`" + name + "`" : "";
    return QuoteIdentifier(name, identifierQuote_, allowQualified, nameCase_);
}

bool SQLrecord::canQuoteName(const std::string& name, bool allowQualified) const {
    return !quoted(name, allowQualified).empty();
}

std::string SQLrecord::quoteName(const std::string& name, bool allowQualified) const {
    std::string text = quoted(name, allowQualified);
    if (text.empty()) {
        LogError("Invalid identifier refused: %zu characters", name.size());
        throw new SQLexception("Invalid identifier " + name);
    }
    return text;
}

// --- statements ---------------------------------------------------------------------------

SQLHSTMT SQLrecord::allocStatement() {
    SQLHSTMT hstmt = SQL_NULL_HSTMT;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, hdbc_, &hstmt);
    if (!Succeeded(rc)) {
        // There is no statement handle to ask, so the diagnostics are read from the connection.
        SQLexception* e = new SQLexception(FormatText("RTC = %d", rc));
        if (!isTheLog()) {
            logConnectionDiagnostics(__FILE__, __LINE__, hdbc_);
            LogError("SQL error: %s File: %s LineNum: %d", e->message.c_str(),
                     LogBaseName(__FILE__), __LINE__);
        }
        throw e;
    }
    return hstmt;
}

void SQLrecord::freeStatement(SQLHSTMT& hstmt) {
    if (hstmt == SQL_NULL_HSTMT) return;
    // The caller's handle is nulled before the free, so that the exception below cannot lead to a
    // second attempt on the same handle. The local copy still serves to read the diagnostics.
    SQLHSTMT handle = hstmt;
    hstmt = SQL_NULL_HSTMT;
    SQLRETURN rc = SQLFreeHandle(SQL_HANDLE_STMT, handle);
    if (!Succeeded(rc)) ODBC_FAIL(rc, handle);
}

// Called after the bindings changed: the prepared insert, update and batch still refer to the
// earlier set of columns, and batchColumns_ may point to deleted ones. Rows staged so far are
// dropped as well. Results of the frees are ignored, and unprepared statements are simply skipped.
void SQLrecord::freeInsertAndUpdate() {
    for (SQLHSTMT* handle : {&insert_, &update_, &batch_}) {
        if (*handle) SQLFreeHandle(SQL_HANDLE_STMT, *handle);
        *handle = SQL_NULL_HSTMT;
    }
    batchColumns_.clear();
    batchRows_ = 0;
    staged_ = 0;
}

std::string SQLrecord::rewrite(const std::string& original) const {
    std::string text = original;
    // Everything after " for update" is cut off, so "for update of a, b" becomes "for update".
    if (text.find(" for update of") != std::string::npos) {
        text.resize(text.find(" for update") + std::strlen(" for update"));
    }
    std::string out;
    bool insideAccents = false;
    // Accents survive when the driver itself quotes with them; otherwise each becomes a blank.
    // With fixFieldNames set, "select `Last Name` from t" turns into "select  LastName  from t",
    // the blank inside the name being dropped.
    bool keepAccents = usegrave || identifierQuote_ == "`";
    for (char c : text) {
        if (c == '`') {
            insideAccents = !insideAccents;
            out += keepAccents ? '`' : ' ';
        } else if (c == ' ' && insideAccents && fixFieldNames) {
            continue;
        } else {
            out += c;
        }
    }
    return out;
}

// Puts the schema before each table name of a statement. With schema "sales", "select * from A,B
// where x=1" becomes "select * from sales.a,sales.b where x=1". The lower-cased copy serves only
// to find positions; the result is cut from the original text, so literals and the rest keep their
// letters. A statement beginning with another word comes back unchanged.
std::string SQLrecord::qualify(const std::string& text) const {
    std::string lower = ToLowerCopy(text);
    size_t listStart = std::string::npos;
    auto after = [&](const char* keyword) {
        size_t at = lower.find(keyword);
        return at == std::string::npos ? at : at + std::strlen(keyword);
    };
    if (lower.rfind("select ", 0) == 0) {
        listStart = after(" from ");
    } else if (lower.rfind("insert ", 0) == 0) {
        listStart = after("insert into");
        // Steps over the blank between "insert into" and the table name.
        if (listStart != std::string::npos && listStart < lower.size()) ++listStart;
    } else if (lower.rfind("update ", 0) == 0) {
        listStart = after("update ");
    } else if (lower.rfind("delete ", 0) == 0) {
        listStart = after("from ");
    }
    if (listStart == std::string::npos || listStart > lower.size()) return text;
    size_t listEnd = lower.find(' ', listStart);
    if (listEnd == std::string::npos) listEnd = lower.size();
    std::string list = text.substr(listStart, listEnd - listStart);
    // One dot anywhere in the list is taken to mean that the names are qualified already.
    if (list.find('.') != std::string::npos) return text;
    std::string qualified;
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(',', start);
        std::string name =
            list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // A quoted name keeps its letters: they are what it names.
        bool quoted = !name.empty() && !identifierQuote_.empty() &&
                      name.compare(0, identifierQuote_.size(), identifierQuote_) == 0;
        if (!quoted) ToLower(name);
        // A list written with a blank after its comma ends at that comma.
        if (!name.empty()) qualified += schema_ + "." + name;
        if (comma == std::string::npos) break;
        qualified += ",";
        start = comma + 1;
    }
    return text.substr(0, listStart) + qualified + text.substr(listEnd);
}

std::string SQLrecord::statementText(const std::string& table, std::string text) {
    size_t dot = table.find('.');
    // Kept for the later insert, update and delete, which build their text from it: "x.orders"
    // gives "orders", and on DB2 with schema "prod" it becomes "prod.orders".
    tableName_ = dot == std::string::npos ? table : table.substr(dot + 1);
    if (isDB2() && !schema_.empty()) tableName_ = schema_ + "." + tableName_;
    if (fixFieldNames || !usegrave) text = rewrite(text);
    if (strcasecmp(dbmsName_.c_str(), "Paradox") != 0 && !schema_.empty()) text = qualify(text);
    // An empty text passes through both steps above unchanged and is replaced here. The table is
    // named as the caller wrote it, including a qualification of its own.
    if (text.empty()) {
        text = "select * from " + quoteName(table);
        if (requireupd) text += " for update of *";
    }
    return text;
}

// Executes the query and leaves cursor_ open before its first row; a fetch is needed before a
// buffer holds data. The attributes are set before the execution because the cursor type and
// concurrency cannot be changed on an open cursor.
void SQLrecord::select(std::string table, std::string text) {
    text = statementText(table, std::move(text));
    cursor_ = allocStatement();
    // Three cases: forward-only reads without locks; "for update" in lower case, or a shared
    // connection, gives a locking keyset cursor; an own connection without "for update" gets a
    // read-only static one.
    bool locking =
        !forwardOnly && (text.find("for update") != std::string::npos || !ownConnection_);
    SQLRETURN rc = SQLSetStmtAttr(
        cursor_, SQL_ATTR_CONCURRENCY,
        reinterpret_cast<SQLPOINTER>(locking ? SQL_CONCUR_LOCK : SQL_CONCUR_READ_ONLY), 0);
    // A driver may put a value of its own in place of the one asked for and report that as
    // information, so anything but plain success is logged and the select goes on.
    if (rc != SQL_SUCCESS) logDiagnostics(__FILE__, __LINE__, cursor_);
    SQLULEN type = forwardOnly ? SQL_CURSOR_FORWARD_ONLY
                   : locking   ? SQL_CURSOR_KEYSET_DRIVEN
                               : SQL_CURSOR_STATIC;
    rc = SQLSetStmtAttr(cursor_, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(type), 0);
    if (rc != SQL_SUCCESS) logDiagnostics(__FILE__, __LINE__, cursor_);
    // One row per fetch, which is why rowStatus_ and rowOperation_ are single values and not
    // arrays.
    SQLSetStmtAttr(cursor_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    if (!forwardOnly) {
        SQLSetStmtAttr(cursor_, SQL_ATTR_CURSOR_SCROLLABLE,
                       reinterpret_cast<SQLPOINTER>(SQL_SCROLLABLE), 0);
    }
    // The driver keeps these three addresses and uses them at each fetch, so the record must stay
    // where it is while the cursor lives.
    SQLSetStmtAttr(cursor_, SQL_ATTR_ROW_STATUS_PTR, &rowStatus_, 0);
    SQLSetStmtAttr(cursor_, SQL_ATTR_ROW_OPERATION_PTR, &rowOperation_, 0);
    SQLSetStmtAttr(cursor_, SQL_ATTR_ROWS_FETCHED_PTR, &rowsFetched_, 0);

    rc = SQLExecDirect(cursor_, Sql(text), SQL_NTS);
    if (rc == SQL_SUCCESS_WITH_INFO) logDiagnostics(__FILE__, __LINE__, cursor_);
    // SQL_NO_DATA is what a searched update or delete that touches no row returns, so it is not an
    // error.
    if (!Succeeded(rc) && rc != SQL_NO_DATA) {
        SQLexception* e = new SQLexception();
        fillException(__FILE__, __LINE__, e, rc, cursor_);
        if (!isTheLog()) LogError("SQLStr = %s", text.c_str());
        SQLFreeHandle(SQL_HANDLE_STMT, cursor_);
        cursor_ = SQL_NULL_HSTMT;
        throw e;
    }
    cursorOpen_ = true;
}

// The common end of the two catalog calls: on success their result set is read with the same
// binding and fetch methods as a select. On failure cursor_ is cleared at once, and the handle is
// freed only after its diagnostics were read.
void SQLrecord::openCatalog(SQLRETURN rc) {
    if (rc == SQL_SUCCESS_WITH_INFO) logDiagnostics(__FILE__, __LINE__, cursor_);
    if (!Succeeded(rc)) {
        SQLHSTMT failed = cursor_;
        cursor_ = SQL_NULL_HSTMT;
        SQLexception* e = new SQLexception();
        fillException(__FILE__, __LINE__, e, rc, failed);
        SQLFreeHandle(SQL_HANDLE_STMT, failed);
        throw e;
    }
    cursorOpen_ = true;
}

void SQLrecord::GetTableNames() {
    if (isDB2() && schema_.empty()) {
        std::cout << "GetTableNames Requires Schema for DB2\n";
        return;
    }
    cursor_ = allocStatement();
    std::string schema = schema_;
    // DB2 keeps unquoted names in upper case in its catalog, and the catalog functions compare
    // letters, so a lower-case schema would find nothing.
    ToUpper(schema);
    // "%" matches every table name, and the type "TABLE" leaves views and system tables out. The
    // schema narrows the list on DB2 only.
    SQLRETURN rc = SQLTables(cursor_, nullptr, 0, isDB2() ? Sql(schema) : nullptr,
                             isDB2() ? SQL_NTS : 0, Sql("%"), SQL_NTS, Sql("TABLE"), SQL_NTS);
    openCatalog(rc);
}

void SQLrecord::GetPrimaryKeys(std::string table) {
    size_t dot = table.find('.');
    tableName_ = dot == std::string::npos ? table : table.substr(dot + 1);
    if (isDB2() && schema_.empty()) {
        std::cout << "GetPrimaryKeys Requires Schema for DB2\n";
        return;
    }
    cursor_ = allocStatement();
    // Copies are upper-cased, so tableName_ keeps the letters the caller gave.
    std::string schema = schema_;
    std::string name = tableName_;
    if (isDB2()) {
        ToUpper(schema);
        ToUpper(name);
    }
    SQLRETURN rc = SQLPrimaryKeys(cursor_, nullptr, 0, isDB2() ? Sql(schema) : nullptr,
                                  isDB2() ? SQL_NTS : 0, Sql(name), SQL_NTS);
    openCatalog(rc);
}

// The common path of the positioning methods. The end of the rows is no error but sets eof_; a row
// the driver marks as bad throws with code 5; any other failure throws with the driver's
// diagnostics. passThroughFill, set by first() alone, also collects and logs the diagnostics of a
// bad row.
void SQLrecord::fetch(SQLSMALLINT orientation, SQLLEN offset, bool passThroughFill) {
    SQLRETURN rc = SQLFetchScroll(cursor_, orientation, offset);
    lastInfoStates_.clear();
    if (rc == SQL_SUCCESS_WITH_INFO) {
        lastInfoStates_ = InfoStates(cursor_);
        logDiagnostics(__FILE__, __LINE__, cursor_);
    }
    if (!Succeeded(rc) && rc != SQL_NO_DATA) ODBC_FAIL(rc, cursor_);
    if (rc == SQL_NO_DATA) {
        eof_ = true;
    } else {
        eof_ = false;
        if (rowStatus_ == SQL_ROW_ERROR) {
            SQLexception* e = new SQLexception("SQL_ROW_ERROR");
            if (passThroughFill) {
                fillException(__FILE__, __LINE__, e, rc, cursor_);
                logDiagnostics(__FILE__, __LINE__, cursor_);
                // fillException has overwritten the text, so the fixed one is put back; flags such
                // as connectionLost keep what it found.
                e->message = "SQL_ROW_ERROR";
            }
            e->code = rowStatus_;
            throw e;
        }
    }
    // A keyset cursor can still stand on a row that was deleted after the cursor was opened; the
    // driver marks it with this status.
    deleted_ = rowStatus_ == SQL_ROW_DELETED;
}

// A forward-only cursor cannot jump, so first() then reads the next row, which is the first one
// only if nothing was fetched before.
void SQLrecord::first() { fetch(forwardOnly ? SQL_FETCH_NEXT : SQL_FETCH_FIRST, 1, true); }
void SQLrecord::next() { fetch(SQL_FETCH_NEXT, 1, false); }
void SQLrecord::prior() { fetch(SQL_FETCH_PRIOR, 1, false); }
void SQLrecord::last() { fetch(SQL_FETCH_LAST, 1, false); }
void SQLrecord::absolute(int row) { fetch(SQL_FETCH_ABSOLUTE, row, false); }
void SQLrecord::relative(int offset) { fetch(SQL_FETCH_RELATIVE, offset, false); }

void SQLrecord::bindParameter(SQLHSTMT hstmt, int number, FieldData* column) {
    // A value whose indicator claims more bytes than its buffer holds would be read past the
    // buffer: it is refused instead.
    if (Overflows(*column)) {
        throw new SQLexception("Data longer than its buffer in column " + column->name);
    }
    // The driver stores the addresses of the data and the indicator and reads both when the
    // statement is executed. The column object and its buffer must therefore stay in place until
    // the statement is freed or the parameter bound again.
    SQLRETURN rc = SQLBindParameter(hstmt, number, SQL_PARAM_INPUT, column->ctype,
                                    ParameterType(*column, column->ctype),
                                    ParameterSize(*column, column->ctype), column->scale,
                                    column->data, column->maxlen, &column->strlen_ind);
    if (!Succeeded(rc)) ODBC_FAIL(rc, hstmt);
}

// Hands errors and SQL_NO_DATA back for the caller to judge. lastInfoStates_ is cleared each time,
// so it describes the latest execution or fetch and not an earlier one.
SQLRETURN SQLrecord::execute(SQLHSTMT hstmt) {
    SQLRETURN rc = SQLExecute(hstmt);
    lastInfoStates_.clear();
    if (rc == SQL_SUCCESS_WITH_INFO) {
        lastInfoStates_ = InfoStates(hstmt);
        logDiagnostics(__FILE__, __LINE__, hstmt);
    }
    return rc;
}

// The first call builds, prepares and binds the statement; later calls reuse it and only execute
// it with the present contents of the buffers. That works because the parameters follow the order
// of columns_, and bindField, bindAll and close, which change that set, also drop insert_.
SQLLEN SQLrecord::insert() {
    if (insert_ != SQL_NULL_HSTMT) {
        // Only a failed execution may leave something to close: closing after every row
        // would cost MariaDB's driver a round trip to the server each time.
        if (insertFailed_) SQLFreeStmt(insert_, SQL_CLOSE);
        insertFailed_ = false;
        int number = 1;
        for (auto& [name, column] : columns_) {
            // A column given a value of another C type than the last row's is bound anew.
            int& bound = insertCTypes_[static_cast<size_t>(number - 1)];
            if (column->ctype != bound) {
                bindParameter(insert_, number, column);
                bound = column->ctype;
            } else if (Overflows(*column)) {
                throw new SQLexception("Data longer than its buffer in column " + column->name);
            }
            ++number;
        }
    } else {
        if (update_) freeStatement(update_);
        // Without a column, names and markers would stay empty, and replacing their last character
        // below would be undefined.
        if (columns_.empty()) throw new SQLexception("");
        std::string table = quoteName(tableName_);
        std::string names;
        std::string markers;
        for (auto& [name, column] : columns_) {
            names += quoteName(column->name, false) + ",";
            markers += "?,";
        }
        // The last comma becomes the closing bracket: columns a and b give "a,b)" and "?,?)",
        // hence "INSERT INTO t (a,b) VALUES (?,?)", each name quoted as the driver needs it.
        names.back() = ')';
        markers.back() = ')';
        insertText_ = "INSERT INTO " + table + " (" + names + " VALUES (" + markers;
        insert_ = allocStatement();
        SQLRETURN rc = SQLPrepare(insert_, Sql(insertText_), SQL_NTS);
        if (rc == SQL_SUCCESS_WITH_INFO) logDiagnostics(__FILE__, __LINE__, insert_);
        // On any failure the statement is freed and nulled; otherwise the next call would take the
        // reuse path with a statement that is only partly bound.
        try {
            if (!Succeeded(rc)) ODBC_FAIL(rc, insert_);
            int number = 1;
            insertCTypes_.clear();
            for (auto& [name, column] : columns_) {
                bindParameter(insert_, number++, column);
                insertCTypes_.push_back(column->ctype);
            }
        } catch (SQLexception*) {
            SQLFreeHandle(SQL_HANDLE_STMT, insert_);
            insert_ = SQL_NULL_HSTMT;
            throw;
        }
    }
    SQLRETURN rc = execute(insert_);
    if (!Succeeded(rc) && rc != SQL_NO_DATA) {
        // Set before the throw, so that the next call closes what this execution left open.
        insertFailed_ = true;
        ODBC_FAIL(rc, insert_, "\n" + insertText_);
    }
    SQLLEN count = 0;
    rc = SQLRowCount(insert_, &count);
    if (!Succeeded(rc)) ODBC_FAIL(rc, insert_);
    // Kept prepared for the next row: a copy prepares its insert once, not once a row.
    return count;
}

// SQLite gets one INSERT with many rows of markers, whatever its driver says of arrays. Other
// drivers get a parameter array if they take one, and no batch if not.
bool SQLrecord::batchesAsArrays() const {
    return strcasecmp(dbmsName_.c_str(), kBatchDbms) != 0 && takesParameterArrays_;
}

// The number of rows one batch holds, or 1 when batching is not possible. Sizes are counted by the
// buffers' full length, not by the values in them, since that is the memory prepareBatch()
// reserves.
int SQLrecord::batchRows() const {
    bool arrays = batchesAsArrays();
    if ((!arrays && strcasecmp(dbmsName_.c_str(), kBatchDbms) != 0) || columns_.empty()) return 1;
    size_t rowBytes = 0;
    for (auto& [name, column] : columns_) rowBytes += static_cast<size_t>(column->maxlen);
    if (arrays) {
        // One column of 131072 bytes needs 13107200 bytes for 100 rows, which is over the 8388608
        // allowed; 50 rows need 6553600 and fit.
        for (size_t rows : kArraySizes) {
            if (rows * rowBytes <= kMaxBatchBytes) return static_cast<int>(rows);
        }
        return 1;
    }
    // With 30 small columns, 50 rows would need 1500 parameters; 25 rows need 750 and stay within
    // 999.
    for (size_t rows : kBatchSizes) {
        if (rows * columns_.size() <= kMaxBatchParameters && rows * rowBytes <= kMaxBatchBytes) {
            return static_cast<int>(rows);
        }
    }
    return 1;
}

// Lays out the memory of a batch, one block per column with a slot of maxlen bytes per row. For 50
// rows and columns of 4 and 42 bytes the offsets are 0 and 200, 2300 bytes in all, and row 3 of
// the second column lies at 200 + 3 * 42 = 326. The vectors must not be resized while batch_
// exists, because the driver holds addresses inside them.
void SQLrecord::prepareBatch() {
    batchRows_ = batchRows();
    batchColumns_.clear();
    batchOffsets_.clear();
    size_t offset = 0;
    for (auto& [name, column] : columns_) {
        batchColumns_.push_back(column);
        batchOffsets_.push_back(offset);
        offset += static_cast<size_t>(column->maxlen) * batchRows_;
    }
    batchData_.assign(offset, '\0');
    // Indicators and C types use the same order, column by column: the value of column c in row r
    // is at c * batchRows_ + r.
    batchIndicators_.assign(batchColumns_.size() * batchRows_, SQL_NULL_DATA);
    batchCTypes_.assign(batchColumns_.size() * batchRows_, kNotBound);
    staged_ = 0;
}

// Copies the present values of the bound buffers into the next free row of the batch and returns
// how many rows are staged. The batch is laid out at the first call. A full batch has to be sent
// before another row fits.
int SQLrecord::stageRow() {
    if (batchColumns_.empty()) prepareBatch();
    if (batchColumns_.empty()) throw new SQLexception("");
    if (staged_ >= batchRows_) throw new SQLexception("The batch of staged rows is full");
    // All columns are checked before one is copied, so a refused row leaves the batch as it was.
    for (FieldData* column : batchColumns_) {
        if (Overflows(*column)) {
            throw new SQLexception("Data longer than its buffer in column " + column->name);
        }
    }
    for (size_t c = 0; c < batchColumns_.size(); ++c) {
        const FieldData& column = *batchColumns_[c];
        const char* from = static_cast<const char*>(column.data);
        char* to = batchData_.data() + batchOffsets_[c] +
                   static_cast<size_t>(staged_) * static_cast<size_t>(column.maxlen);
        std::memcpy(to, from, ValueBytes(column, from, column.strlen_ind));
        batchIndicators_[c * batchRows_ + staged_] = column.strlen_ind;
        batchCTypes_[c * batchRows_ + staged_] = column.ctype;
    }
    return ++staged_;
}

// Puts a staged row back into the bound buffers, so that insert() can send it alone when
// insertStaged() did not take the batch. The copy stays staged.
void SQLrecord::unstageRow(int r) {
    if (r < 0 || r >= staged_) throw new SQLexception("No staged row " + IntToString(r));
    for (size_t c = 0; c < batchColumns_.size(); ++c) {
        FieldData& column = *batchColumns_[c];
        const char* from = batchData_.data() + batchOffsets_[c] +
                           static_cast<size_t>(r) * static_cast<size_t>(column.maxlen);
        SQLLEN indicator = batchIndicators_[c * batchRows_ + r];
        // The C type must be restored before ValueBytes is called, which reads it from the column
        // to decide how many bytes to copy.
        column.ctype = batchCTypes_[c * batchRows_ + r];
        std::memcpy(column.data, from, ValueBytes(column, from, indicator));
        column.strlen_ind = indicator;
    }
}

// Binds the staged values to the markers of batch_ and returns false when that cannot be done,
// upon which the caller drops the statement. With markerRows 1 each marker stands for a whole
// column of the batch, otherwise for one value.
bool SQLrecord::bindBatch(int markerRows) {
    int number = 1;
    for (int r = 0; r < markerRows; ++r) {
        for (size_t c = 0; c < batchColumns_.size(); ++c, ++number) {
            size_t at = c * static_cast<size_t>(batchRows_) + static_cast<size_t>(r);
            int ctype = batchCTypes_[at];
            // The values of a parameter array share one C type.
            for (int other = 1; markerRows == 1 && other < batchRows_; ++other) {
                if (batchCTypes_[at + static_cast<size_t>(other)] != ctype) return false;
            }
            // Parameters count row by row: with 3 columns, column 1 of row 2, both counted from 0,
            // is number 8 and has its entry at 7. The addresses stay the same from batch to batch,
            // so only a changed C type calls for a new binding.
            int& bound = batchBoundCTypes_[static_cast<size_t>(number - 1)];
            if (bound == ctype) continue;
            FieldData& column = *batchColumns_[c];
            char* data = batchData_.data() + batchOffsets_[c] +
                         static_cast<size_t>(r) * static_cast<size_t>(column.maxlen);
            // For an array this is the address of the first row's value; the driver steps through
            // texts by the buffer length given here, which is why the slots are maxlen bytes wide.
            if (!Succeeded(SQLBindParameter(batch_, number, SQL_PARAM_INPUT, ctype,
                                            ParameterType(column, ctype),
                                            ParameterSize(column, ctype), column.scale, data,
                                            column.maxlen, &batchIndicators_[at]))) {
                return false;
            }
            bound = ctype;
        }
    }
    return true;
}

// Sends the staged rows as one statement and returns how many the table took. When the result is 0
// the rows are still staged, and the caller can bring them back with unstageRow() and insert them
// singly. After any other result the batch is empty.
SQLLEN SQLrecord::insertStaged() {
    // Only a full batch is sent, since the statement is prepared for exactly batchRows_ rows. A
    // shorter rest gives 0.
    if (staged_ == 0 || staged_ != batchRows_) return 0;
    bool arrays = batchesAsArrays();
    // One row of markers for a parameter array, else one per staged row.
    int markerRows = arrays ? 1 : batchRows_;
    if (batch_ == SQL_NULL_HSTMT) {
        std::string names;
        std::string markers;
        for (FieldData* column : batchColumns_) {
            names += quoteName(column->name, false) + ",";
            markers += "?,";
        }
        names.back() = ')';
        markers.back() = ')';
        std::string text = "INSERT INTO " + quoteName(tableName_) + " (" + names + " VALUES (";
        // The opening bracket of the first row is already in the text: two columns and three rows
        // end in "VALUES (?,?),(?,?),(?,?)".
        for (int r = 0; r < markerRows; ++r) text += (r == 0 ? "" : ",(") + markers;
        batch_ = allocStatement();
        bool prepared = Succeeded(SQLPrepare(batch_, Sql(text), SQL_NTS));
        if (prepared && arrays) {
            // Bound column by column: each column's values lie one after the other.
            prepared = Succeeded(SQLSetStmtAttr(
                           batch_, SQL_ATTR_PARAM_BIND_TYPE,
                           reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0)) &&
                       Succeeded(SQLSetStmtAttr(
                           batch_, SQL_ATTR_PARAMSET_SIZE,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(batchRows_)), 0));
        }
        // A new statement has no bindings, so the record of bound C types starts over with it.
        batchBoundCTypes_.assign(static_cast<size_t>(markerRows) * batchColumns_.size(), kNotBound);
        if (!prepared) {
            // The rows go one by one; whatever refused the batch refuses them too, each with
            // its own diagnostics.
            SQLFreeHandle(SQL_HANDLE_STMT, batch_);
            batch_ = SQL_NULL_HSTMT;
            return 0;
        }
    }
    if (!bindBatch(markerRows)) {
        // Some parameters may be bound and others not, so the statement is given up; the next full
        // batch prepares a new one.
        SQLFreeHandle(SQL_HANDLE_STMT, batch_);
        batch_ = SQL_NULL_HSTMT;
        return 0;
    }
    SQLRETURN rc = execute(batch_);
    // A failed batch is no failure yet: its rows are inserted alone, and the row that is
    // refused says why (a duplicate key says nothing). Both kinds of batch are one statement,
    // which a transactional table takes whole or not at all. A lost connection is a failure
    // at once.
    if (!Succeeded(rc) && rc != SQL_NO_DATA) {
        // The states are read before the statement is used again, because the next call on the
        // handle discards its diagnostics.
        if (HasConnectionState(InfoStates(batch_))) ODBC_FAIL(rc, batch_);
        // Closing keeps the statement prepared and its parameters bound, ready for the next batch.
        SQLFreeStmt(batch_, SQL_CLOSE);
        return 0;
    }
    // Success is not every row: a conflict clause IGNORE passes rows over, and MariaDB's
    // driver reports plain success for an array the server refused whole. The row count says
    // how many rows the table took.
    SQLLEN taken = staged_;
    // A driver that cannot count leaves or returns a negative number, and then all staged rows are
    // taken as inserted. With 50 staged and a count of 48 the result is 48 and the batch is
    // cleared; with 0 the rows stay staged.
    SQLLEN count = -1;
    if (Succeeded(SQLRowCount(batch_, &count)) && count >= 0) taken = std::min(count, taken);
    if (taken > 0) staged_ = 0;
    return taken;
}

// The setting belongs to the connection, so on a pooled one it also applies to the other records
// that share it.
void SQLrecord::setAutoCommit(bool on) {
    SQLRETURN rc = SQLSetConnectAttr(
        hdbc_, SQL_ATTR_AUTOCOMMIT,
        reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
    if (!Succeeded(rc)) {
        logConnectionDiagnostics(__FILE__, __LINE__, hdbc_);
        throw new SQLexception(FormatText("Unable to set autocommit: RTC = %d", rc));
    }
}

// Ends the transaction of the connection, which includes the work of other records on the same
// pooled connection.
void SQLrecord::commit() {
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, hdbc_, SQL_COMMIT);
    if (!Succeeded(rc)) {
        std::string text = OdbcDiagnosticText(SQL_HANDLE_DBC, hdbc_);
        LogError("Commit failed: %s", text.c_str());
        SQLexception* e = new SQLexception("Commit failed: " + text);
        // Relies on the form OdbcDiagnosticText gives each record, "State: " directly followed by
        // the five-character state.
        e->connectionLost = text.find("State: 08") != std::string::npos;
        throw e;
    }
}

std::string SQLrecord::cursorName() {
    SQLCHAR name[kCursorNameBuffer] = {0};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetCursorName(cursor_, name, sizeof name, &length);
    // A length of 40 or more means the name was cut to the buffer, and a cut name in WHERE CURRENT
    // OF would not be this cursor's.
    if (!Succeeded(rc) || length >= kCursorNameBuffer) {
        SQLexception* e = new SQLexception();
        fillException(__FILE__, __LINE__, e, Succeeded(rc) ? rc : rc, cursor_);
        throw e;
    }
    return Text(name);
}

// Writes the bound values to the row the cursor stands on, so a fetch has to come first. With
// db2PosUpdate that goes through the cursor itself, otherwise through an UPDATE naming the cursor,
// which is prepared anew at each call and freed at the end. Returns the number of rows changed.
SQLLEN SQLrecord::update() {
    SQLLEN count = 0;
    if (db2PosUpdate) {
        // select() gave the driver the address of rowOperation_; a value of SQL_ROW_IGNORE there
        // would make SQLSetPos pass the row over.
        rowOperation_ = SQL_ROW_PROCEED;
        SQLRETURN rc = SQLSetPos(cursor_, 1, SQL_POSITION, SQL_LOCK_NO_CHANGE);
        if (!Succeeded(rc)) ODBC_FAIL(rc, cursor_);
        for (auto& [name, column] : columns_) {
            // The later assignment wins: a text ends at its NUL, other types carry their described
            // size, and a column that is not updateable is left out of the update whatever its
            // type.
            column->strlen_ind = static_cast<SQLLEN>(column->precision);
            if (column->ctype == SQL_C_CHAR) column->strlen_ind = SQL_NTS;
            if (!column->updateable) column->strlen_ind = SQL_COLUMN_IGNORE;
        }
        rc = SQLSetPos(cursor_, 1, SQL_UPDATE, SQL_LOCK_NO_CHANGE);
        if (!Succeeded(rc)) ODBC_FAIL(rc, cursor_);
        rc = SQLRowCount(cursor_, &count);
        if (!Succeeded(rc)) ODBC_FAIL(rc, cursor_);
        return count;
    }
    if (noPosUpdate) throw new SQLexception("Positioned update not available for " + tableName_);
    if (insert_) freeStatement(insert_);
    std::string text = "UPDATE " + quoteName(tableName_) + " SET ";
    for (auto& [name, column] : columns_) {
        if (!column->updateable) continue;
        text += quoteName(column->name, false) + " = ?,";
    }
    // Takes off the comma after the last assignment.
    text.pop_back();
    update_ = allocStatement();
    try {
        // Inside the try because cursorName() may throw, and update_ is already allocated by then.
        text += " WHERE CURRENT OF " + cursorName();
        SQLRETURN rc = SQLPrepare(update_, Sql(text), SQL_NTS);
        if (rc == SQL_SUCCESS_WITH_INFO) logDiagnostics(__FILE__, __LINE__, update_);
        if (!Succeeded(rc)) ODBC_FAIL(rc, update_);
        int number = 1;
        // The same test on updateable as in the loop that wrote the markers; if the two differed,
        // values would go to the wrong columns.
        for (auto& [name, column] : columns_) {
            if (column->updateable) bindParameter(update_, number++, column);
        }
        rc = SQLExecute(update_);
        if (rc == SQL_SUCCESS_WITH_INFO) logDiagnostics(__FILE__, __LINE__, update_);
        if (!Succeeded(rc) && rc != SQL_NO_DATA) ODBC_FAIL(rc, update_, "\n" + text);
        rc = SQLRowCount(update_, &count);
        if (!Succeeded(rc)) ODBC_FAIL(rc, update_);
    } catch (SQLexception*) {
        SQLFreeHandle(SQL_HANDLE_STMT, update_);
        update_ = SQL_NULL_HSTMT;
        throw;
    }
    freeStatement(update_);
    return count;
}

// Deletes the row the cursor stands on or the rows that fit a condition, and returns their number.
// With db2PosDelete the condition is not looked at: the cursor's current row goes.
SQLLEN SQLrecord::deleteRecord(std::string condition) {
    SQLLEN count = 0;
    if (db2PosDelete) {
        SQLRETURN rc = SQLSetPos(cursor_, 1, SQL_DELETE, SQL_LOCK_NO_CHANGE);
        if (!Succeeded(rc)) ODBC_FAIL(rc, cursor_);
        rc = SQLRowCount(cursor_, &count);
        if (!Succeeded(rc)) ODBC_FAIL(rc, cursor_);
        return count;
    }
    std::string text = "DELETE FROM " + quoteName(tableName_);
    std::vector<FieldData*> parameters;
    // "CURRENT OF ", with its blank at the end, is a marker and is compared as a whole. It gives a
    // positioned delete, or, when noPosDelete is set, a comparison with the values of all bound
    // columns.
    if (condition == "CURRENT OF " && !noPosDelete) {
        text += " WHERE " + condition + cursorName();
    } else if (condition == "CURRENT OF ") {
        text += " WHERE";
        bool firstCondition = true;
        for (auto& [name, column] : columns_) {
            int type = column->sqltype;
            bool usable = IsCharType(type) || type == SQL_NUMERIC || type == SQL_DECIMAL ||
                          type == SQL_FLOAT || type == SQL_REAL || type == SQL_DOUBLE ||
                          type == SQL_INTEGER || type == SQL_SMALLINT || type == SQL_BIGINT;
            // A column of another type stops the delete and is not just left out, because a
            // condition with fewer columns could match further rows.
            if (!usable) {
                LogError("Unknown type (date/time/timestamp probably)");
                throw new SQLexception("Unknown type (date/time/timestamp probably)");
            }
            // Columns a and b give " WHERE a=? and b=?", each name quoted as needed. The
            // parameters are collected in the same order as the markers.
            text += std::string(firstCondition ? "" : " and") + " " +
                    quoteName(column->name, false) + "=?";
            firstCondition = false;
            parameters.push_back(column);
        }
    } else if (!condition.empty()) {
        // Any other condition is put into the statement as it stands. An empty one adds no WHERE
        // at all, so every row of the table is deleted.
        text += " WHERE " + condition;
    }
    if (cursor_) {
        SQLSetStmtAttr(cursor_, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_LOCK),
                       0);
    }
    delete_ = allocStatement();
    try {
        SQLRETURN rc;
        if (parameters.empty()) {
            rc = SQLExecDirect(delete_, Sql(text), SQL_NTS);
        } else {
            rc = SQLPrepare(delete_, Sql(text), SQL_NTS);
            if (!Succeeded(rc)) ODBC_FAIL(rc, delete_);
            int number = 1;
            for (FieldData* column : parameters) bindParameter(delete_, number++, column);
            rc = SQLExecute(delete_);
        }
        if (rc == SQL_SUCCESS_WITH_INFO) logDiagnostics(__FILE__, __LINE__, delete_);
        if (!Succeeded(rc) && rc != SQL_NO_DATA) ODBC_FAIL(rc, delete_);
        rc = SQLRowCount(delete_, &count);
        if (!Succeeded(rc)) ODBC_FAIL(rc, delete_);
    } catch (SQLexception*) {
        SQLFreeHandle(SQL_HANDLE_STMT, delete_);
        delete_ = SQL_NULL_HSTMT;
        throw;
    }
    freeStatement(delete_);
    return count;
}

// Frees the statements and columns but keeps the connection, so another select() can follow.
// Closing twice does no harm: null handles are passed over and columns_ is empty by then.
void SQLrecord::close() {
    SQLexception* failure = nullptr;
    // Statements go before the column buffers, whose addresses they hold. One that fails does not
    // stop the others: the first exception is kept and later ones are deleted.
    for (SQLHSTMT* handle : {&cursor_, &insert_, &update_, &delete_, &batch_}) {
        try {
            freeStatement(*handle);
        } catch (SQLexception* e) {
            if (failure) {
                delete e;
            } else {
                failure = e;
            }
        }
    }
    for (auto& [name, column] : columns_) {
        // Buffers made by bindAll() belong to the record; memory passed to bindField() is the
        // caller's and stays.
        if (column->ownsBuffer) delete[] static_cast<char*>(column->data);
        delete column;
    }
    columns_.clear();
    batchColumns_.clear();
    batchRows_ = 0;
    staged_ = 0;
    cursorOpen_ = false;
    // Thrown only now that every member is reset, so the record can be used again even after a
    // failure.
    if (failure) throw failure;
}

// --- columns ------------------------------------------------------------------------------

std::string SQLrecord::normalizeName(const std::string& name) const {
    return NormalizeName(name, fixFieldNames);
}

SQLSMALLINT SQLrecord::numResultCols() {
    SQLSMALLINT count = 0;
    SQLRETURN rc = SQLNumResultCols(cursor_, &count);
    if (rc == SQL_SUCCESS_WITH_INFO) logDiagnostics(__FILE__, __LINE__, cursor_);
    if (!Succeeded(rc)) ODBC_FAIL(rc, cursor_);
    return count;
}

// Makes a new, unbound description of the result column with this number, counted from 1. The
// caller owns it and must delete it or store it in columns_. Null means the driver could not
// describe the column, as happens past the last one.
FieldData* SQLrecord::describeColumn(int number) {
    SQLSMALLINT sqltype = 0;
    SQLULEN size = 0;
    SQLSMALLINT scale = 0;
    SQLSMALLINT nullable = 0;
    // A name as long as the driver says it is: a name cut to a buffer would be another
    // column's, or none, in every statement that writes it.
    std::string name;
    SQLRETURN rc = ReadWhole(
        [&](SQLCHAR* text, SQLSMALLINT room, SQLSMALLINT* length) {
            return SQLDescribeCol(cursor_, number, text, room, length, &sqltype, &size, &scale,
                                  &nullable);
        },
        name);
    if (!Succeeded(rc)) {
        logDiagnostics(__FILE__, __LINE__, cursor_);
        return nullptr;
    }
    FieldData* column = new FieldData();
    column->name = normalizeName(name);
    column->sqltype = NarrowType(sqltype);
    column->precision = size;
    column->scale = scale;
    column->nullable = nullable;
    column->ownsBuffer = 0;
    column->colNum = number;
    std::string typeName;
    // The type name is a supplement: when it cannot be read it stays empty and the column is
    // returned all the same.
    if (Succeeded(ReadWhole(
            [&](SQLCHAR* text, SQLSMALLINT room, SQLSMALLINT* length) {
                return SQLColAttribute(cursor_, number, SQL_DESC_TYPE_NAME, text, room, length,
                                       nullptr);
            },
            typeName))) {
        column->typeName = typeName;
    }
    // SQLite keeps no unsigned numbers; its driver calls texts and reals unsigned all the same.
    SQLLEN isUnsigned = SQL_FALSE;
    if (strcasecmp(dbmsName_.c_str(), kSignedOnlyDbms) != 0 &&
        Succeeded(SQLColAttribute(cursor_, number, SQL_DESC_UNSIGNED, nullptr, 0, nullptr,
                                  &isUnsigned))) {
        column->unsignedNumber = isUnsigned == SQL_TRUE;
    }
    return column;
}

// Finds the column number through the bound columns, so a column that was not bound gives null.
// The result is a fresh description that the caller owns, not the bound object.
FieldData* SQLrecord::describeColumn(const std::string& name) {
    std::string key = normalizeName(name);
    for (auto& [bound, column] : columns_) {
        if (strcasecmp(column->name.c_str(), key.c_str()) == 0) {
            return describeColumn(column->colNum);
        }
    }
    return nullptr;
}

// Goes through the result columns themselves, bound or not, until the driver has no further one.
// The caller owns the result.
FieldData* SQLrecord::findColumn(const std::string& name) {
    std::string key = normalizeName(name);
    for (int number = 1;; ++number) {
        FieldData* column = describeColumn(number);
        if (!column) return nullptr;  // past the last column, already logged
        if (column->name == key) return column;
        delete column;
    }
}

void SQLrecord::bindField(const FieldBinding& binding) {
    std::string key = normalizeName(binding.name);
    SQLSMALLINT count = numResultCols();
    for (int number = 1; number <= count; ++number) {
        FieldData* column = describeColumn(number);
        if (!column) continue;
        if (strcasecmp(column->name.c_str(), key.c_str()) != 0) {
            delete column;
            continue;
        }
        // The driver keeps the address of strlen_ind inside the column object and writes each
        // row's length or NULL mark there, so the object must not be replaced by a copy.
        column->strlen_ind = SQL_NTS;
        SQLRETURN rc = SQLBindCol(cursor_, number, binding.ctype, binding.data, binding.length,
                                  &column->strlen_ind);
        if (!Succeeded(rc)) {
            delete column;
            ODBC_FAIL(rc, cursor_);
        }
        // The C type, buffer and length of the binding are kept so that insert() and update() can
        // send the same memory as parameters.
        column->ctype = binding.ctype;
        column->data = binding.data;
        column->updateable = binding.updateable;
        column->maxlen = binding.length;
        column->ownsBuffer = 0;
        // Binding a name again replaces its older entry, whose buffer is deleted only if the
        // record had made it.
        FieldData*& slot = columns_[key];
        if (slot) {
            if (slot->ownsBuffer) delete[] static_cast<char*>(slot->data);
            delete slot;
        }
        slot = column;
        freeInsertAndUpdate();
        return;
    }
    throw new SQLexception("Unknown field name " + binding.name);
}

// Binds the result columns to zero-filled buffers that the record owns, with a C type chosen by
// SQL type. Columns that cannot be described or have a type not listed are left out of columns_,
// and so out of later inserts and updates too.
void SQLrecord::bindAll() {
    SQLSMALLINT count = numResultCols();
    for (int number = 1; number <= count; ++number) {
        FieldData* column = describeColumn(number);
        if (!column) continue;
        column->colNum = number;
        // This key column stays unbound, so a row copied through the record does not carry its
        // value along.
        if (strcasecmp(column->name.c_str(), kDefaultKeyColumn) == 0) {
            delete column;
            continue;
        }
        int ctype = 0;
        size_t size = 0;
        switch (column->sqltype) {
            case SQL_LONGVARCHAR:
                ctype = SQL_C_CHAR;
                size = kLongTextBuffer;
                break;
            case SQL_CHAR:
            case SQL_VARCHAR:
                // A size of 100 gives 402 bytes. From 32768 characters on, or with size 0, the
                // text gets the full 131072 bytes.
                ctype = SQL_C_CHAR;
                // Sizes count characters and a UTF-8 character takes up to four bytes; a
                // driver that reports no useful size gets the long-text buffer.
                size = column->precision > 0 &&
                               column->precision < kLongTextBuffer / kBytesPerCharacter
                           ? column->precision * kBytesPerCharacter + 2
                           : kLongTextBuffer;
                break;
            case SQL_NUMERIC:
            case SQL_DECIMAL:
            case SQL_FLOAT:
            case SQL_REAL:
            case SQL_DOUBLE:
                ctype = SQL_C_DOUBLE;
                size = sizeof(double);
                break;
            case SQL_INTEGER:
            case SQL_SMALLINT:
            case SQL_TINYINT:
            case SQL_BIT:
                // The smaller integer types are widened, so callers find 32 bits in each of these
                // cases.
                ctype = SQL_C_LONG;
                size = sizeof(int32_t);
                break;
            case SQL_BIGINT:
                // Counts and 64-bit keys keep every digit.
                ctype = SQL_C_SBIGINT;
                size = sizeof(int64_t);
                break;
            case SQL_DATE:
            case SQL_TIME:
            case SQL_TIMESTAMP:
            case SQL_TYPE_DATE:
            case SQL_TYPE_TIME:
            case SQL_TYPE_TIMESTAMP:
                // Dates, times and timestamps share one structure; getFieldBuffer() clears the
                // time part of a pure date.
                ctype = SQL_C_TIMESTAMP;
                size = sizeof(TIMESTAMP_STRUCT);
                break;
            default:
                LogError("Unknown type %d", column->sqltype);
                // The continue belongs to the for loop, not to the switch: the next column
                // follows.
                delete column;
                continue;
        }
        char* buffer = new char[size]();
        if (ctype == SQL_C_TIMESTAMP) {
            // A zeroed structure would have month 0 and day 0, which is no date a driver accepts,
            // so a buffer that is sent before it was filled starts with a valid one.
            TIMESTAMP_STRUCT epoch = {1970, 1, 1, 0, 0, 0, 0};
            std::memcpy(buffer, &epoch, sizeof epoch);
        }
        column->maxlen = static_cast<int>(size);
        column->strlen_ind = SQL_NTS;
        SQLRETURN rc =
            SQLBindCol(cursor_, number, ctype, buffer, column->maxlen, &column->strlen_ind);
        if (!Succeeded(rc)) {
            // Neither object is in columns_ yet, so close() would not find them; they are freed
            // before the exception leaves.
            delete[] buffer;
            delete column;
            ODBC_FAIL(rc, cursor_);
        }
        column->data = buffer;
        column->ctype = ctype;
        column->updateable = 1;
        column->ownsBuffer = 1;
        FieldData*& slot = columns_[column->name];
        if (slot) {
            if (slot->ownsBuffer) delete[] static_cast<char*>(slot->data);
            delete slot;
        }
        slot = column;
    }
    freeInsertAndUpdate();
}

bool SQLrecord::hasColumn(const std::string& name) const {
    return columns_.count(ToLowerCopy(name)) != 0;
}

void SQLrecord::listColumns() const {
    for (auto& [name, column] : columns_) LogInfo("Name = %s", name.c_str());
}

void SQLrecord::clearDateTime(FieldData* column) {
    // Applies to date columns held in a timestamp buffer, and only when the buffer is large enough
    // for the whole structure. A date given with 13:45 becomes midnight.
    if (!IsDateType(column->sqltype) || column->ctype != SQL_C_TIMESTAMP ||
        column->maxlen < static_cast<int>(sizeof(TIMESTAMP_STRUCT))) {
        return;
    }
    TIMESTAMP_STRUCT* stamp = static_cast<TIMESTAMP_STRUCT*>(column->data);
    stamp->hour = 0;
    stamp->minute = 0;
    stamp->second = 0;
    stamp->fraction = 0;
}

// Returns the record's own buffer, which the next fetch overwrites and close() or a new binding
// may free. An unknown name gives null, with the bound names in the log, and leaves indicator
// untouched.
void* SQLrecord::getFieldBuffer(const std::string& name, SQLLEN& indicator) {
    std::string key = normalizeName(name);
    auto found = columns_.find(key);
    if (found == columns_.end() || !found->second) {
        LogError("Invalid fieldname %s", key.c_str());
        std::string names;
        for (auto& [bound, column] : columns_) names += "\n\t" + bound;
        LogError("Invalid fieldname: %s\tParamBind size=%d\nField Names: %s", key.c_str(),
                 static_cast<int>(columns_.size()), names.c_str());
        return nullptr;
    }
    FieldData* column = found->second;
    // Taken before the default is filled in, so the caller can still tell a NULL from a value.
    indicator = column->strlen_ind;
    if (indicator == SQL_NULL_DATA) insertDefDataonNull(*column);
    clearDateTime(column);
    return column->data;
}

void* SQLrecord::getFieldBuffer(const std::string& name) {
    SQLLEN indicator = 0;
    return getFieldBuffer(name, indicator);
}

// The number is the column's place in the result set, from 1, and not its place in columns_, which
// may lack columns and has an order of its own.
FieldData* SQLrecord::boundByNumber(int number) const {
    for (auto& [name, column] : columns_) {
        if (column && column->colNum == number) return column;
    }
    return nullptr;
}

FieldData* SQLrecord::boundByNameNoCase(const std::string& name) const {
    for (auto& [bound, column] : columns_) {
        if (column && strcasecmp(column->name.c_str(), name.c_str()) == 0) return column;
    }
    return nullptr;
}

void* SQLrecord::getColumnBuffer(int number, SQLLEN& indicator) {
    FieldData* column = boundByNumber(number);
    if (!column) return nullptr;
    indicator = column->strlen_ind;
    // Goes on by name, so NULL defaults and date clearing work the same for both kinds of access.
    return getFieldBuffer(column->name, indicator);
}

void* SQLrecord::getColumnBuffer(int number) {
    SQLLEN indicator = 0;
    return getColumnBuffer(number, indicator);
}

// Copies a value into the bound buffer, from which the next insert or update sends it. Returns -1
// for an unknown name, and 0 otherwise, also when the data was cut.
int SQLrecord::setField(const std::string& name, const void* data, int length, SQLLEN indicator) {
    std::string key = normalizeName(name);
    auto found = columns_.find(key);
    if (found == columns_.end()) {
        LogError("Invalid field name %s", key.c_str());
        return -1;
    }
    FieldData* column = found->second;
    if (!column || column->name.empty() || strcasecmp(column->name.c_str(), key.c_str()) != 0) {
        return -1;
    }
    // 12 bytes for a buffer of 10 are cut to 10 and logged, except for the log table.
    if (length > column->maxlen) {
        length = column->maxlen;
        if (!isTheLog()) LogError("Truncated data %s", key.c_str());
    }
    if (length < 0) length = 0;
    // The indicator is stored as given, even when the data was cut. With SQL_NULL_DATA, null data
    // and length 0 make the column NULL without touching the buffer.
    column->strlen_ind = indicator;
    if (length > 0 && data) std::memcpy(column->data, data, length);
    clearDateTime(column);
    return 0;
}

int SQLrecord::setField(const std::string& name, const void* data, int length) {
    return setField(name, data, length, SQL_NTS);
}

int SQLrecord::setColumn(int number, const void* data, int length, SQLLEN indicator) {
    FieldData* column = boundByNumber(number);
    // A number that is not bound is passed over with 0, and nothing is written.
    if (!column) return 0;
    return setField(column->name, data, length, indicator);
}

int SQLrecord::setColumn(int number, const void* data, int length) {
    return setColumn(number, data, length, SQL_NTS);
}

// Gives the bound object itself, not a copy: the record keeps owning it, and changes made through
// the pointer take effect in the next statement.
FieldData* SQLrecord::getField(const std::string& name) {
    auto found = columns_.find(normalizeName(name));
    return found == columns_.end() ? nullptr : found->second;
}

FieldData* SQLrecord::getField(int number) { return boundByNumber(number); }

FieldData* SQLrecord::getFieldByName(const std::string& name) { return boundByNameNoCase(name); }

namespace {

// "<operation> Column <name or number> not found".
[[noreturn]] void NotBound(const char* operation, const std::string& column) {
    // Being marked noreturn, it lets the callers below use their column pointer without a further
    // check.
    throw new SQLexception(std::string(operation) + " Column " + column + " not found");
}

[[noreturn]] void NotBound(const char* operation, int number) {
    NotBound(operation, IntToString(number));
}

}  // namespace

// Answers from the indicator, which holds what the last fetch wrote or what was set since. Unlike
// getField(), it throws for a name that is not bound.
bool SQLrecord::isNull(const std::string& name) {
    FieldData* column = boundByNameNoCase(name);
    if (!column) NotBound("SQLrecord::isNull()", name);
    return column->strlen_ind == SQL_NULL_DATA;
}

bool SQLrecord::isNull(int number) {
    FieldData* column = boundByNumber(number);
    if (!column) NotBound("SQLrecord::isNull()", number);
    return column->strlen_ind == SQL_NULL_DATA;
}

// Only the indicator changes. The old bytes stay in the buffer but are not sent, because the
// driver ignores the data of a NULL parameter.
bool SQLrecord::writeNull(const std::string& name) {
    FieldData* column = boundByNameNoCase(name);
    if (!column) NotBound("SQLrecord::writeNull()", name);
    column->strlen_ind = SQL_NULL_DATA;
    return true;
}

bool SQLrecord::writeNull(int number) {
    FieldData* column = boundByNumber(number);
    if (!column) NotBound("SQLrecord::isNull()", number);
    column->strlen_ind = SQL_NULL_DATA;
    return true;
}

// After a fetch this is the value's length in bytes or SQL_NULL_DATA; after a setField() without
// an indicator it is SQL_NTS.
SQLLEN SQLrecord::getStrlenInd(const std::string& name) {
    FieldData* column = boundByNameNoCase(name);
    if (!column) NotBound("SQLrecord::getStrlenInd ()", name);
    return column->strlen_ind;
}

SQLLEN SQLrecord::getStrlenIndex(int number) {
    FieldData* column = boundByNumber(number);
    if (!column) NotBound("SQLrecord::getStrlenIndex()", number);
    return column->strlen_ind;
}

// The value is not checked against the buffer here. For texts and binary data, one that claims too
// much is refused when the row is staged or its parameter bound.
void SQLrecord::setStrlenInd(const std::string& name, SQLLEN value) {
    FieldData* column = boundByNameNoCase(name);
    if (!column) NotBound("SQLrecord::getStrlenInd ()", name);
    column->strlen_ind = value;
}

// Changes the length mark of the column with this result number and leaves its data alone; an
// unbound number throws.
void SQLrecord::setStrlenIndex(int number, SQLLEN value) {
    FieldData* column = boundByNumber(number);
    if (!column) NotBound("SQLrecord::getStrlenIndex()", number);
    column->strlen_ind = value;
}
