// The coordinator pages on the program's own running web server, spoken to as a browser or a
// guesser on the network would: sessions under a flood of anonymous requests, the session
// cookie among other cookies and its attributes, and the slowing of password guessing.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "controller/chatclient.h"
#include "controller/tournamentfixture.h"
#include "coordinatortestsupport.h"
#include "model/tournamentmodel.h"
#include "servlets/chatservlet.h"
#include "servlets/coordinatorcredentials.h"
#include "servlets/loginthrottle.h"
#include "servlets/servlettestserver.h"
#include "support/bldginfo.h"
#include "support/jobtestsupport.h"
#include "support/jobtiming.h"
#include "support/roominfo.h"
#include "support/urlencode.h"
#include "testlib/httptexts.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/httpserver.h"
#include "weblib/logger.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testenv::BodyOf;
using testenv::HeadOf;

const char kUser[] = "Ann";
const char kPassword[] = "quiz night 7";

// One request, answered and closed: method and target, extra header lines, a form body, the
// client's loopback address.
std::string Exchange(const std::string& method, const std::string& target,
                     const std::vector<std::string>& headers = {}, const std::string& form = "",
                     const std::string& from = "127.0.0.1") {
    std::string text =
        method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const std::string& header : headers) text += header + "\r\n";
    if (!form.empty()) {
        text += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                std::to_string(form.size()) + "\r\n";
    }
    return servlettest::Send(text + "\r\n" + form, from);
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
        SetHttpDebug(false);
        StopHttpServer();
        BldgInfo::RemoveByName("North");
        SetLoginThrottleTiming(LoginThrottleTiming());
    }

    // Opens a login page in a new browser and posts the form its script would post for
    // password, from the loopback address from. The reply to the form goes to *reply; the page
    // goes to *page when page is not null.
    static void TryLogin(const std::string& password, std::string* reply,
                         const std::string& from = "127.0.0.1", std::string* page = nullptr,
                         const std::function<void()>& beforeSending = nullptr) {
        const std::string opened = Exchange("GET", "/login", {}, "", from);
        const std::string form =
            coordtest::LoginForm(kUser, password, coordtest::PageChallenge(BodyOf(opened)),
                                 CoordinatorCredentialsPath());
        if (beforeSending) beforeSending();
        *reply = Exchange("POST", "/login", {}, form, from);
        if (page != nullptr) *page = opened;
    }

    // A full login as the coordinator; the logged-in session's id, "" when it failed.
    static std::string LogIn(const std::string& from = "127.0.0.1",
                             const std::function<void()>& beforeSending = nullptr) {
        std::string reply;
        TryLogin(kPassword, &reply, from, nullptr, beforeSending);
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
            cookiesForNothing += Header(reply, "Set-Cookie").empty() ? 0 : 1;
        } else if (path == "/bldg_handler?bldg=All") {
            EXPECT_EQ("<center>Please login</center>\n", BodyOf(reply));
            cookiesForNothing += Header(reply, "Set-Cookie").empty() ? 0 : 1;
        } else {
            EXPECT_EQ("/login", Header(reply, "Location"));
        }
    }
    EXPECT_EQ(200, pages) << "every login page carries its challenge, and costs no session";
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
    std::string reply;
    TryLogin(kPassword, &reply);
    EXPECT_TRUE(std::regex_match(Header(reply, "Set-Cookie"),
                                 std::regex("marlosessionid=[0-9a-f]{32}; Path=/; HttpOnly; "
                                            "SameSite=Lax")))
        << HeadOf(reply);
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
    std::string reply;
    while (wrong < 30) {
        TryLogin("guess " + std::to_string(wrong), &reply);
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
    TryLogin(kPassword, &reply);
    EXPECT_EQ(429, Status(reply));
    EXPECT_NE(std::string::npos, BodyOf(reply).find("Too many failed logins. Try again in"));
    EXPECT_EQ("", CookieId(reply));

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

// Logins go through while another client asks for login pages, room tables and registration
// pages as fast as the server answers: a login page costs no session, so the flood cannot push
// the coordinator's page out between her opening it and sending it.
TEST_F(CoordinatorPagesOverHttp, LoginGoesThroughWhileAnotherClientFloodsThePages) {
    std::atomic<bool> stop{false};
    std::atomic<int> flooded{0};
    std::thread flooder([&stop, &flooded] {
        const std::string paths[] = {"/login", "/bldg_handler?bldg=All", "/registration",
                                     "/bldgcoord"};
        for (int i = 0; !stop; ++i) {
            Exchange("GET", paths[i % 4], {}, "", "127.0.0.66");
            ++flooded;
        }
    });
    // Between her page and her form the flood asks for more sessions than the table holds.
    const auto floodMeanwhile = [&flooded] {
        const int from = flooded.load();
        jobtest::WaitUntil([&] { return flooded.load() >= from + 600; }, 60000);
    };
    int loggedIn = 0;
    constexpr int kLogins = 4;
    for (int i = 0; i < kLogins; ++i) {
        const std::string session = LogIn("127.0.0.1", floodMeanwhile);
        if (!session.empty() && SeesRoomTable({SessionCookie(session)})) ++loggedIn;
    }
    stop = true;
    flooder.join();
    std::printf("logins during the flood: %d of %d (%d flood requests)\n", loggedIn, kLogins,
                flooded.load());
    EXPECT_EQ(kLogins, loggedIn);
}

// A guesser trying her password every 50 ms from one address keeps the coordinator out of
// nothing when she logs in from another, and is slowed itself.
TEST_F(CoordinatorPagesOverHttp, GuessingFromOneAddressKeepsNobodyOutAtAnother) {
    std::atomic<bool> stop{false};
    std::atomic<int> tries{0};
    std::atomic<int> slowed{0};
    std::thread guesser([&stop, &tries, &slowed] {
        for (int i = 0; !stop; ++i) {
            std::string reply;
            TryLogin("guess " + std::to_string(i), &reply, "127.0.0.66");
            if (Status(reply) == 429) ++slowed;
            ++tries;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    int loggedIn = 0;
    for (const char* address : {"127.0.0.77", "127.0.0.78", "127.0.0.77"}) {
        const int from = tries.load();
        ASSERT_TRUE(jobtest::WaitUntil([&] { return tries.load() >= from + 8; }, 60000));
        const std::string session = LogIn(address);
        EXPECT_FALSE(session.empty()) << address;
        if (!session.empty() && SeesRoomTable({SessionCookie(session)})) ++loggedIn;
    }
    stop = true;
    guesser.join();
    std::printf("logins while guessed at: %d of 3; the guesser slowed on %d of %d tries\n",
                loggedIn, slowed.load(), tries.load());
    EXPECT_EQ(3, loggedIn);
    EXPECT_GT(slowed.load(), tries.load() / 2);
}

// A good login gives her browser its mark as a cookie of its own beside the session's: only
// the login page gets it back and no script reads it, and the log never shows it, not even
// with the whole requests and replies logged. Once guesses of her name from many addresses keep
// every other address waiting, the browser with the mark logs in at once, from anywhere.
TEST_F(CoordinatorPagesOverHttp, HerBrowsersMarkTravelsAsItsOwnCookieAndSparesHerTheWait) {
    // A coordinator of this test alone: the server's login keeps what earlier tests guessed.
    const std::string user = "Cy Lane";
    const std::string password = "cy's own";
    ASSERT_TRUE(SetCoordinatorPassword(user, password, CoordinatorCredentialsPath()));
    LoginThrottleTiming timing;
    timing.spreadFreeFailures = 5;
    timing.userFreeFailures = 3;
    timing.firstDelayMs = 60000;
    timing.maxDelayMs = 60000;
    SetLoginThrottleTiming(timing);
    SetHttpDebug(true);
    const size_t mark = testenv::LogMark();
    auto login = [&user](const std::string& password, const std::string& from,
                         const std::vector<std::string>& headers = {}) {
        const std::string page = Exchange("GET", "/login", {}, "", from);
        const std::string form = coordtest::LoginForm(
            user, password, coordtest::PageChallenge(BodyOf(page)), CoordinatorCredentialsPath());
        return Exchange("POST", "/login", headers, form, from);
    };

    const std::string head = HeadOf(login(password, "127.0.0.30"));
    std::smatch found;
    ASSERT_TRUE(std::regex_search(
        head, found,
        std::regex("\r\nSet-Cookie: marlosessionid=[0-9a-f]{32}; Path=/; HttpOnly; "
                   "SameSite=Lax\r\nSet-Cookie: (rhdevice=([0-9a-f]{32})); Path=/login; "
                   "Max-Age=15552000; HttpOnly; SameSite=Lax\r\n")))
        << head;
    const std::string cookie = found[1];
    const std::string value = found[2];

    for (int i = 0; i <= timing.spreadFreeFailures; ++i) {
        const std::string guess = login("guess", "127.0.0." + std::to_string(40 + i));
        ASSERT_EQ("/login", Header(guess, "Location")) << i << HeadOf(guess);
    }
    EXPECT_EQ(429, Status(login(password, "127.0.0.50")));
    const std::string hers = login(password, "127.0.0.51", {"Cookie: theme=dark; " + cookie});
    EXPECT_EQ(302, Status(hers)) << HeadOf(hers);
    EXPECT_EQ("/", Header(hers, "Location"));
    EXPECT_NE("", CookieId(hers));
    EXPECT_NE(std::string::npos, HeadOf(hers).find("\r\nSet-Cookie: " + cookie + ";"))
        << "the same mark again";

    SetHttpDebug(false);
    ASSERT_TRUE(FlushHandedOffLog(10000));
    const std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("rhdevice=***")) << "the cookie was logged, masked";
    EXPECT_EQ(std::string::npos, log.find(value));
}

// A link of another site that the coordinator's browser follows with her cookie writes and
// mails nothing in her name; her page's messages and the rooms' (the room window's own client)
// go through.
TEST_F(CoordinatorPagesOverHttp, CrossSiteChatLinkWritesNothingInHerName) {
    ChatServlet::ClearChatText();
    const std::string logged = LogIn();
    ASSERT_FALSE(logged.empty());
    const size_t mark = testenv::LogMark();

    const std::string link =
        Exchange("GET", "/chat_handler?room=North&msg=Cross+site+words",
                 {SessionCookie(logged), "Sec-Fetch-Site: cross-site", "Sec-Fetch-Mode: navigate"});
    EXPECT_EQ(403, Status(link)) << link;
    const std::string bare =
        Exchange("GET", "/chat_handler?room=North&msg=Bare+link+words", {SessionCookie(logged)});
    EXPECT_EQ(403, Status(bare)) << bare;

    const std::string own =
        Exchange("POST", "/chat_handler", {SessionCookie(logged), "Origin: http://127.0.0.1"},
                 "room=North&msg=From+her+page");
    EXPECT_EQ(200, Status(own)) << own;

    const std::string server = "127.0.0.1:" + std::to_string(GetHttpServerPort());
    ChatClient room;
    room.Send(ChatClient::SendUrl(server, "N1", "Need a judge"));
    ASSERT_TRUE(room.WaitUntilIdle(30000));
    const std::optional<std::string> text = ChatClient::Fetch(ChatClient::PollUrl(server));
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(std::string::npos, text->find("Ann (")) << *text;
    EXPECT_NE(std::string::npos, text->find("From her page")) << *text;
    EXPECT_NE(std::string::npos, text->find("N1 (")) << *text;
    EXPECT_NE(std::string::npos, text->find("Need a judge")) << *text;
    EXPECT_EQ(std::string::npos, text->find("words")) << *text;
    EXPECT_EQ(2, testenv::CountOf(testenv::LogSince(mark),
                                  "refused: not sent from the "
                                  "coordinator page"));
    ChatServlet::ClearChatText();
}

// The room table links each room to the port the coordinator's browser reached this server on.
TEST_F(CoordinatorPagesOverHttp, RoomLinksGoToThePortOfThisServer) {
    const std::string logged = LogIn();
    ASSERT_FALSE(logged.empty());
    RoomInfo room("key-n1", "North/N1", "Spring", "Senior", "N1", "3", "10.0.0.11");
    room.SetLastContact(JobNow());
    RoomInfo::Add(&room);
    const std::string table =
        BodyOf(Exchange("GET", "/bldg_handler?bldg=North", {SessionCookie(logged)}));
    RoomInfo::Clear();
    EXPECT_NE(std::string::npos, table.find("<a href=\"http://10.0.0.11:" +
                                            std::to_string(GetHttpServerPort()) + "\">N1</a>"))
        << table;
}

}  // namespace
