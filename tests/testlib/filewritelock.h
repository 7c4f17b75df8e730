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
              [this] { sqlite3_exec(db_, "commit", nullptr, nullptr, nullptr); }, longest) {}
    ~FileWriteLock() {
        hold_.Release();
        sqlite3_close(db_);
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
