/*
 * Opens, configures and closes one ODBC connection on top of an environment handle that the whole
 * process shares. The constructors all end in connect(), which allocates the handle, sets the
 * time-outs, logs on and then reads the driver's limits. When allocating or logging on fails, the
 * handle is given up and an exception thrown; a limit that cannot be read only leaves its field at
 * 0. The destructor disconnects before it frees the handle, and does neither when there is no
 * handle.
 */
#include "weblib/odbc/sqlconnect.h"

#include <strings.h>

#include <mutex>

#include "weblib/logger.h"
#include "weblib/odbc/sqlexception.h"

namespace {

const int kMaxDiagnosticRecords = 9;
const int kDiagnosticMessageSize = 1024;
const SQLULEN kLoginTimeoutSeconds = 5;
const SQLULEN kConnectionTimeoutSeconds = 15;
const int kInfoTextSize = 128;

// SQL_SUCCESS_WITH_INFO is a success that has diagnostic records attached. SQL_NO_DATA is not
// counted as success, which is what ends the loop over the diagnostic records.
bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// Read and written under the lock in environment(), and set only once the handle is ready for use.
SQLHENV gEnvironment = SQL_NULL_HENV;

}  // namespace

std::string OdbcDiagnosticText(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::string text;
    // Diagnostic records are numbered from 1; the first number without a record ends the loop
    // before the limit does.
    for (SQLSMALLINT record = 1; record <= kMaxDiagnosticRecords; ++record) {
        // Five characters of SQL state and the terminating zero.
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR message[kDiagnosticMessageSize] = {0};
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRec(handleType, handle, record, state, &native, message,
                                     sizeof message, &length);
        if (!Succeeded(rc)) break;
        text += "State: " + std::string(reinterpret_cast<char*>(state)) +
                " Msg: " + std::string(reinterpret_cast<char*>(message)) + "\n";
    }
    return text;
}

SQLHENV SQLconnect::environment() {
    // Made once, also when two threads connect at the same moment; a failed attempt is
    // retried by the next connection.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    // Later callers leave here with the handle that the first one made.
    if (gEnvironment != SQL_NULL_HENV) return gEnvironment;
    SQLHENV env = SQL_NULL_HENV;
    if (SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env) != SQL_SUCCESS) {
        throw new SQLexception("Unable to allocate environment");
    }
    // The version must be declared before a connection handle is allocated from the environment;
    // ODBC refuses the allocation otherwise.
    if (SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0) !=
        SQL_SUCCESS) {
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw new SQLexception("Unable to set ODBC Version 3");
    }
    // Published after both steps succeeded, so a half-made environment is not kept and the next
    // caller starts from null again.
    gEnvironment = env;
    return gEnvironment;
}

SQLconnect::SQLconnect(std::string dataSourceName)
    : SQLconnect(std::move(dataSourceName), std::string(), std::string()) {}

SQLconnect::SQLconnect(std::string dataSourceName, std::string userId, std::string password)
    : dataSourceName_(std::move(dataSourceName)) {
    connect(userId, password);
}

SQLconnect::SQLconnect(std::string dataSourceName, const std::string& attributes)
    : dataSourceName_(std::move(dataSourceName)) {
    // Anything else could end the name's value and add settings of its own.
    if (!IsPlainDataSourceName(dataSourceName_)) {
        throw new SQLexception("Data source name not usable in a connection string");
    }
    connect(std::string(), std::string(), attributes);
}

bool IsPlainDataSourceName(const std::string& name) {
    // ";" ends a value, braces quote one, and blanks at its ends are dropped.
    return !name.empty() && name.find_first_of(";{}=") == std::string::npos &&
           name.front() != ' ' && name.back() != ' ';
}

// Runs inside a constructor, so when it throws the destructor does not run: each failing path here
// has to free the handle itself and set hdbc_ back to null.
void SQLconnect::connect(const std::string& userId, const std::string& password,
                         const std::string& attributes) {
    SQLHENV env = environment();
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, env, &hdbc_);
    if (!Succeeded(rc)) {
        hdbc_ = SQL_NULL_HDBC;
        throw new SQLexception("Unable to connect to driver");
    }
    // The login time-out works on the log-on that follows, so it must be set before it. Integer
    // attributes travel in the pointer argument itself, hence the cast and the length 0.
    SQLSetConnectAttr(hdbc_, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
    if (!Succeeded(SQLSetConnectAttr(hdbc_, SQL_ATTR_CONNECTION_TIMEOUT,
                                     reinterpret_cast<SQLPOINTER>(kConnectionTimeoutSeconds), 0))) {
        logDiagnostics(__FILE__, __LINE__, hdbc_);
    }

    // An empty string is passed as a null pointer, not as a pointer to an empty text. The cast
    // drops const because the ODBC prototypes take plain SQLCHAR pointers.
    auto text = [](const std::string& s) {
        return s.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str()));
    };
    if (attributes.empty()) {
        rc = SQLConnect(hdbc_, text(dataSourceName_), SQL_NTS, text(userId), SQL_NTS,
                        text(password), SQL_NTS);
    } else {
        // Name "sales" with attributes "StepAPI=1" gives "DSN=sales;StepAPI=1".
        std::string connection = "DSN=" + dataSourceName_ + ";" + attributes;
        rc = SQLDriverConnect(hdbc_, nullptr, text(connection), SQL_NTS, nullptr, 0, nullptr,
                              SQL_DRIVER_NOPROMPT);
    }
    if (!Succeeded(rc)) {
        // The records belong to the handle, so they are logged before it is freed.
        logDiagnostics(__FILE__, __LINE__, hdbc_);
        std::string message = "Bad/Unknown data set name " + dataSourceName_ + " U: " + userId;
        LogError("%s", message.c_str());
        SQLFreeHandle(SQL_HANDLE_DBC, hdbc_);
        hdbc_ = SQL_NULL_HDBC;
        throw new SQLexception(message);
    }

    // Where the driver offers it, the connection is set to read uncommitted: its statements may
    // then see rows that other transactions have not committed yet. Where it does not, the
    // driver's own default level stays.
    if (!Succeeded(SQLGetInfo(hdbc_, SQL_TXN_ISOLATION_OPTION, &txnIsolationOptions,
                              sizeof txnIsolationOptions, nullptr))) {
        logDiagnostics(__FILE__, __LINE__, hdbc_);
    } else if (txnIsolationOptions & SQL_TXN_READ_UNCOMMITTED) {
        if (!Succeeded(SQLSetConnectAttr(hdbc_, SQL_ATTR_TXN_ISOLATION,
                                         reinterpret_cast<SQLPOINTER>(SQL_TXN_READ_UNCOMMITTED),
                                         0))) {
            logDiagnostics(__FILE__, __LINE__, hdbc_);
        }
    }
    if (!Succeeded(SQLGetInfo(hdbc_, SQL_MAX_DRIVER_CONNECTIONS, &maxDriverConnections,
                              sizeof maxDriverConnections, nullptr))) {
        logDiagnostics(__FILE__, __LINE__, hdbc_);
    }
    if (!Succeeded(SQLGetInfo(hdbc_, SQL_MAX_CONCURRENT_ACTIVITIES, &maxConcurrentActivities,
                              sizeof maxConcurrentActivities, nullptr))) {
        logDiagnostics(__FILE__, __LINE__, hdbc_);
    }
    SQLGetInfo(hdbc_, SQL_MAX_ASYNC_CONCURRENT_STATEMENTS, &maxAsyncStatements,
               sizeof maxAsyncStatements, nullptr);

    // The DBMS name can be asked only of an open connection, so this refusal comes after the
    // log-on and has to undo it: disconnect first, then free, as a connected handle cannot be
    // freed.
    if (strcasecmp(getDbmsName().c_str(), "Visual FoxPro") == 0) {
        std::string message = "FoxPro not allowed!  Not Thread Safe in ODBC3.0 " + dataSourceName_;
        LogError("%s", message.c_str());
        SQLDisconnect(hdbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, hdbc_);
        hdbc_ = SQL_NULL_HDBC;
        throw new SQLexception(message);
    }
    useCount = 0;
}

SQLconnect::~SQLconnect() {
    if (hdbc_ == SQL_NULL_HDBC) return;
    if (!Succeeded(SQLDisconnect(hdbc_))) {
        logDiagnostics(__FILE__, __LINE__, hdbc_);
        LogError("Unable to disconnect db connection");
    }
    if (!Succeeded(SQLFreeHandle(SQL_HANDLE_DBC, hdbc_))) {
        logDiagnostics(__FILE__, __LINE__, hdbc_);
        LogError("Unable to free db connection handle");
    }
}

std::string SQLconnect::getDbmsName() {
    SQLCHAR name[kInfoTextSize] = {0};
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetInfo(hdbc_, SQL_DBMS_NAME, name, sizeof name, &length))) return "";
    return reinterpret_cast<char*>(name);
}

// Three characters are compared, so a name with a platform suffix such as "DB2/LINUX" counts too.
bool SQLconnect::isDB2() { return strncasecmp(getDbmsName().c_str(), "DB2", 3) == 0; }

void SQLconnect::logDiagnostics(const char* file, int line, SQLHDBC hdbc) {
    std::string text = OdbcDiagnosticText(SQL_HANDLE_DBC, hdbc);
    LogInfo("SQL error: File: %s Line: %d\nError: %s", LogBaseName(file), line, text.c_str());
}
