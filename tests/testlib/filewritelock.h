#pragma once

// Another program's hold on a database file: a connection of its own, on a thread of its own,
// takes SQLite's write lock on the file ("begin immediate") and keeps it until Release, or
// until the longest time has passed, whichever comes first. Header only.

#include <sqlite3.h>

#include <chrono>
#include <string>

#include "testlib/timedhold.h"

namespace testenv {

class FileWriteLock {
  public:
    FileWriteLock(const std::string& path, std::chrono::milliseconds longest)
        : hold_(
              [this, path] {
                  return sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) ==
                             SQLITE_OK &&
                         sqlite3_exec(db_, "begin immediate", nullptr, nullptr, nullptr) ==
                             SQLITE_OK;
              },
              // Closing the connection lets go of every lock it has. A commit would not do
              // for sure: while a reader of the file waits for the write lock, the commit can
              // be refused as busy, and the file would stay locked.
              [this] {
                  sqlite3_close(db_);
                  db_ = nullptr;
              },
              longest) {}
    ~FileWriteLock() {
        hold_.Release();
        sqlite3_close(db_);  // when the lock was never taken
    }
    FileWriteLock(const FileWriteLock&) = delete;
    FileWriteLock& operator=(const FileWriteLock&) = delete;

    bool Held() { return hold_.Held(); }
    // Lets go of the file; returns once it is free.
    void Release() { hold_.Release(); }
    // Whether the longest time ran out before Release was called.
    bool ReleasedByTime() { return hold_.ReleasedByTime(); }

  private:
    sqlite3* db_ = nullptr;  // before hold_: the hold's thread uses it from the start
    TimedHold hold_;
};

}  // namespace testenv
