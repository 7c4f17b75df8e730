/*
 * Keeps the signalled state in the counter of a non-blocking eventfd: Signal adds one and a read
 * takes the whole count, so three signals before a Wait wake it once.
 */
#include "platform/wakeevent.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

WakeEvent::WakeEvent() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeEvent::~WakeEvent() {
    if (fd_ >= 0) ::close(fd_);
}

void WakeEvent::Signal() {
    if (fd_ < 0) return;
    uint64_t one = 1;
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void WakeEvent::Clear() {
    if (fd_ < 0) return;
    uint64_t count;
    // With nothing pending the read fails with EAGAIN instead of blocking, which ends the loop.
    while (::read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

bool WakeEvent::Wait(int timeoutMs) {
    if (fd_ < 0) return false;
    // A fixed deadline, so a poll interrupted by a signal handler resumes with the time left, not
    // the full timeout.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        struct pollfd p = {fd_, POLLIN, 0};
        int ready = ::poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready > 0) {
            Clear();
            return true;
        }
        if (ready == 0) return false;
        if (errno != EINTR) return false;
    }
}
