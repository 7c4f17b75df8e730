/*
 * Hands a wake-up between threads through one flag under a mutex, so several Sets before a Wait
 * count as one.
 */
#include "support/autoresetevent.h"

#include <chrono>

void AutoResetEvent::Set() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        signalled_ = true;
    }
    changed_.notify_one();
}

bool AutoResetEvent::Wait(int timeoutMs) {
    std::unique_lock<std::mutex> hold(mutex_);
    // The predicate catches an earlier Set and ignores spurious wake-ups; a negative timeout only
    // polls.
    bool set = changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                                 [this] { return signalled_; });
    signalled_ = false;
    return set;
}

void AutoResetEvent::Reset() {
    std::lock_guard<std::mutex> hold(mutex_);
    signalled_ = false;
}
