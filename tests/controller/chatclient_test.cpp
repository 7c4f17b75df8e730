/*
 * Checks ChatClient against a ScriptedPeer, a server whose replies each test chooses. The URL
 * builders, Fetch, Post and DisplayText are called directly and judged by what they return.
 * RequestPoll and Send work in the background, so their tests wait for the client to go idle, or
 * for the peer to see the request, before they judge the outcome. Failed requests are recognised
 * by the log lines written after a mark.
 */
#include "controller/chatclient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "support/scriptedpeer.h"
#include "testlib/scopedshortwaits.h"
#include "testlib/testfiles.h"

namespace {

// An upper limit and not a delay: running into it fails the test.
constexpr int kIdleWaitMs = 30000;

std::string Ok(const std::string& headers, const std::string& body) {
    return HttpReply("200 OK", headers, body);
}

// The length is taken from the body and so always matches it; cases that need a wrong or missing
// length call Ok themselves.
std::string WithLength(const std::string& body) {
    return Ok("Content-Length: " + std::to_string(body.size()) + "\r\n", body);
}

// A server's port colon is kept, while a slash, question mark or equals sign in its name becomes a
// lower-case hex escape. In values a blank becomes a plus sign.
TEST(ChatClient, RequestsNameTheChatHandlerWithEncodedValues) {
    EXPECT_EQ("http://quiz-server:8080/chat_handler", ChatClient::PollUrl("quiz-server:8080"));
    EXPECT_EQ("http://hq/chat_handler?room=Room+2%2fB&msg=need+a+judge+%26+water",
              ChatClient::SendUrl("hq", "Room 2/B", "need a judge & water"));
    // A server name cannot add a path or a query of its own.
    EXPECT_EQ("http://hq%2fx%3fmsg%3d1/chat_handler", ChatClient::PollUrl("hq/x?msg=1"));
}

TEST(ChatClient, ReadsOnlyWholeRepliesThatFitItsBuffer) {
    // One byte of the buffer is not available to the text, so kReplyBufferSize - 1 bytes pass and
    // kReplyBufferSize bytes are refused whole, not cut short.
    const size_t fits = ChatClient::kReplyBufferSize - 1;
    // No text means that Fetch must refuse the reply. A reply without a length is different: it is
    // accepted, but as an empty text.
    const struct {
        const char* name;
        std::string reply;
        std::optional<std::string> text;
    } cases[] = {
        {"whole", WithLength("<br/>R1 (1:05): hi\n"), "<br/>R1 (1:05): hi\n"},
        {"fills the buffer", WithLength(std::string(fits, 'x')), std::string(fits, 'x')},
        {"one byte too long for the buffer", WithLength(std::string(fits + 1, 'x')), std::nullopt},
        {"announces 10 MB", Ok("Content-Length: 10485760\r\n", std::string(1000, 'y')),
         std::nullopt},
        {"announces a length past 64 bits",
         Ok("Content-Length: 99999999999999999999999\r\n", "abc"), std::nullopt},
        {"announces a negative length", Ok("Content-Length: -5\r\n", "abc"), std::nullopt},
        {"shorter than announced", Ok("Content-Length: 10\r\n", "abc"), std::nullopt},
        {"longer than announced", Ok("Content-Length: 3\r\n", "abcdef"), std::nullopt},
        {"without a length", Ok("", "abc"), std::string()},
        {"not found", HttpReply("404 Not Found", "Content-Length: 3\r\n", "abc"), std::nullopt},
    };
    ScopedShortWaits waits;
    for (const auto& c : cases) {
        // A new peer for each case; the handler refers to c, which outlives it.
        ScriptedPeer peer([&](const std::string&) { return c.reply; });
        EXPECT_EQ(c.text, ChatClient::Fetch(peer.Url("chat_handler"))) << c.name;
    }
}

TEST(ChatClient, AServerThatCannotBeReachedIsLogged) {
    ScopedShortWaits waits;
    int port;
    {
        // Destroying this peer at the end of the block leaves a port number on which it no longer
        // listens.
        ScriptedPeer gone([](const std::string&) { return std::string(); });
        port = gone.Port();
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/chat_handler";
    const size_t mark = testenv::LogMark();
    EXPECT_EQ(std::nullopt, ChatClient::Fetch(url));
    EXPECT_FALSE(ChatClient::Post(url + "?room=R1&msg=hi"));
    const std::string log = testenv::LogSince(mark);
    // The poll's line, and the message's, which begins like it.
    EXPECT_EQ(2, testenv::CountOf(log, "Unable to open url " + url)) << log;
    EXPECT_EQ(1, testenv::CountOf(log, "Unable to open url " + url + "?room=R1&msg=hi")) << log;
}

// Line marks have to be found before references are decoded; the other way round, a typed
// &lt;br/&gt; would turn into a line end. The match is case-sensitive, and a plain line feed
// passes through unchanged.
TEST(ChatClient, ShowsLineMarksAsLineEndsAndReferencesAsCharacters) {
    const struct {
        const char* chat;
        const char* shown;
    } cases[] = {
        {"<br/>R1 (1:05): hi<br/>Ann (1:07): ok\n", "   \r\nR1 (1:05): hi   \r\nAnn (1:07): ok\n"},
        {"<br/>&lt;i&gt;R&lt;/i&gt; (10:00): fish &amp; chips &quot;now&quot; &#39;ok&#39;",
         "   \r\n<i>R</i> (10:00): fish & chips \"now\" 'ok'"},
        // A line mark someone typed stays text.
        {"<br/>R1 (2:00): &lt;br/&gt;", "   \r\nR1 (2:00): <br/>"},
        {"<BR/>plain", "<BR/>plain"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, ChatClient::DisplayText(c.chat)) << c.chat;
}

TEST(ChatClient, RequestsRunOffTheCallersThread) {
    ScopedShortWaits waits;
    // The server takes the poll and never answers until it goes away.
    auto peer = std::make_unique<ScriptedPeer>(
        [](const std::string&) { return std::string(ScriptedPeer::kSilent); });
    const std::string url = peer->Url("chat_handler");
    ChatClient chat;
    chat.RequestPoll(url);
    // Both calls return at once; the second poll is not queued behind the held one.
    chat.RequestPoll(url);
    EXPECT_TRUE(chat.IsBusy());
    EXPECT_EQ(std::nullopt, chat.TakeReply());
    // Taken before the peer goes, so that the held poll's failure is logged after the mark.
    const size_t mark = testenv::LogMark();
    peer.reset();
    ASSERT_TRUE(chat.WaitUntilIdle(kIdleWaitMs));
    EXPECT_EQ(std::nullopt, chat.TakeReply());
    // One line for two RequestPoll calls proves that the second was dropped, not run after the
    // first had failed.
    EXPECT_EQ(1, testenv::CountOf(testenv::LogSince(mark), "Unable to open url " + url));
}

TEST(ChatClient, SendsInOrderAndHandsOutEachPollOnce) {
    ScopedShortWaits waits;
    ScriptedPeer peer([](const std::string&) { return WithLength("<br/>R1 (1:05): hi\n"); });
    ChatClient chat;
    chat.Send(peer.Url("chat_handler?room=R1&msg=one"));
    chat.Send(peer.Url("chat_handler?room=R1&msg=two"));
    chat.RequestPoll(peer.Url("chat_handler"));
    ASSERT_TRUE(chat.WaitUntilIdle(kIdleWaitMs));
    EXPECT_EQ("<br/>R1 (1:05): hi\n", chat.TakeReply());
    // Taking a reply removes it. The peer answers the two messages with the same text, so this
    // also shows that their replies are not left waiting as polls.
    EXPECT_EQ(std::nullopt, chat.TakeReply());
    const auto requests = peer.Requests();
    ASSERT_EQ(3u, requests.size());
    // Position 0 means that the request begins with this line; checking all three shows that they
    // went out in the order of the calls.
    EXPECT_EQ(0u, requests[0].find("GET /chat_handler?room=R1&msg=one HTTP/1.0"));
    EXPECT_EQ(0u, requests[1].find("GET /chat_handler?room=R1&msg=two HTTP/1.0"));
    EXPECT_EQ(0u, requests[2].find("GET /chat_handler HTTP/1.0"));
}

TEST(ChatClient, MessagesQueuedBeforeTheClientGoesAreStillSent) {
    ScopedShortWaits waits;
    ScriptedPeer peer([](const std::string&) { return WithLength(""); });
    {
        // Destroyed at the end of the block, straight after Send, when the message may not have
        // left yet.
        ChatClient chat;
        chat.Send(peer.Url("chat_handler?room=R1&msg=bye"));
    }
    // No client is left to wait on, so the peer is watched instead, for up to 3000 waits of 10 ms,
    // or about 30 seconds.
    for (int i = 0; i < 3000 && peer.Requests().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(1u, peer.Requests().size());
    EXPECT_EQ(0u, peer.Requests()[0].find("GET /chat_handler?room=R1&msg=bye HTTP/1.0"));
}

}  // namespace
