// The program's web server as the program wires it (TournamentServer), loaded as a tournament's
// phones, browsers and scripts load it: a room's score events are answered while thousands of
// page requests whose clients read nothing wait, clients that read a large page at full speed
// each get every byte of it, and a reply that cannot be finished ends its connection at once
// and says why in the log.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/tcpsocket.h"
#include "servlets/scoreeventclient.h"
#include "servlets/servletfixture.h"
#include "servlets/servlettestserver.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "testlib/httptexts.h"
#include "testlib/pagereader.h"
#include "testlib/testfiles.h"
#include "weblib/httpserver.h"
#include "weblib/staticfiles.h"

namespace {

using Clock = std::chrono::steady_clock;
using testenv::BodyOf;

// Games enough for a list page of about 1.5 MB, as a tournament of 3,500 games has.
constexpr int kGames = 3500;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class WebLoadTest : public servlettest::ServletTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(InsertGames());
        ServletTest::SetUp();
        page_ = BodyOf(servlettest::Get("/quizzes"));
        ASSERT_GT(page_.size(), size_t{1400000});
    }

    bool InsertGames() {
        SqlConnection db(database_.Path());
        if (!SqlStatement(db, "begin").Run()) return false;
        for (int game = 2; game < 2 + kGames; ++game) {
            SqlStatement insert(db,
                                "insert into games (tournament, division, room, round, tdrri, "
                                "\"ignore\", key4server) values ('District 2026', 'Senior "
                                "Teen', ?, ?, ?, 'N', 'k')");
            insert.Bind(1, "Room " + std::to_string(game % 40));
            insert.Bind(2, "Round " + std::to_string(game / 40));
            insert.Bind(3, game);
            if (!insert.Run()) return false;
        }
        return SqlStatement(db, "commit").Run();
    }

    // A connection that has asked for the page and reads nothing.
    TcpSocket UnreadRequest(const std::string& path) {
        TcpSocket socket;
        EXPECT_EQ(0, socket.Connect("127.0.0.1", std::to_string(server_->Port()), 5000));
        EXPECT_TRUE(socket.SendAll("GET " + path + " HTTP/1.0\r\n\r\n", 5000));
        return socket;
    }

    std::string page_;
};

// A room sends its events one after another, as its job queue does, while three thousand
// clients wait for the quiz list without reading: each event is answered as if they were not
// there. Once they have gone, what they asked for is not worked on.
TEST_F(WebLoadTest, RoomEventsAreAnsweredWhileUnreadPageRequestsWait) {
    constexpr int kUnread = 3000;
    std::vector<TcpSocket> unread;
    for (int i = 0; i < kUnread; ++i) unread.push_back(UnreadRequest("/quizzes"));
    // The status page is answered by the connections' thread after it has taken the requests
    // sent before it.
    ASSERT_EQ(0u, servlettest::Get("/HttpStatus").find("HTTP/1.1 200 OK\r\n"));

    std::vector<double> waits;
    for (int e = 0; e < 10; ++e) {
        servlettest::EventFields event;
        event.e = std::to_string(e);
        event.nonce = "5550000000000000" + std::to_string(1000 + e);
        const Clock::time_point start = Clock::now();
        const std::string reply = servlettest::Get(servlettest::EventPath(event));
        waits.push_back(SecondsSince(start));
        EXPECT_TRUE(IsOk(reply)) << reply.substr(0, 200);
        EXPECT_EQ(servlettest::ExpectedReply(event.nonce), BodyOf(reply));
    }
    const double longest = *std::max_element(waits.begin(), waits.end());
    std::printf("%d unread requests for the quiz list: the room's 10 events waited", kUnread);
    for (double wait : waits) std::printf(" %.3f", wait);
    std::printf(" s\n");
    // Each waits behind one page at most (the list built again after the room's game came); the
    // bounds leave room for a loaded machine, and the requests ahead would take minutes.
    std::vector<double> sorted = waits;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_LT(sorted[sorted.size() / 2], 1.0) << "a room's event waited behind page requests";
    EXPECT_LT(longest, 5.0) << "a room's event waited behind page requests";

    const size_t mark = testenv::LogMark();
    unread.clear();
    // The requests of the clients that left are dropped, not run: a reader's page comes at once.
    const Clock::time_point start = Clock::now();
    std::string body;
    testenv::FastPageReader reader(server_->Port(), "/quizzes", false);
    const testenv::PageLoad load = reader.Load(&body);
    EXPECT_TRUE(load.whole);
    EXPECT_EQ(200, load.status);
    EXPECT_GT(body.size(), page_.size());
    EXPECT_NE(std::string::npos, body.find("<td>Spring</td>")) << "the room's game is listed";
    EXPECT_LT(SecondsSince(start), 2.0);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (testenv::LogSince(mark).find("Http requests dropped, their clients gone: ") ==
               std::string::npos &&
           Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("Http requests dropped, their clients gone: "));
}

// Thirty-two clients load the quiz list (1.5 MB) again and again, each as fast as it reads,
// with the receive window that the system grows for a fast reader (megabytes): every load
// arrives whole, none is reset.
TEST_F(WebLoadTest, FastReadersOfALargePageEachGetEveryByte) {
    constexpr int kReaders = 32;
    constexpr int kLoads = 3;
    constexpr int kWindow = 4 << 20;
    std::atomic<int> whole{0};
    std::atomic<int> reset{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    const Clock::time_point start = Clock::now();
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&, r] {
            testenv::FastPageReader reader(server_->Port(), "/quizzes", r % 2 == 0, kWindow);
            for (int i = 0; i < kLoads; ++i) {
                std::string body;
                const testenv::PageLoad load = reader.Load(&body);
                if (load.reset) ++reset;
                if (load.whole && load.status == 200 && body == page_) {
                    ++whole;
                } else {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& reader : readers) reader.join();
    const double seconds = SecondsSince(start);
    const HttpServerMemory memory = GetHttpServerMemory();
    std::printf(
        "%d readers of a %zu-byte page, %d loads each in %.2f s: %d whole, %d reset; the "
        "server held at most %zu bytes, dropped %llu connections\n",
        kReaders, page_.size(), kLoads, seconds, whole.load(), reset.load(), memory.mostHeldBytes,
        static_cast<unsigned long long>(memory.droppedConnections));
    EXPECT_EQ(kReaders * kLoads, whole.load());
    EXPECT_EQ(0, reset.load());
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(0u, memory.droppedConnections);
}

// Thirty-two phones on a slow network load the quiz list at once, each taking 64 KB of it every
// tenth of a second: the server holds their replies for seconds, and every phone still gets
// the whole page.
TEST_F(WebLoadTest, SlowReadersOfALargePageEachGetEveryByte) {
    constexpr int kReaders = 32;
    constexpr size_t kPiece = 64 * 1024;
    constexpr auto kPause = std::chrono::milliseconds(100);
    std::atomic<int> whole{0};
    std::atomic<int> reset{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            TcpSocket socket;
            if (socket.Connect("127.0.0.1", std::to_string(server_->Port()), 5000) != 0 ||
                !socket.SendAll(std::string("GET /quizzes HTTP/1.0\r\n\r\n"), 5000)) {
                return;
            }
            std::string reply;
            std::vector<char> buffer(kPiece);
            long got;
            while ((got = socket.Receive(buffer.data(), buffer.size(), 15000)) > 0) {
                reply.append(buffer.data(), static_cast<size_t>(got));
                std::this_thread::sleep_for(kPause);
            }
            if (got == TcpSocket::kError && errno == ECONNRESET) ++reset;
            if (got == TcpSocket::kClosed && BodyOf(reply) == page_) ++whole;
        });
    }
    for (std::thread& reader : readers) reader.join();
    const HttpServerMemory memory = GetHttpServerMemory();
    std::printf(
        "%d slow readers of a %zu-byte page: %d whole, %d reset; the server held at most "
        "%zu bytes, dropped %llu connections\n",
        kReaders, page_.size(), whole.load(), reset.load(), memory.mostHeldBytes,
        static_cast<unsigned long long>(memory.droppedConnections));
    EXPECT_EQ(kReaders, whole.load());
    EXPECT_EQ(0, reset.load());
    EXPECT_EQ(0u, memory.droppedConnections);
}

// How a file reply is cut short while the client reads it.
struct CutCase {
    const char* name;
    bool shrink;         // the file shrinks under the reply; otherwise the client resets
    const char* logged;  // what the log says of it (a regular expression)
};

// A file reply that cannot be finished ends at once: its connection is not kept spinning until
// the reply's time limit, and the log gives the real reason.
TEST_F(WebLoadTest, FileReplyCutShortEndsAtOnceWithItsReason) {
    const CutCase cases[] = {
        {"file shrinks", true, "Http file /cut\\.bin ended after [0-9]+ of 4194304 bytes"},
        {"client resets", false,
         "Unable to send http error info (104: Connection reset by peer|32: Broken pipe)"},
    };
    constexpr size_t kFileBytes = 4 << 20;
    const std::string root = GetDocumentRoot();
    ::mkdir(root.c_str(), 0700);
    const std::string file = root + "/cut.bin";
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testenv::WriteFile(file, std::string(kFileBytes, 'c')));
        const size_t mark = testenv::LogMark();
        // A receive window of its own keeps the server within a fraction of the file ahead of
        // what the client has read when the file is cut.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        const int window = 256 * 1024;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
        struct sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(server_->Port()));
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        ASSERT_EQ(0, ::connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address));
        TcpSocket client(fd);
        ASSERT_TRUE(client.SendAll(std::string("GET /cut.bin HTTP/1.1\r\n\r\n"), 5000));
        std::vector<char> buffer(1 << 16);
        size_t received = 0;
        while (received < (1u << 20)) {
            const long got = client.Receive(buffer.data(), buffer.size(), 5000);
            ASSERT_GT(got, 0);
            received += static_cast<size_t>(got);
        }
        const Clock::time_point cut = Clock::now();
        if (c.shrink) {
            ASSERT_EQ(0, ::truncate(file.c_str(), 0));
            // The client reads on: the connection ends, short of the announced length.
            long got;
            while ((got = client.Receive(buffer.data(), buffer.size(), 15000)) > 0) {
                received += static_cast<size_t>(got);
            }
            EXPECT_NE(TcpSocket::kTimeout, got);
            EXPECT_LT(received, kFileBytes);
        } else {
            struct linger reset = {1, 0};
            ::setsockopt(client.Fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            client.Close();
        }
        const std::regex logged(c.logged);
        const Clock::time_point deadline = cut + std::chrono::seconds(15);
        while (!std::regex_search(testenv::LogSince(mark), logged) && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const double took = SecondsSince(cut);
        const std::string log = testenv::LogSince(mark);
        EXPECT_TRUE(std::regex_search(log, logged)) << log;
        EXPECT_EQ(std::string::npos, log.find("Unable to send http error info 11")) << log;
        // At once: a reply that cannot go on used to be kept until its time limit (10 s).
        EXPECT_LT(took, 5.0) << "the reply was not given up at once";
    }
}

}  // namespace
