#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "browserscript.h"
#include "controller/tournamentfixture.h"
#include "coordinatortestsupport.h"
#include "model/tournamentmodel.h"
#include "servlets/bldgcoordinatorservlet.h"
#include "servlets/chatservlet.h"
#include "servlets/coordinatorcredentials.h"
#include "servlets/helprequestmail.h"
#include "support/bldginfo.h"
#include "support/jobtestsupport.h"
#include "support/jobtiming.h"
#include "support/propitems.h"
#include "support/roominfo.h"
#include "testlib/httptexts.h"
#include "testlib/smtpserverprocess.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/httpserver.h"
#include "weblib/misc.h"

namespace {

namespace fs = std::filesystem;

const char kUser[] = "Ann";
const char kPassword[] = "quiz night 7";

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The value of key in a posted form ("" when absent).
std::string FormValue(const std::string& form, const std::string& key) {
    return testenv::QueryValue("/login?" + form, key);
}

// The program's own server: the tournament model and controller made as at start-up, the
// controller registering the pages, the help mail settings in the property store.
class CoordinatorPagesInBrowser : public testing::Test {
  protected:
    void SetUp() override {
        TournamentModel& model = tournament_.MakeModel();
        model.SetWebRoot(coordtest::WebRoot());
        model.GetProperties()->Set(kPropSmtpHost, "127.0.0.1", true);
        model.GetProperties()->Set(kPropSmtpDomain, "hall.test", true);
        model.SetBldgNotify("", true);
        model.SetBldgNotifyEmail("", "office@hall.test");
        model.SetBldgNotify("North", true);
        model.SetBldgNotifyEmail("North", "north coordinator@hall.test");
        tournament_.MakeController();

        ASSERT_TRUE(coordtest::StartLoopbackServer());

        north_.AddRoom("N1");
        north_.AddRoom("N2");
        BldgInfo::Add(&north_);
        room_.SetLastContact(JobNow());
        room_.SetCheckInTime(JobNow() - 600);
        room_.SetQuestion(9);
        RoomInfo::Add(&room_);
        ChatServlet::ClearChatText();
        fs::remove(CoordinatorCredentialsPath());
        ASSERT_TRUE(SetCoordinatorPassword(kUser, kPassword, CoordinatorCredentialsPath()));
    }
    void TearDown() override {
        StopHttpServer();
        RoomInfo::Clear();
        BldgInfo::RemoveByName("North");
        ChatServlet::ClearChatText();
    }

    tournamenttest::Tournament tournament_;
    BldgInfo north_{"North"};
    RoomInfo room_{"key-n1", "North/N1", "Spring <Cup>", "Senior", "N1", "3", "127.0.0.1"};
};

TEST_F(CoordinatorPagesInBrowser, LoginBuildingPageChatAndHelpMail) {
    const int smtpPort = testenv::SmtpServerProcess::FreePort();
    const std::string maildir = testenv::Root() + "/browsermail";
    testenv::SmtpServerProcess smtp(smtpPort, maildir);
    ASSERT_TRUE(smtp.WaitReady()) << "aiosmtpd (python3-aiosmtpd) did not start";
    SetHelpMailPort(smtpPort);

    const size_t mark = testenv::LogMark();
    const std::string base = "http://127.0.0.1:" + std::to_string(GetHttpServerPort());
    const std::string shots = std::string(RH_BINARY_DIR) + "/screenshots";
    std::map<std::string, std::string> found =
        browsertest::RunBrowserScript("coordinatorbrowser.py", {base, kUser, kPassword}, shots);
    const std::string& output = found["output"];
    ASSERT_EQ("0", found["exit"]) << output;

    EXPECT_EQ("\"Please login\"", found["handler_without_login"]) << output;
    EXPECT_EQ("\"/login\"", found["coord_without_login"]);
    EXPECT_EQ("\"/login\"", found["after_wrong_password"]);
    EXPECT_EQ("\"/bldgcoord\"", found["after_good_password"]);

    // The page's MD5 agrees with the server's, multi-byte characters and block edges included.
    std::string md5 = "[";
    for (const std::string& text :
         {std::string(), std::string("a"), std::string("abc"), std::string("message digest"),
          std::string("p\xC3\xA4ss w\xC3\xB6rd \xE2\x82\xAC"), std::string(55, 'x'),
          std::string(56, 'y'), std::string(64, 'z'), std::string(1000, 'w')}) {
        md5 += (md5.size() > 1 ? ", " : "") + JsonString(MD5Hex(text));
    }
    EXPECT_EQ(md5 + "]", found["md5_in_page"]);

    const std::string table = found["room_table"];
    EXPECT_NE(std::string::npos, table.find("Spring <Cup>")) << table;  // shown as text
    EXPECT_NE(std::string::npos, table.find("N2")) << table;
    EXPECT_NE(std::string::npos, found["chat_from_page"].find("Ann (")) << output;
    EXPECT_NE(std::string::npos, found["chat_from_page"].find("<b>Coffee</b> please"));
    EXPECT_NE(std::string::npos, found["chat_from_room"].find("N1 (")) << output;
    EXPECT_EQ("0", found["bold_elements_in_chat"]);
    // The page posts its messages, with its token.
    EXPECT_NE(std::string::npos, found["chat_posts"].find("&token=")) << found["chat_posts"];
    // Another site's link, followed with the coordinator's cookie, writes nothing in her name.
    EXPECT_NE(std::string::npos,
              found["cross_site_link"].find("Chat messages are sent from the coordinator page."))
        << output;
    EXPECT_EQ(std::string::npos, ChatServlet::GetChatText().find("Cross site words"));

    // The session cookie is the browser's alone: no script of a page sees it, and no other
    // site's page makes the browser send it along.
    EXPECT_EQ("true", found["session_cookie_http_only"]) << output;
    EXPECT_EQ("\"Lax\"", found["session_cookie_same_site"]);
    EXPECT_EQ(std::string::npos, found["cookies_seen_by_script"].find("marlosessionid"))
        << found["cookies_seen_by_script"];

    // The good login's form, replayed in the same session and in a new one, is refused. The
    // page's guessing has left the user's tries slowed: a replay sent within the wait is
    // answered "429" unchecked, so each is sent again until it is checked.
    const std::string posts = found["login_posts"];
    size_t last = posts.rfind("\"username=");
    ASSERT_NE(std::string::npos, last) << posts;
    const std::string goodForm = posts.substr(last + 1, posts.find('"', last + 1) - last - 1);
    ASSERT_TRUE(testenv::WriteFile(testenv::Root() + "/replay.form", goodForm));
    const std::string cookie = found["session_cookie"].substr(1, 32);
    for (const std::string& withCookie :
         {std::string("-H 'Cookie: marlosessionid=" + cookie + "' "), std::string()}) {
        std::string replay;
        for (int tries = 0; tries < 240; ++tries) {
            replay = testenv::Curl(withCookie + "--data-binary @" + testenv::Root() +
                                   "/replay.form " + base + "/login");
            if (replay.find(" 429 ") == std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        EXPECT_NE(std::string::npos, replay.find("Location: /login\r\n")) << replay;
    }

    // Mail: the coordinator's message to the office; the room's to the office and to North.
    ASSERT_TRUE(WaitUntilHelpMailsSent(30000));
    SetHelpMailPort(0);
    std::vector<std::string> mails = coordtest::MailFiles(maildir + "/new");
    EXPECT_EQ(3u, mails.size());
    bool northGotIt = false;
    for (const std::string& file : mails) {
        const std::string mail = testenv::ReadFile(file);
        if (mail.find("To: north.coordinator@hall.test") == std::string::npos) continue;
        northGotIt = mail.find("Need a judge <b>now</b>") != std::string::npos &&
                     mail.find("N1@hall.test") != std::string::npos &&
                     mail.find("Subject: Help Request") != std::string::npos;
    }
    EXPECT_TRUE(northGotIt);
    for (const std::string& file : mails) {
        EXPECT_EQ(std::string::npos, testenv::ReadFile(file).find("Cross site words")) << file;
    }

    // Nothing secret reached the log or the credential file.
    const std::string log = testenv::LogSince(mark);
    std::vector<std::string> secrets = {kPassword, "quiz+night+7", "quiz%20night%207"};
    int postCount = 0;
    for (size_t at = 0; (at = posts.find("\"username=", at)) != std::string::npos; ++at) {
        std::string form = posts.substr(at + 1, posts.find('"', at + 1) - at - 1);
        secrets.push_back(FormValue(form, "password"));
        secrets.push_back(FormValue(form, "challenge"));
        ++postCount;
    }
    EXPECT_EQ(2, postCount);  // the wrong and the good login
    for (const std::string& secret : secrets) {
        ASSERT_FALSE(secret.empty());
        EXPECT_EQ(std::string::npos, log.find(secret)) << secret;
    }
    EXPECT_NE(std::string::npos, log.find("Login failed for user Ann"));
    struct stat info {};
    ASSERT_EQ(0, stat(CoordinatorCredentialsPath().c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    EXPECT_EQ(std::string::npos, testenv::ReadFile(CoordinatorCredentialsPath()).find(kPassword));
    EXPECT_TRUE(testenv::FileExists(shots + "/login-page.png"));
    EXPECT_TRUE(testenv::FileExists(shots + "/building-page.png"));

    // Guessing from the page: a few wrong passwords, then the page asks to wait.
    EXPECT_NE(std::string::npos,
              found["slowed_message"].find("Too many failed logins. Try again in"))
        << output;
    EXPECT_TRUE(testenv::FileExists(shots + "/login-slowed.png"));
}

}  // namespace
