/*
 * Wraps TCP sockets and listeners in objects that own one descriptor, with -1 standing for closed.
 * Connect or a listener's accept calls supply the descriptor; the calls ending in Now try once and
 * report a full or empty socket, while the timed ones add poll through WaitFor and a steady-clock
 * deadline. SendAll and SendWithin share SendBytes and differ only in how its time limit counts.
 * Failures travel through errno, so code that cleans up after an error saves errno first.
 * WaitSockets and WaitReadable serve callers that watch many descriptors at once.
 */
#include "platform/tcpsocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>

namespace {

using Clock = std::chrono::steady_clock;

// sendfile has no MSG_NOSIGNAL: a peer that has gone raises SIGPIPE on the sending thread, which
// would end the program. The signal is blocked on this thread for the call, and one it raised is
// taken off the thread's pending set before the old mask comes back. The calls that do so leave
// errno as the send left it: it is the send's result that the caller reads.
class PipeSignalHeld {
  public:
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        // Looked up before the signal is blocked: a SIGPIPE that was pending already belongs to
        // someone else, and the destructor must then leave it there.
        alreadyPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~PipeSignalHeld() {
        // The sigtimedwait that finds nothing more fails with EAGAIN, which would otherwise
        // replace the error the caller is about to read.
        const int error = errno;
        if (!alreadyPending_) {
            // A zero time makes sigtimedwait a check that does not wait.
            const timespec none{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
            }
        }
        // Has to come after the draining: unblocking with a SIGPIPE still pending would deliver
        // it.
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
        errno = error;
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

  private:
    sigset_t pipe_;
    sigset_t old_;
    bool alreadyPending_ = false;
};

// Parts of a millisecond are dropped, so 0.9 ms left gives 0. The result is never negative,
// because poll takes a negative time as no limit.
int MillisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for events on fd; returns >0 when ready, 0 on time-out, -1 on error. Restarts after
// signals with the time that is left.
int WaitFor(int fd, short events, int timeoutMs) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        struct pollfd p = {fd, events, 0};
        // A negative timeoutMs means no limit, and the deadline is then not used.
        int wait = timeoutMs < 0 ? -1 : MillisecondsLeft(deadline);
        int ready = ::poll(&p, 1, wait);
        if (ready >= 0) return ready;
        if (errno != EINTR) return -1;
    }
}

// A family other than IPv4 or IPv6 leaves the zeroed buffer untouched and gives an empty text.
std::string AddressText(const struct sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {0};
    if (address.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const struct sockaddr_in*>(&address);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const struct sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    }
    return text;
}

// Connects a non-blocking socket to one address within timeoutMs; returns the descriptor
// (blocking again) or -1 with errno set.
int ConnectOne(const struct addrinfo* info, int timeoutMs) {
    // Non-blocking from the start, so that connect returns EINPROGRESS and the wait below can be
    // limited.
    int fd = ::socket(info->ai_family, info->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                      info->ai_protocol);
    if (fd < 0) return -1;
    int result = ::connect(fd, info->ai_addr, info->ai_addrlen);
    if (result != 0 && errno == EINPROGRESS) {
        int ready = WaitFor(fd, POLLOUT, timeoutMs);
        if (ready == 0) {
            errno = ETIMEDOUT;
        } else if (ready > 0) {
            // Writable means only that the attempt has ended, not that it succeeded; SO_ERROR
            // holds the outcome, such as ECONNREFUSED.
            int error = 0;
            socklen_t size = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
                result = 0;
            } else {
                // With error still 0 it was getsockopt itself that failed, and its own errno
                // stays.
                errno = error ? error : errno;
            }
        }
    }
    if (result != 0) {
        // close may change errno, which Connect reads as the reason for the failure.
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    // Later calls that must not wait pass MSG_DONTWAIT themselves, so blocking mode does not slow
    // SendNow or ReceiveNow.
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// Sends every byte of data on fd, waiting at most timeoutMs for each step of progress, or
// for all of it when totalLimit is set. Returns 0 or an errno value (ETIMEDOUT when the time
// ran out).
int SendBytes(int fd, const void* data, size_t length, int timeoutMs, bool totalLimit) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const char* bytes = static_cast<const char*>(data);
    while (length > 0) {
        if (fd < 0) return EBADF;
        // The send is tried before any wait, so data that fits at once goes out even with a time
        // limit of 0.
        ssize_t sent = ::send(fd, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            bytes += sent;
            length -= static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // With totalLimit, a limit of 500 ms of which 200 have passed leaves a wait of 300;
            // without it, each wait gets the full timeoutMs again, so a slow peer that keeps
            // reading can stretch the call far beyond it.
            int wait = totalLimit ? MillisecondsLeft(deadline) : timeoutMs;
            int ready = wait > 0 || !totalLimit ? WaitFor(fd, POLLOUT, wait) : 0;
            if (ready == 0) return ETIMEDOUT;
            if (ready < 0) return errno;
            continue;
        }
        // A send that takes 0 of a positive length has no errno to report; EIO ends the loop
        // instead of letting it spin.
        return sent < 0 ? errno : EIO;
    }
    return 0;
}

}  // namespace

TcpSocket::TcpSocket(int fd) : fd_(fd) {}

TcpSocket::~TcpSocket() { Close(); }

// The source gives up the descriptor, so its destructor does not close the one now owned here.
TcpSocket::TcpSocket(TcpSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    // Without this test, moving an object to itself would close its own descriptor.
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void TcpSocket::Close() {
    // The field is cleared whatever close returns. On Linux the number is free again even after
    // EINTR, so a second close could hit a descriptor another thread has just opened.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void TcpSocket::Abort() {
    if (fd_ < 0) return;
    // The option has to be set before Close, since it changes what close does with unsent data.
    const struct linger reset = {1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    Close();
}

int TcpSocket::Connect(const std::string& host, const std::string& service, int timeoutMs) {
    // The old connection goes first, so a Connect that fails leaves the object closed.
    Close();
    struct addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* found = nullptr;
    // getaddrinfo reports through its own codes rather than errno values, so lookup failures are
    // mapped to one errno value.
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
        return EHOSTUNREACH;
    }
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int error = ETIMEDOUT;
    for (struct addrinfo* info = found; info != nullptr; info = info->ai_next) {
        int left = MillisecondsLeft(deadline);
        if (left <= 0) {
            error = ETIMEDOUT;
            break;
        }
        // Each address gets what is left of the one limit: of 3000 ms, a first address refused
        // after 1000 leaves 2000 for the next, while one that never answers uses up everything and
        // ends the loop.
        int fd = ConnectOne(info, left);
        if (fd >= 0) {
            fd_ = fd;
            error = 0;
            break;
        }
        // When no address works, the caller gets the error of the last one tried.
        error = errno;
    }
    ::freeaddrinfo(found);
    return error;
}

bool TcpSocket::SendAll(const void* data, size_t length, int timeoutMs) {
    return SendBytes(fd_, data, length, timeoutMs, false) == 0;
}

bool TcpSocket::SendAll(const std::string& text, int timeoutMs) {
    return SendAll(text.data(), text.size(), timeoutMs);
}

int TcpSocket::SendWithin(const void* data, size_t length, int totalMs) {
    return SendBytes(fd_, data, length, totalMs, true);
}

long TcpSocket::SendNow(const void* data, size_t length) {
    if (fd_ < 0) {
        errno = EBADF;
        return kError;
    }
    for (;;) {
        ssize_t sent = ::send(fd_, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) return static_cast<long>(sent);
        if (errno == EINTR) continue;
        // A full queue is no error here: 0 tells the caller to wait until the socket is writable
        // and try again.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return kError;
    }
}

long TcpSocket::SendPiecesNow(const std::string_view* pieces, size_t count) {
    if (fd_ < 0) {
        errno = EBADF;
        return kError;
    }
    // One call passes on at most 8 non-empty pieces; those after them are not sent, and the
    // returned count shows the caller where to go on.
    struct iovec vectors[8];
    size_t used = 0;
    for (size_t i = 0; i < count && used < std::size(vectors); ++i) {
        // Empty pieces take no slot, so they do not use up the limit of 8.
        if (pieces[i].empty()) continue;
        vectors[used].iov_base = const_cast<char*>(pieces[i].data());
        vectors[used].iov_len = pieces[i].size();
        ++used;
    }
    if (used == 0) return 0;
    struct msghdr message = {};
    message.msg_iov = vectors;
    message.msg_iovlen = used;
    for (;;) {
        ssize_t sent = ::sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        // The count runs across the pieces: with 10 and 90 bytes, a result of 40 means all of the
        // first and 30 of the second.
        if (sent >= 0) return static_cast<long>(sent);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return kError;
    }
}

long TcpSocket::ReceiveNow(void* buffer, size_t length) {
    if (fd_ < 0) {
        errno = EBADF;
        return kError;
    }
    for (;;) {
        ssize_t received = ::recv(fd_, buffer, length, MSG_DONTWAIT);
        if (received > 0) return static_cast<long>(received);
        // recv also gives 0 for a length of 0, so a caller must ask for at least one byte to read
        // this as the end of the stream.
        if (received == 0) return kClosed;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return kTimeout;
        return kError;
    }
}

long TcpSocket::SendFileNow(int fd, long long* offset, size_t count) {
    if (fd_ < 0) {
        errno = EBADF;
        return kError;
    }
    // sendfile moves this copy on, and *offset takes it over only after success: from 1000 with
    // 400 bytes sent it becomes 1400, while after an error or a full socket it stays at 1000.
    off_t at = static_cast<off_t>(*offset);
    // Stays alive through the loop and every return below, so a SIGPIPE from any of the tries is
    // held back.
    PipeSignalHeld held;
    for (;;) {
        // sendfile has no flag like MSG_DONTWAIT, so returning at once depends on the socket being
        // in non-blocking mode, as AcceptNow makes it.
        ssize_t sent = ::sendfile(fd_, fd, &at, count);
        // For a positive count, 0 means the end of the file and not a full socket, which shows up
        // as EAGAIN instead.
        if (sent == 0 && count > 0) return kFileEnded;
        if (sent >= 0) {
            *offset = static_cast<long long>(at);
            return static_cast<long>(sent);
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return kError;
    }
}

void TcpSocket::SetNoDelay() {
    int on = 1;
    if (fd_ >= 0) ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void TcpSocket::LimitUnsentBytes(int bytes) {
    if (fd_ >= 0) ::setsockopt(fd_, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &bytes, sizeof bytes);
}

size_t TcpSocket::QueuedSendBytes() const {
    int queued = 0;
    if (fd_ < 0 || ::ioctl(fd_, SIOCOUTQ, &queued) != 0 || queued < 0) return 0;
    return static_cast<size_t>(queued);
}

long TcpSocket::Receive(void* buffer, size_t length, int timeoutMs) {
    if (fd_ < 0) return kError;
    int ready = WaitFor(fd_, POLLIN, timeoutMs);
    if (ready == 0) return kTimeout;
    if (ready < 0) return kError;
    // ReceiveNow does not wait either, so if the data poll announced is gone by now, the result is
    // kTimeout and not a hang.
    return ReceiveNow(buffer, length);
}

void TcpSocket::ShutdownSend() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

std::string TcpSocket::PeerAddress() const {
    struct sockaddr_storage address;
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::getpeername(fd_, reinterpret_cast<struct sockaddr*>(&address), &size) != 0) {
        return std::string();
    }
    return AddressText(address);
}

int TcpSocket::PeerPort() const {
    struct sockaddr_storage address;
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::getpeername(fd_, reinterpret_cast<struct sockaddr*>(&address), &size) != 0) {
        return -1;
    }
    if (address.ss_family == AF_INET) {
        // Ports are kept in network byte order, hence ntohs.
        return ntohs(reinterpret_cast<struct sockaddr_in*>(&address)->sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<struct sockaddr_in6*>(&address)->sin6_port);
    }
    return -1;
}

std::string TcpSocket::LocalAddress() const {
    struct sockaddr_storage address;
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<struct sockaddr*>(&address), &size) != 0) {
        return std::string();
    }
    return AddressText(address);
}

TcpListener::~TcpListener() { Close(); }

void TcpListener::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int TcpListener::Listen(const std::string& address, int port, int backlog) {
    Close();
    // Each step is recorded before it is tried, so any early return leaves the right one in
    // failedStep_.
    failedStep_ = Step::kSocket;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return errno;
    failedStep_ = Step::kBind;
    // Lets a restarted server bind its port while old connections on it are still in TIME_WAIT.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    struct sockaddr_in local;
    std::memset(&local, 0, sizeof local);
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    if (address.empty()) {
        local.sin_addr.s_addr = htonl(INADDR_ANY);
    } else if (inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
        ::close(fd);
        return EINVAL;
    }
    bool bound = ::bind(fd, reinterpret_cast<struct sockaddr*>(&local), sizeof local) == 0;
    // bind and listen share the failure path below, so the step has to move on between them.
    if (bound) failedStep_ = Step::kListen;
    if (!bound || ::listen(fd, backlog) != 0) {
        int error = errno;
        ::close(fd);
        return error;
    }
    failedStep_ = Step::kNone;
    // Stored only once listening works; until then the descriptor is local, and each failure path
    // closes it.
    fd_ = fd;
    return 0;
}

int TcpListener::Port() const {
    struct sockaddr_in local;
    socklen_t size = sizeof local;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<struct sockaddr*>(&local), &size) != 0) {
        return -1;
    }
    return ntohs(local.sin_port);
}

TcpSocket TcpListener::Accept(int timeoutMs) {
    if (fd_ < 0) return TcpSocket();
    if (WaitFor(fd_, POLLIN, timeoutMs) <= 0) return TcpSocket();
    // The listener is non-blocking, so a connection that vanished after poll gives an error here
    // instead of blocking. On Linux the new socket does not inherit that mode and is blocking.
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    return fd >= 0 ? TcpSocket(fd) : TcpSocket();
}

TcpSocket TcpListener::AcceptNow() {
    if (fd_ < 0) {
        errno = EBADF;
        return TcpSocket();
    }
    for (;;) {
        int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) return TcpSocket(fd);
        // errno stays as accept4 left it, so the caller can tell EAGAIN from a real failure.
        if (errno != EINTR) return TcpSocket();
    }
}

void RaiseDescriptorLimit() {
    constexpr rlim_t kMost = 65536;
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    // A hard limit of 4096 gives 4096 and one of 1048576 gives 65536.
    rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? kMost : std::min(limit.rlim_max, kMost);
    // Only raises: a soft limit at or above the wanted value, or an unlimited one, stays as it is.
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        limit.rlim_cur = wanted;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

int WaitSockets(std::vector<SocketWait>* sockets, int timeoutMs) {
    std::vector<struct pollfd> polled(sockets->size());
    for (size_t i = 0; i < sockets->size(); ++i) {
        const SocketWait& socket = (*sockets)[i];
        short events =
            static_cast<short>((socket.read ? POLLIN : 0) | (socket.write ? POLLOUT : 0));
        // poll skips negative descriptors, so an entry that asks for nothing gets -1 yet keeps its
        // place; polled[i] must go on matching sockets[i] for the loop after the wait.
        polled[i] = {socket.read || socket.write ? socket.fd : -1, events, 0};
    }
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int count;
    for (;;) {
        // Worked out anew on each round, so repeated signals cannot stretch the wait.
        int wait = timeoutMs < 0 ? -1 : MillisecondsLeft(deadline);
        count = ::poll(polled.data(), polled.size(), wait);
        if (count >= 0) break;
        if (errno != EINTR) return -1;
    }
    for (size_t i = 0; i < sockets->size(); ++i) {
        SocketWait& socket = (*sockets)[i];
        short events = polled[i].fd >= 0 ? polled[i].revents : 0;
        // poll reports a hang-up or error even when not asked for. Either counts as ready for
        // whatever the caller wanted, so that its next read or write meets the end or the error
        // instead of waiting on.
        bool broken = (events & (POLLHUP | POLLERR)) != 0;
        socket.readable = socket.read && ((events & POLLIN) != 0 || broken);
        socket.writable = socket.write && ((events & POLLOUT) != 0 || broken);
    }
    return count;
}

int WaitReadable(const std::vector<int>& fds, std::vector<bool>* ready, int timeoutMs) {
    std::vector<SocketWait> sockets(fds.size());
    for (size_t i = 0; i < fds.size(); ++i) {
        sockets[i].fd = fds[i];
        sockets[i].read = true;
    }
    int count = WaitSockets(&sockets, timeoutMs);
    // Sized before the error check, so even after -1 the caller can index it like fds.
    ready->assign(fds.size(), false);
    if (count < 0) return -1;
    for (size_t i = 0; i < fds.size(); ++i) (*ready)[i] = sockets[i].readable;
    return count;
}
