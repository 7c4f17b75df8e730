/*
 * Drives the session table with a clock that the tests move by hand, and checks who gets an entry,
 * how long a session lives and how a request finds its session. AllocateSession uses a free or
 * expired entry, else gives up the least recently used session without a login, and returns
 * nullptr when every entry holds a login. HoldLogin marks a session as a user's login and ends an
 * older one when that user has too many. The table outlives each test, so the fixture jumps ahead
 * in time, and tests that name entries by number depend on that fresh start.
 */
#include "weblib/httpsession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "testlib/testfiles.h"
#include "weblib/httpservletrequest.h"

namespace {

// Time in seconds. The clock is handed over as a plain function, so its value lives outside the
// fixture, and a test lets time pass by adding to it.
int64_t gNow = 0;
int64_t TestClock() { return gNow; }

// Every test starts at a time far beyond any session an earlier test left behind, so the
// whole table is free again.
class SessionTest : public ::testing::Test {
  protected:
    // base is static and keeps growing: the first test runs at 2001000000, the next at 2002000000.
    // A session lasts 1800 seconds after its last use, so the step leaves every earlier one
    // expired.
    void SetUp() override {
        static int64_t base = 2000000000;
        base += 1000000;
        gNow = base;
        SetSessionClock(TestClock);
    }
    void TearDown() override { SetSessionClock(nullptr); }
};

bool IsLowerHexId(const std::string& id) {
    // The cast matters because isdigit is undefined for negative values, which a plain char can
    // hold.
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
           });
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

TEST_F(SessionTest, FirstSessionTakesEntryZero) {
    HttpSession* session = AllocateSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session, GetSessionAt(0));
    EXPECT_TRUE(session->isNew());
    EXPECT_EQ(session->getCreationTime(), gNow);
    EXPECT_EQ(session->getLastAccessedTime(), gNow);
    // Positions run from 0 to kSessionCount - 1; one step outside on either side gives nullptr.
    EXPECT_EQ(GetSessionAt(-1), nullptr);
    EXPECT_EQ(GetSessionAt(kSessionCount), nullptr);
    EXPECT_NE(GetSessionAt(kSessionCount - 1), nullptr);
}

TEST_F(SessionTest, LivesExactlyEighteenHundredSeconds) {
    HttpSession* session = AllocateSession();
    ASSERT_NE(session, nullptr);
    const std::string id = session->getId();
    // Exactly 1800 seconds after the last use the session is still found, and its id matches in
    // capitals too.
    gNow += 1800;
    EXPECT_EQ(FindSession(id), session);
    EXPECT_EQ(FindSession(Upper(id)), session);
    session->touch();
    EXPECT_FALSE(session->isNew());
    // Only touch() restarted the lifetime. The lookup at the last second succeeds but does not
    // count as use, so one second later the session is gone.
    gNow += 1800;
    EXPECT_EQ(FindSession(id), session);
    gNow += 1;
    EXPECT_EQ(FindSession(id), nullptr);
    // an expired session keeps what it had until its entry is reused
    EXPECT_EQ(session->getId(), id);
}

TEST_F(SessionTest, TableFullOfLoginsGivesNoneAndReportsEverySession) {
    std::set<std::string> ids;
    for (int i = 0; i < kSessionCount; ++i) {
        HttpSession* session = AllocateSession();
        ASSERT_NE(session, nullptr) << i;
        EXPECT_EQ(session, GetSessionAt(i));
        EXPECT_TRUE(IsLowerHexId(session->getId())) << session->getId();
        // A set drops duplicates, so its size at the end shows that all ids differ.
        ids.insert(session->getId());
        session->setHost("10.1.1." + std::to_string(i));
        // Each session gets a user of its own, which keeps the limit per user out of play. With a
        // login in every entry, none may be given up.
        HoldLogin(*session, "user " + std::to_string(i));
    }
    EXPECT_EQ(ids.size(), static_cast<size_t>(kSessionCount));
    size_t mark = testenv::LogMark();
    EXPECT_EQ(AllocateSession(), nullptr);
    std::string log = testenv::LogSince(mark);
    std::string first = GetSessionAt(0)->describe();
    EXPECT_NE(log.find("ERROR"), std::string::npos);
    EXPECT_NE(log.find("Unable to find a free HttpSession\nSessions:\n" + first), std::string::npos)
        << log;
    // The report shortens ids; 32 hex digits in a row would be a whole one.
    EXPECT_FALSE(std::regex_search(log, std::regex("[0-9a-f]{32}"))) << log;
}

TEST_F(SessionTest, FullTableGivesUpTheLeastRecentlyUsedSessionWithoutALogin) {
    std::vector<std::string> ids;
    for (int i = 0; i < kSessionCount; ++i) {
        HttpSession* session = AllocateSession();
        ASSERT_NE(session, nullptr) << i;
        ids.push_back(session->getId());
        gNow += 1;
    }
    // The two oldest hold logins; of the rest, entry 7 was used last long ago.
    HoldLogin(*GetSessionAt(0), "ann");
    HoldLogin(*GetSessionAt(1), "ann");
    for (int i = 2; i < kSessionCount; ++i) {
        if (i != 7) GetSessionAt(i)->touch();
    }
    // Setting an attribute counts as use, so entry 7 is dated now. The touches one second later
    // make the other entries without a login newer, and that second decides the choice.
    GetSessionAt(7)->setAttribute("challenge", "abc");
    gNow += 1;
    for (int i = 2; i < kSessionCount; ++i) {
        if (i != 7) GetSessionAt(i)->touch();
    }

    size_t mark = testenv::LogMark();
    HttpSession* newcomer = AllocateSession();
    // Entries 0 and 1 hold logins and are passed over. Entry 7 is reused in place: same address,
    // but a new id and no old attributes.
    ASSERT_EQ(newcomer, GetSessionAt(7));
    EXPECT_NE(newcomer->getId(), ids[7]);
    EXPECT_EQ(newcomer->findAttribute("challenge"), "");
    EXPECT_FALSE(newcomer->holdsLogin());
    EXPECT_EQ(FindSession(ids[7]), nullptr);
    EXPECT_EQ(testenv::LogSince(mark).find("Unable to find a free HttpSession"), std::string::npos);

    // A flood of newcomers goes through every entry without a login, never through a login.
    for (int i = 0; i < 3 * kSessionCount; ++i) {
        gNow += 1;
        HttpSession* session = AllocateSession();
        ASSERT_NE(session, nullptr) << i;
        EXPECT_NE(session, GetSessionAt(0));
        EXPECT_NE(session, GetSessionAt(1));
        // Marks the newcomer as just used, so the next round gives up a different, older entry.
        session->touch();
    }
    EXPECT_EQ(FindSession(ids[0]), GetSessionAt(0));
    EXPECT_EQ(FindSession(ids[1]), GetSessionAt(1));
}

// One user's logins hold a small share of the table: past it, the user's least recently used
// login ends (of those used in the same second, the earliest login); other users' logins and
// the session being marked are left alone.
TEST_F(SessionTest, OneUsersLoginsHoldASmallShareOfTheTable) {
    HttpSession* bob = AllocateSession();
    ASSERT_NE(bob, nullptr);
    HoldLogin(*bob, "bob");
    std::vector<HttpSession*> ann;
    for (int i = 0; i < kLoginSessionsPerUser; ++i) {
        ann.push_back(AllocateSession());
        ASSERT_NE(ann.back(), nullptr);
        ann.back()->setAttribute("/Login/User", "ann");
        // HoldLogin returns how many logins it ended, which is 0 until the user has more than
        // kLoginSessionsPerUser.
        EXPECT_EQ(0, HoldLogin(*ann.back(), "ann")) << i;
    }
    // All logged in within one second; the first is used again later: the second login is
    // now the one to go.
    gNow += 1;
    ann[0]->touch();
    // Copied now, because the session is about to end and its id must then lead nowhere.
    const std::string second = ann[1]->getId();
    HttpSession* newest = AllocateSession();
    ASSERT_NE(newest, nullptr);
    const size_t mark = testenv::LogMark();
    // This is one login too many for ann. ann[0] was used a second later than the rest, which all
    // tie, and among those ann[1] was marked first.
    EXPECT_EQ(1, HoldLogin(*newest, "ann"));
    EXPECT_NE(testenv::LogSince(mark).find("Oldest login of coordinator ann ended: one user holds "
                                           "at most " +
                                           std::to_string(kLoginSessionsPerUser)),
              std::string::npos);
    EXPECT_EQ(FindSession(second), nullptr);
    EXPECT_FALSE(ann[1]->holdsLogin());
    // Ending a login also clears the attributes, so the user's name cannot be read through a
    // pointer kept from before.
    EXPECT_EQ(ann[1]->findAttribute("/Login/User"), "");
    EXPECT_TRUE(ann[0]->holdsLogin());
    EXPECT_TRUE(newest->holdsLogin());
    EXPECT_EQ(newest->getLoginHolder(), "ann");
    EXPECT_TRUE(bob->holdsLogin());
    // Marking a session that already holds the login again ends nothing.
    EXPECT_EQ(0, HoldLogin(*newest, "ann"));
    // The ended login's entry is free for the next newcomer.
    EXPECT_EQ(AllocateSession(), ann[1]);
}

TEST_F(SessionTest, ReportLineShowsShortIdOnly) {
    HttpSession* session = AllocateSession();
    ASSERT_NE(session, nullptr);
    session->setHost("10.0.0.1");
    const std::string& id = session->getId();
    // The line starts with the host and shows only the first eight characters of the id, followed
    // by dots.
    EXPECT_EQ(session->describe(), "10.0.0.1 1800 " + std::to_string(gNow) + " " +
                                       std::to_string(gNow) + " " + id.substr(0, 8) + "... 1 0\n");
}

TEST_F(SessionTest, AttributeReadsMoveLastAccessUnlessFound) {
    HttpSession* session = AllocateSession();
    ASSERT_NE(session, nullptr);
    // Counted from the start: setAttribute at 100 moves the last access to 100, findAttribute at
    // 200 leaves it there, and getAttribute moves it to 200 even though the name is missing.
    gNow += 100;
    session->setAttribute("/Login/User", "amy");
    EXPECT_EQ(session->getLastAccessedTime(), gNow);
    gNow += 100;
    EXPECT_EQ(session->findAttribute("/Login/User"), "amy");
    EXPECT_EQ(session->getLastAccessedTime(), gNow - 100);
    EXPECT_EQ(session->getAttribute("missing"), "");
    EXPECT_EQ(session->getLastAccessedTime(), gNow);
}

TEST_F(SessionTest, NewSessionInReusedEntryForgetsAttributes) {
    HttpSession* session = AllocateSession();
    ASSERT_NE(session, nullptr);
    session->setAttribute("a", "1");
    const std::string oldId = session->getId();
    // 1801 is the first second past the lifetime, so the entry is free again.
    gNow += 1801;
    HttpSession* again = AllocateSession();
    // A pointer names an entry, not a session: the old pointer now leads to the new session, and
    // only the id shows the change.
    EXPECT_EQ(again, session);
    EXPECT_NE(again->getId(), oldId);
    EXPECT_EQ(again->findAttribute("a"), "");
}

TEST_F(SessionTest, RenewedIdKeepsTheSessionAndRetiresTheOldId) {
    HttpSession* session = AllocateSession();
    ASSERT_NE(session, nullptr);
    session->setAttribute("/Login/User", "amy");
    const std::string oldId = session->getId();
    // Renewing swaps the id in place. The entry and its attributes stay, so a login carries over,
    // while the old id stops working at once.
    ASSERT_TRUE(session->RenewId());
    EXPECT_TRUE(IsLowerHexId(session->getId()));
    EXPECT_NE(session->getId(), oldId);
    EXPECT_EQ(FindSession(oldId), nullptr);
    EXPECT_EQ(FindSession(session->getId()), session);
    EXPECT_EQ(session->findAttribute("/Login/User"), "amy");
}

std::string CookieRequest(const std::string& cookie) {
    return "GET /chat HTTP/1.1\r\nHost: h\r\nCookie: " + cookie + "\r\n\r\n";
}

TEST_F(SessionTest, RequestFindsSessionAmongAllItsCookies) {
    HttpSession* session = AllocateSession();
    ASSERT_NE(session, nullptr);
    const std::string id = session->getId();
    const std::string stale(32, '0');
    // The cookie's name matches in any letter case but must match whole, so a leading x rules it
    // out, and so does one extra character after the id. Quotes around the value are ignored. An
    // unknown id does not end the search: later cookies of the same name and further Cookie
    // headers are still tried.
    struct {
        std::string headers;  // the request's header lines
        bool found;
    } cases[] = {
        {"Cookie: marlosessionid=" + id, true},
        {"Cookie: theme=blue; MarloSessionId=" + Upper(id), true},
        {"Cookie: marlosessionid=" + id + "; theme=blue", true},
        {"Cookie: theme=dark;marlosessionid=" + id + ";lang=en", true},
        {"Cookie: marlosessionid=\"" + id + "\"", true},
        {"Cookie: marlosessionid=" + stale + "; marlosessionid=" + id, true},
        {"Cookie: theme=dark\r\nCookie: marlosessionid=" + id + "; lang=en", true},
        {"Cookie: theme=blue", false},
        {"Cookie: xmarlosessionid=" + id, false},
        {"Cookie: marlosessionid=" + id + "x", false},
        {"X-Cookie: marlosessionid=" + id, false},
    };
    for (const auto& c : cases) {
        size_t mark = testenv::LogMark();
        HttpServletRequest request("GET /chat HTTP/1.1\r\nHost: h\r\n" + c.headers + "\r\n\r\n",
                                   "10.9.8.7");
        HttpSession* got = request.getSession(false);
        EXPECT_EQ(got, c.found ? session : nullptr) << c.headers;
        if (c.found) {
            // Finding the session also records the address of the request that used it.
            EXPECT_EQ(session->getHost(), "10.9.8.7");
        }
        std::string log = testenv::LogSince(mark);
        // Capitals are included because one case sends the id in upper case.
        EXPECT_FALSE(std::regex_search(log, std::regex("[0-9a-fA-F]{32}"))) << log;
    }
}

TEST_F(SessionTest, RequestMakesSessionOnlyWhenAsked) {
    HttpServletRequest request(std::string_view("GET /login HTTP/1.0\r\n\r\n"), "10.0.0.5");
    EXPECT_EQ(request.getSession(false), nullptr);
    HttpSession* made = request.getSession(true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getHost(), "10.0.0.5");
    // The request remembers the session it made, so even a call that must not create one returns
    // it, although no cookie was sent.
    EXPECT_EQ(request.getSession(false), made);
    EXPECT_EQ(request.getSession(), made);

    // an unknown id with create gives a fresh session, never one named by the client
    HttpServletRequest stale(CookieRequest("marlosessionid=00000000000000000000000000000000"),
                             "10.0.0.6");
    HttpSession* fresh = stale.getSession(true);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, made);
    EXPECT_NE(fresh->getId(), "00000000000000000000000000000000");
}

}  // namespace
