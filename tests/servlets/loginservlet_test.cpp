/*
 * Exercises the login servlet from outside: requests go through Call, and the checks read the
 * reply, the session table, the log and the files on disk. An attempt runs in a fixed order,
 * because the form is computed from a challenge: fetch the login page, take its challenge, build
 * the form with it, post it. Sessions live outside the servlet and are found by id with
 * FindSession, so a test can see what a login left behind. Time is a plain number that the tests
 * move forward by hand, so lifetimes and waits are checked to the millisecond without sleeping.
 */
#include "servlets/loginservlet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "coordinatortestsupport.h"
#include "servlets/coordinatorcredentials.h"
#include "servlets/loginchallenges.h"
#include "support/urlencode.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/httpsession.h"
#include "weblib/misc.h"

namespace {

using coordtest::Call;
using coordtest::Reply;

// The 90 characters a challenge may hold: printable ASCII without the space, the double quote, the
// backslash and the angle brackets. It does include &, +, % and =, so a challenge has to be
// URL-encoded wherever it travels in a form.
const char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'()*+,-./:;=?@[]^_`{|}~abcdefghijklmnopqrstuvwxyz";

// GoogleTest builds a new fixture for each test, so each starts with its own servlet object and
// with the clock back at its first value. The account file has a fixed path and outlasts the
// fixture.
class LoginServletTest : public testing::Test {
  protected:
    void SetUp() override {
        // Accounts added by another test, such as Bob Ray, would otherwise still be in the file.
        std::filesystem::remove(path_);
        // The password holds a space and an ampersand, so a form that is not properly encoded
        // cannot log in. A fatal failure here keeps the test body from running without its
        // account.
        ASSERT_TRUE(SetCoordinatorPassword("Ann Lee", "pa ss&word", path_));
    }

    static std::string PageChallenge(const std::string& page) {
        // The qualifier is needed: inside the class the bare name means this very method, which
        // would then call itself without end.
        return coordtest::PageChallenge(page);
    }

    // A browser's session that holds nothing yet, as one sent to the login page has.
    static std::string NewSession() {
        HttpSession* session = AllocateSession();
        // A failed allocation gives "", the same value that stands for a browser without a session
        // in the calls below.
        return session == nullptr ? "" : session->getId();
    }

    // What the page's script posts for user and password.
    std::string Form(const std::string& user, const std::string& password,
                     const std::string& challenge) {
        return coordtest::LoginForm(user, password, challenge, path_);
    }

    // A fresh login page in the browser's session (none when sessionId is empty); returns its
    // challenge.
    std::string OpenPage(const std::string& sessionId) {
        // The challenge comes from servlet_, so it suits forms posted to servlet_ only. Tests that
        // build another servlet have to fetch their pages from that one.
        Reply page = Call(servlet_, "/login", sessionId);
        // A non-fatal check, since GoogleTest's ASSERT macros return without a value and so cannot
        // be used in a method that returns a string.
        EXPECT_EQ(sessionId, page.sessionId) << "the page makes no session";
        return PageChallenge(page.body);
    }

    // Has to stay declared above servlet_: members are initialised in the order of declaration,
    // and the servlet's constructor is given this path.
    std::string path_ = testenv::Root() + "/login-coordinators";
    int64_t now_ = 5000000;  // the servlet's clock, in milliseconds
    // The lambda reads now_ at each call, so adding to now_ in a test changes the servlet's time
    // at once.
    LoginServlet servlet_{coordtest::WebRoot, path_, [this] { return now_; }};
};

TEST_F(LoginServletTest, PageCarriesAFreshChallengeEachTimeAndMakesNoSession) {
    Reply first = Call(servlet_, "/login", "");
    EXPECT_EQ(200, first.status);
    EXPECT_EQ("", first.sessionId);
    // The template's two placeholders must be gone, and the script's function must stand in the
    // page instead.
    EXPECT_EQ(std::string::npos, first.body.find("<!CHALLENGE>"));
    EXPECT_EQ(std::string::npos, first.body.find("<!MD5SCRIPT>"));
    EXPECT_NE(std::string::npos, first.body.find("function md5hex"));
    EXPECT_NE(std::string::npos, first.body.find("name=\"username\""));
    const std::string challenge = PageChallenge(first.body);
    ASSERT_EQ(32u, challenge.size());
    EXPECT_EQ(std::string::npos, challenge.find_first_not_of(kAlphabet)) << challenge;

    // A browser that has a session keeps its latest page's challenge there.
    const std::string session = NewSession();
    const std::string second = OpenPage(session);
    EXPECT_NE(challenge, second);
    // The session has one slot for a challenge, so each new page replaces the one before; the
    // third page below shows it.
    EXPECT_EQ(second, FindSession(session)->findAttribute("challenge"));
    const std::string third = OpenPage(session);
    EXPECT_EQ(third, FindSession(session)->findAttribute("challenge"));
}

TEST_F(LoginServletTest, ChallengesAreDistinctTextsOfTheAlphabet) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string challenge = servlet_.MakeChallenge();
        ASSERT_EQ(32u, challenge.size());
        EXPECT_EQ(std::string::npos, challenge.find_first_not_of(kAlphabet)) << challenge;
        // insert reports false for a text that is already in the set, so one repetition among the
        // 200 fails the test.
        EXPECT_TRUE(seen.insert(challenge).second) << challenge;
    }
}

TEST_F(LoginServletTest, GoodLoginRenewsTheSessionAndGoesToTheSavedPage) {
    // A browser reads an address that begins with two slashes as another host, so a saved page of
    // that form must not be followed and gives way to "/", as an empty one does.
    struct {
        std::string nextUrl;
        std::string expected;
    } cases[] = {
        {"/bldgcoord", "/bldgcoord"},
        {"", "/"},
        {"//elsewhere.example/", "/"},
    };
    for (const auto& c : cases) {
        const std::string session = NewSession();
        // The saved page has to be in the session before the form is posted, because the login
        // ends the old session and the redirect is taken from what it held.
        FindSession(session)->setAttribute("/Login/nexturl", c.nextUrl);
        std::string challenge = OpenPage(session);
        Reply login = Call(servlet_, "/login", session, Form("Ann Lee", "pa ss&word", challenge));
        EXPECT_EQ(302, login.status) << c.nextUrl;
        EXPECT_EQ(c.expected, login.location);
        EXPECT_NE(session, login.sessionId);  // the id known before the login is worthless
        // Renewing means that the old id finds nothing any more, while the login is recorded under
        // the new id only.
        EXPECT_EQ(nullptr, FindSession(session));
        HttpSession* renewed = FindSession(login.sessionId);
        ASSERT_NE(nullptr, renewed);
        EXPECT_EQ("true", renewed->findAttribute("/Login/isGood"));
        EXPECT_EQ("Ann Lee", renewed->findAttribute("/Login/User"));
    }
}

// A browser without a session (or whose session was given to somebody else meanwhile) logs in
// all the same, in a new session; a failed form makes none.
TEST_F(LoginServletTest, FormWithoutASessionLogsInWithANewOne) {
    // The inner OpenPage runs before the outer Call, as arguments are evaluated first, so the page
    // is always fetched before its form is posted.
    Reply wrong = Call(servlet_, "/login", "", Form("Ann Lee", "guess", OpenPage("")));
    EXPECT_EQ("/login", wrong.location);
    EXPECT_EQ("", wrong.sessionId);

    Reply good = Call(servlet_, "/login", "", Form("Ann Lee", "pa ss&word", OpenPage("")));
    EXPECT_EQ(302, good.status);
    EXPECT_EQ("/", good.location);
    HttpSession* session = FindSession(good.sessionId);
    ASSERT_NE(nullptr, session);
    EXPECT_EQ("Ann Lee", session->findAttribute("/Login/User"));
    EXPECT_TRUE(session->holdsLogin());

    // An id that names no live session, as a browser sends when its cookie has outlived the
    // session.
    const std::string gone = "0123456789abcdef0123456789abcdef";
    // Uses Call directly, because OpenPage would also expect the reply to carry the id that was
    // sent.
    const std::string challenge = PageChallenge(Call(servlet_, "/login", gone).body);
    Reply given = Call(servlet_, "/login", gone, Form("Ann Lee", "pa ss&word", challenge));
    EXPECT_EQ("/", given.location);
    EXPECT_NE(nullptr, FindSession(given.sessionId));
}

// However often one account logs in from browsers without a session, its logins take a small
// share of the session table: its oldest give way, its newest stay, and another coordinator
// always gets in.
TEST_F(LoginServletTest, ManyLoginsOfOneUserLeaveRoomForAnother) {
    ASSERT_TRUE(SetCoordinatorPassword("Bob Ray", "bob's word", path_));
    std::vector<std::string> annSessions;
    const size_t mark = testenv::LogMark();
    for (int i = 0; i < 300; ++i) {
        now_ += 10;
        Reply login = Call(servlet_, "/login", "", Form("Ann Lee", "pa ss&word", OpenPage("")),
                           "10.3." + std::to_string(i / 200) + "." + std::to_string(i % 200));
        ASSERT_EQ("/", login.location) << i;
        annSessions.push_back(login.sessionId);
    }
    int live = 0;
    // Counts the ids that still find a session. Together with the loop over the newest ones this
    // proves that the survivors are exactly the latest logins: the number matches and all of those
    // are alive.
    for (const std::string& id : annSessions) live += FindSession(id) != nullptr ? 1 : 0;
    EXPECT_EQ(kLoginSessionsPerUser, live);
    // Needs kLoginSessionsPerUser to be no more than the 300 logins made above; otherwise the
    // unsigned subtraction would wrap around.
    for (size_t i = annSessions.size() - kLoginSessionsPerUser; i < annSessions.size(); ++i) {
        EXPECT_NE(nullptr, FindSession(annSessions[i])) << "the newest stay: " << i;
    }
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("Oldest login of coordinator Ann Lee ended"));

    Reply bob = Call(servlet_, "/login", "", Form("Bob Ray", "bob's word", OpenPage("")));
    EXPECT_EQ(302, bob.status);
    EXPECT_EQ("/", bob.location) << bob.body;
    HttpSession* session = FindSession(bob.sessionId);
    ASSERT_NE(nullptr, session);
    EXPECT_EQ("Bob Ray", session->findAttribute("/Login/User"));
    EXPECT_EQ("true", session->findAttribute("/Login/isGood"));
    // Ann's newest login still stands beside Bob's.
    EXPECT_NE(nullptr, FindSession(annSessions.back()));
}

// Each case differs from a good login in one point. The reply is the same for all of them, so a
// browser cannot tell an unknown user from a wrong password or a bad challenge.
TEST_F(LoginServletTest, EveryBadAttemptGoesBackToTheLoginPage) {
    struct {
        const char* what;
        std::string user;
        std::string password;
        // Turns the page's challenge into the one posted.
        std::string (*posted)(const std::string&);
    } cases[] = {
        {"wrong password", "Ann Lee", "password", [](const std::string& c) { return c; }},
        {"unknown user", "Ghost", "pa ss&word", [](const std::string& c) { return c; }},
        {"other challenge", "Ann Lee", "pa ss&word",
         [](const std::string&) { return std::string(32, 'A'); }},
        {"challenge in other case", "Ann Lee", "pa ss&word",
         [](const std::string& c) {
             std::string other = c;
             // Swaps the case of letters and leaves digits and punctuation alone, so aB3 becomes
             // Ab3. A comparison that ignored case would accept it.
             for (char& ch : other) ch = static_cast<char>(isupper(ch) ? tolower(ch) : toupper(ch));
             return other;
         }},
        {"challenge with one character changed", "Ann Lee", "pa ss&word",
         [](const std::string& c) {
             std::string other = c;
             // The choice between x and y makes sure the character really changes; a fixed x would
             // leave a challenge that already has x there as it was.
             other[3] = other[3] == 'x' ? 'y' : 'x';
             return other;
         }},
        {"no challenge", "Ann Lee", "pa ss&word", [](const std::string&) { return std::string(); }},
    };
    for (const auto& c : cases) {
        const std::string session = NewSession();
        std::string challenge = OpenPage(session);
        // Taken anew for each case, since several cases use the same name and an earlier case's
        // log line would otherwise satisfy the check.
        size_t mark = testenv::LogMark();
        std::string form = Form(c.user, c.password, c.posted(challenge));
        Reply login = Call(servlet_, "/login", session, form);
        EXPECT_EQ(302, login.status) << c.what;
        EXPECT_EQ("/login", login.location) << c.what;
        // Unlike a good login, a failed one leaves the browser in the session it had, still
        // without the login attribute.
        EXPECT_EQ(session, login.sessionId) << c.what;
        EXPECT_EQ("", FindSession(session)->findAttribute("/Login/isGood")) << c.what;
        EXPECT_NE(std::string::npos,
                  testenv::LogSince(mark).find("Login failed for user " + c.user))
            << c.what;
    }
}

TEST_F(LoginServletTest, ChallengeServesOneAttemptOnly) {
    const std::string session = NewSession();
    std::string stale = OpenPage(session);
    // Opening the second page replaces the challenge in the session, which is what makes the first
    // one stale.
    std::string challenge = OpenPage(session);
    // An older page of the same browser no longer counts.
    EXPECT_EQ("/login",
              Call(servlet_, "/login", session, Form("Ann Lee", "pa ss&word", stale)).location);

    // Opens a new page after the refused form, so the next step does not depend on whether that
    // refusal used up the challenge at hand.
    challenge = OpenPage(session);
    Reply wrong = Call(servlet_, "/login", session, Form("Ann Lee", "guess", challenge));
    EXPECT_EQ("/login", wrong.location);
    // A second try with the same challenge is refused even with the right password, from the
    // same browser or from one without a session.
    Reply again = Call(servlet_, "/login", session, Form("Ann Lee", "pa ss&word", challenge));
    EXPECT_EQ("/login", again.location);
    EXPECT_EQ("/login",
              Call(servlet_, "/login", "", Form("Ann Lee", "pa ss&word", challenge)).location);

    challenge = OpenPage(session);
    // Kept as a whole, so that the very same text that logs in here can be posted twice more
    // below.
    const std::string form = Form("Ann Lee", "pa ss&word", challenge);
    Reply good = Call(servlet_, "/login", session, form);
    EXPECT_EQ("/", good.location);
    // The captured form replayed from another browser gets nowhere.
    const std::string attacker = NewSession();
    Reply replayed = Call(servlet_, "/login", attacker, form);
    EXPECT_EQ("/login", replayed.location);
    EXPECT_EQ("", FindSession(attacker)->findAttribute("/Login/isGood"));
    Reply withoutSession = Call(servlet_, "/login", "", form);
    EXPECT_EQ("/login", withoutSession.location);
    EXPECT_EQ("", withoutSession.sessionId);
}

// A challenge lives half an hour, and only in the run of the program that made it.
TEST_F(LoginServletTest, OldOrForeignChallengesAreRefused) {
    // Two challenges of the same age are needed because each serves one attempt: one is spent
    // exactly at the end of the life, the other a second later.
    const std::string old = OpenPage("");
    const std::string fresh = OpenPage("");
    // The life is in seconds and the clock in milliseconds. Half an hour is 1800000 ms, so the
    // clock goes from 5000000 to 6800000, the last moment at which the challenge still counts.
    now_ += LoginChallenges::kLifeSeconds * 1000;
    // Made by a second servlet object, so it has the right form, yet servlet_ never issued it.
    const std::string foreign = LoginServlet(coordtest::WebRoot, path_).MakeChallenge();
    EXPECT_EQ("/", Call(servlet_, "/login", "", Form("Ann Lee", "pa ss&word", fresh)).location)
        << "at the end of its life";
    now_ += 1000;
    EXPECT_EQ("/login", Call(servlet_, "/login", "", Form("Ann Lee", "pa ss&word", old)).location);
    EXPECT_EQ("/login",
              Call(servlet_, "/login", "", Form("Ann Lee", "pa ss&word", foreign)).location);
}

TEST_F(LoginServletTest, SaltIsServedAsPlainText) {
    const std::string session = NewSession();
    const std::string challenge = OpenPage(session);
    // The plus sign in the query stands for the space in the name.
    Reply known = Call(servlet_, "/login?saltfor=Ann+Lee", session);
    EXPECT_EQ(200, known.status);
    EXPECT_EQ(FindCoordinator("Ann Lee", path_)->salt, known.body);
    // A name without an account gets a text of 32 hex digits too, instead of an error or an empty
    // body.
    Reply unknown = Call(servlet_, "/login?saltfor=Nobody", "");
    EXPECT_TRUE(std::regex_match(unknown.body, std::regex("[0-9a-f]{32}"))) << unknown.body;
    // Asking for a salt leaves the page's challenge alone, and makes no session.
    EXPECT_EQ(challenge, FindSession(session)->findAttribute("challenge"));
    EXPECT_EQ("", unknown.sessionId);
}

TEST_F(LoginServletTest, GuessingIsSlowedAndTheRightPasswordAfterTheWaitLogsIn) {
    const size_t mark = testenv::LogMark();
    // All four wrong tries are still weighed, as their redirect to the login page shows; it is the
    // next try from this address that has to wait.
    for (int i = 0; i < 4; ++i) {
        Reply wrong = Call(servlet_, "/login", "",
                           Form("Ann Lee", "guess " + std::to_string(i), OpenPage("")), "10.0.0.7");
        EXPECT_EQ("/login", wrong.location) << i;
    }
    // During the wait even the right password is not weighed: a fresh page says when to
    // come back.
    const std::string session = NewSession();
    Reply refused = Call(servlet_, "/login", session,
                         Form("Ann Lee", "pa ss&word", OpenPage(session)), "10.0.0.7");
    EXPECT_EQ(429, refused.status);
    EXPECT_EQ("1", refused.retryAfter);
    EXPECT_NE(std::string::npos,
              refused.body.find("Too many failed logins. Try again in 1 second."));
    // The refusal is itself a login page with a usable challenge, so the user can post from it
    // once the wait is over, as the test does below without opening another page.
    const std::string fresh = PageChallenge(refused.body);
    ASSERT_EQ(32u, fresh.size());
    EXPECT_EQ(fresh, FindSession(session)->findAttribute("challenge"));
    EXPECT_EQ("", FindSession(session)->findAttribute("/Login/isGood"));

    // Another user at that address, and that user at an address without failures, are weighed.
    Reply sameAddress =
        Call(servlet_, "/login", "", Form("Bo", "whatever", OpenPage("")), "10.0.0.7");
    // A 302 to the login page means the password was weighed and found wrong; a 429 would mean it
    // was not looked at.
    EXPECT_EQ(302, sameAddress.status);
    EXPECT_EQ("/login", sameAddress.location);
    Reply elsewhere =
        Call(servlet_, "/login", "", Form("Ann Lee", "pa ss&word", OpenPage("")), "10.0.0.8");
    EXPECT_EQ("/", elsewhere.location);

    // Exactly the one second that the reply asked for; the wait is over at its end, not just after
    // it.
    now_ += 1000;
    Reply good =
        Call(servlet_, "/login", session, Form("Ann Lee", "pa ss&word", fresh), "10.0.0.7");
    EXPECT_EQ(302, good.status);
    EXPECT_EQ("/", good.location);
    EXPECT_EQ("true", FindSession(good.sessionId)->findAttribute("/Login/isGood"));

    const std::string log = testenv::LogSince(mark);
    // The refused try adds no line here, since it was turned away before its password was weighed.
    EXPECT_EQ(4, testenv::CountOf(log, "Login failed for user Ann Lee from 10.0.0.7"));
    EXPECT_EQ(1, testenv::CountOf(
                     log, "Failed logins for user Ann Lee from 10.0.0.7: further tries are slowed"))
        << log;
}

// Guesses from ever new addresses are free only until the user's failures have spread over
// hundreds of them; from then on a fresh address waits too, and the operator is told once.
TEST_F(LoginServletTest, GuessesFromManyAddressesSlowEveryAddress) {
    const LoginThrottleTiming timing;
    const size_t mark = testenv::LogMark();
    // Runs one time more than spreadFreeFailures, each time from a new address, so no single
    // address has more than one failure and only the user's total can cause the wait.
    for (int i = 0; i <= timing.spreadFreeFailures; ++i) {
        const std::string address =
            "10.4." + std::to_string(i / 200) + "." + std::to_string(i % 200);
        Reply wrong = Call(servlet_, "/login", "", Form("Ann Lee", "guess", OpenPage("")), address);
        ASSERT_EQ("/login", wrong.location) << i;
    }
    Reply fresh =
        Call(servlet_, "/login", "", Form("Ann Lee", "pa ss&word", OpenPage("")), "10.5.0.1");
    EXPECT_EQ(429, fresh.status);
    // The delay is kept in milliseconds and sent in whole seconds, and the spread wait is at once
    // the longest one.
    EXPECT_EQ(std::to_string(timing.maxDelayMs / 1000), fresh.retryAfter);
    const std::string log = testenv::LogSince(mark);
    // On a mismatch only the last 2000 characters of the log are printed, because hundreds of
    // failures have written to it.
    EXPECT_EQ(1, testenv::CountOf(log,
                                  "Failed logins for user Ann Lee from many addresses: further "
                                  "tries from every address are slowed"))
        << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    now_ += timing.maxDelayMs;
    EXPECT_EQ("/",
              Call(servlet_, "/login", "", Form("Ann Lee", "pa ss&word", OpenPage("")), "10.5.0.1")
                  .location);
}

// The cookie that marks a browser where a user logged in ("name=value" without its attributes),
// "" when the reply sets none.
std::string DeviceCookie(const Reply& reply) {
    for (const std::string& cookie : reply.cookies) {
        // rfind with position 0 matches only at the start. "rhdevice=ab12; Path=/" gives
        // "rhdevice=ab12", which can be sent back as a Cookie header; without a semicolon the
        // whole text is returned.
        if (cookie.rfind("rhdevice=", 0) == 0) return cookie.substr(0, cookie.find(';'));
    }
    return "";
}

// A slow guesser past the mark keeps every other address waiting for the user: two guesses a
// minute from ever new addresses, for an hour. The browser where she logged in before gets in at
// once all that time, wherever it is, while a fresh address with the right password still waits.
TEST_F(LoginServletTest, GuessingFromElsewhereNeverHoldsABrowserWhereSheLoggedInBefore) {
    const LoginThrottleTiming timing;
    Reply first =
        Call(servlet_, "/login", "", Form("Ann Lee", "pa ss&word", OpenPage("")), "10.0.0.5");
    ASSERT_EQ("/", first.location);
    const std::string device = DeviceCookie(first);
    ASSERT_FALSE(device.empty()) << "a good login marks the browser";

    int guesser = 0;
    auto freshAddress = [&guesser] {
        ++guesser;
        return "10.6." + std::to_string(guesser / 250) + "." + std::to_string(guesser % 250);
    };
    for (int i = 0; i <= timing.spreadFreeFailures; ++i) {
        ASSERT_EQ("/login", Call(servlet_, "/login", "", Form("Ann Lee", "guess", OpenPage("")),
                                 freshAddress())
                                .location)
            << i;
    }
    int weighedGuesses = 0;
    // 120 rounds of 30 seconds make the hour.
    for (int halfMinute = 0; halfMinute < 120; ++halfMinute) {
        now_ += 30000;
        // The guess has to come first in each round. The earlier wait has run out by then, so the
        // guess is weighed, and its failure starts the wait that holds the right password sent
        // next at the same instant.
        Reply guess =
            Call(servlet_, "/login", "", Form("Ann Lee", "guess", OpenPage("")), freshAddress());
        weighedGuesses += guess.status == 302 ? 1 : 0;
        Reply held = Call(servlet_, "/login", "", Form("Ann Lee", "pa ss&word", OpenPage("")),
                          freshAddress());
        ASSERT_EQ(429, held.status) << "a fresh address waits for the user, " << halfMinute;
        const std::string at =
            halfMinute % 2 == 0 ? "10.0.0.5" : "10.7.0." + std::to_string(halfMinute);
        Reply hers = Call(servlet_, "/login", "", Form("Ann Lee", "pa ss&word", OpenPage("")), at,
                          {"Cookie: " + device});
        ASSERT_EQ(302, hers.status) << halfMinute << " from " << at;
        // Her good logins do not lift the wait for others: in the next round a fresh address is
        // held again after a single guess.
        ASSERT_EQ("/", hers.location) << halfMinute;
        EXPECT_EQ(device, DeviceCookie(hers)) << "the browser keeps its mark";
    }
    EXPECT_EQ(120, weighedGuesses) << "the guesser was weighed at its pace";
}

// Only the user's own marked browser is spared the user's wait, and a browser's own failures
// still slow it.
TEST_F(LoginServletTest, OnlyHerOwnMarkedBrowserIsSparedTheUsersWait) {
    ASSERT_TRUE(SetCoordinatorPassword("Bo", "bo's word", path_));
    const std::string ann = DeviceCookie(
        Call(servlet_, "/login", "", Form("Ann Lee", "pa ss&word", OpenPage("")), "10.0.0.5"));
    const std::string bo = DeviceCookie(
        Call(servlet_, "/login", "", Form("Bo", "bo's word", OpenPage("")), "10.0.0.6"));
    ASSERT_FALSE(ann.empty());
    ASSERT_FALSE(bo.empty());
    // With empty or equal marks the cases below would not tell one browser from another.
    ASSERT_NE(ann, bo);
    const LoginThrottleTiming timing;
    for (int i = 0; i <= timing.spreadFreeFailures; ++i) {
        Call(servlet_, "/login", "", Form("Ann Lee", "guess", OpenPage("")),
             "10.8." + std::to_string(i / 200) + "." + std::to_string(i % 200));
    }
    // Her own mistakes at one address slow that address, her mark notwithstanding.
    for (int i = 0; i < timing.freeFailures + 1; ++i) {
        Call(servlet_, "/login", "", Form("Ann Lee", "typo", OpenPage("")), "10.0.0.9",
             {"Cookie: " + ann});
    }
    const struct {
        const char* what;
        std::string address;
        std::vector<std::string> headers;
        bool in;
    } cases[] = {
        {"her browser", "10.0.0.5", {"Cookie: " + ann}, true},
        {"her browser among other cookies",
         "10.0.0.7",
         {"Cookie: theme=dark; " + ann + "; lang=en"},
         true},
        {"no mark", "10.0.0.5", {}, false},
        {"a made-up mark", "10.0.0.5", {"Cookie: rhdevice=" + std::string(32, '7')}, false},
        {"another user's browser", "10.0.0.6", {"Cookie: " + bo}, false},
        {"her browser where it failed itself", "10.0.0.9", {"Cookie: " + ann}, false},
    };
    for (const auto& c : cases) {
        Reply reply = Call(servlet_, "/login", "", Form("Ann Lee", "pa ss&word", OpenPage("")),
                           c.address, c.headers);
        EXPECT_EQ(c.in ? 302 : 429, reply.status) << c.what;
        // A held try is answered with a page and no redirect, hence the empty location beside 429.
        EXPECT_EQ(c.in ? "/" : "", reply.location) << c.what;
    }
}

// The server keeps its coordinators' browsers across a restart, and keeps them only as
// digests: a restarted server spares the marked browser at once, while what it keeps on disk
// lets nobody present a mark.
TEST_F(LoginServletTest, MarkedBrowsersOutliveARestartAndAreKeptAsDigestsOnly) {
    const std::string devices = testenv::Root() + "/login-devices";
    // The path is the same in each run, so marks from an earlier one have to go first.
    std::filesystem::remove(devices);
    std::string mark;
    {
        // Lives only inside the braces, so it is gone before the second servlet is built; what the
        // two share is the file.
        LoginServlet before(
            coordtest::WebRoot, path_, [this] { return now_; }, devices);
        mark = DeviceCookie(
            Call(before, "/login", "",
                 Form("Ann Lee", "pa ss&word", PageChallenge(Call(before, "/login", "").body)),
                 "10.0.0.5"));
    }
    ASSERT_TRUE(std::regex_match(mark, std::regex("rhdevice=[0-9a-f]{32}"))) << mark;
    // "rhdevice=" has 9 characters, so this searches for the bare mark. The match above has
    // already made sure that it is there and not empty.
    EXPECT_EQ(std::string::npos, testenv::ReadFile(devices).find(mark.substr(9)));

    LoginServlet after(
        coordtest::WebRoot, path_, [this] { return now_; }, devices);
    // The page has to come from the servlet that will get the form, as challenges of another one
    // are refused.
    auto page = [&after] { return PageChallenge(Call(after, "/login", "").body); };
    const LoginThrottleTiming timing;
    for (int i = 0; i <= timing.spreadFreeFailures; ++i) {
        Call(after, "/login", "", Form("Ann Lee", "guess", page()),
             "10.9." + std::to_string(i / 200) + "." + std::to_string(i % 200));
    }
    // The same address without the cookie shows that the wait is in force, so the login that
    // follows is owed to the mark.
    EXPECT_EQ(429,
              Call(after, "/login", "", Form("Ann Lee", "pa ss&word", page()), "10.0.0.5").status);
    Reply hers = Call(after, "/login", "", Form("Ann Lee", "pa ss&word", page()), "10.0.0.5",
                      {"Cookie: " + mark});
    EXPECT_EQ("/", hers.location);
}

TEST_F(LoginServletTest, StalePagesDoNotCountAsGuesses) {
    // Ten is well above the four failures that bring on a wait in the test of guessing, so the
    // good login below would get a 429 if these had counted.
    for (int i = 0; i < 10; ++i) {
        const std::string session = NewSession();
        OpenPage(session);
        Reply stale = Call(servlet_, "/login", session,
                           Form("Ann Lee", "pa ss&word", std::string(32, 'A')), "10.0.0.9");
        EXPECT_EQ("/login", stale.location) << i;
    }
    Reply good =
        Call(servlet_, "/login", "", Form("Ann Lee", "pa ss&word", OpenPage("")), "10.0.0.9");
    EXPECT_EQ("/", good.location);
}

TEST_F(LoginServletTest, LogHoldsNoPasswordResponseOrChallenge) {
    size_t mark = testenv::LogMark();
    // Both spellings are searched for, since a log of the posted form would hold the encoded one.
    std::vector<std::string> secrets = {"pa ss&word", UrlEncode("pa ss&word")};
    const std::string session = NewSession();
    // One failed and one good login, so the lines written on both paths are searched.
    for (const char* password : {"wrong one", "pa ss&word"}) {
        std::string challenge = OpenPage(session);
        // Repeats the page's calculation: the MD5 of salt and password, then the response from the
        // challenge and that digest. The response is what the form carries in place of the
        // password.
        std::string digest = MD5Hex(LoginSaltFor("Ann Lee", path_) + password);
        secrets.push_back(challenge);
        secrets.push_back(UrlEncode(challenge));
        secrets.push_back(LoginResponse(challenge, digest));
        Call(servlet_, "/login", session, Form("Ann Lee", password, challenge));
    }
    const std::string log = testenv::LogSince(mark);
    // These two checks prove that the log was really captured; an empty one would pass the search
    // for secrets without showing anything.
    EXPECT_NE(std::string::npos, log.find("Login failed for user Ann Lee"));
    EXPECT_NE(std::string::npos, log.find("Coordinator Ann Lee logged in"));
    for (const std::string& secret : secrets) {
        EXPECT_EQ(std::string::npos, log.find(secret)) << secret;
    }
}

TEST_F(LoginServletTest, MissingTemplateGivesAnEmptyPage) {
    LoginServlet servlet([] { return testenv::Root() + "/no-such-web"; }, path_);
    const std::string session = NewSession();
    Reply page = Call(servlet, "/login", session);
    EXPECT_EQ(200, page.status);
    EXPECT_EQ("", page.body);
    // The challenge is made and stored even though there is no page to show it in.
    EXPECT_EQ(32u, FindSession(session)->findAttribute("challenge").size());
}

TEST(Md5ScriptPage, CarriesTheScriptAndATestForm) {
    const std::string page = BuildMd5ScriptPage();
    // The whole script has to appear unchanged in the page, so the form there runs the same code
    // that Md5Script returns.
    EXPECT_NE(std::string::npos, page.find(Md5Script()));
    EXPECT_NE(std::string::npos, page.find("<form"));
}

}  // namespace
