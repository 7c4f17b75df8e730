// The coordinator pages on the program's own running web server, spoken to as a browser or a
// guesser on the network would: sessions under a flood of anonymous requests, the session
// cookie among other cookies and its attributes, and the slowing of password guessing.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "controller/tournamentfixture.h"
#include "coordinatortestsupport.h"
#include "model/tournamentmodel.h"
#include "servlets/coordinatorcredentials.h"
#include "servlets/loginthrottle.h"
#include "servlets/servlettestserver.h"
#include "support/bldginfo.h"
#include "support/jobtestsupport.h"
#include "support/urlencode.h"
#include "testlib/httptexts.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/httpserver.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testenv::BodyOf;
using testenv::HeadOf;

const char kUser[] = "Ann";
const char kPassword[] = "quiz night 7";

// One request, answered and closed: method and target, extra header lines, a form body.
std::string Exchange(const std::string& method, const std::string& target,
                     const std::vector<std::string>& headers = {}, const std::string& form = "") {
    std::string text =
        method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const std::string& header : headers) text += header + "\r\n";
    if (!form.empty()) {
        text += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                std::to_string(form.size()) + "\r\n";
    }
    return servlettest::Send(text + "\r\n" + form);
}

int Status(const std::string& reply) {
    std::smatch found;
    if (!std::regex_search(reply, found, std::regex("^HTTP/1\\.[01] (\\d{3})"))) return 0;
    return std::stoi(found[1]);
}

// The value of the reply's header line name ("" when absent).
std::string Header(const std::string& reply, const std::string& name) {
    std::smatch found;
    const std::string head = HeadOf(reply);
    if (!std::regex_search(head, found, std::regex("\r\n" + name + ": ([^\r]*)\r\n"))) return "";
    return found[1];
}

// The session id the reply's cookie carries ("" without one).
std::string CookieId(const std::string& reply) {
    std::smatch found;
    const std::string cookie = Header(reply, "Set-Cookie");
    if (!std::regex_search(cookie, found, std::regex("^marlosessionid=([0-9a-f]{32})"))) return "";
    return found[1];
}

std::string SessionCookie(const std::string& id) { return "Cookie: marlosessionid=" + id; }

class CoordinatorPagesOverHttp : public testing::Test {
  protected:
    void SetUp() override {
        SetLoginThrottleTiming(LoginThrottleTiming());
        TournamentModel& model = tournament_.MakeModel();
        model.SetWebRoot(coordtest::WebRoot());
        tournament_.MakeController();
        ASSERT_TRUE(coordtest::StartLoopbackServer());
        north_.AddRoom("N1");
        BldgInfo::Add(&north_);
        fs::remove(CoordinatorCredentialsPath());
        ASSERT_TRUE(SetCoordinatorPassword(kUser, kPassword, CoordinatorCredentialsPath()));
    }
    void TearDown() override {
        StopHttpServer();
        BldgInfo::RemoveByName("North");
        SetLoginThrottleTiming(LoginThrottleTiming());
    }

    // Opens a login page in a new browser session and posts the form its script would post
    // for password. The last reply goes to *reply; *session becomes the page's session.
    static void TryLogin(const std::string& password, std::string* session, std::string* reply) {
        const std::string page = Exchange("GET", "/login");
        *session = CookieId(page);
        const std::string form = coordtest::LoginForm(
            kUser, password, coordtest::PageChallenge(BodyOf(page)), CoordinatorCredentialsPath());
        *reply = Exchange("POST", "/login", {SessionCookie(*session)}, form);
    }

    // A full login as the coordinator; the logged-in session's id, "" when it failed.
    static std::string LogIn() {
        std::string session;
        std::string reply;
        TryLogin(kPassword, &session, &reply);
        if (Status(reply) != 302 || Header(reply, "Location") != "/") return "";
        return CookieId(reply);
    }

    // Whether the session may see the room table.
    static bool SeesRoomTable(const std::vector<std::string>& cookieLines) {
        const std::string reply = Exchange("GET", "/bldg_handler?bldg=All", cookieLines);
        return BodyOf(reply).find("<table border=1>") != std::string::npos;
    }

    tournamenttest::Tournament tournament_;
    BldgInfo north_{"North"};
};

TEST_F(CoordinatorPagesOverHttp, AnonymousFloodNeitherKeepsOutALoginNorEndsOne) {
    const std::string logged = LogIn();
    ASSERT_FALSE(logged.empty());
    const size_t mark = testenv::LogMark();

    const std::string paths[] = {"/login", "/bldg_handler?bldg=All", "/bldgcoord"};
    int pages = 0;
    int cookiesForNothing = 0;
    for (int i = 0; i < 600; ++i) {
        const std::string& path = paths[i % 3];
        const std::string reply = Exchange("GET", path);
        if (path == "/login") {
            pages += coordtest::PageChallenge(BodyOf(reply)).size() == 32 ? 1 : 0;
        } else if (path == "/bldg_handler?bldg=All") {
            EXPECT_EQ("<center>Please login</center>\n", BodyOf(reply));
            cookiesForNothing += Header(reply, "Set-Cookie").empty() ? 0 : 1;
        } else {
            EXPECT_EQ("/login", Header(reply, "Location"));
        }
    }
    EXPECT_EQ(200, pages) << "every login page got a session for its challenge";
    EXPECT_EQ(0, cookiesForNothing);
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find("Unable to get session"));

    // The coordinator who logged in before the flood is still logged in, and a new login
    // goes through from start to end.
    EXPECT_TRUE(SeesRoomTable({SessionCookie(logged)}));
    const std::string again = LogIn();
    ASSERT_FALSE(again.empty());
    EXPECT_NE(logged, again);
    EXPECT_TRUE(SeesRoomTable({SessionCookie(again)}));
    EXPECT_TRUE(SeesRoomTable({SessionCookie(logged)}));
}

TEST_F(CoordinatorPagesOverHttp, OtherCookiesKeepTheSessionAndItsCookieIsHttpOnlyAndSameSite) {
    const std::string logged = LogIn();
    ASSERT_FALSE(logged.empty());
    const std::vector<std::vector<std::string>> headerSets = {
        {"Cookie: theme=dark; marlosessionid=" + logged},
        {"Cookie: marlosessionid=" + logged + "; theme=dark"},
        {"Cookie: theme=dark;marlosessionid=" + logged + ";lang=en"},
        {"Cookie: theme=dark", "Cookie: marlosessionid=" + logged + "; lang=en"},
    };
    for (const auto& headers : headerSets) {
        const std::string reply = Exchange("GET", "/bldg_handler?bldg=All", headers);
        EXPECT_NE(std::string::npos, BodyOf(reply).find("<table border=1>")) << headers[0];
        // The same session comes back: none is used up.
        EXPECT_EQ("marlosessionid=" + logged + "; Path=/; HttpOnly; SameSite=Lax",
                  Header(reply, "Set-Cookie"))
            << headers[0];
    }
    const std::string page = Exchange("GET", "/login");
    EXPECT_TRUE(std::regex_match(Header(page, "Set-Cookie"),
                                 std::regex("marlosessionid=[0-9a-f]{32}; Path=/; HttpOnly; "
                                            "SameSite=Lax")))
        << HeadOf(page);
}

TEST_F(CoordinatorPagesOverHttp, WrongPasswordsAreSlowedAndTheRightOneAfterwardsLogsIn) {
    // The program's growth of the wait, with its steps shortened so that the test takes
    // seconds, not minutes: three free failures, then 250 ms, then 500 ms per failure.
    LoginThrottleTiming timing;
    timing.firstDelayMs = 250;
    timing.maxDelayMs = 500;
    SetLoginThrottleTiming(timing);
    const size_t mark = testenv::LogMark();

    const Clock::time_point start = Clock::now();
    int wrong = 0;
    int refused = 0;
    std::string session;
    std::string reply;
    while (wrong < 30) {
        TryLogin("guess " + std::to_string(wrong), &session, &reply);
        if (Status(reply) == 429) {
            ++refused;
            EXPECT_EQ("1", Header(reply, "Retry-After"));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        ASSERT_EQ("/login", Header(reply, "Location")) << reply;
        ++wrong;
    }
    const auto thirtyTries = Clock::now() - start;
    EXPECT_GE(thirtyTries, std::chrono::seconds(10));
    EXPECT_GT(refused, 0);

    // Straight after the last failure even the right password is refused unweighed.
    TryLogin(kPassword, &session, &reply);
    EXPECT_EQ(429, Status(reply));
    EXPECT_NE(std::string::npos, BodyOf(reply).find("Too many failed logins. Try again in"));
    EXPECT_FALSE(SeesRoomTable({SessionCookie(session)}));

    std::string logged;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (logged.empty() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        logged = LogIn();
    }
    ASSERT_FALSE(logged.empty());
    EXPECT_TRUE(SeesRoomTable({SessionCookie(logged)}));

    const std::string log = testenv::LogSince(mark);
    EXPECT_EQ(30, testenv::CountOf(log, "Login failed for user Ann from 127.0.0.1"));
    EXPECT_EQ(1, testenv::CountOf(
                     log, "Failed logins for user Ann from 127.0.0.1: further tries are slowed"));
}

}  // namespace
