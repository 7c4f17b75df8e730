#pragma once

// One open ODBC connection, and the process's one ODBC environment.
//
// The environment (ODBC version 3) is made by the first connection, once also when threads
// connect at the same moment, and kept until the process ends. A connection is connected
// from construction to destruction; several records (each with statements of its own) may
// share it through the pool (sqlconnectionpool.h), which keeps useCount under its lock.
//
// Failures of the constructor throw a pointer to an SQLexception (see sqlexception.h); the
// password never reaches a log line or an exception text.

#include <sql.h>
#include <sqlext.h>

#include <string>

class SQLconnect {
  public:
    // Connects with an empty user id and password.
    explicit SQLconnect(std::string dataSourceName);
    SQLconnect(std::string dataSourceName, std::string userId, std::string password);
    // Connects through the connection string "DSN=<name>;<attributes>" (SQLDriverConnect), for
    // a driver setting the data source itself does not make; the user id and password then
    // come from the data source. Throws for a name that is not a plain data-source name
    // (IsPlainDataSourceName).
    SQLconnect(std::string dataSourceName, const std::string& attributes);
    // Disconnects and frees the handle; failures are logged, never thrown.
    ~SQLconnect();
    SQLconnect(const SQLconnect&) = delete;
    SQLconnect& operator=(const SQLconnect&) = delete;

    // The driver's SQL_DBMS_NAME (at most 127 characters; "" when the driver cannot say).
    std::string getDbmsName();
    // The DBMS name begins with "DB2" (letter case ignored).
    bool isDB2();
    // Logs the diagnostic records of hdbc at INFO with the caller's file (base name with its
    // extension) and line.
    void logDiagnostics(const char* file, int line, SQLHDBC hdbc);

    SQLHDBC handle() const { return hdbc_; }
    const std::string& dataSourceName() const { return dataSourceName_; }

    // The process's environment handle, made on first use; throws when it cannot be made.
    static SQLHENV environment();

    // How many records hold the connection; changed only by the pool (under its lock) or by
    // the one record that owns a connection of its own.
    int useCount = 0;
    SQLUSMALLINT maxDriverConnections = 0;
    SQLUSMALLINT maxConcurrentActivities = 0;
    SQLUINTEGER txnIsolationOptions = 0;
    SQLUINTEGER maxAsyncStatements = 0;

  private:
    void connect(const std::string& userId, const std::string& password,
                 const std::string& attributes = std::string());

    SQLHDBC hdbc_ = SQL_NULL_HDBC;
    std::string dataSourceName_;
};

// Whether name can stand in a connection string as it is: not empty, no ";", "{", "}" or
// "=", no blank at either end.
bool IsPlainDataSourceName(const std::string& name);

// "State: <state> Msg: <text>\n" for each diagnostic record of the handle (at most nine).
std::string OdbcDiagnosticText(SQLSMALLINT handleType, SQLHANDLE handle);
