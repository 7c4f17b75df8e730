/*
 * Drives HttpFile over loopback connections to a ScriptedPeer, which answers with the text its
 * lambda returns. Open sends the request, takes in the header and gives 0 or -1. Read then gives a
 * byte count, 0 at the end of the body, or -1 on failure. ScopedShortWaits shortens the timeouts,
 * while the logged text goes on saying 120 seconds.
 */
#include "support/httpfile.h"

#include <gtest/gtest.h>

#include <chrono>

#include "scriptedpeer.h"
#include "testlib/testfiles.h"

namespace {

// Stops on 0 and on -1 alike, so a broken transfer shows up only as a body that is too short.
// Callers that care about piece sizes pass a vector.
std::string ReadAll(HttpFile& file, int pieceSize, std::vector<int>* pieces = nullptr) {
    std::string body;
    std::vector<char> piece(static_cast<size_t>(pieceSize));
    for (;;) {
        int count = file.Read(piece.data(), pieceSize);
        if (count <= 0) break;
        if (pieces) pieces->push_back(count);
        body.append(piece.data(), static_cast<size_t>(count));
    }
    return body;
}

// The mark limits the search to text logged after it was taken, so messages of earlier cases can't
// satisfy a check.
bool LogHas(size_t mark, const std::string& text) {
    return testenv::LogSince(mark).find(text) != std::string::npos;
}

TEST(HttpFile, OkReplyWithContentLengthGivesWholeBody) {
    ScopedShortWaits waits;
    ScriptedPeer peer([](const std::string&) {
        return HttpReply("200 OK", "Content-Length: 11\r\n", "Team,Quizer");
    });
    HttpFile file;
    ASSERT_EQ(file.Open(peer.Url("namelist")), 0);
    EXPECT_EQ(file.GetContentLength(), 11);
    EXPECT_TRUE(file.HasContentLength());
    char buffer[256];
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 11);
    EXPECT_EQ(std::string(buffer, 11), "Team,Quizer");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0);
    file.Close();
    ASSERT_EQ(peer.Requests().size(), 1u);
    // The path from the URL gets exactly one slash, and the request ends in bare line feeds.
    EXPECT_EQ(peer.Requests()[0], "GET /namelist HTTP/1.0\n\n");
}

TEST(HttpFile, OkReplyWithoutContentLengthReadsToClose) {
    ScopedShortWaits waits;
    std::string body(200000, 'x');
    // A letter at each 97th byte makes lost or swapped pieces visible, which a run of equal bytes
    // would hide. At 97 it is 't', because 97 % 26 is 19.
    for (size_t i = 0; i < body.size(); i += 97) body[i] = static_cast<char>('a' + i % 26);
    ScriptedPeer peer([&](const std::string&) { return HttpReply("200 OK", "", body); });
    HttpFile file;
    ASSERT_EQ(file.Open(peer.Url("big?file=1")), 0);
    // A missing header also reads as length 0; HasContentLength tells that apart from a stated
    // zero.
    EXPECT_EQ(file.GetContentLength(), 0);
    EXPECT_FALSE(file.HasContentLength());
    std::vector<int> pieces;
    EXPECT_EQ(ReadAll(file, 4096, &pieces), body);
    for (int piece : pieces) EXPECT_LE(piece, 4096);
}

TEST(HttpFile, PendingBodyIsHandedOutInPiecesOfTheAskedSize) {
    ScopedShortWaits waits;
    ScriptedPeer peer([](const std::string&) {
        return HttpReply("200 OK", "Content-Length: 10\r\n", "0123456789");
    });
    HttpFile file;
    ASSERT_EQ(file.Open(peer.Url("")), 0);
    std::vector<int> pieces;
    EXPECT_EQ(ReadAll(file, 4, &pieces), "0123456789");
    // Ten bytes asked for four at a time start with two full pieces; how the last two bytes arrive
    // is left open.
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], 4);
    EXPECT_EQ(pieces[1], 4);
}

TEST(HttpFile, FailuresOfOpenAreLogged) {
    ScopedShortWaits waits;
    ScriptedPeer notFound([](const std::string&) {
        return HttpReply("404 Not Found", "Content-Length: 9\r\n", "not here!");
    });
    ScriptedPeer silent([](const std::string&) { return std::string(ScriptedPeer::kSilent); });
    // 16777217 is one byte more than 16 MiB.
    ScriptedPeer tooLong([](const std::string&) {
        return HttpReply("200 OK", "Content-Length: 16777217\r\n", "abc");
    });
    ScriptedPeer negative(
        [](const std::string&) { return HttpReply("200 OK", "Content-Length: -5\r\n", "abc"); });
    // The number doesn't fit an integer, and the log gives it as -1.
    ScriptedPeer huge([](const std::string&) {
        return HttpReply("200 OK", "Content-Length: 99999999999999999999999\r\n", "abc");
    });
    ScriptedPeer closes([](const std::string&) { return std::string(); });
    int refusedPort;
    {
        // Port 0 lets the system pick a free port. The listener closes at the end of the block, so
        // a connection to that port is refused with 111, ECONNREFUSED on Linux.
        TcpListener closed;
        ASSERT_EQ(closed.Listen("127.0.0.1", 0), 0);
        refusedPort = closed.Port();
    }
    struct Case {
        std::string url;
        const char* logged;
    } cases[] = {
        {notFound.Url("x"), "didn't complete successfully"},
        {silent.Url("x"), "HttpFile Recv timeout occurred (>120 seconds)"},
        {tooLong.Url("x"), "Content-Length 16777217 outside"},
        {negative.Url("x"), "Content-Length -5 outside"},
        {huge.Url("x"), "Content-Length -1 outside"},
        {closes.Url("x"), nullptr},  // an empty first chunk is not logged
        {"http://127.0.0.1:" + std::to_string(refusedPort) + "/x",
         "Connect to 127.0.0.1 failed WSA error=111"},
        {"no-scheme", "Illegal HttpFile url no-scheme"},
        {"http://no-such-host.invalid/x", "Unable to find host no-such-host.invalid"},
    };
    for (const Case& c : cases) {
        size_t mark = testenv::LogMark();
        auto start = std::chrono::steady_clock::now();
        HttpFile file;
        EXPECT_EQ(file.Open(c.url), -1) << c.url;
        // The bound also proves that the silent peer is given up after the shortened wait.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.url;
        if (c.logged != nullptr) {
            EXPECT_TRUE(LogHas(mark, c.logged)) << c.url << "\n" << testenv::LogSince(mark);
        }
        char buffer[16];
        // After a failed Open, Read must report an error and not 0, which would look like an empty
        // body.
        EXPECT_EQ(file.Read(buffer, sizeof buffer), -1) << c.url;
    }
}

TEST(HttpFile, CallerMayRaiseTheLimit) {
    ScopedShortWaits waits;
    ScriptedPeer peer([](const std::string&) {
        return HttpReply("200 OK", "Content-Length: 16777217\r\n", "abc");
    });
    HttpFile file;
    // Must come before Open, which checks the stated length. The peer sends three bytes only, and
    // Open doesn't mind.
    file.SetMaxContentLength(32 * 1024 * 1024);
    EXPECT_EQ(file.Open(peer.Url("update.exe")), 0);
    EXPECT_EQ(file.GetContentLength(), 16777217);
}

TEST(HttpFile, BodyGrowingPastTheLimitFailsTheRead) {
    ScopedShortWaits waits;
    std::string body(5000, 'b');
    ScriptedPeer peer([&](const std::string&) { return HttpReply("200 OK", "", body); });
    HttpFile file;
    // Without a Content-Length, Open has nothing to check, so the limit has to be enforced while
    // reading. At most 3000 bytes are handed out before the -1.
    file.SetMaxContentLength(3000);
    ASSERT_EQ(file.Open(peer.Url("x")), 0);
    size_t mark = testenv::LogMark();
    char buffer[1000];
    int total = 0;
    int count;
    while ((count = file.Read(buffer, sizeof buffer)) > 0) total += count;
    EXPECT_EQ(count, -1);
    EXPECT_LE(total, 3000);
    EXPECT_TRUE(LogHas(mark, "body longer than 3000 bytes"));
}

TEST(HttpFile, HeaderLongerThanFirstChunkIsReadAsBody) {
    ScopedShortWaits waits;
    // The filler pushes the blank line beyond the first chunk, so Open doesn't see where the
    // header ends.
    std::string longHeader = "X-Filler: " + std::string(70000, 'f') + "\r\n";
    ScriptedPeer peer([&](const std::string&) { return HttpReply("200 OK", longHeader, "end"); });
    HttpFile file;
    ASSERT_EQ(file.Open(peer.Url("x")), 0);
    std::string rest = ReadAll(file, 65536);
    std::string all = "HTTP/1.0 200 OK\r\n" + longHeader + "\r\nend";
    // The first chunk (at most 65535 bytes) was taken as header; what follows is body.
    ASSERT_LT(rest.size(), all.size());
    // How much the first chunk holds can vary, so the rest is compared with the tail of the reply.
    // The reply has 70034 bytes, so at least 4499 are left.
    EXPECT_EQ(rest, all.substr(all.size() - rest.size()));
}

TEST(HttpFile, PeerThatStallsMidBodyEndsTheRead) {
    ScopedShortWaits waits(200);
    ScriptedPeer peer([](const std::string&) {
        // The peer sends ten of the promised hundred bytes and then stalls with the connection
        // open.
        return HttpReply("200 OK", "Content-Length: 100\r\n", "first part") + ScriptedPeer::kSilent;
    });
    HttpFile file;
    ASSERT_EQ(file.Open(peer.Url("x")), 0);
    char buffer[256];
    ASSERT_EQ(file.Read(buffer, sizeof buffer), 10);
    EXPECT_EQ(std::string(buffer, 10), "first part");
    size_t mark = testenv::LogMark();
    auto start = std::chrono::steady_clock::now();
    // A stall gives -1, not the 0 of a finished body, so the caller can tell that the data is
    // incomplete.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(LogHas(mark, "HttpFile Recv timeout occurred (>120 seconds)"));
}

}  // namespace
