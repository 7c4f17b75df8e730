#pragma once

// A re-entrant mutex with timed waits, for MutexGuard.
//
// Built on std::mutex and std::condition_variable rather than std::recursive_timed_mutex,
// whose timed wait goes through a pthread call that the thread checkers of our toolchain do not
// follow; this one is understood by ThreadSanitizer, so races in the code it guards are found.
// Meets the standard Lockable and TimedLockable requirements; the owning thread may lock it
// again, and it is free once every lock has been released.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class RecursiveTimedMutex {
  public:
    RecursiveTimedMutex() = default;
    RecursiveTimedMutex(const RecursiveTimedMutex&) = delete;
    RecursiveTimedMutex& operator=(const RecursiveTimedMutex&) = delete;

    void lock();
    bool try_lock();
    bool try_lock_for(std::chrono::milliseconds timeout);
    template <class Rep, class Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& timeout) {
        return try_lock_for(std::chrono::ceil<std::chrono::milliseconds>(timeout));
    }
    template <class Clock, class Duration>
    bool try_lock_until(const std::chrono::time_point<Clock, Duration>& deadline) {
        return try_lock_for(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()));
    }
    // Releases one level; only the owning thread may call it.
    void unlock();
    // unlock that says whether it released: false, with nothing changed, when the calling
    // thread does not hold the mutex.
    bool Release();

  private:
    bool LockBefore(std::chrono::steady_clock::time_point deadline);

    std::mutex state_;
    std::condition_variable released_;
    std::thread::id owner_;
    unsigned depth_ = 0;
};
