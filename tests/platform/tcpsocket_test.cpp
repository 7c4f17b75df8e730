#include "platform/tcpsocket.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "testlib/testenvironment.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(TcpSocket, RoundTripOnLoopback) {
    TcpListener listener;
    ASSERT_EQ(0, listener.Listen("127.0.0.1", 0));
    int port = listener.Port();
    ASSERT_GT(port, 0);

    std::thread server([&listener] {
        TcpSocket peer = listener.Accept(5000);
        ASSERT_TRUE(peer.IsOpen());
        char buffer[64];
        long n = peer.Receive(buffer, sizeof buffer, 5000);
        ASSERT_GT(n, 0);
        std::string reply = "echo:" + std::string(buffer, n);
        EXPECT_TRUE(peer.SendAll(reply, 5000));
    });

    TcpSocket client;
    ASSERT_EQ(0, client.Connect("127.0.0.1", std::to_string(port), 5000));
    EXPECT_EQ("127.0.0.1", client.PeerAddress());
    EXPECT_EQ(port, client.PeerPort());
    ASSERT_TRUE(client.SendAll("ping", 5000));
    std::string got;
    char buffer[64];
    long n;
    while ((n = client.Receive(buffer, sizeof buffer, 5000)) > 0) got.append(buffer, n);
    EXPECT_EQ(TcpSocket::kClosed, n);
    EXPECT_EQ("echo:ping", got);
    server.join();
}

TEST(TcpSocket, PeerAddressIsTheConnectionsOwn) {
    TcpListener listener;
    ASSERT_EQ(0, listener.Listen("", 0));
    TcpSocket client;
    ASSERT_EQ(0, client.Connect("127.0.0.2", std::to_string(listener.Port()), 5000));
    TcpSocket accepted = listener.Accept(5000);
    ASSERT_TRUE(accepted.IsOpen());
    EXPECT_EQ("127.0.0.2", accepted.LocalAddress());
    EXPECT_EQ("127.0.0.1", accepted.PeerAddress());
}

TEST(TcpSocket, ReceiveTimesOutAndAcceptTimesOut) {
    TcpListener listener;
    ASSERT_EQ(0, listener.Listen("127.0.0.1", 0));
    auto start = Clock::now();
    EXPECT_FALSE(listener.Accept(100).IsOpen());
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(90));

    TcpSocket client;
    ASSERT_EQ(0, client.Connect("127.0.0.1", std::to_string(listener.Port()), 5000));
    TcpSocket accepted = listener.Accept(5000);
    char buffer[8];
    start = Clock::now();
    EXPECT_EQ(TcpSocket::kTimeout, client.Receive(buffer, sizeof buffer, 100));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(90));
}

TEST(TcpSocket, ConnectFailuresReturnErrors) {
    TcpListener listener;
    ASSERT_EQ(0, listener.Listen("127.0.0.1", 0));
    std::string freePort = std::to_string(listener.Port());
    listener.Close();

    TcpSocket client;
    EXPECT_EQ(ECONNREFUSED, client.Connect("127.0.0.1", freePort, 2000));
    EXPECT_FALSE(client.IsOpen());
    EXPECT_EQ(EHOSTUNREACH, client.Connect("no-such-host.invalid", "80", 2000));
    EXPECT_NE(0, client.Connect("127.0.0.1", "no-such-service-name", 2000));
}

TEST(TcpSocket, SendToAClosedPeerFailsWithoutEndingTheProcess) {
    TcpListener listener;
    ASSERT_EQ(0, listener.Listen("127.0.0.1", 0));
    TcpSocket client;
    ASSERT_EQ(0, client.Connect("127.0.0.1", std::to_string(listener.Port()), 5000));
    listener.Accept(5000).Close();
    std::string block(1 << 16, 'x');
    bool allSent = true;
    for (int i = 0; i < 200 && allSent; ++i) allSent = client.SendAll(block, 1000);
    EXPECT_FALSE(allSent);
}

TEST(TcpSocket, SendToAStalledPeerGivesUpAfterTheTimeLimit) {
    TcpListener listener;
    ASSERT_EQ(0, listener.Listen("127.0.0.1", 0));
    TcpSocket client;
    ASSERT_EQ(0, client.Connect("127.0.0.1", std::to_string(listener.Port()), 5000));
    TcpSocket accepted = listener.Accept(5000);  // never reads
    std::string block(1 << 20, 'x');
    auto start = Clock::now();
    bool allSent = true;
    for (int i = 0; i < 64 && allSent; ++i) allSent = client.SendAll(block, 200);
    EXPECT_FALSE(allSent);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
}

TEST(TcpSocket, SendWithinKeepsItsTotalLimitAgainstAStalledPeer) {
    TcpListener listener;
    ASSERT_EQ(0, listener.Listen("127.0.0.1", 0));
    TcpSocket client;
    ASSERT_EQ(0, client.Connect("127.0.0.1", std::to_string(listener.Port()), 5000));
    TcpSocket accepted = listener.Accept(5000);  // never reads
    std::string block(64 << 20, 'x');
    auto start = Clock::now();
    EXPECT_EQ(ETIMEDOUT, client.SendWithin(block.data(), block.size(), 300));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(290));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));

    accepted.Close();
    int result = 0;
    for (int i = 0; i < 50 && result == 0; ++i) result = client.SendWithin("x", 1, 1000);
    EXPECT_TRUE(result == EPIPE || result == ECONNRESET) << result;
}

TEST(TcpSocket, WaitReadableTellsWhichDescriptorsCanBeRead) {
    TcpListener listener;
    ASSERT_EQ(0, listener.Listen("127.0.0.1", 0));
    TcpSocket first, second;
    ASSERT_EQ(0, first.Connect("127.0.0.1", std::to_string(listener.Port()), 5000));
    ASSERT_EQ(0, second.Connect("127.0.0.1", std::to_string(listener.Port()), 5000));
    TcpSocket firstPeer = listener.Accept(5000);
    TcpSocket secondPeer = listener.Accept(5000);
    std::vector<int> fds = {firstPeer.Fd(), -1, secondPeer.Fd()};
    std::vector<bool> ready;
    auto start = Clock::now();
    EXPECT_EQ(0, WaitReadable(fds, &ready, 100));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(90));
    EXPECT_EQ(std::vector<bool>({false, false, false}), ready);

    ASSERT_TRUE(second.SendAll("x", 1000));
    EXPECT_EQ(1, WaitReadable(fds, &ready, 5000));
    EXPECT_EQ(std::vector<bool>({false, false, true}), ready);
    first.Close();
    EXPECT_EQ(2, WaitReadable(fds, &ready, 5000));
    EXPECT_EQ(std::vector<bool>({true, false, true}), ready);
}

TEST(TcpSocket, SendNowTakesWhatFitsAndWaitSocketsSeesTheDrain) {
    TcpListener listener;
    ASSERT_EQ(0, listener.Listen("127.0.0.1", 0));
    TcpSocket client;
    ASSERT_EQ(0, client.Connect("127.0.0.1", std::to_string(listener.Port()), 5000));
    TcpSocket server = listener.Accept(5000);
    ASSERT_TRUE(server.IsOpen());

    // The sender's buffers fill up: SendNow then takes nothing, without waiting.
    const std::string block(1 << 16, 'z');
    size_t sent = 0;
    long taken;
    while ((taken = server.SendNow(block.data(), block.size())) > 0) sent += taken;
    EXPECT_EQ(0, taken);
    std::vector<SocketWait> sockets(2);
    sockets[0].fd = server.Fd();
    sockets[0].write = true;
    sockets[1].fd = client.Fd();
    sockets[1].read = true;
    EXPECT_EQ(1, WaitSockets(&sockets, 0));
    EXPECT_FALSE(sockets[0].writable);
    EXPECT_TRUE(sockets[1].readable);

    // Once the reader has taken everything, the sender may write again.
    std::vector<char> buffer(1 << 16);
    size_t received = 0;
    while (received < sent) {
        long count = client.Receive(buffer.data(), buffer.size(), 5000);
        ASSERT_GT(count, 0);
        received += static_cast<size_t>(count);
    }
    EXPECT_EQ(1, WaitSockets(&sockets, 5000));
    EXPECT_TRUE(sockets[0].writable);
    EXPECT_FALSE(sockets[1].readable);

    // A peer that is gone makes SendNow fail.
    client.Close();
    long result = 0;
    for (int i = 0; i < 100 && result >= 0; ++i) {
        result = server.SendNow(block.data(), block.size());
        if (result == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(TcpSocket::kError, result);
    EXPECT_TRUE(errno == EPIPE || errno == ECONNRESET) << errno;
}

// A connection on the loopback, both ends.
struct LoopbackPair {
    TcpListener listener;
    TcpSocket client;
    TcpSocket server;
};

void Connect(LoopbackPair& pair) {
    ASSERT_EQ(0, pair.listener.Listen("127.0.0.1", 0));
    ASSERT_EQ(0, pair.client.Connect("127.0.0.1", std::to_string(pair.listener.Port()), 5000));
    pair.server = pair.listener.Accept(5000);
    ASSERT_TRUE(pair.server.IsOpen());
}

// Sends from server what it takes, at most about most bytes, while the peer reads nothing;
// the bytes taken. The peer's window fills over a few round trips of the loopback.
size_t SendToStalledPeer(TcpSocket& server, size_t most) {
    const std::string block(1 << 16, 'z');
    size_t sent = 0;
    for (int quiet = 0; quiet < 20 && sent < most;) {
        long taken = server.SendNow(block.data(), block.size());
        EXPECT_GE(taken, 0);
        if (taken < 0) break;
        sent += static_cast<size_t>(taken);
        if (taken == 0) {
            ++quiet;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return sent;
}

// What a socket takes for a peer that reads nothing: everything up to the peer's window and,
// beyond it, about the limit of unsent bytes; all of it reaches the peer once it reads, and the
// queue then empties.
TEST(TcpSocket, UnsentLimitBoundsWhatAStalledPeerMakesTheSystemHold) {
    constexpr int kUnsent = 16 * 1024;
    const struct {
        bool limited;
        size_t most;  // the most the system may take for the stalled peer
    } cases[] = {{true, 512 * 1024}, {false, 64 * 1024 * 1024}};
    for (const auto& c : cases) {
        LoopbackPair pair;
        ASSERT_NO_FATAL_FAILURE(Connect(pair));
        if (c.limited) pair.server.LimitUnsentBytes(kUnsent);
        EXPECT_EQ(0u, pair.server.QueuedSendBytes());

        const size_t sent = SendToStalledPeer(pair.server, c.most);
        std::printf("%s: %zu bytes taken for a peer that reads nothing, %zu queued\n",
                    c.limited ? "unsent bytes limited" : "system's own buffer", sent,
                    pair.server.QueuedSendBytes());
        EXPECT_GT(pair.server.QueuedSendBytes(), 0u);
        EXPECT_LE(pair.server.QueuedSendBytes(), sent);
        if (c.limited) EXPECT_LE(sent, c.most);

        std::vector<char> buffer(1 << 16);
        size_t received = 0;
        while (received < sent) {
            long count = pair.client.Receive(buffer.data(), buffer.size(), 5000);
            ASSERT_GT(count, 0);
            received += static_cast<size_t>(count);
        }
        EXPECT_EQ(sent, received);
        for (int i = 0; i < 500 && pair.server.QueuedSendBytes() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(0u, pair.server.QueuedSendBytes());
    }
}

// A socket closed with a reset drops what it still held for the peer: the peer reads at most
// what had reached it, then the reset. Closed plainly, everything reaches the peer.
TEST(TcpSocket, AbortDropsWhatThePeerHasNotTaken) {
    for (bool abort : {true, false}) {
        LoopbackPair pair;
        ASSERT_NO_FATAL_FAILURE(Connect(pair));
        pair.server.LimitUnsentBytes(16 * 1024);
        const size_t sent = SendToStalledPeer(pair.server, 64 * 1024 * 1024);
        ASSERT_GT(pair.server.QueuedSendBytes(), 0u);
        if (abort) {
            pair.server.Abort();
        } else {
            pair.server.Close();
        }
        EXPECT_FALSE(pair.server.IsOpen());
        std::vector<char> buffer(1 << 16);
        size_t received = 0;
        long count;
        while ((count = pair.client.Receive(buffer.data(), buffer.size(), 5000)) > 0) {
            received += static_cast<size_t>(count);
        }
        if (abort) {
            EXPECT_EQ(TcpSocket::kError, count);
            EXPECT_EQ(ECONNRESET, errno);
            EXPECT_LT(received, sent);
        } else {
            EXPECT_EQ(TcpSocket::kClosed, count);
            EXPECT_EQ(sent, received);
        }
    }
}

// An open file of size bytes in the test's working folder, its name already removed; -1 when
// it could not be made.
int OpenScratchFile(size_t size) {
    const std::string path = testenv::WorkFolder() + "/sendfile.bin";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    ::unlink(path.c_str());
    const std::string content(size, 'f');
    if (::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A file sent to a peer that has reset the connection fails with the peer's error, as a plain
// send does: the caller reads why in errno.
TEST(TcpSocket, SendFileToAResetPeerFailsWithItsError) {
    constexpr size_t kFileBytes = 1 << 20;
    const int file = OpenScratchFile(kFileBytes);
    ASSERT_GE(file, 0);
    LoopbackPair pair;
    ASSERT_NO_FATAL_FAILURE(Connect(pair));
    struct linger reset = {1, 0};
    ::setsockopt(pair.client.Fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    pair.client.Close();
    long long offset = 0;
    long result = 0;
    int error = 0;
    for (int i = 0; i < 100 && result >= 0; ++i) {
        errno = 0;
        result = pair.server.SendFileNow(file, &offset, kFileBytes);
        error = errno;
        if (result >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(file);
    EXPECT_EQ(TcpSocket::kError, result);
    EXPECT_TRUE(error == ECONNRESET || error == EPIPE) << error << " " << std::strerror(error);
}

// A file that has no byte at the offset asked for (it ended there, or was cut shorter) says so,
// apart from a socket that takes nothing now.
TEST(TcpSocket, SendFileTellsTheFilesEndFromAFullSocket) {
    constexpr size_t kFileBytes = 1 << 20;
    const int file = OpenScratchFile(kFileBytes);
    ASSERT_GE(file, 0);
    LoopbackPair pair;
    ASSERT_NO_FATAL_FAILURE(Connect(pair));
    pair.server.LimitUnsentBytes(16 * 1024);
    // Non-blocking, as the web server's sockets are.
    ASSERT_EQ(0,
              ::fcntl(pair.server.Fd(), F_SETFL, ::fcntl(pair.server.Fd(), F_GETFL) | O_NONBLOCK));
    // The peer reads nothing: the socket fills and then takes nothing, the file far from its end.
    long long offset = 0;
    long taken = 1;
    for (int i = 0; i < 1000 && taken > 0; ++i) {
        taken = pair.server.SendFileNow(file, &offset, kFileBytes - offset);
    }
    EXPECT_EQ(0, taken);
    ASSERT_LT(offset, static_cast<long long>(kFileBytes));
    // Cut short under the sender: nothing is left at the offset.
    ASSERT_EQ(0, ::ftruncate(file, offset / 2));
    EXPECT_EQ(TcpSocket::kFileEnded, pair.server.SendFileNow(file, &offset, 4096));
    ::close(file);
}

TEST(TcpListener, BadAddressIsRefused) {
    TcpListener listener;
    EXPECT_EQ(EINVAL, listener.Listen("not-an-address", 0));
    EXPECT_EQ(-1, listener.Port());
    EXPECT_EQ(TcpListener::Step::kBind, listener.FailedStep());
}

TEST(TcpListener, BusyPortFailsAtBindAndASuccessClearsTheStep) {
    TcpListener first;
    ASSERT_EQ(0, first.Listen("127.0.0.1", 0));
    EXPECT_EQ(TcpListener::Step::kNone, first.FailedStep());
    TcpListener second;
    EXPECT_EQ(EADDRINUSE, second.Listen("127.0.0.1", first.Port()));
    EXPECT_EQ(TcpListener::Step::kBind, second.FailedStep());
    EXPECT_EQ(0, second.Listen("127.0.0.1", 0));
    EXPECT_EQ(TcpListener::Step::kNone, second.FailedStep());
}

}  // namespace
