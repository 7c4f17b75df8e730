/*
 * Holds an exclusive flock through an open descriptor: fd_ is set exactly while the lock is held,
 * and closing it lets go.
 */
#include "platform/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

InstanceLock::~InstanceLock() { Release(); }

int InstanceLock::Acquire(const std::string& path) {
    if (fd_ >= 0) return 0;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        int error = errno;
        ::close(fd);
        return error;
    }
    // Stored only after flock succeeded, so a merely opened file never counts as held.
    fd_ = fd;
    return 0;
}

void InstanceLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}
