#include "weblib/mutexguard.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "weblib/logger.h"

namespace {
const size_t kLockFileChars = 259;

// The kernel's id of the calling thread, asked once per thread: a system call on every lock
// costs more than the lock itself.
long CurrentThreadId() {
    thread_local const long id = static_cast<long>(syscall(SYS_gettid));
    return id;
}
}  // namespace

MutexGuard::MutexGuard(RHMutex* mutex, int device) : mutex_(mutex), device_(device) {}

MutexGuard::MutexGuard(RHMutex* mutex, int device, int) : mutex_(mutex), device_(device) {}

MutexGuard::~MutexGuard() {
    if (locked_ && !mutex_->Release()) {
        LogCritical("Device: %d Release Mutex failed rtc=%d err=%d", device_, 0, EPERM);
    }
}

int MutexGuard::Lock(int timeoutMs, const char* file, int line) {
    const char* base = LogBaseName(file);
    // Only the name itself: padding the whole buffer on every lock shows in the profile.
    const size_t length = strnlen(base, kLockFileChars);
    std::memcpy(lockFile_, base, length);
    lockFile_[length] = '\0';
    lockLine_ = line;
    int result = kFailed;
    if (mutex_ != nullptr) {
        if (locked_) {
            // Locking twice through one guard would leave one level held for ever.
            return 0;
        }
        result = mutex_->try_lock_for(std::chrono::milliseconds(timeoutMs)) ? 0 : kTimeout;
    }
    if (result == 0) {
        locked_ = true;
        ownerThread_ = CurrentThreadId();
        return 0;
    }
    LogCritical("Device: %d Locking Mutex failed rtc=%d %s %d", device_, result, lockFile_,
                lockLine_);
    return result;
}

void MutexGuard::Unlock() {
    if (locked_ && !mutex_->Release()) {
        LogCritical("Device: %d Release mutex failed rtc=%d %s %d", device_, 0, lockFile_,
                    lockLine_);
    }
    locked_ = false;
}
