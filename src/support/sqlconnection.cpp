#include "support/sqlconnection.h"

#include "support/database.h"
#include "support/sqlitefilelocks.h"
#include "weblib/logger.h"

SqlConnection::SqlConnection(const std::string& path, std::source_location site) {
    std::string message;
    db_ = OpenHandle(path, &openResult_, &message);
    if (db_ == nullptr) {
        LogMessageAt("ERROR", site.file_name(), static_cast<int>(site.line()),
                     "Unable to open db %d", openResult_);
    }
}

SqlConnection::~SqlConnection() { Close(); }

bool SqlConnection::Close() {
    if (db_ == nullptr) return true;
    bool closed = CloseHandle(db_);
    db_ = nullptr;
    return closed;
}

sqlite3* SqlConnection::OpenHandle(const std::string& path, int* result, std::string* message,
                                   int extraFlags) {
    // Before SQLite's first file: its locks must never be process-owned.
    UseDescriptionLocksForSqlite();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | extraFlags, nullptr);
    *result = rc;
    if (rc != SQLITE_OK) {
        *message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    // Another connection's transaction would otherwise make a statement fail at once; the
    // wait stays well under the database lock's time-out.
    sqlite3_busy_timeout(db, GetDatabaseBusyTimeoutMs());
    return db;
}

bool SqlConnection::CloseHandle(sqlite3* db) {
    int rc = sqlite3_close(db);
    if (rc == SQLITE_OK) return true;
    LogError("Sqlite3 error: %d %s", rc, sqlite3_errmsg(db));
    // A statement left unfinalized keeps the handle; let SQLite free it with the statement.
    sqlite3_close_v2(db);
    return false;
}
