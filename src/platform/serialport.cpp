/*
 * Drives a serial line at 115200 baud through a non-blocking descriptor. Open claims the terminal
 * exclusively and configures it before storing it in fd_, so a failed open leaves the object
 * closed. ReadByte and Write wait with poll under their own time limits and tell a timeout from an
 * error. Failures are recorded in lastError_, and -1 in fd_ means closed.
 */
#include "platform/serialport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace {

constexpr int kReadWaitMs = 100;
constexpr int kWriteBaseWaitMs = 100;
constexpr int kWritePerByteWaitMs = 100;

// Sets raw mode with eight data bits, no parity, one stop bit and no flow control, so bytes pass
// through unchanged. CLOCAL ignores the modem lines and CREAD turns the receiver on.
int Configure(int fd) {
    struct termios settings;
    if (tcgetattr(fd, &settings) != 0) return errno;
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    settings.c_cflag = (settings.c_cflag & ~CSIZE) | CS8;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 1;
    if (cfsetispeed(&settings, B115200) != 0 || cfsetospeed(&settings, B115200) != 0) {
        return errno;
    }
    if (tcsetattr(fd, TCSANOW, &settings) != 0) return errno;
    return 0;
}

}  // namespace

SerialPort::~SerialPort() { Close(); }

// The source is left with -1, so only one object ever closes the descriptor.
SerialPort::SerialPort(SerialPort&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), lastError_(other.lastError_.load()) {}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        lastError_ = other.lastError_.load();
    }
    return *this;
}

int SerialPort::Open(const std::string& path) {
    Close();
    // Non-blocking throughout: a modem line without carrier cannot hold the open, and every
    // wait is a poll with its own limit, whatever another program sets VMIN and VTIME to.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        lastError_ = errno;
        return errno;
    }
    int result = 0;
    if (!isatty(fd)) {
        result = ENOTTY;
    } else if (ioctl(fd, TIOCEXCL) != 0) {
        result = errno;
    } else {
        result = Configure(fd);
    }
    // fd_ is not set yet, so Close would not release this descriptor; it is done here.
    if (result != 0) {
        ioctl(fd, TIOCNXCL);
        ::close(fd);
        lastError_ = result;
        return result;
    }
    // Drops bytes left from before the open, so the first read does not return stale input.
    tcflush(fd, TCIOFLUSH);
    fd_ = fd;
    lastError_ = 0;
    return 0;
}

void SerialPort::Close() {
    if (fd_ < 0) return;
    // Commands not yet sent are of no use any more; dropping them keeps close from waiting
    // for them to drain.
    tcflush(fd_, TCIOFLUSH);
    // Exclusive mode belongs to the terminal, not to this descriptor, so it is lifted explicitly.
    ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

// Returns 1 with a byte, 0 when none came within the wait, or -1 on an error.
int SerialPort::ReadByte(char& byte) {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return -1;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadWaitMs);
    for (;;) {
        // Recomputed each round, so interruptions do not extend the total wait. Once the deadline
        // has passed, poll gets 0 and merely checks.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        struct pollfd p = {fd_, POLLIN, 0};
        int ready = ::poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready < 0) {
            if (errno == EINTR) continue;
            lastError_ = errno;
            return -1;
        }
        if (ready == 0) return 0;
        // Tested before the hang-up case, so data that arrived before a hang-up is still
        // delivered.
        if (p.revents & POLLIN) {
            ssize_t n = ::read(fd_, &byte, 1);
            if (n == 1) return 1;
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            // Reading nothing although poll announced input counts as a lost device.
            lastError_ = n < 0 ? errno : EIO;
            return -1;
        }
        // No data but an event: the other end hung up or the device is gone.
        lastError_ = (p.revents & POLLNVAL) ? EBADF : EIO;
        return -1;
    }
}

long SerialPort::Write(const std::string& text) {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return -1;
    }
    // Five bytes give 100 + 5 * 100 = 600 ms. The limit applies to each poll, so it starts afresh
    // after progress.
    int waitMs = kWriteBaseWaitMs + kWritePerByteWaitMs * static_cast<int>(text.size());
    size_t written = 0;
    while (written < text.size()) {
        struct pollfd p = {fd_, POLLOUT, 0};
        int ready = ::poll(&p, 1, waitMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            lastError_ = errno;
            return -1;
        }
        // A timeout is no error: the caller gets a count below text.size().
        if (ready == 0) break;
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            lastError_ = EIO;
            return -1;
        }
        ssize_t n = ::write(fd_, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            lastError_ = errno;
            return -1;
        }
        written += static_cast<size_t>(n);
    }
    return static_cast<long>(written);
}

// Bytes written but not yet sent by the driver, or -1 on failure.
int SerialPort::OutputQueued() {
    int queued = 0;
    if (fd_ < 0 || ioctl(fd_, TIOCOUTQ, &queued) != 0) {
        lastError_ = fd_ < 0 ? EBADF : errno;
        return -1;
    }
    return queued;
}
