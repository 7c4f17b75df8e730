#include "weblib/httpserver.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/tcpsocket.h"
#include "testlib/blockedport.h"
#include "testlib/httptexts.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/config.h"
#include "weblib/http.h"
#include "weblib/httptestservlets.h"
#include "weblib/logger.h"
#include "weblib/sexception.h"
#include "weblib/staticfiles.h"

// How many of the next listen calls of this process fail with EADDRINUSE. A listen that
// fails after a successful bind cannot be brought about with real sockets on demand, so this
// binary stands in for the C library's listen and forwards every other call to it.
std::atomic<int> gFailingListens{0};

extern "C" int listen(int fd, int backlog) {
    using ListenCall = int (*)(int, int);
    static ListenCall real = reinterpret_cast<ListenCall>(::dlsym(RTLD_NEXT, "listen"));
    if (gFailingListens.fetch_sub(1) > 0) {
        errno = EADDRINUSE;
        return -1;
    }
    gFailingListens.store(0);
    return real(fd, backlog);
}

namespace {

using testenv::BodyOf;
using testenv::HeadOf;

using Clock = std::chrono::steady_clock;

constexpr int kRequestTimeLimitMs = 2500;
constexpr int kReplyTimeLimitMs = 2000;

const char kIndexPage[] = "<HTML><BODY>Index\r\n\tof the root</BODY></HTML>\n";
const std::string kGifBytes("GIF89a\x01\x00\x01\x00\x00\xff\x00,\r\n\r\n;", 20);

// A connection to the server from a given loopback source address.
TcpSocket ConnectFrom(const char* source, int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_GE(fd, 0);
    struct sockaddr_in local = {};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source, &local.sin_addr);
    EXPECT_EQ(0, ::bind(fd, reinterpret_cast<struct sockaddr*>(&local), sizeof local));
    struct sockaddr_in server = {};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    EXPECT_EQ(0, ::connect(fd, reinterpret_cast<struct sockaddr*>(&server), sizeof server));
    return TcpSocket(fd);
}

// Everything the server sends until it closes the connection (or the time runs out).
std::string ReadAll(TcpSocket& socket, int timeoutMs = 10000) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string reply;
    char buffer[65536];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        long count = socket.Receive(buffer, sizeof buffer, static_cast<int>(left.count()));
        if (count <= 0) break;
        reply.append(buffer, count);
    }
    return reply;
}

// One reply: the head and as many body bytes as its Content-Length says (or until the server
// closes, or the time runs out). Bytes beyond it stay in the socket.
std::string ReadReply(TcpSocket& socket, int timeoutMs = 10000) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string reply;
    char byte;
    size_t want = std::string::npos;
    while (reply.size() < want) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        if (socket.Receive(&byte, 1, static_cast<int>(left.count())) <= 0) break;
        reply.push_back(byte);
        if (want == std::string::npos && reply.size() >= 4 &&
            reply.compare(reply.size() - 4, 4, "\r\n\r\n") == 0) {
            std::smatch length;
            std::regex_search(reply, length, std::regex("\r\nContent-Length: ([0-9]+)\r\n"));
            want = reply.size() + (length.empty() ? 0 : std::stoul(length[1]));
        }
    }
    return reply;
}

int StartServerForTest(const HttpServerTestSettings& base);

class HttpServerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        root_ = testenv::WorkFolder() + "/web";
        ::mkdir(root_.c_str(), 0700);
        ::mkdir((root_ + "/images").c_str(), 0700);
        ::mkdir((root_ + "/sub").c_str(), 0700);
        ASSERT_TRUE(testenv::WriteFile(root_ + "/index.html", kIndexPage));
        ASSERT_TRUE(testenv::WriteFile(root_ + "/images/LOGO.GIF", kGifBytes));
        ASSERT_TRUE(testenv::WriteFile(root_ + "/empty.txt", ""));
        ASSERT_TRUE(testenv::WriteFile(root_ + "/README", "read me"));
        ASSERT_TRUE(testenv::WriteFile(root_ + "/sub/page.htm", "sub page"));

        HttpServerTestSettings settings;
        settings.startDelayMs = 0;
        settings.listenRetryMs = 100;
        settings.requestTimeLimitMs = kRequestTimeLimitMs;
        settings.replyTimeLimitMs = kReplyTimeLimitMs;
        settings.listenAddress = "127.0.0.1";
        SetHttpServerTestSettings(settings);
        SetDocumentRoot(root_);
        RegisterTestServlets();
        StartHttpServer(0);
        Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (GetHttpServerPort() < 0 && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        port_ = GetHttpServerPort();
        ASSERT_GT(port_, 0);
    }

    static void TearDownTestSuite() { StopHttpServer(); }

    // One request on a connection of its own and its reply.
    static std::string Exchange(const std::string& request, const char* source = "127.0.0.1") {
        TcpSocket socket = ConnectFrom(source, port_);
        EXPECT_TRUE(socket.SendAll(request, 5000));
        return ReadReply(socket);
    }

    // A file larger than what the loopback's socket buffers hold.
    static std::string BigFile() {
        std::string path = root_ + "/big.bin";
        if (!testenv::FileExists(path)) {
            EXPECT_TRUE(testenv::WriteFile(path, std::string(64 << 20, 'b')));
        }
        return "/big.bin";
    }

    static std::string root_;
    static int port_;
};

std::string HttpServerTest::root_;
int HttpServerTest::port_ = -1;

TEST_F(HttpServerTest, StatusPageAnswers) {
    std::string reply = Exchange("GET /HttpStatus HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(0u, reply.find("HTTP/1.1 200 OK\r\nServer: Brisane 4.2 L56\r\n")) << reply;
    std::string head = HeadOf(reply);
    EXPECT_NE(std::string::npos, head.find("\r\nConnection: keep-alive\r\n")) << head;
    std::string body = BodyOf(reply);
    EXPECT_NE(std::string::npos,
              head.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"));
    EXPECT_EQ(256, testenv::CountOf(body, "<TR>"));
}

struct RequestCase {
    const char* request;
    const char* statusLine;
    const char* inReply;
};

TEST_F(HttpServerTest, RepliesByMethodAndPath) {
    const RequestCase cases[] = {
        {"PUT /index.html HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found",
         "<CENTER><H1>ERROR 404 - Illegal request type</H1></CENTER></BODY></HTML>"},
        {"DELETE /echo HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", "HTTP/1.1 404 Not Found",
         "ERROR 404 - Illegal request type"},
        {"GET /httpstatus HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found",
         "<A HREF=/>Previous</A>&nbsp;<a href=\"#\" onClick=\"history.go(-1)\">Back</a><HR>"
         "<CENTER><H1>ERROR 404 - Page Not Found</H1></CENTER></BODY></HTML>"},
        {"GET /a/../index.html HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "Page Not Found"},
        {"GET /sub/..\\index.html HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "Page Not Found"},
        {"GET /.. HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "Page Not Found"},
        {"GET x HTTP/1.0\r\n\r\n", "HTTP/1.1 404 Not Found", "Page Not Found"},
        {"GET index.html HTTP/1.0\r\n\r\n", "HTTP/1.1 404 Not Found", "Page Not Found"},
        // A path is percent-decoded, then checked as a plain one: what leaves the root or
        // names no file (an encoded "/" or NUL, a bad "%") is not found.
        {"GET /%69ndex.html HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", "\r\n\r\n<HTML><BODY>Index"},
        {"GET /images/LOGO%2EGIF HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", "image/gif"},
        {"GET /%2e%2e/index.html HTTP/1.0\r\n\r\n", "HTTP/1.1 404 Not Found", "Page Not Found"},
        {"GET /sub/..%2findex.html HTTP/1.0\r\n\r\n", "HTTP/1.1 404 Not Found", "Page Not Found"},
        {"GET /sub%2fpage.htm HTTP/1.0\r\n\r\n", "HTTP/1.1 404 Not Found", "Page Not Found"},
        {"GET /sub/%2e%2e%5cindex.html HTTP/1.0\r\n\r\n", "HTTP/1.1 404 Not Found",
         "Page Not Found"},
        {"GET /%2E%2E HTTP/1.0\r\n\r\n", "HTTP/1.1 404 Not Found", "Page Not Found"},
        {"GET /index.html%00.gif HTTP/1.0\r\n\r\n", "HTTP/1.1 404 Not Found", "Page Not Found"},
        {"GET /index%2 HTTP/1.0\r\n\r\n", "HTTP/1.1 404 Not Found", "Page Not Found"},
        {"GET /index%zz.html HTTP/1.0\r\n\r\n", "HTTP/1.1 404 Not Found", "Page Not Found"},
        {"GET /missing.gif HTTP/1.0\r\n\r\n", "HTTP/1.1 404 Not Found", "Page Not Found"},
        {"GET /sub HTTP/1.0\r\n\r\n", "HTTP/1.1 400 Bad Request", "\r\nContent-Length: 0\r\n"},
        {"GET /sub/ HTTP/1.0\r\n\r\n", "HTTP/1.1 400 Bad Request", "\r\nContent-Length: 0\r\n"},
        {"GET /sub/page.htm HTTP/1.1\r\nConnection: keep-alive\r\n\r\n", "HTTP/1.1 200 OK",
         "\r\nConnection: keep-alive\r\n"},
        {"GET /README HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", "\r\nContent-Type: text/html\r\n"},
        {"GET /empty.txt HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK",
         "\r\nContent-Length: 0\r\nContent-Type: text/plain\r\n"},
        {"get /echo?x=1 HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", "\r\n\r\nmethod=GET\n"},
        // Lines ended by a line feed alone, as the job sender of the room machines writes them.
        {"GET /echo?room=4 HTTP/1.0\n\n", "HTTP/1.1 200 OK", "param room=4\n"},
        {"GET /echo?room=5 HTTP/1.0\nHost: x\n\n", "HTTP/1.1 200 OK", "param room=5\n"},
        // A POST's body is found after a head ended by bare line feeds as well.
        {"POST /echo HTTP/1.0\nContent-Length: 11\n\nroom=7&ab=c", "HTTP/1.1 200 OK",
         "param ab=c\nparam room=7\n"},
        // "%00" gives no byte: the rest of the value is kept.
        {"POST /echo HTTP/1.0\r\nContent-Length: 15\r\n\r\nmsg=a%00b&x=%00", "HTTP/1.1 200 OK",
         "param msg=ab\nparam x=\n"},
        {"GET /echo?na%00me=v%00%00w HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", "param name=vw\n"},
    };
    for (const RequestCase& c : cases) {
        std::string reply = Exchange(c.request);
        EXPECT_EQ(0u, reply.find(std::string(c.statusLine) + "\r\nServer: Brisane 4.2 L56\r\n"))
            << c.request << "\n"
            << reply;
        EXPECT_NE(std::string::npos, reply.find(c.inReply)) << c.request << "\n" << reply;
        if (std::string(c.statusLine) == "HTTP/1.1 400 Bad Request") {
            EXPECT_EQ("", BodyOf(reply));
        }
    }
}

TEST_F(HttpServerTest, RootServesIndexByteForByte) {
    std::string reply = Exchange("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(kIndexPage, BodyOf(reply));
    std::regex head(
        "HTTP/1\\.1 200 OK\r\nServer: Brisane 4\\.2 L56\r\n"
        "Accept-Ranges: bytes\r\n"
        "Content-Length: " +
        std::to_string(sizeof kIndexPage - 1) +
        "\r\n"
        "Content-Type: text/html\r\n"
        "Date: [A-Z][a-z]{2} [A-Z][a-z]{2} [ 123][0-9] [0-9:]{8} [0-9]{4}\r\n"
        "Last-Modified: [A-Z][a-z]{2} [A-Z][a-z]{2} [ 123][0-9] [0-9:]{8} [0-9]{4}\r\n"
        "Cache-Control: no-cache\r\nCache-Control: no-store\r\nConnection: keep-alive\r\n\r\n");
    EXPECT_TRUE(std::regex_match(HeadOf(reply), head)) << reply;
}

TEST_F(HttpServerTest, GifIsServedAsImageGif) {
    std::string reply = Exchange("GET /images/LOGO.GIF HTTP/1.0\r\n\r\n");
    EXPECT_NE(std::string::npos, HeadOf(reply).find("\r\nContent-Type: image/gif\r\n"));
    EXPECT_EQ(kGifBytes, BodyOf(reply));
}

TEST_F(HttpServerTest, RequestInTwoPiecesASecondApartIsAnsweredWhole) {
    const std::string request =
        "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 18\r\n\r\nroom=4&team=Eagles";
    // Split inside the head and inside the body.
    for (size_t split : {request.find("Content-Le") + 10, request.find("team")}) {
        TcpSocket socket = ConnectFrom("127.0.0.1", port_);
        ASSERT_TRUE(socket.SendAll(request.substr(0, split), 1000));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ASSERT_TRUE(socket.SendAll(request.substr(split), 1000));
        std::string body = BodyOf(ReadAll(socket));
        EXPECT_NE(std::string::npos, body.find("method=POST\n")) << body;
        EXPECT_NE(std::string::npos, body.find("param room=4\nparam team=Eagles\n")) << body;
    }
}

TEST_F(HttpServerTest, RemoteHostIsTheConnectionsOwnPeer) {
    std::string body = BodyOf(Exchange("GET /echo HTTP/1.0\r\n\r\n", "127.0.0.2"));
    EXPECT_NE(std::string::npos, body.find("remotehost=127.0.0.2\nremoteaddr=127.0.0.2\n")) << body;
    body = BodyOf(Exchange("GET /echo HTTP/1.0\r\n\r\n", "127.0.0.3"));
    EXPECT_NE(std::string::npos, body.find("remotehost=127.0.0.3\n")) << body;
}

TEST_F(HttpServerTest, FaultingServletGetsABare500AndServingGoesOn) {
    if (!kFaultTranslation) GTEST_SKIP() << "this build does not translate faults";
    const struct {
        const char* request;
        const char* logged;
    } cases[] = {
        {"GET /fault HTTP/1.1\r\n\r\n", "Exception Code 0xc0000005"},
        {"POST /fault HTTP/1.1\r\nContent-Length: 10\r\n\r\nkind=throw",
         "exception thrown by the test servlet"},
    };
    for (const auto& c : cases) {
        size_t mark = testenv::LogMark();
        std::string reply = Exchange(c.request);
        EXPECT_EQ(0u, reply.find("HTTP/1.1 500 Internal Server Error\r\n")) << reply;
        EXPECT_NE(std::string::npos, reply.find("\r\nContent-Length: 0\r\n")) << reply;
        EXPECT_EQ("", BodyOf(reply));
        std::string log = testenv::LogSince(mark);
        EXPECT_NE(std::string::npos, log.find("Stack 0x")) << log;
        EXPECT_NE(std::string::npos, log.find(c.logged)) << log;
        EXPECT_EQ(0u, Exchange("GET /HttpStatus HTTP/1.1\r\n\r\n").find("HTTP/1.1 200 OK"));
    }
}

TEST_F(HttpServerTest, ClientLeavingMidFileDoesNotStopTheServer) {
    std::string path = BigFile();
    // A reset makes the next send fail at once; a plain close makes the peer answer the next send
    // with a reset, and the one after that raises a broken pipe. Several rounds of each, since
    // where the server is in the file when the peer goes differs from round to round.
    for (bool hard : {true, false}) {
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(std::string(hard ? "reset" : "close") + " round " + std::to_string(round));
            {
                TcpSocket socket = ConnectFrom("127.0.0.1", port_);
                ASSERT_TRUE(socket.SendAll("GET " + path + " HTTP/1.1\r\n\r\n", 1000));
                char buffer[8192];
                ASSERT_GT(socket.Receive(buffer, sizeof buffer, 5000), 0);
                if (hard) {
                    struct linger reset = {1, 0};
                    ::setsockopt(socket.Fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                }
            }
            Clock::time_point start = Clock::now();
            EXPECT_EQ(0u, Exchange("GET /HttpStatus HTTP/1.1\r\n\r\n").find("HTTP/1.1 200 OK"));
            EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
        }
    }
}

TEST_F(HttpServerTest, StalledReaderLosesItsConnectionAfterItsReplyLimit) {
    size_t mark = testenv::LogMark();
    std::string path = BigFile();
    TcpSocket stalled = ConnectFrom("127.0.0.1", port_);
    ASSERT_TRUE(stalled.SendAll("GET " + path + " HTTP/1.1\r\n\r\n", 1000));
    EXPECT_EQ(0u, Exchange("GET /HttpStatus HTTP/1.1\r\n\r\n").find("HTTP/1.1 200 OK"));
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    while (testenv::LogSince(mark).find("Unable to send http error info 110") ==
               std::string::npos &&
           Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("Unable to send http error info 110"));
    // What the client reads now ends well short of the file.
    EXPECT_LT(ReadAll(stalled).size(), size_t{64} << 20);
}

TEST_F(HttpServerTest, KeepAliveFollowsWhatTheClientAskedFor) {
    const struct {
        const char* head;  // the request without its path and final empty line
        bool kept;
    } cases[] = {
        {"HTTP/1.1\r\nHost: x\r\n", true},
        {"HTTP/1.1\r\nConnection: Keep-Alive\r\n", true},
        {"HTTP/1.1\r\nConnection: close\r\n", false},
        {"HTTP/1.0\r\n", false},
        {"HTTP/1.0\r\nConnection: keep-alive\r\n", true},
    };
    for (const auto& c : cases) {
        TcpSocket socket = ConnectFrom("127.0.0.1", port_);
        for (const char* path :
             {"/sub/page.htm", "/missing.html", "/HttpStatus", "/images/LOGO.GIF"}) {
            ASSERT_TRUE(socket.SendAll("GET " + std::string(path) + " " + c.head + "\r\n", 1000));
            std::string reply = ReadReply(socket);
            EXPECT_NE(std::string::npos,
                      HeadOf(reply).find(c.kept ? "\r\nConnection: keep-alive\r\n"
                                                : "\r\nConnection: close\r\n"))
                << c.head << path << "\n"
                << reply;
            if (!c.kept) break;
        }
        if (c.kept) {
            EXPECT_EQ(kIndexPage, BodyOf(Exchange("GET / " + std::string(c.head) + "\r\n")));
        } else {
            EXPECT_EQ("", ReadAll(socket, 2000)) << "closed after the reply: " << c.head;
        }
    }
}

TEST_F(HttpServerTest, ServletRepliesCloseTheConnectionEvenWhenAskedToKeepIt) {
    TcpSocket socket = ConnectFrom("127.0.0.1", port_);
    ASSERT_TRUE(socket.SendAll(
        std::string("GET /echo?x=1 HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"), 1000));
    std::string reply = ReadAll(socket, 5000);
    EXPECT_NE(std::string::npos, HeadOf(reply).find("\r\nConnection: close\r\n")) << reply;
    EXPECT_NE(std::string::npos, BodyOf(reply).find("param x=1\n")) << reply;
}

// The status page is answered on the server's loop from a copy of the session table, while
// the servlet thread makes and touches sessions.
TEST_F(HttpServerTest, StatusPageShowsTheSessionsThatServletsMade) {
    std::atomic<bool> stop{false};
    std::thread reader([&stop] {
        for (int i = 0; i < 200 && !stop; ++i) {
            // Read to the close: ReadReply's regex is not for two threads at once.
            TcpSocket socket = ConnectFrom("127.0.0.1", port_);
            EXPECT_TRUE(socket.SendAll(std::string("GET /HttpStatus HTTP/1.0\r\n\r\n"), 5000));
            std::string page = ReadAll(socket);
            EXPECT_EQ(256, testenv::CountOf(BodyOf(page), "<TR>")) << page.substr(0, 300);
        }
    });
    std::string last;
    for (int i = 0; i < 40; ++i) last = Exchange("GET /session HTTP/1.0\r\n\r\n", "127.0.0.9");
    stop = true;
    reader.join();
    std::smatch match;
    ASSERT_TRUE(std::regex_search(last, match,
                                  std::regex("\r\nSet-Cookie: marlosessionid=([0-9a-f]{32});")))
        << last;
    const std::string page = BodyOf(Exchange("GET /HttpStatus HTTP/1.0\r\n\r\n"));
    const std::string shown = std::string(match[1]).substr(0, 8) + "...";
    EXPECT_NE(std::string::npos, page.find("<TD>127.0.0.9</TD>")) << page.substr(0, 2000);
    EXPECT_NE(std::string::npos, page.find("<TD>" + shown + "</TD></TR>")) << shown;
    EXPECT_EQ(std::string::npos, page.find(std::string(match[1]))) << "the whole id is not shown";
}

// The rows name who is logged in and from where: only a caller on this machine sees them.
TEST_F(HttpServerTest, StatusPageShowsSessionRowsToThisMachineOnly) {
    Exchange("GET /session HTTP/1.0\r\n\r\n", "127.0.0.9");
    const struct {
        const char* caller;
        int rows;
    } cases[] = {{"127.0.0.1", 256}, {"127.0.0.2", 0}, {"127.0.0.9", 0}};
    for (const auto& c : cases) {
        const std::string reply = Exchange("GET /HttpStatus HTTP/1.0\r\n\r\n", c.caller);
        EXPECT_EQ(0u, reply.find("HTTP/1.1 200 OK\r\n")) << c.caller;
        const std::string page = BodyOf(reply);
        EXPECT_NE(std::string::npos, page.find("<TH>User</TH><TH>Host</TH>")) << c.caller;
        EXPECT_EQ(c.rows, testenv::CountOf(page, "<TR>")) << c.caller;
        EXPECT_EQ(c.rows > 0, page.find("<TD>127.0.0.9</TD>") != std::string::npos) << c.caller;
    }
}

// As after any servlet reply, a live session presented to the status page is named in the
// reply and touched: it takes the address it came from as its host.
TEST_F(HttpServerTest, StatusPageNamesAndTouchesTheLiveSessionItIsShown) {
    std::string made = Exchange("GET /session HTTP/1.0\r\n\r\n", "127.0.0.9");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(made, match,
                                  std::regex("\r\nSet-Cookie: marlosessionid=([0-9a-f]{32});")))
        << made;
    const std::string id = match[1];
    const std::string row = "<TD>" + id.substr(0, 8) + "...</TD></TR>";

    std::string reply = Exchange(
        "GET /HttpStatus HTTP/1.0\r\nCookie: a=b; marlosessionid=" + id + "\r\n\r\n", "127.0.0.7");
    EXPECT_NE(std::string::npos, HeadOf(reply).find("\r\nSet-Cookie: marlosessionid=" + id +
                                                    "; Path=/; HttpOnly; SameSite=Lax\r\n"))
        << reply;
    std::string page = BodyOf(reply);
    EXPECT_EQ(0, testenv::CountOf(page, "<TR>")) << "another machine sees no rows";

    // The touch is done by the servlet thread before the next servlet request it runs.
    Exchange("GET /echo HTTP/1.0\r\n\r\n");
    page = BodyOf(Exchange("GET /HttpStatus HTTP/1.0\r\n\r\n"));
    size_t at = page.find(row);
    ASSERT_NE(std::string::npos, at) << row;
    size_t rowStart = page.rfind("<TR>", at);
    EXPECT_NE(std::string::npos, page.substr(rowStart, at - rowStart).find("<TD>127.0.0.7</TD>"))
        << page.substr(rowStart, at - rowStart + row.size());

    const char* strangers[] = {"marlosessionid=0123456789abcdef0123456789abcdef", "other=1"};
    for (const char* cookie : strangers) {
        reply = Exchange("GET /HttpStatus HTTP/1.0\r\nCookie: " + std::string(cookie) + "\r\n\r\n");
        EXPECT_EQ(0u, reply.find("HTTP/1.1 200 OK\r\n")) << reply;
        EXPECT_EQ(std::string::npos, HeadOf(reply).find("Set-Cookie")) << cookie << "\n" << reply;
    }
}

TEST_F(HttpServerTest, KeptConnectionIsClosedWhenIdlePastTheRequestLimit) {
    TcpSocket socket = ConnectFrom("127.0.0.1", port_);
    ASSERT_TRUE(socket.SendAll(std::string("GET /sub/page.htm HTTP/1.1\r\n\r\n"), 1000));
    EXPECT_EQ("sub page", BodyOf(ReadReply(socket)));
    Clock::time_point start = Clock::now();
    EXPECT_EQ("", ReadAll(socket, 3 * kRequestTimeLimitMs));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(kRequestTimeLimitMs - 500));
}

// Thousands of connections that say nothing, and a few that trickle their request one byte a
// second, hold up no one: a real client is answered while they all still wait for their limit.
TEST(HttpServerIdleClients, RealClientIsAnsweredBeforeAThousandIdleConnectionsTimeOut) {
    std::string root = testenv::WorkFolder() + "/idle";
    ::mkdir(root.c_str(), 0700);
    ASSERT_TRUE(testenv::WriteFile(root + "/index.html", kIndexPage));
    SetDocumentRoot(root);
    RegisterTestServlets();
    HttpServerTestSettings settings;
    settings.requestTimeLimitMs = 60000;  // longer than the whole test
    int port = StartServerForTest(settings);
    ASSERT_GT(port, 0);

    std::vector<TcpSocket> idle;
    for (int i = 0; i < 1000; ++i) {
        idle.push_back(ConnectFrom("127.0.0.1", port));
        ASSERT_TRUE(idle.back().IsOpen()) << i;
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> trickles;
    for (int i = 0; i < 3; ++i) {
        trickles.emplace_back([port, &stop] {
            TcpSocket socket = ConnectFrom("127.0.0.1", port);
            const std::string request = "GET /index.html HTTP/1.1\r\nHost: slow\r\n\r\n";
            for (size_t at = 0; at < request.size() && !stop; ++at) {
                socket.SendAll(&request[at], 1, 1000);
                for (int tick = 0; tick < 10 && !stop; ++tick) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    // A page, a servlet and a refusal, each answered while every idle connection is open.
    for (const char* request : {"GET /index.html HTTP/1.0\r\n\r\n",
                                "GET /echo?room=2 HTTP/1.0\r\n\r\n", "PUT / HTTP/1.0\r\n\r\n"}) {
        TcpSocket client = ConnectFrom("127.0.0.1", port);
        ASSERT_TRUE(client.SendAll(std::string(request), 1000));
        std::string reply = ReadAll(client, 30000);
        EXPECT_EQ(0u, reply.find("HTTP/1.1 ")) << request << reply;
        EXPECT_NE(std::string::npos, reply.find(request[0] == 'P'   ? "Illegal request type"
                                                : request[5] == 'i' ? "Index"
                                                                    : "param room=2"))
            << reply;
    }
    char probe;
    int stillOpen = 0;
    for (TcpSocket& socket : idle) {
        if (::recv(socket.Fd(), &probe, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN) ++stillOpen;
    }
    EXPECT_EQ(1000, stillOpen) << "the idle connections were all still waiting";
    stop = true;
    for (std::thread& trickle : trickles) trickle.join();
    StopHttpServer();
}

TEST_F(HttpServerTest, OversizedOrMalformedRequestsAreRefused) {
    const std::string cases[] = {
        "POST /echo HTTP/1.1\r\nContent-Length: 65536\r\n\r\n",
        "POST /echo HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
        "POST /echo HTTP/1.1\r\nContent-Length: 1x\r\n\r\n",
        "POST /echo HTTP/1.1\r\nContent-Length: -1\r\n\r\n",
        "POST /echo HTTP/1.1\r\nContent-Length: 1\r\ncontent-length: 2\r\n\r\nab",
    };
    for (const std::string& request : cases) {
        std::string reply = Exchange(request);
        EXPECT_EQ(0u, reply.find("HTTP/1.1 400 Bad Request\r\n")) << request.substr(0, 80) << reply;
        EXPECT_EQ("", BodyOf(reply));
    }
    // A request of exactly the cap is served.
    std::string head = "POST /echo HTTP/1.1\r\nContent-Length: 65490\r\n\r\n";
    std::string filled = head + "big=" + std::string(65536 - head.size() - 4, 'v');
    ASSERT_EQ("65490", std::to_string(65536 - head.size()));
    std::string reply = Exchange(filled);
    EXPECT_EQ(0u, reply.find("HTTP/1.1 200 OK\r\n")) << reply.substr(0, 200);
    EXPECT_NE(std::string::npos, reply.find("param big=vvv")) << reply.substr(0, 400);
}

// A request's head (its request line and header lines) may be as long as common servers allow;
// a longer one is refused at once, finished or not, and its connection closed. A long body
// after a short head is served.
TEST_F(HttpServerTest, RequestHeadOverTheLimitIsRefused) {
    const std::string line = "GET /echo?room=6 HTTP/1.1\r\nX-Filler: ";
    // A finished head of total bytes.
    auto head = [&line](size_t total) {
        return line + std::string(total - line.size() - 4, 'f') + "\r\n\r\n";
    };
    const char kRefused[] = "HTTP/1.1 431 Request Header Fields Too Large\r\n";
    const struct {
        std::string request;
        const char* statusLine;
    } cases[] = {
        {head(kMaxHttpHeadBytes), "HTTP/1.1 200 OK\r\n"},
        {head(kMaxHttpHeadBytes + 1), kRefused},
        {head(70000), kRefused},
        // Unfinished: just past the limit, and as long as a flood sends them.
        {line + std::string(kMaxHttpHeadBytes - line.size() + 1, 'f'), kRefused},
        {line + std::string(65000, 'f'), kRefused},
        {"POST /echo HTTP/1.1\r\nContent-Length: 60004\r\n\r\nbig=" + std::string(60000, 'v'),
         "HTTP/1.1 200 OK\r\n"},
    };
    for (const auto& c : cases) {
        const Clock::time_point start = Clock::now();
        TcpSocket socket = ConnectFrom("127.0.0.1", port_);
        // The server may refuse before it has taken every byte.
        socket.SendAll(c.request, 5000);
        const std::string reply = ReadAll(socket, 2 * kRequestTimeLimitMs);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kRequestTimeLimitMs))
            << "answered at once, not at the time limit: " << c.request.size();
        EXPECT_EQ(0u, reply.find(c.statusLine)) << c.request.size() << "\n" << reply.substr(0, 300);
        if (std::string(c.statusLine) == kRefused) {
            EXPECT_NE(std::string::npos, HeadOf(reply).find("\r\nConnection: close\r\n"));
            EXPECT_EQ("", BodyOf(reply));
        } else {
            EXPECT_NE(std::string::npos,
                      reply.find(c.request[0] == 'G' ? "param room=6\n" : "param big=vvvv"));
        }
    }
}

// Requests sent in one write are answered one after the other in their order, on the same
// connection, with nothing waiting for a time limit.
TEST_F(HttpServerTest, PipelinedRequestsAreAnsweredInOrder) {
    const struct {
        const char* request;
        const char* body;
    } requests[] = {
        {"GET /sub/page.htm HTTP/1.1\r\nHost: x\r\n\r\n", "sub page"},
        {"GET /README HTTP/1.1\nHost: x\n\n", "read me"},
        {"GET /index.html HTTP/1.1\r\n\r\n", kIndexPage},
        {"GET /sub/page.htm HTTP/1.1\r\nConnection: close\r\n\r\n", "sub page"},
    };
    std::string all;
    for (const auto& r : requests) all += r.request;
    TcpSocket socket = ConnectFrom("127.0.0.1", port_);
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(socket.SendAll(all, 1000));
    for (const auto& r : requests) {
        std::string reply = ReadReply(socket);
        EXPECT_EQ(0u, reply.find("HTTP/1.1 200 OK\r\n")) << r.request << reply;
        EXPECT_EQ(r.body, BodyOf(reply)) << r.request;
    }
    EXPECT_EQ("", ReadAll(socket, 5000)) << "closed after the last, as it asked";
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kRequestTimeLimitMs))
        << "no request waited for the time limit";
}

// A request without a Content-Length has no body: what follows its head is the next request.
// A reply that closes its connection says so, and the requests behind it go unanswered.
TEST_F(HttpServerTest, RequestWithoutLengthHasNoBody) {
    TcpSocket socket = ConnectFrom("127.0.0.1", port_);
    ASSERT_TRUE(socket.SendAll(std::string("GET /README HTTP/1.1\r\n\r\n"
                                           "POST /echo HTTP/1.1\r\nHost: x\r\n\r\n"
                                           "room=8&team=Owls"
                                           "GET /README HTTP/1.1\r\n\r\n"),
                               1000));
    EXPECT_EQ("read me", BodyOf(ReadReply(socket)));
    std::string echo = ReadAll(socket, 5000);
    EXPECT_NE(std::string::npos, HeadOf(echo).find("\r\nConnection: close\r\n")) << echo;
    EXPECT_NE(std::string::npos, BodyOf(echo).find("method=POST\n")) << echo;
    EXPECT_EQ(std::string::npos, echo.find("room=8")) << echo;
    EXPECT_EQ(std::string::npos, echo.find("read me")) << echo;

    // An HTTP/1.0 POST with its form after the head, as before, but no length: no parameters.
    std::string reply = Exchange("POST /echo HTTP/1.0\n\nroom=9");
    EXPECT_EQ(0u, reply.find("HTTP/1.1 200 OK\r\n")) << reply;
    EXPECT_EQ(std::string::npos, reply.find("room=9")) << reply;
}

// How a body is framed by a Transfer-Encoding is not read; with a Content-Length beside it, the
// two could disagree about where the request ends.
TEST_F(HttpServerTest, TransferEncodingIsRefused) {
    const struct {
        std::string request;
        const char* statusLine;
    } cases[] = {
        {"POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nroom=\r\n0\r\n\r\n",
         "HTTP/1.1 501 Not Implemented\r\n"},
        {"GET /README HTTP/1.1\r\ntransfer-encoding: gzip, chunked\r\n\r\n",
         "HTTP/1.1 501 Not Implemented\r\n"},
        {"POST /echo HTTP/1.1\r\nContent-Length: 6\r\nTransfer-Encoding: chunked\r\n\r\n"
         "0\r\n\r\nGET /README HTTP/1.1\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\n"},
        {"POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 6\r\n\r\nroom=1",
         "HTTP/1.1 400 Bad Request\r\n"},
    };
    for (const auto& c : cases) {
        TcpSocket socket = ConnectFrom("127.0.0.1", port_);
        ASSERT_TRUE(socket.SendAll(c.request, 1000));
        std::string reply = ReadAll(socket, 5000);
        EXPECT_EQ(0u, reply.find(c.statusLine)) << c.request << reply;
        EXPECT_NE(std::string::npos, HeadOf(reply).find("\r\nConnection: close\r\n")) << reply;
        EXPECT_EQ("", BodyOf(reply)) << c.request;
    }
}

// Sends the requests pipelined, a batch at a time, and reads until as many replies with
// statusLine came back; the number of those replies.
int SendPipelined(TcpSocket& socket, const std::vector<std::string>& requests,
                  const std::string& statusLine) {
    constexpr size_t kBatch = 16;
    int answered = 0;
    std::string pending;
    char buffer[65536];
    for (size_t sent = 0; sent < requests.size();) {
        std::string batch;
        size_t end = std::min(requests.size(), sent + kBatch);
        for (; sent < end; ++sent) batch += requests[sent];
        if (!socket.SendAll(batch, 10000)) return answered;
        while (answered < static_cast<int>(sent)) {
            long count = socket.Receive(buffer, sizeof buffer, 10000);
            if (count <= 0) return answered;
            pending.append(buffer, static_cast<size_t>(count));
            for (size_t at = pending.find(statusLine); at != std::string::npos;
                 at = pending.find(statusLine)) {
                ++answered;
                pending.erase(0, at + statusLine.size());
            }
        }
    }
    return answered;
}

// A client flooding the server with long request lines, or with connections that say
// nothing, writes a few hundred bytes of log per request and nothing per silent connection:
// the log stays within its limit and its previous generation keeps its history.
TEST_F(HttpServerTest, FloodOfLongRequestsKeepsTheLogWithinItsLimit) {
    const std::string current = gLogger.CurrentPath();
    const std::string previous = gLogger.PreviousPath();
    ASSERT_TRUE(testenv::WriteFile(previous, "the older generation\n"));
    struct stat before = {};
    ASSERT_EQ(0, ::stat(current.c_str(), &before));

    constexpr int kConnections = 4;
    constexpr int kRequestsEach = 2500;
    std::vector<std::thread> clients;
    std::atomic<int> answered{0};
    for (int c = 0; c < kConnections; ++c) {
        clients.emplace_back([&answered, c] {
            std::vector<std::string> requests;
            for (int i = 0; i < kRequestsEach; ++i) {
                requests.push_back("GET /" + std::to_string(c) + "-" + std::to_string(i) + "-" +
                                   std::string(3900, 'x') + ".html HTTP/1.1\r\nHost: x\r\n\r\n");
            }
            TcpSocket socket = ConnectFrom("127.0.0.1", port_);
            answered += SendPipelined(socket, requests, "HTTP/1.1 404 Not Found\r\n");
        });
    }
    for (int i = 0; i < 300; ++i) {
        TcpSocket silent = ConnectFrom("127.0.0.1", port_);
        if (i % 2 == 1) {
            // Reset instead of closed.
            struct linger abort = {1, 0};
            ::setsockopt(silent.Fd(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
    }
    for (std::thread& client : clients) client.join();
    ASSERT_EQ(kConnections * kRequestsEach, answered.load());

    // The server has answered every request, so its loop has handed their lines to the log's
    // writer; the silent connections were accepted before the last of them.
    ASSERT_TRUE(FlushHandedOffLog(10000));
    struct stat after = {};
    ASSERT_EQ(0, ::stat(current.c_str(), &after));
    const long long grown = after.st_size - before.st_size;
    std::printf("log: %lld bytes for %d requests with 3.9 KB paths (%lld a request)\n", grown,
                kConnections * kRequestsEach, grown / (kConnections * kRequestsEach));
    EXPECT_GT(grown, 0);
    EXPECT_LT(grown, 800LL * kConnections * kRequestsEach);
    EXPECT_LE(after.st_size, 0x2000000);
    EXPECT_EQ("the older generation\n", testenv::ReadFile(previous));
    const std::string log = testenv::ReadFile(current).substr(before.st_size);
    EXPECT_EQ(0, testenv::CountOf(log, "Http disconnect"));
    EXPECT_EQ(std::string::npos, log.find(std::string(300, 'x')));
}

// The resident memory of this process in bytes.
long long ResidentBytes() {
    long long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return resident * ::sysconf(_SC_PAGESIZE);
}

// Every spelling of a path that leads to one file ("/./index.html", "//index.html", ...) is
// served from the one entry the cache keeps for that file.
TEST_F(HttpServerTest, SpellingsOfOnePathShareOneCacheEntry) {
    // Only a file that has not changed for a while is kept.
    struct stat info = {};
    ASSERT_EQ(0, ::stat((root_ + "/index.html").c_str(), &info));
    while (std::time(nullptr) < info.st_ctim.tv_sec + 3) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(kIndexPage, BodyOf(Exchange("GET /index.html HTTP/1.0\r\n\r\n")));
    const StaticFileCacheFigures before = GetStaticFileCacheFigures();
    const long long residentBefore = ResidentBytes();

    constexpr int kConnections = 4;
    constexpr int kSpellings = 20000;
    std::vector<std::thread> clients;
    std::atomic<int> answered{0};
    for (int c = 0; c < kConnections; ++c) {
        clients.emplace_back([&answered, c] {
            std::vector<std::string> requests;
            for (int i = c; i < kSpellings; i += kConnections) {
                // Each bit of i gives "./" or "/": every i its own spelling.
                std::string path = "/";
                for (int bit = 0; bit < 15; ++bit) path += (i >> bit) & 1 ? "./" : "/";
                requests.push_back("GET " + path + "index.html HTTP/1.1\r\nHost: x\r\n\r\n");
            }
            TcpSocket socket = ConnectFrom("127.0.0.1", port_);
            answered += SendPipelined(socket, requests, "HTTP/1.1 200 OK\r\n");
        });
    }
    for (std::thread& client : clients) client.join();
    ASSERT_EQ(kSpellings, answered.load());

    const StaticFileCacheFigures after = GetStaticFileCacheFigures();
    std::printf(
        "static cache: %zu entries, %zu bytes before; %zu entries, %zu bytes after %d spellings; "
        "resident %lld KB before, %lld KB after\n",
        before.entries, before.bytes, after.entries, after.bytes, kSpellings, residentBefore / 1024,
        ResidentBytes() / 1024);
    EXPECT_EQ(before.entries, after.entries);
    EXPECT_LE(after.bytes, before.bytes + 2 * (sizeof kIndexPage + 512));
}

// A client that leaves in the middle of its request is logged; one that leaves after its
// replies, or before it sent anything, is not.
TEST_F(HttpServerTest, OnlyAnUnfinishedRequestLogsItsDisconnect) {
    const struct {
        const char* what;
        std::string sent;
        bool logged;
    } cases[] = {
        {"nothing sent", "", false},
        {"a whole request answered", "GET /README HTTP/1.1\r\n\r\n", false},
        {"half a request", "GET /README HTTP/1.1\r\nHost:", true},
    };
    for (const auto& c : cases) {
        const size_t mark = testenv::LogMark();
        {
            TcpSocket socket = ConnectFrom("127.0.0.1", port_);
            if (!c.sent.empty()) {
                ASSERT_TRUE(socket.SendAll(c.sent, 1000));
            }
            if (c.sent.find("\r\n\r\n") != std::string::npos) {
                EXPECT_EQ("read me", BodyOf(ReadReply(socket)));
            }
        }
        // A request after it is served while the close may still wait its turn in the event
        // loop, so a line that is due is waited for; one that is not due has had that time.
        EXPECT_EQ("read me", BodyOf(Exchange("GET /README HTTP/1.0\r\n\r\n")));
        ASSERT_TRUE(FlushHandedOffLog(10000));
        std::string log = testenv::LogSince(mark);
        for (int tries = 0; c.logged && tries < 100 && log.find("Http disconnect") == log.npos;
             ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            log = testenv::LogSince(mark);
        }
        EXPECT_EQ(c.logged ? 1 : 0, testenv::CountOf(log, "Http disconnect")) << c.what << log;
    }
}

TEST_F(HttpServerTest, IncompleteRequestIsClosedAfterTheTimeLimit) {
    size_t mark = testenv::LogMark();
    TcpSocket socket = ConnectFrom("127.0.0.1", port_);
    ASSERT_TRUE(socket.SendAll(std::string("GET / HTTP/1.1\r\nHost: x\r\n"), 1000));
    Clock::time_point start = Clock::now();
    EXPECT_EQ("", ReadAll(socket, 3 * kRequestTimeLimitMs));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(kRequestTimeLimitMs - 500));
    // The server's loop hands its entries to the log's writer.
    EXPECT_TRUE(FlushHandedOffLog(10000));
    EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("Http request timed out"));
}

TEST_F(HttpServerTest, SessionCookieComesBackOnEveryServletReply) {
    std::string reply = Exchange("GET /session HTTP/1.1\r\n\r\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(reply, match,
                                  std::regex("\r\nSet-Cookie: marlosessionid=([0-9a-f]{32}); "
                                             "Path=/; HttpOnly; SameSite=Lax\r\n")))
        << reply;
    std::string id = match[1];
    EXPECT_EQ("new session", BodyOf(reply));
    // Found among other cookies, before or after them.
    for (const std::string& cookies :
         {"a=b; marlosessionid=" + id, "marlosessionid=" + id + "; a=b"}) {
        std::string again = Exchange("GET /echo HTTP/1.1\r\nCookie: " + cookies + "\r\n\r\n");
        EXPECT_NE(std::string::npos, again.find("\r\nSet-Cookie: marlosessionid=" + id +
                                                "; Path=/; HttpOnly; SameSite=Lax\r\n"))
            << again;
    }
    std::string again =
        Exchange("GET /session HTTP/1.1\r\nCookie: marlosessionid=" + id + "\r\n\r\n");
    EXPECT_EQ("known session", BodyOf(again));
    EXPECT_EQ(std::string::npos, testenv::LogText().find(id)) << "the whole id is never logged";
}

TEST_F(HttpServerTest, StopEndsTheThreadWithinSecondsAndTheServerStartsAgain) {
    TcpSocket idle = ConnectFrom("127.0.0.1", port_);
    Clock::time_point start = Clock::now();
    StopHttpServer();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(-1, GetHttpServerPort());
    EXPECT_EQ("", ReadAll(idle, 2000));
    TcpSocket refused;
    EXPECT_EQ(ECONNREFUSED, refused.Connect("127.0.0.1", std::to_string(port_), 2000));

    SetUpTestSuite();
    EXPECT_EQ(0u, Exchange("GET /HttpStatus HTTP/1.1\r\n\r\n").find("HTTP/1.1 200 OK"));
}

TEST(HttpServerStartup, DebugSettingLogsRepliesWithTheSessionIdShortened) {
    std::string path = testenv::WorkFolder() + "/debug.ini";
    ASSERT_TRUE(testenv::WriteFile(path, "/Http/Debug=True\n"));
    Config config(path);
    Config* saved = gConfig;
    gConfig = &config;
    HttpServerTestSettings settings;
    settings.startDelayMs = 0;
    settings.listenAddress = "127.0.0.1";
    SetHttpServerTestSettings(settings);
    RegisterTestServlets();
    size_t mark = testenv::LogMark();
    StartHttpServer(0);
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (GetHttpServerPort() < 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    TcpSocket socket = ConnectFrom("127.0.0.1", GetHttpServerPort());
    ASSERT_TRUE(socket.SendAll(std::string("GET /session HTTP/1.1\r\n\r\n"), 1000));
    std::string reply = ReadAll(socket);
    StopHttpServer();
    gConfig = saved;
    SetHttpDebug(false);

    std::smatch id;
    ASSERT_TRUE(std::regex_search(reply, id, std::regex("marlosessionid=([0-9a-f]{32})")));
    std::string log = testenv::LogSince(mark);
    size_t output = log.find("Http Output:\nHTTP/1.1 200 OK\r\n");
    ASSERT_NE(std::string::npos, output) << log;
    EXPECT_NE(std::string::npos, log.find("new session", output));
    EXPECT_NE(std::string::npos, log.find("marlosessionid=" + id[1].str().substr(0, 8), output));
    EXPECT_EQ(std::string::npos, log.find(id[1].str())) << "the whole id is never logged";
}

// Starts the server on a free loopback port with the given limits; the port, or -1.
int StartServerForTest(const HttpServerTestSettings& base) {
    HttpServerTestSettings settings = base;
    settings.startDelayMs = 0;
    settings.listenAddress = "127.0.0.1";
    SetHttpServerTestSettings(settings);
    StartHttpServer(0);
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (GetHttpServerPort() < 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return GetHttpServerPort();
}

TEST(HttpServerStalledClients, NonReadingClientsHoldUpNoOtherClient) {
    std::string root = testenv::WorkFolder() + "/stalled";
    ::mkdir(root.c_str(), 0700);
    const std::string file(32 << 20, 's');
    ASSERT_TRUE(testenv::WriteFile(root + "/large.bin", file));
    SetDocumentRoot(root);
    RegisterTestServlets();
    HttpServerTestSettings settings;  // the production limits
    int port = StartServerForTest(settings);
    ASSERT_GT(port, 0);

    // Three clients ask for the file and read nothing: the file is far larger than what the
    // socket buffers hold, so each reply stalls. (A receive buffer made small before the
    // connect would fix a window without scaling, and the kernel would later feed the reader
    // by window probes that back off beyond the reply limit: the buffers are left alone.)
    std::vector<TcpSocket> stalled;
    for (int i = 0; i < 3; ++i) {
        stalled.push_back(ConnectFrom("127.0.0.1", port));
        ASSERT_TRUE(stalled.back().SendAll(std::string("GET /large.bin HTTP/1.0\r\n\r\n"), 1000));
        // Each reply has begun: its first bytes are waiting in the client's buffer.
        std::vector<bool> ready;
        ASSERT_EQ(1, WaitReadable({stalled.back().Fd()}, &ready, 5000));
    }
    // A plain request is answered while the three are stalled, far within their own limit.
    Clock::time_point start = Clock::now();
    TcpSocket plain = ConnectFrom("127.0.0.1", port);
    ASSERT_TRUE(plain.SendAll(std::string("GET /echo?room=3 HTTP/1.0\r\n\r\n"), 1000));
    std::string reply = ReadAll(plain, 5000);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(settings.replyTimeLimitMs / 2));
    EXPECT_EQ(0u, reply.find("HTTP/1.1 200 OK\r\n")) << reply.substr(0, 200);
    EXPECT_NE(std::string::npos, reply.find("param room=3\n")) << reply;

    // None of the three was dropped: now read side by side, each gets its whole file.
    std::vector<std::string> replies(stalled.size());
    std::vector<int> fds;
    for (TcpSocket& socket : stalled) fds.push_back(socket.Fd());
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(120);
    std::vector<char> buffer(1 << 16);
    size_t open = fds.size();
    while (open > 0 && Clock::now() < deadline) {
        std::vector<bool> ready;
        if (WaitReadable(fds, &ready, 1000) <= 0) continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!ready[i]) continue;
            long count = stalled[i].Receive(buffer.data(), buffer.size(), 0);
            if (count > 0) {
                replies[i].append(buffer.data(), static_cast<size_t>(count));
            } else if (count != TcpSocket::kTimeout) {
                fds[i] = -1;
                --open;
            }
        }
    }
    for (const std::string& whole : replies) {
        EXPECT_EQ(file.size(), BodyOf(whole).size());
        EXPECT_TRUE(BodyOf(whole) == file);
        EXPECT_EQ(0u, whole.find("HTTP/1.1 200 OK\r\n"));
        EXPECT_NE(
            std::string::npos,
            HeadOf(whole).find("\r\nContent-Length: " + std::to_string(file.size()) + "\r\n"));
    }
    StopHttpServer();
}

// What the peers see of their connections: still open, ended by a reset (dropped), or ended
// otherwise. A socket tells of its reset once: what it told is kept in seen.
struct PeerView {
    int open = 0;
    int reset = 0;
    int ended = 0;
};

enum class PeerState { kOpen, kReset, kEnded };

PeerView LookAtPeers(const std::vector<TcpSocket>& sockets, std::vector<PeerState>* seen) {
    seen->resize(sockets.size(), PeerState::kOpen);
    PeerView view;
    char probe;
    for (size_t i = 0; i < sockets.size(); ++i) {
        if ((*seen)[i] == PeerState::kOpen) {
            const ssize_t got = ::recv(sockets[i].Fd(), &probe, 1, MSG_DONTWAIT | MSG_PEEK);
            if (got < 0 && errno == ECONNRESET) {
                (*seen)[i] = PeerState::kReset;
            } else if (got >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                (*seen)[i] = PeerState::kEnded;
            }
        }
        switch ((*seen)[i]) {
            case PeerState::kOpen:
                ++view.open;
                break;
            case PeerState::kReset:
                ++view.reset;
                break;
            case PeerState::kEnded:
                ++view.ended;
                break;
        }
    }
    return view;
}

// How many connections this process may hold to its own server (both ends count), at most
// wanted.
int ConnectionsWithinDescriptorLimit(int wanted) {
    RaiseDescriptorLimit();
    struct rlimit limit = {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    const long possible = (static_cast<long>(limit.rlim_cur) - 512) / 2;
    if (possible < wanted) {
        std::printf("only %ld connections within this process's descriptor limit\n", possible);
    }
    return static_cast<int>(std::min<long>(wanted, possible));
}

// The server with the test servlets and time limits longer than a whole test, so that only its
// bound drops connections; the port, or -1.
int StartServerWithoutTimeLimits() {
    RegisterTestServlets();
    HttpServerTestSettings settings;
    settings.requestTimeLimitMs = 120000;
    settings.replyTimeLimitMs = 120000;
    return StartServerForTest(settings);
}

// Five thousand connections that each leave a long head unfinished (under the head limit, so
// that the server goes on reading them) make the server hold no more than its bound: the
// longest waiting are dropped, and a plain request is answered all the while.
TEST(HttpServerFlood, UnfinishedHeadsLeaveMemoryWithinItsBound) {
    const int port = StartServerWithoutTimeLimits();
    ASSERT_GT(port, 0);
    constexpr size_t kHead = 16000;
    const std::string line = "GET /echo HTTP/1.1\r\nHost: x\r\nX-Filler: ";
    const std::string unfinished = line + std::string(kHead - line.size(), 'f');
    const int connections = ConnectionsWithinDescriptorLimit(5000);
    const int fit = static_cast<int>(kMaxHttpHeldBytes / kHead);
    ASSERT_GT(connections, 2 * fit);

    std::vector<TcpSocket> clients;
    for (int i = 0; i < connections; ++i) {
        clients.push_back(ConnectFrom("127.0.0.1", port));
        clients.back().SendAll(unfinished, 5000);
    }
    // The server reads them all and drops the ones its bound has no room for.
    PeerView view;
    std::vector<PeerState> seen;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        view = LookAtPeers(clients, &seen);
    } while (view.open > fit && Clock::now() < deadline);

    TcpSocket plain = ConnectFrom("127.0.0.1", port);
    ASSERT_TRUE(plain.SendAll(std::string("GET /echo?room=9 HTTP/1.0\r\n\r\n"), 1000));
    const std::string answer = ReadAll(plain, 10000);
    EXPECT_EQ(0u, answer.find("HTTP/1.1 200 OK\r\n")) << answer.substr(0, 200);
    EXPECT_NE(std::string::npos, answer.find("param room=9\n"));

    const HttpServerMemory memory = GetHttpServerMemory();
    std::printf(
        "%d unfinished heads of %zu bytes: the server held at most %zu bytes (bound %zu); %d "
        "connections dropped, %d still open, %d ended\n",
        connections, kHead, memory.mostHeldBytes, kMaxHttpHeldBytes, view.reset, view.open,
        view.ended);
    EXPECT_LE(memory.mostHeldBytes, kMaxHttpHeldBytes + kMaxHttpHeadBytes);
    EXPECT_LE(view.open, fit) << "what the server still reads fits its bound";
    EXPECT_GE(view.reset, connections - fit - 1) << "the others were dropped";
    EXPECT_EQ(0, view.ended);
    clients.clear();
    StopHttpServer();
}

// Clients, one after the other, that each ask for path and read nothing once its reply has
// begun (the first bytes wait in the client's buffer).
void AskAndReadNothing(int port, const std::string& path, int clients,
                       std::vector<TcpSocket>* stalled) {
    for (int i = 0; i < clients; ++i) {
        stalled->push_back(ConnectFrom("127.0.0.1", port));
        ASSERT_TRUE(stalled->back().SendAll("GET " + path + " HTTP/1.0\r\n\r\n", 1000));
        std::vector<bool> ready;
        ASSERT_EQ(1, WaitReadable({stalled->back().Fd()}, &ready, 10000)) << i;
    }
}

// Reads what the server sends until it ends the connection (or 10 s pass without a byte) into
// *reply; the last result of the receive.
long ReadToEnd(TcpSocket& socket, std::string* reply) {
    std::vector<char> buffer(1 << 16);
    long count;
    while ((count = socket.Receive(buffer.data(), buffer.size(), 10000)) > 0) {
        reply->append(buffer.data(), static_cast<size_t>(count));
    }
    return count;
}

// The pages of the tests of clients that read nothing, and as many of them as twice the bound
// holds.
constexpr size_t kPage = 1 << 20;
constexpr int kStalledClients = static_cast<int>(2 * kMaxHttpHeldBytes / kPage);

// The server without time limits and kStalledClients clients of a kPage page of the servlet at
// path, each reading nothing; the port, or -1.
int StartWithClientsReadingNothing(const std::string& path, std::vector<TcpSocket>* stalled) {
    const int port = StartServerWithoutTimeLimits();
    if (port > 0) {
        AskAndReadNothing(port, path + "?bytes=" + std::to_string(kPage), kStalledClients, stalled);
    }
    return port;
}

// Clients that ask for large pages and read nothing make the server hold no more than its
// bound: the longest stalled are dropped, and the others get their whole page once they read.
TEST(HttpServerFlood, NonReadingClientsOfLargePagesLeaveMemoryWithinItsBound) {
    std::vector<TcpSocket> stalled;
    const int port = StartWithClientsReadingNothing("/bulk", &stalled);
    ASSERT_GT(port, 0);
    ASSERT_FALSE(HasFatalFailure());
    const int clients = kStalledClients;
    TcpSocket plain = ConnectFrom("127.0.0.1", port);
    ASSERT_TRUE(plain.SendAll(std::string("GET /echo?room=8 HTTP/1.0\r\n\r\n"), 1000));
    const std::string answer = ReadAll(plain, 10000);
    EXPECT_NE(std::string::npos, answer.find("param room=8\n")) << answer.substr(0, 200);
    const HttpServerMemory memory = GetHttpServerMemory();

    // Now every client reads: the dropped ones meet a reset, the others their whole page.
    int whole = 0;
    int reset = 0;
    for (TcpSocket& socket : stalled) {
        std::string reply;
        const long count = ReadToEnd(socket, &reply);
        if (count == TcpSocket::kError && errno == ECONNRESET) {
            ++reset;
        } else if (BodyOf(reply) == std::string(kPage, 'b')) {
            ++whole;
        }
    }
    std::printf(
        "%d clients of a %zu-byte page reading nothing: the server held at most %zu bytes "
        "(bound %zu); %d dropped, %d got their page whole\n",
        clients, kPage, memory.mostHeldBytes, kMaxHttpHeldBytes, reset, whole);
    EXPECT_LE(memory.mostHeldBytes, kMaxHttpHeldBytes + 2 * kPage);
    EXPECT_EQ(clients, whole + reset);
    EXPECT_GE(whole, static_cast<int>(kMaxHttpHeldBytes / kPage) / 2);
    EXPECT_LE(whole * kPage, kMaxHttpHeldBytes);
    StopHttpServer();
}

// Keeps the servlet thread until released.
class HoldServlet : public HttpServlet {
  public:
    void doGet(HttpServletRequest&, HttpServletResponse& response) override {
        std::unique_lock<std::mutex> lock(mutex_);
        holding_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        holding_ = false;
        response.getWriter().print("held");
    }
    bool WaitUntilHolding() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return holding_; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool released_ = false;
};

// Whole requests that wait for a busy servlet thread take their share of the bound at most:
// those beyond it are refused at once with 503, and those let in are answered once the thread
// is free.
TEST(HttpServerFlood, RequestsWaitingForTheServletsTakeTheirShareOfTheBound) {
    RegisterTestServlets();
    static HoldServlet* hold = new HoldServlet;
    RegisterServlet("/hold", hold);
    const int port = StartServerForTest(HttpServerTestSettings());
    ASSERT_GT(port, 0);
    TcpSocket holder = ConnectFrom("127.0.0.1", port);
    ASSERT_TRUE(holder.SendAll(std::string("GET /hold HTTP/1.0\r\n\r\n"), 1000));
    ASSERT_TRUE(hold->WaitUntilHolding());

    constexpr size_t kBody = 60000;
    const std::string request = "POST /echo HTTP/1.0\r\nContent-Length: " + std::to_string(kBody) +
                                "\r\n\r\nbig=" + std::string(kBody - 4, 'v');
    const int share = static_cast<int>(kMaxHttpHeldBytes / 2 / request.size());
    const int requests = 2 * share;
    // One request after the other, so that requests still being read never add to what the
    // waiting ones hold: each is queued for the servlet thread or refused at once, while the
    // thread is still held.
    std::vector<TcpSocket> clients;
    std::vector<std::string> replies(requests);
    int refused = 0;
    for (int i = 0; i < requests; ++i) {
        const int waiting = GetWaitingServletRequests();
        clients.push_back(ConnectFrom("127.0.0.1", port));
        ASSERT_TRUE(clients.back().SendAll(request, 5000)) << i;
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        std::vector<bool> ready;
        while (GetWaitingServletRequests() == waiting && Clock::now() < deadline) {
            if (WaitReadable({clients.back().Fd()}, &ready, 10) <= 0) continue;
            replies[i] = ReadAll(clients.back(), 5000);
            ++refused;
            EXPECT_EQ(0u, replies[i].find("HTTP/1.1 503 Service Unavailable\r\n"))
                << i << replies[i];
            break;
        }
    }
    hold->Release();
    EXPECT_EQ("held", BodyOf(ReadAll(holder, 10000)));
    int answered = 0;
    for (int i = 0; i < requests; ++i) {
        if (!replies[i].empty()) continue;
        const std::string reply = ReadAll(clients[i], 30000);
        EXPECT_EQ(0u, reply.find("HTTP/1.1 200 OK\r\n")) << i << reply.substr(0, 200);
        ++answered;
    }
    std::printf("%d requests of %zu bytes for a held servlet thread: %d refused, %d answered\n",
                requests, request.size(), refused, answered);
    EXPECT_GE(refused, requests - share);
    EXPECT_GE(answered, share - 2);
    EXPECT_EQ(requests, refused + answered);
    StopHttpServer();
}

// Waits (at most 10 s) until as many requests wait for the servlet thread; false when they
// never do.
bool WaitUntilWaiting(int requests) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (GetWaitingServletRequests() != requests && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return GetWaitingServletRequests() == requests;
}

// Sends "GET <path> HTTP/1.0" on a connection of its own and waits until the server has it
// waiting for the servlet thread, after the waiting ones before it.
TcpSocket SendWaitingRequest(int port, const std::string& path) {
    const int before = GetWaitingServletRequests();
    TcpSocket socket = ConnectFrom("127.0.0.1", port);
    EXPECT_TRUE(socket.SendAll("GET " + path + " HTTP/1.0\r\n\r\n", 1000));
    EXPECT_TRUE(WaitUntilWaiting(before + 1)) << path;
    return socket;
}

// The server with the test servlets, its servlet thread kept busy by a request of the test's
// own until the test releases it.
class HttpServerRooms : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterTestServlets();
        // Each test holds the thread with a servlet of its own, at a path of its own.
        const std::string path =
            std::string("/hold-") + testing::UnitTest::GetInstance()->current_test_info()->name();
        hold_ = new HoldServlet;  // registered for the rest of the process
        RegisterServlet(path, hold_);
        port_ = StartServerForTest(HttpServerTestSettings());
        ASSERT_GT(port_, 0);
        ClearTestServletRuns();
        holder_ = ConnectFrom("127.0.0.1", port_);
        ASSERT_TRUE(holder_.SendAll("GET " + path + " HTTP/1.0\r\n\r\n", 1000));
        ASSERT_TRUE(hold_->WaitUntilHolding());
    }
    void TearDown() override { StopHttpServer(); }

    // Lets the held request finish; its client gets its reply.
    void Release() {
        hold_->Release();
        EXPECT_EQ("held", BodyOf(ReadAll(holder_)));
    }

    HoldServlet* hold_ = nullptr;
    int port_ = -1;
    TcpSocket holder_;
};

// A room's request that comes while pages wait for the busy servlet thread runs as soon as the
// thread is free, before every one of them; the pages follow in their order.
TEST_F(HttpServerRooms, RoomRequestRunsAheadOfWaitingPages) {
    std::vector<TcpSocket> pages;
    for (int n = 0; n < 5; ++n) {
        pages.push_back(SendWaitingRequest(port_, "/page?n=" + std::to_string(n)));
    }
    TcpSocket room = SendWaitingRequest(port_, "/room?n=1");
    Release();
    EXPECT_EQ("room 1", BodyOf(ReadAll(room)));
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ("page " + std::to_string(n), BodyOf(ReadAll(pages[n])));
    }
    const std::vector<std::string> order = {"room 1", "page 0", "page 1",
                                            "page 2", "page 3", "page 4"};
    EXPECT_EQ(order, TestServletRuns());
}

// The sum of the counts of the log's "Http requests dropped, their clients gone: <n>" lines.
int DroppedRequestsLogged(const std::string& log) {
    const std::regex line("Http requests dropped, their clients gone: ([0-9]+)");
    int sum = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator();
         ++it) {
        sum += std::stoi((*it)[1].str());
    }
    return sum;
}

// Page requests whose clients leave while they wait for the busy servlet thread are dropped
// before they run, whether the thread had been given them or not; the log counts them.
TEST_F(HttpServerRooms, WaitingPagesWhoseClientsLeftAreNotRun) {
    const size_t mark = testenv::LogMark();
    // The first page goes to the servlet thread beside the held one; the others wait in turn.
    std::vector<TcpSocket> pages;
    for (int n = 0; n < 3; ++n) {
        pages.push_back(SendWaitingRequest(port_, "/page?n=" + std::to_string(n)));
    }
    pages[0].Close();
    pages[1].Close();
    // The page that waited in turn leaves the count at once; the one the thread was given,
    // when the thread comes to it.
    ASSERT_TRUE(WaitUntilWaiting(2));
    TcpSocket status = ConnectFrom("127.0.0.1", port_);
    ASSERT_TRUE(status.SendAll(std::string("GET /HttpStatus HTTP/1.0\r\n\r\n"), 1000));
    EXPECT_EQ(0u, ReadAll(status).find("HTTP/1.1 200 OK"));
    Release();
    EXPECT_EQ("page 2", BodyOf(ReadAll(pages[2])));
    EXPECT_EQ(std::vector<std::string>{"page 2"}, TestServletRuns());
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (DroppedRequestsLogged(testenv::LogSince(mark)) < 2 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(2, DroppedRequestsLogged(testenv::LogSince(mark))) << testenv::LogSince(mark);
}

// Clients that ask for one shared page and read nothing hold the page once between them: the
// server stays far within its bound and drops none; once they read, each gets the page whole.
TEST(HttpServerFlood, SharedPageCountsOnceForAllItsClients) {
    std::vector<TcpSocket> stalled;
    const int port = StartWithClientsReadingNothing("/shared", &stalled);
    ASSERT_GT(port, 0);
    ASSERT_FALSE(HasFatalFailure());
    const HttpServerMemory memory = GetHttpServerMemory();
    std::printf(
        "%d clients of a shared %zu-byte page reading nothing: the server held at most "
        "%zu bytes (bound %zu), %llu dropped\n",
        kStalledClients, kPage, memory.mostHeldBytes, kMaxHttpHeldBytes,
        static_cast<unsigned long long>(memory.droppedConnections));
    EXPECT_EQ(0u, memory.droppedConnections);
    EXPECT_LT(memory.mostHeldBytes, kMaxHttpHeldBytes);
    for (TcpSocket& socket : stalled) {
        std::string reply;
        EXPECT_EQ(TcpSocket::kClosed, ReadToEnd(socket, &reply));
        EXPECT_TRUE(BodyOf(reply) == std::string(kPage, 's'));
        EXPECT_NE(std::string::npos,
                  HeadOf(reply).find("\r\nContent-Length: " + std::to_string(kPage) + "\r\n"));
    }
    StopHttpServer();
}

TEST(HttpServerStartup, FailedListenIsLoggedAndTriedAgain) {
    HttpServerTestSettings settings;
    settings.startDelayMs = 0;
    settings.listenRetryMs = 100;
    settings.listenAddress = "127.0.0.1";
    SetHttpServerTestSettings(settings);
    size_t mark = testenv::LogMark();
    gFailingListens = 2;
    StartHttpServer(0);
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (GetHttpServerPort() < 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(GetHttpServerPort(), 0);
    std::string log = testenv::LogSince(mark);
    EXPECT_EQ(2, testenv::CountOf(log, "Unable to listen base socket")) << log;
    EXPECT_EQ(2, testenv::CountOf(log, "Unable to start http server")) << log;
    EXPECT_EQ(std::string::npos, log.find("Unable to bind http base socket")) << log;
    StopHttpServer();
}

TEST(HttpServerStartup, BusyPortIsTriedAgainUntilItIsFree) {
    TcpListener blocker;
    const int port = testenv::ListenBelowTheEphemeralPorts(blocker);
    ASSERT_GT(port, 0);
    HttpServerTestSettings settings;
    settings.startDelayMs = 0;
    settings.listenRetryMs = 300;
    settings.listenAddress = "127.0.0.1";
    SetHttpServerTestSettings(settings);
    size_t mark = testenv::LogMark();
    StartHttpServer(port);
    // The first try is the server thread's: wait for it however busy the machine is.
    const std::string reason =
        "Web server cannot listen on port " + std::to_string(port) + ": Address already in use";
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    while (GetHttpServerProblem().empty() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(reason, GetHttpServerProblem());
    EXPECT_EQ(-1, GetHttpServerPort());
    blocker.Close();
    deadline = Clock::now() + std::chrono::seconds(30);
    while ((GetHttpServerPort() < 0 ||
            testenv::LogSince(mark).find("Http server started") == std::string::npos) &&
           Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(port, GetHttpServerPort());
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("Unable to bind http base socket to port " +
                                          std::to_string(port) + ": Address already in use"))
        << log;
    EXPECT_EQ("", GetHttpServerProblem()) << "the problem is gone once the port is open";
    EXPECT_NE(std::string::npos, log.find("Unable to start http server")) << log;
    // The bind that succeeds is logged, and the start only after it.
    const size_t bound = log.find("Http server listening on port " + std::to_string(port));
    ASSERT_NE(std::string::npos, bound) << log;
    EXPECT_LT(log.find("Unable to bind http base socket"), bound);
    EXPECT_LT(bound, log.find("Http server started")) << log;
    EXPECT_NE(std::string::npos, log.find("Http server started")) << log;
    StopHttpServer();
}

}  // namespace
