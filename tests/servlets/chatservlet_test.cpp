/*
 * Sends chat messages through ChatServlet and checks the shared text it returns, the mails it
 * hands on and which requests it refuses. Say and Post set the fake clock before each call, so the
 * time in an entry is known. The chat text is static and outlives a servlet, so the fixture clears
 * it before and after each test. Mails go to a callback that collects them in mails_ instead of
 * sending anything.
 */
#include "servlets/chatservlet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coordinatortestsupport.h"
#include "support/jobtiming.h"
#include "testlib/scopedtimezone.h"
#include "testlib/testfiles.h"
#include "weblib/httpsession.h"

namespace {

using coordtest::Call;
using coordtest::Reply;

// Say and Post move this clock; a test that uses Call directly keeps the time set last.
int64_t gNow = 0;
int64_t TestNow() { return gNow; }
// 2026-03-14 00:00:00 UTC.
constexpr int64_t kMidnight = 1773446400;

// One call of the servlet's mail callback; the number of these tells whether a message was passed
// on.
struct SentMail {
    std::string sender;
    std::string room;
    std::string message;
};

class ChatServletTest : public testing::Test {
  protected:
    void SetUp() override {
        SetJobClock(TestNow);
        ChatServlet::ClearChatText();
    }
    void TearDown() override {
        SetJobClock(nullptr);
        ChatServlet::ClearChatText();
    }

    // Sends a GET at the given time of the day. For 13:05 the clock is midnight plus 46800 plus
    // 300 seconds. Without a session the writer is a room.
    Reply Say(const std::string& query, int hour, int minute, const std::string& session = "") {
        gNow = kMidnight + hour * 3600 + minute * 60;
        return Call(chat_, "/chat_handler" + query, session);
    }

    // A message posted by the coordinator's page: its script's form, from the page's origin.
    Reply Post(const std::string& form, int hour, int minute, const std::string& session) {
        gNow = kMidnight + hour * 3600 + minute * 60;
        return Call(chat_, "/chat_handler", session, form, "127.0.0.1", {"Origin: http://t"});
    }

    testenv::ScopedTimeZone zone_{"UTC0"};
    // Declared before chat_, whose callback writes into it, so it exists for the whole life of the
    // servlet.
    std::vector<SentMail> mails_;
    ChatServlet chat_{
        [this](const std::string& sender, const std::string& room, const std::string& message) {
            mails_.push_back({sender, room, message});
        }};
};

// Hours above 12 lose 12, so 13:05 shows as 1:05, while 0:30 and 12:15 stay as they are. A
// logged-in writer is named from the session, not from the room parameter, which still reaches the
// mail as the room.
TEST_F(ChatServletTest, EntriesNameTheWriterAndTheTwelveHourTime) {
    const std::string ann = coordtest::LoggedInSession("Ann");
    Say("?room=R1&msg=Need+a+judge", 13, 5);
    Post("room=North&msg=On+my+way", 13, 7, ann);
    Say("?room=R2&msg=late", 0, 30);
    Reply last = Say("?room=R3&msg=noon", 12, 15);
    EXPECT_EQ(200, last.status);
    // Each reply carries the whole text so far, oldest entry first, so the last one is enough to
    // check all four.
    EXPECT_EQ(
        "<br/>R1 (1:05): Need a judge<br/>Ann (1:07): On my way<br/>R2 (0:30): late"
        "<br/>R3 (12:15): noon\n",
        last.body);
    ASSERT_EQ(4u, mails_.size());
    EXPECT_EQ("R1", mails_[0].sender);
    EXPECT_EQ("Need a judge", mails_[0].message);
    EXPECT_EQ("Ann", mails_[1].sender);
    EXPECT_EQ("North", mails_[1].room);
}

TEST_F(ChatServletTest, FetchWithoutMessageChangesNothing) {
    Say("?room=R1&msg=hello", 9, 0);
    // Without a msg parameter the text is only read: no entry for 9:01 appears and no second mail
    // goes out.
    Reply fetch = Say("?cmd=poll&room=R1", 9, 1);
    EXPECT_EQ("<br/>R1 (9:00): hello\n", fetch.body);
    EXPECT_EQ(1u, mails_.size());
    EXPECT_EQ("", fetch.sessionId);  // the chat never makes a session
}

TEST_F(ChatServletTest, MarkupShowsAsText) {
    Reply reply = Say("?room=%3Ci%3ER%3C/i%3E&msg=%3Cb%3Ebold%3C/b%3E+%26+more", 10, 0);
    // The query is decoded first (%3C to <, plus to a space) and escaped once for the page; the
    // room name is treated like the message.
    EXPECT_EQ("<br/>&lt;i&gt;R&lt;/i&gt; (10:00): &lt;b&gt;bold&lt;/b&gt; &amp; more\n",
              reply.body);
    ASSERT_EQ(1u, mails_.size());
    EXPECT_EQ("<b>bold</b> & more", mails_[0].message);  // the mail is plain text
}

TEST_F(ChatServletTest, MessagesAreCappedAndTheTextKeepsTheLatestEntries) {
    Reply longOne = Say("?room=R1&msg=" + std::string(2000, 'x'), 8, 0);
    EXPECT_EQ("<br/>R1 (8:00): " + std::string(ChatServlet::kMaxChatMessage, 'x') + "\n",
              longOne.body);
    // Forty entries of more than 400 characters each come to over 16000, enough to push the oldest
    // ones out.
    for (int i = 0; i < 40; ++i)
        Say("?room=R1&msg=entry" + std::to_string(i) + "+" + std::string(400, 'y'), 8, 1);
    const std::string text = ChatServlet::GetChatText();
    EXPECT_LE(text.size(), ChatServlet::kMaxChatText);
    // Old entries are dropped from the front as a unit; a cut in the middle would leave a text
    // that does not start with the break.
    EXPECT_EQ(0u, text.find("<br/>"));  // whole entries only
    EXPECT_NE(std::string::npos, text.find("entry39 "));
    EXPECT_EQ(std::string::npos, text.find("entry0 "));
}

// A message that comes with the coordinator's cookie is written in her name only when her own
// page sent it; a link or a form of another site that her browser followed writes and mails
// nothing. The rooms' messages, which come without a cookie, go through as before.
TEST_F(ChatServletTest, OnlyTheCoordinatorsOwnPageWritesInHerName) {
    const std::string ann = coordtest::LoggedInSession("Ann");
    HttpSession* session = FindSession(ann);
    ASSERT_NE(nullptr, session);
    // A known token in the session lets the cases send the right one or a wrong one.
    session->setAttribute("/Chat/token", "0123456789abcdef0123456789abcdef");
    const std::string token = "token=0123456789abcdef0123456789abcdef";
    // With the cookie present, a foreign or null Origin refuses the message even when the token is
    // right. The page's own Origin, a same-origin Sec-Fetch-Site or the token alone is enough, and
    // a request with none of them is refused.
    const struct {
        const char* what;
        std::string target;  // "/chat_handler" and a query
        std::string form;    // "" for a GET
        std::vector<std::string> headers;
        bool written;
    } cases[] = {
        {"a link followed from another site", "?room=North&msg=hi", "", {}, false},
        {"the same, as newer browsers tell it",
         "?room=North&msg=hi",
         "",
         {"Sec-Fetch-Site: cross-site"},
         false},
        {"a form of another site", "", "room=North&msg=hi", {"Origin: http://evil.example"}, false},
        {"a form of another site with a stolen token",
         "",
         "room=North&msg=hi&" + token,
         {"Origin: http://evil.example"},
         false},
        {"a page without an origin", "", "room=North&msg=hi", {"Origin: null"}, false},
        {"a post without token or origin", "", "room=North&msg=hi", {}, false},
        {"a post with another token", "", "room=North&msg=hi&token=00", {}, false},
        {"her page's script, as newer browsers tell it",
         "?room=North&msg=hi",
         "",
         {"Sec-Fetch-Site: same-origin"},
         true},
        {"her page's post", "", "room=North&msg=hi", {"Origin: http://t"}, true},
        {"her page's post with its token", "", "room=North&msg=hi&" + token, {}, true},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty chat and no mails, so the checks below count only its own
        // message.
        ChatServlet::ClearChatText();
        mails_.clear();
        const size_t mark = testenv::LogMark();
        Reply reply = Call(chat_, "/chat_handler" + c.target, ann, c.form, "127.0.0.1", c.headers);
        EXPECT_EQ(c.written ? 200 : 403, reply.status) << c.what;
        EXPECT_EQ(c.written ? 1u : 0u, mails_.size()) << c.what;
        EXPECT_EQ(c.written, ChatServlet::GetChatText().find("Ann (") != std::string::npos)
            << c.what;
        // A refusal leaves exactly one line in the log after the mark, and an accepted message
        // leaves none.
        EXPECT_EQ(c.written ? 0 : 1,
                  testenv::CountOf(testenv::LogSince(mark),
                                   "Chat message from 127.0.0.1 refused: not sent from the "
                                   "coordinator page"))
            << c.what;
    }
    // Reading needs no proof; a room writes without a cookie by GET or POST.
    ChatServlet::ClearChatText();
    mails_.clear();
    EXPECT_EQ(200, Call(chat_, "/chat_handler", ann).status);
    EXPECT_EQ(200, Call(chat_, "/chat_handler?room=R1&msg=judge", "").status);
    EXPECT_EQ(200, Call(chat_, "/chat_handler", "", "room=R2&msg=coffee").status);
    EXPECT_NE(std::string::npos, ChatServlet::GetChatText().find("R1 ("));
    EXPECT_NE(std::string::npos, ChatServlet::GetChatText().find("R2 ("));
    // One mail for each of the two rooms; the coordinator's plain read added none.
    EXPECT_EQ(2u, mails_.size());
}

}  // namespace
