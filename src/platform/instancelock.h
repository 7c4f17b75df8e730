#pragma once

// The lock that keeps a second copy of the program from running for the same user: an
// exclusive flock on a file in the data folder, held as long as the lock object (the program
// keeps it for the life of the process; the kernel drops it when the process ends, however it
// ends, so a crashed copy never leaves a stale lock behind).
//
// Main thread; not copyable.

#include <string>

class InstanceLock {
  public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Opens (creating with mode 0600) and locks path without waiting. Returns 0 when the lock
    // is held; EWOULDBLOCK when another holder has it; another errno value when the file
    // cannot be opened or locked. A held lock is kept and 0 returned.
    int Acquire(const std::string& path);
    // Lets the lock go; nothing when none is held.
    void Release();
    bool IsHeld() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};
