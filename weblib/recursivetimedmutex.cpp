/*
 * Implements the re-entrant lock as an owner and a depth, both read and changed only under state_,
 * which is held briefly and given up while waiting. The mutex is free exactly when depth_ is 0;
 * Release brings it there and wakes a waiter.
 */
#include "weblib/recursivetimedmutex.h"

void RecursiveTimedMutex::lock() {
    std::unique_lock<std::mutex> hold(state_);
    std::thread::id me = std::this_thread::get_id();
    if (depth_ > 0 && owner_ == me) {
        ++depth_;
        return;
    }
    released_.wait(hold, [this] { return depth_ == 0; });
    owner_ = me;
    depth_ = 1;
}

bool RecursiveTimedMutex::try_lock() {
    std::lock_guard<std::mutex> hold(state_);
    std::thread::id me = std::this_thread::get_id();
    if (depth_ > 0 && owner_ != me) return false;
    owner_ = me;
    ++depth_;
    return true;
}

bool RecursiveTimedMutex::try_lock_for(std::chrono::milliseconds timeout) {
    // The steady clock keeps the wait's length independent of changes to the system time.
    return LockBefore(std::chrono::steady_clock::now() + timeout);
}

bool RecursiveTimedMutex::LockBefore(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> hold(state_);
    std::thread::id me = std::this_thread::get_id();
    if (depth_ > 0 && owner_ == me) {
        ++depth_;
        return true;
    }
    if (!released_.wait_until(hold, deadline, [this] { return depth_ == 0; })) return false;
    owner_ = me;
    depth_ = 1;
    return true;
}

void RecursiveTimedMutex::unlock() { Release(); }

bool RecursiveTimedMutex::Release() {
    std::lock_guard<std::mutex> hold(state_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return false;
    if (--depth_ == 0) {
        // One waiter is enough, because whoever wakes takes the whole mutex and notifies again on
        // its own last release.
        owner_ = std::thread::id();
        released_.notify_one();
    }
    return true;
}
