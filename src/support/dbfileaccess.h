#pragma once

// An operation's way to a database file named by a path (the property store, the games, jobs
// and check operations), keeping the rule of one writer per file.
//
// When the path names the file of the kept connection (IsKeptDatabaseFile), the access is the
// kept connection inside a bracket: a bracket of its own, or, when the calling thread holds
// one already, a nested bracket that joins the thread's transaction, whose outermost close
// then stores (or loses) what the access wrote. A second connection on that file would wait
// for the write lock that the thread itself, or a bracket it waits for, holds.
//
// Any other file, or any file before the connection is kept (the start-up check), gets a
// connection of its own (SqlConnection): its statements commit each by itself.
//
// Statements are made on Handle() and must be destroyed before Close or the destructor.
// Belongs to the thread that made it; failures to open are logged (by OpenDB or SqlConnection)
// and leave IsOpen false.

#include <sqlite3.h>

#include <memory>
#include <source_location>
#include <string>

class DbBracket;
class SqlConnection;

class DbFileAccess {
  public:
    explicit DbFileAccess(const std::string& path,
                          std::source_location site = std::source_location::current());
    ~DbFileAccess();
    DbFileAccess(const DbFileAccess&) = delete;
    DbFileAccess& operator=(const DbFileAccess&) = delete;

    bool IsOpen() const { return handle_ != nullptr; }
    sqlite3* Handle() const { return handle_; }
    // Whether the access runs on the kept connection (inside a bracket).
    bool OnKeptConnection() const { return bracket_ != nullptr; }

    // Ends the access early. On the kept connection: the bracket's CloseDB, false when it was
    // the outermost bracket and its commit failed (the writes are lost); inside a caller's
    // bracket true, the writes waiting for that bracket's commit (WhenBracketCloses tells its
    // outcome). On a connection of its own: false when the close failed.
    bool Close();

  private:
    std::unique_ptr<DbBracket> bracket_;
    std::unique_ptr<SqlConnection> own_;
    sqlite3* handle_ = nullptr;
};
