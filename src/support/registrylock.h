#pragma once

// The scoped lock of one in-memory registry (buildings, room machines, schedules, games,
// statistics).
//
// Constructing a RegistryLock waits for the registry's re-entrant mutex at most waitMs
// milliseconds through a MutexGuard. When the wait fails it logs at ERROR the registry's class
// name followed by " deadlock" (for example "RoomInfo deadlock"), with the caller's source
// location, and IsLocked() is false: the caller then changes nothing and returns its neutral
// result. The lock is released when the object goes out of scope. Any thread.

#include <source_location>

#include "weblib/mutexguard.h"

class RegistryLock {
  public:
    RegistryLock(RHMutex* mutex, const char* className, int waitMs,
                 const std::source_location& where = std::source_location::current());
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

    bool IsLocked() const { return locked_; }

  private:
    MutexGuard guard_;
    bool locked_;
};
