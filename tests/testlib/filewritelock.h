#pragma once

// Another program's hold on a database file: a connection of its own, on a thread of its own,
// takes SQLite's write lock on the file ("begin immediate") and keeps it until Release, or
// until the longest time has passed, whichever comes first. Header only.

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testenv {

class FileWriteLock {
  public:
    FileWriteLock(const std::string& path, std::chrono::milliseconds longest) {
        thread_ = std::thread([this, path, longest] {
            sqlite3* db = nullptr;
            bool taken =
                sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr) == SQLITE_OK;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                held_ = taken;
                started_ = true;
                started_cv_.notify_all();
                if (taken) {
                    releasedByTime_ =
                        !release_cv_.wait_for(lock, longest, [this] { return release_; });
                }
            }
            if (taken) sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            done_ = true;
        });
        std::unique_lock<std::mutex> lock(mutex_);
        started_cv_.wait(lock, [this] { return started_; });
    }
    ~FileWriteLock() {
        Release();
        thread_.join();
    }
    FileWriteLock(const FileWriteLock&) = delete;
    FileWriteLock& operator=(const FileWriteLock&) = delete;

    bool Held() {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_;
    }
    // Lets go of the file; returns once it is free.
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            release_ = true;
        }
        release_cv_.notify_all();
        while (!done_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Whether the longest time ran out before Release was called.
    bool ReleasedByTime() {
        std::lock_guard<std::mutex> lock(mutex_);
        return releasedByTime_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable started_cv_;
    std::condition_variable release_cv_;
    bool started_ = false;
    bool held_ = false;
    bool release_ = false;
    bool releasedByTime_ = false;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace testenv
