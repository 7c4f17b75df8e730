#pragma once

// A scoped, timed lock on a re-entrant mutex.
//
// Shared data is guarded by an RHMutex that its owner creates; code locks it by placing a
// MutexGuard on the stack and calling Lock with a time-out in milliseconds. The guard
// releases what it locked when the scope ends, also when an exception unwinds the scope.
// A time-out is logged at CRITICAL with the lock site; the caller then logs its own
// "<Name> deadlock" line and returns a neutral value.
//
// A guard belongs to the thread whose stack holds it; the mutex is shared. Guards are never
// copied. The mutex is re-entrant: the same thread may lock it through several guards.

#include "weblib/recursivetimedmutex.h"

using RHMutex = RecursiveTimedMutex;

class MutexGuard {
  public:
    // Results of Lock besides 0 (acquired).
    static constexpr int kTimeout = 258;
    static constexpr int kFailed = -1;

    MutexGuard(RHMutex* mutex, int device);
    // The third argument is accepted for callers that pass one and is ignored.
    MutexGuard(RHMutex* mutex, int device, int unused);
    ~MutexGuard();
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;

    // Waits at most timeoutMs for the mutex. Returns 0 when acquired, kTimeout when the wait
    // timed out and kFailed when there is no mutex; failures are logged with the lock site.
    int Lock(int timeoutMs, const char* file, int line);
    // Releases the mutex early when this guard holds it. A release that fails (the calling
    // thread does not hold the mutex) is logged at CRITICAL
    // "Device: %d Release mutex failed rtc=%d %s %d" with the lock site; the destructor logs
    // its own failed release as "Device: %d Release Mutex failed rtc=%d err=%d". The guard
    // counts as unlocked afterwards either way.
    void Unlock();
    bool IsLocked() const { return locked_; }

  private:
    RHMutex* mutex_;
    int device_;
    char lockFile_[260] = {0};
    int lockLine_ = 0;
    long ownerThread_ = -1;
    bool locked_ = false;
};
