#pragma once

// A connection of its own to a database file, taking no database lock: for a file other than
// the one the kept connection serves, or for any file before the connection is kept (the
// start-up check). Operations given a path that may name the tournament file use DbFileAccess
// (support/dbfileaccess.h), which comes here only for such files (the rule in database.h). It
// opens in the constructor and closes in the destructor, on every path.
//
// The file is created when missing. A failure to open is logged as ERROR
// "Unable to open db %d" with SQLite's result code; IsOpen is then false and statements on
// the connection fail. Like every connection of this layer it waits up to
// kDatabaseBusyTimeoutMs for another connection's file lock before a statement fails as
// locked. One thread uses a connection at a time.

#include <sqlite3.h>

#include <source_location>
#include <string>

class SqlConnection {
  public:
    explicit SqlConnection(const std::string& path,
                           std::source_location site = std::source_location::current());
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    bool IsOpen() const { return db_ != nullptr; }
    sqlite3* Handle() const { return db_; }
    // SQLite's result code of the open.
    int OpenResult() const { return openResult_; }
    // Closes early; a failed close is logged as ERROR "Sqlite3 error: %d %s".
    bool Close();

    // Opens path with the layer's settings; on failure logs nothing, closes what the attempt
    // produced and returns null with the result code in *result. Shared with the bracket,
    // which adds SQLITE_OPEN_NOMUTEX in extraFlags: its lock already keeps the connection to
    // one thread at a time, so SQLite's own locking of every call is not needed.
    static sqlite3* OpenHandle(const std::string& path, int* result, std::string* message,
                               int extraFlags = 0);
    // Closes a handle; a failure is logged as ERROR "Sqlite3 error: %d %s" and the handle is
    // released once its last statement is finalized.
    static bool CloseHandle(sqlite3* db);

  private:
    sqlite3* db_ = nullptr;
    int openResult_ = SQLITE_OK;
};
