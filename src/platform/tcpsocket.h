#pragma once

// TCP connections and listeners over POSIX sockets.
//
// Every wait is bounded: connecting, sending and receiving take a time limit in
// milliseconds and use poll, never a busy loop. Sends use MSG_NOSIGNAL, so a peer that hangs
// up gives an error instead of ending the process. A socket is owned by one thread at a time;
// the objects are movable, not copyable, and close their descriptor when destroyed.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TcpSocket {
  public:
    // Results of Receive besides a byte count.
    static constexpr long kClosed = 0;
    static constexpr long kError = -1;
    static constexpr long kTimeout = -2;
    // Result of SendFileNow: the file has no byte at the offset asked for.
    static constexpr long kFileEnded = -3;

    TcpSocket() = default;
    // Takes ownership of a connected descriptor.
    explicit TcpSocket(int fd);
    ~TcpSocket();
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Connects to host (a name or a dotted address) at service (a port number or a service
    // name such as "mail"), trying each address found, within timeoutMs in all. Returns 0, or
    // an errno value (ETIMEDOUT when the time ran out; EHOSTUNREACH when the name is unknown).
    int Connect(const std::string& host, const std::string& service, int timeoutMs);

    // Sends every byte, waiting at most timeoutMs for each step of progress. False when the
    // peer is gone, an error occurred or the time ran out.
    bool SendAll(const void* data, size_t length, int timeoutMs);
    bool SendAll(const std::string& text, int timeoutMs);
    // Sends every byte within totalMs in all, however slowly the peer reads. Returns 0, or
    // an errno value (ETIMEDOUT when the time ran out, EPIPE or ECONNRESET when the peer is
    // gone).
    int SendWithin(const void* data, size_t length, int totalMs);

    // Sends what the socket takes at once, without waiting. Returns the count taken (0 when
    // it takes nothing now), or kError with errno set (EPIPE or ECONNRESET when the peer is
    // gone).
    long SendNow(const void* data, size_t length);
    // The same for several pieces sent one after the other in one write (a reply's head and
    // its body leave together): the count taken from the first piece on.
    long SendPiecesNow(const std::string_view* pieces, size_t count);

    // Receives up to length bytes that are there now, without waiting. Returns the count,
    // kClosed when the peer closed, kTimeout when nothing is there, kError (errno set).
    long ReceiveNow(void* buffer, size_t length);
    // Sends up to count (> 0) bytes of the file fd from *offset on, as much as the socket
    // takes now, and moves *offset on. Returns the count (0 when the socket takes nothing
    // now), kFileEnded when the file has no byte at *offset (it is shorter than that), or
    // kError with errno set (EPIPE or ECONNRESET when the peer is gone, the file's error when
    // it cannot be read).
    long SendFileNow(int fd, long long* offset, size_t count);
    // Sends small writes at once (TCP_NODELAY); a reply written whole needs no coalescing.
    void SetNoDelay();
    // Lets the system hold at most about bytes not yet sent for this socket (TCP_NOTSENT_LOWAT):
    // SendNow and SendFileNow take nothing more while that many wait, and the socket counts as
    // writable again once fewer do. What a peer that reads nothing makes the system keep is
    // then bounded, whatever the system's own send buffer would allow.
    void LimitUnsentBytes(int bytes);
    // The bytes handed to the system that the peer has not acknowledged yet (sent or not), 0
    // when none or not connected.
    size_t QueuedSendBytes() const;
    // Receives up to length bytes, waiting at most timeoutMs for some to arrive (-1 waits for
    // ever). Returns the count, kClosed when the peer closed, kError or kTimeout.
    long Receive(void* buffer, size_t length, int timeoutMs);

    // Shuts down the sending direction (the peer then reads end-of-stream).
    void ShutdownSend();

    // The peer's and the local address in dotted form ("" when not connected).
    std::string PeerAddress() const;
    std::string LocalAddress() const;
    int PeerPort() const;

    int Fd() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Closes the descriptor once (close is never retried).
    void Close();
    // Closes the descriptor at once with a reset (SO_LINGER of 0): the system drops what it
    // still holds for the peer instead of trying to deliver it.
    void Abort();

  private:
    int fd_ = -1;
};

class TcpListener {
  public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // The call that made the last Listen fail.
    enum class Step { kNone, kSocket, kBind, kListen };

    // Binds address ("" or "0.0.0.0" for every interface) at port (0 picks a free one), with
    // SO_REUSEADDR, and listens. Returns 0 or an errno value; FailedStep then tells which
    // call failed (an address that is not a dotted IPv4 address fails as kBind, EINVAL).
    int Listen(const std::string& address, int port, int backlog = 64);
    Step FailedStep() const { return failedStep_; }
    // The port bound (useful after Listen with port 0); -1 when not listening.
    int Port() const;

    // Waits at most timeoutMs for a connection; returns a closed socket on time-out or error.
    TcpSocket Accept(int timeoutMs);
    // Takes a waiting connection without waiting, non-blocking like the listener; a closed
    // socket with errno set (EAGAIN when none was waiting, EMFILE when out of descriptors).
    TcpSocket AcceptNow();

    int Fd() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    void Close();

  private:
    int fd_ = -1;
    Step failedStep_ = Step::kNone;
};

// Raises this process's limit of open descriptors to the most the system allows it (at most
// 65536), so that a server can hold thousands of connections. Any thread; idempotent.
void RaiseDescriptorLimit();

// One socket of WaitSockets: what to wait for and, after the wait, what it is ready for.
struct SocketWait {
    int fd = -1;         // a negative descriptor is left out
    bool read = false;   // wait until it can be read, has hung up or failed
    bool write = false;  // wait until it can be written, has hung up or failed
    bool readable = false;
    bool writable = false;
};

// Waits at most timeoutMs (-1: for ever) until at least one of sockets is ready for what it
// asks; sets readable and writable. Returns the number ready, 0 on time-out, -1 on error.
// Restarts after signals with the time that is left.
int WaitSockets(std::vector<SocketWait>* sockets, int timeoutMs);

// Waits at most timeoutMs (-1: for ever) until at least one of fds can be read, has hung up
// or failed; (*ready)[i] tells which. Negative descriptors are ignored. Returns the number
// ready, 0 on time-out, -1 on error. Restarts after signals with the time that is left.
int WaitReadable(const std::vector<int>& fds, std::vector<bool>* ready, int timeoutMs);
