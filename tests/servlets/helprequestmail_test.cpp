/*
 * Checks help request mail from the address text up to a real delivery. MakeHelpMails turns a
 * room, its building and the settings into one mail per coordinator to notify; QueueHelpMails
 * hands them over for sending, and WaitUntilHelpMailsSent has to return before a test may look for
 * them. The last test does this against an SMTP server process on this machine and reads the file
 * it stored.
 */
#include "servlets/helprequestmail.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "coordinatortestsupport.h"
#include "support/bldginfo.h"
#include "testlib/smtpserverprocess.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

namespace fs = std::filesystem;

// Letters, digits, dot, underscore and hyphen stay, a space becomes a dot, and the rest is
// dropped. Dropping CR and LF keeps the address on one line of the SMTP dialogue. If nothing is
// left the name is "help", and an empty domain becomes localhost.
TEST(HelpMail, SenderAddressKeepsSafeCharactersOnly) {
    struct {
        std::string sender;
        std::string domain;
        std::string address;
    } cases[] = {
        {"Room 12", "hall.test", "Room.12@hall.test"},
        {"Ann", "", "Ann@localhost"},
        {"a<b>@c;d\r\nRCPT TO:x", "hall.test", "abcdRCPT.TOx@hall.test"},
        {"<>", "hall.test", "help@hall.test"},
        {"J_o-e.9", "hall.test", "J_o-e.9@hall.test"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.address, HelpMailSenderAddress(c.sender, c.domain)) << c.sender;
    }
}

TEST(HelpMail, GoesToEachNotifiedCoordinator) {
    HelpMailSettings base;
    base.smtpHost = "mail.hall.test";
    base.domain = "hall.test";
    base.generalAddress = "office chief@hall.test";
    base.buildingAddress = "north@hall.test";
    struct {
        const char* what;
        std::string building;
        bool generalNotify;
        bool buildingNotify;
        std::vector<std::string> to;
    } cases[] = {
        {"both", "North", true, true, {"office.chief@hall.test", "north@hall.test"}},
        {"room of no building", "", true, true, {"office.chief@hall.test"}},
        {"building only", "North", false, true, {"north@hall.test"}},
        {"nobody", "North", false, false, {}},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, so the flags of one do not carry over to the next.
        HelpMailSettings settings = base;
        settings.generalNotify = c.generalNotify;
        settings.buildingNotify = c.buildingNotify;
        std::vector<HelpMail> mails = MakeHelpMails("Room 12", c.building, "Need water", settings);
        std::vector<std::string> to;
        for (const HelpMail& mail : mails) {
            to.push_back(mail.to);
            EXPECT_EQ("mail.hall.test", mail.host);
            EXPECT_EQ("Room.12@hall.test", mail.from);
            EXPECT_EQ("Help Request", mail.subject);
            EXPECT_EQ("Need water", mail.body);
        }
        // Comparing the whole list also fixes its order, the general coordinator before the
        // building's.
        EXPECT_EQ(c.to, to) << c.what;
    }
    // Without a mail host no mail is made, even though both coordinators have an address and the
    // general one is to be notified.
    HelpMailSettings noServer = base;
    noServer.smtpHost = "";
    noServer.generalNotify = true;
    EXPECT_TRUE(MakeHelpMails("R", "North", "x", noServer).empty());
}

TEST(HelpMail, RoomsBuildingIsFoundWithoutRegardToCase) {
    auto north = std::make_unique<BldgInfo>("MailNorth");
    north->AddRoom("N7");
    BldgInfo::Add(north.get());
    EXPECT_EQ("MailNorth", FindBuildingOfRoom("n7"));
    EXPECT_EQ("", FindBuildingOfRoom("N8"));
    // north still owns the object whose pointer was given to BldgInfo::Add, so the name is taken
    // out while that object exists.
    BldgInfo::RemoveByName("MailNorth");
}

using coordtest::MailFiles;

TEST(HelpMail, RealMailServerReceivesTheHelpRequest) {
    const int port = testenv::SmtpServerProcess::FreePort();
    const std::string maildir = testenv::Root() + "/helpmaildir";
    testenv::SmtpServerProcess server(port, maildir);
    ASSERT_TRUE(server.WaitReady()) << "aiosmtpd (python3-aiosmtpd) did not start";

    SetHelpMailPort(port);
    HelpMailSettings settings;
    settings.smtpHost = "127.0.0.1";
    settings.domain = "hall.test";
    settings.generalNotify = true;
    settings.generalAddress = "office@hall.test";
    // A line with a single dot ends a message in SMTP, so the sender has to double it on the way.
    // The check for "soon" after the dot shows that the text was not cut there.
    QueueHelpMails(MakeHelpMails("Room 12", "", "Need a judge\n.\nsoon", settings));
    ASSERT_TRUE(WaitUntilHelpMailsSent(30000));
    SetHelpMailPort(0);

    // In a maildir, freshly delivered messages lie in the folder "new", one file each.
    std::vector<std::string> received = MailFiles(maildir + "/new");
    ASSERT_EQ(1u, received.size());
    const std::string mail = testenv::ReadFile(received[0]);
    EXPECT_NE(std::string::npos, mail.find("Subject: Help Request")) << mail;
    EXPECT_NE(std::string::npos, mail.find("To: office@hall.test")) << mail;
    EXPECT_NE(std::string::npos, mail.find("Room.12@hall.test")) << mail;
    EXPECT_NE(std::string::npos, mail.find("Need a judge\n.\nsoon")) << mail;
}

}  // namespace
