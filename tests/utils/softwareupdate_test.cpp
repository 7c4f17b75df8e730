// The software update against a local HTTP peer, with keys and signatures made by openssl.

#include "utils/softwareupdate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/defs.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/runprogram.h"
#include "support/scriptedpeer.h"
#include "testlib/scopedsettings.h"
#include "testlib/scopedshortwaits.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "utils/updatelist.h"
#include "views/scriptedprompter.h"

namespace {

using viewtest::ScriptedPrompter;

// ParseUpdateList goes through the list from the top and returns the address and text of the first
// line newer than the given version, so 5.0 wins although 6.0 follows. The parts are compared in
// order: M1 beats L56 because M comes after L, whatever the build. A build number too large for 32
// bits still has to count as newer, and without a newer line the result is empty.
TEST(UpdateList, TheFirstNewerLineWins) {
    struct Case {
        const char* list;
        const char* entry;
    } cases[] = {
        {"4.2 L56 http://h/a.exe same\n4.2 L57 http://h/b.exe next\n", "http://h/b.exe next"},
        {"5.0 A1 http://h/five\r\n6.0 A1 http://h/six\r\n", "http://h/five"},
        {"4.2 M1 http://h/m", "http://h/m"},       // the letter decides before the build
        {"4.10 A1 http://h/ten", "http://h/ten"},  // numbers compare as numbers
        {"4..3   B2   http://h/dots  text", "http://h/dots  text"},
        {"4.2 L56 http://h/same\n\n4.1 Z99 http://h/old\n", ""},
        {"", ""},
        {"garbage line\n", ""},
        {"4.2 L99999999999999 http://h/long", "http://h/long"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.entry, ParseUpdateList(c.list, "4.2 L56")) << c.list;
    }
    EXPECT_EQ("", ParseUpdateList("4.2 L56 http://h/x")) << "the program's own version";
    // An entry from ParseUpdateList still carries its text; InstallerAddress keeps just the
    // address before the first space.
    EXPECT_EQ("http://h/rhi.exe", InstallerAddress("http://h/rhi.exe New rooms page"));
}

// Runs openssl; false when it failed.
bool OpenSsl(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"openssl"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProgram(command) == 0;
}

// RecordExit has no access to the fixture, so the codes go into a global, which the fixture clears
// for each test. Recording the code instead of ending the process lets a test go on after the
// installer was started.
std::vector<int> gExits;
void RecordExit(int code) { gExits.push_back(code); }

// Gives each test a local update site, a folder with two key pairs and a scripted operator. A test
// fills list_ and signature_ and then starts the update; Answer reads these members when a request
// comes in, so one test can change them between runs against the same peer.
class SoftwareUpdateTest : public testing::Test {
  protected:
    SoftwareUpdateTest()
        : settings_("[RallyHall]\n"),
          peer_([this](const std::string& request) { return Answer(request); }) {
        gExits.clear();
        SetUpdateExit(&RecordExit);
        // The counter gives each test in the process its own folder, so an earlier test's marker
        // or download cannot be taken for this one's.
        folder_ = testenv::Root() + "/update" + std::to_string(++count_);
        ::mkdir(folder_.c_str(), 0700);
        setenv("TMPDIR", folder_.c_str(), 1);
        gConfig->Set(kConfigUpdateSite, peer_.Url(""));
        marker_ = folder_ + "/installer-ran";
        // The script's one effect is the marker file, which InstallerRan looks for.
        installer_ = "#!/bin/sh\necho ran > '" + marker_ + "'\n";
        // The publisher's key pair, and a stranger's.
        for (const std::string& name : {std::string("publisher"), std::string("stranger")}) {
            EXPECT_TRUE(OpenSsl({"ecparam", "-genkey", "-name", "prime256v1", "-noout", "-out",
                                 folder_ + "/" + name + ".key"}));
            EXPECT_TRUE(OpenSsl({"ec", "-in", folder_ + "/" + name + ".key", "-pubout", "-out",
                                 folder_ + "/" + name + ".pem"}));
        }
        // openssl signs a file while the peer serves installer_, so both must hold the same bytes
        // or a good signature would not match the download.
        testenv::WriteFile(folder_ + "/installer", installer_);
    }
    // The exit hook and TMPDIR belong to the whole process and would otherwise carry over into
    // later tests.
    ~SoftwareUpdateTest() override {
        SetUpdateExit(nullptr);
        unsetenv("TMPDIR");
    }

    // The detached signature of the installer by the named key.
    std::string Signature(const std::string& signer) {
        const std::string out = folder_ + "/" + signer + ".sig";
        EXPECT_TRUE(OpenSsl({"dgst", "-sha256", "-sign", folder_ + "/" + signer + ".key", "-out",
                             out, folder_ + "/installer"}));
        return testenv::ReadFile(out);
    }

    std::string Answer(const std::string& request) {
        // Without a Content-Length the list download counts as failed, which the first case of
        // NothingUncheckedIsEverRun relies on.
        auto reply = [](const std::string& body, bool withLength = true) {
            return HttpReply("200 OK",
                             withLength ? "Content-Length: " + std::to_string(body.size()) + "\r\n"
                                        : std::string(),
                             body);
        };
        if (request.rfind("GET /updates ", 0) == 0) return reply(list_, listHasLength_);
        if (request.rfind("GET /rhi.sh.sig ", 0) == 0) {
            // An empty signature_ means the site has no signature file: the answer is 404, not an
            // empty body.
            if (signature_.empty()) return HttpReply("404 Not Found", "Content-Length: 0\r\n", "");
            return reply(signature_);
        }
        // The space after the path is part of the match; without it, this prefix would fit the
        // request for rhi.sh.sig as well.
        if (request.rfind("GET /rhi.sh ", 0) == 0) return reply(installer_);
        return HttpReply("404 Not Found", "Content-Length: 0\r\n", "");
    }

    // L57 is one build above the program's own 4.2 L56, the smallest step that counts as newer.
    std::string NewerList() { return "4.2 L57 " + peer_.Url("rhi.sh") + " the next version\n"; }

    // Whether the installer ran: the marker shows up once it has (it is started, not waited
    // for).
    bool InstallerRan() {
        // Waits at most 200 × 10 ms, about two seconds, and stops as soon as the marker exists. A
        // test that expects no run pays for the full wait.
        for (int i = 0; i < 200 && !testenv::FileExists(marker_); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return testenv::FileExists(marker_);
    }

    static inline int count_ = 0;
    testenv::ScopedConfig settings_;
    ScopedShortWaits waits_;
    ScriptedPrompter operator_;
    std::string list_;
    bool listHasLength_ = true;
    std::string signature_;
    std::string installer_;
    std::string folder_;
    std::string marker_;
    // Declared last, so it is built after the members that Answer reads and destroyed before them.
    // Otherwise a late request could reach strings that no longer exist.
    ScriptedPeer peer_;
};

TEST_F(SoftwareUpdateTest, AnEmptyListSaysNoUpdateAndRecordsTheCheck) {
    list_ = "";
    operator_.buttons = {wxID_YES};
    CheckForUpdates(true);
    EXPECT_EQ((std::vector<std::string>{
                  "message Software Updates|Would you like to check for an update?",
                  "message Software Updates|No update available.\nTry again later."}),
              operator_.transcript);
    // The trailing equals sign is part of the key wherever it is set or read here, so dropping it
    // in one place would miss the stored entry.
    const long last = std::atol(gConfig->Get("/LastUpdateCheck=").c_str());
    const long next = std::atol(gConfig->Get("/NextUpdateCheck=").c_str());
    EXPECT_GT(last, 0);
    // 604800 seconds are seven days, so the next check falls due a week after this one.
    EXPECT_EQ(last + 604800, next);
    EXPECT_NE(std::string::npos, settings_.Text().find("/NextUpdateCheck=")) << "saved";

    // Not due and not forced: nothing is asked; No records nothing.
    operator_.Clear();
    CheckForUpdates(false);
    EXPECT_TRUE(operator_.transcript.empty());
    // Zero makes the check due again. After a No both times stay as they are, so the next unforced
    // check would ask again.
    gConfig->Set("/LastUpdateCheck=", "0");
    gConfig->Set("/NextUpdateCheck=", "0");
    operator_.buttons = {wxID_NO};
    CheckForUpdates(false);
    EXPECT_EQ(1u, operator_.transcript.size());
    EXPECT_EQ("0", gConfig->Get("/LastUpdateCheck="));
    // The one request comes from the first check, which was answered with Yes.
    EXPECT_EQ(1u, peer_.Requests().size()) << "No asks the site nothing";
}

// Goes through the ways an update can stop before its installer is started. The installer stays
// the same; the list's length header, the signature and the key setting vary. The damaged
// signature keeps its length and differs only in its last three bytes. Without a key the download
// is left to the operator, and that alone is recorded as a check made.
TEST_F(SoftwareUpdateTest, NothingUncheckedIsEverRun) {
    const std::string good = Signature("publisher");
    const std::string stranger = Signature("stranger");
    struct Case {
        const char* what;
        std::string list;
        bool listHasLength;
        std::string signature;
        bool keySet;
        const char* told;
        bool recorded;
    } cases[] = {
        {"list without a length", NewerList(), false, good, true,
         "Unable to contact update site.\nTry again later.", false},
        {"unsigned", NewerList(), true, "", true, "Update failed.\nTry again later.", false},
        {"signed by a stranger", NewerList(), true, stranger, true,
         "Update failed.\nTry again later.", false},
        {"signature damaged", NewerList(), true, good.substr(0, good.size() - 3) + "abc", true,
         "Update failed.\nTry again later.", false},
        {"no key set", NewerList(), true, good, false, "The update was downloaded to\n", true},
    };
    for (const Case& c : cases) {
        list_ = c.list;
        listHasLength_ = c.listHasLength;
        signature_ = c.signature;
        gConfig->Set(kConfigUpdatePublicKey, c.keySet ? folder_ + "/publisher.pem" : "");
        // Emptied for each case, so that a time recorded by one is not credited to the next.
        gConfig->Set("/LastUpdateCheck=", "");
        operator_.Clear();
        operator_.buttons = {wxID_YES};
        CheckForUpdates(true);
        ASSERT_EQ(2u, operator_.transcript.size()) << c.what;
        // Position 0 means the message begins with the expected text, which leaves room for the
        // download's path after the line break.
        EXPECT_EQ(0u,
                  operator_.transcript[1].find(std::string("message Software Updates|") + c.told))
            << c.what << ": " << operator_.transcript[1];
        EXPECT_FALSE(InstallerRan()) << c.what;
        EXPECT_TRUE(gExits.empty()) << c.what;
        EXPECT_EQ(c.recorded, !gConfig->Get("/LastUpdateCheck=").empty()) << c.what;
    }
}

TEST_F(SoftwareUpdateTest, AVerifiedInstallerIsStartedInTheProgramsPlace) {
    // The first line names the program's own version and has to be passed over for L57.
    list_ = "4.2 L56 " + peer_.Url("old.sh") + "\n" + NewerList();
    signature_ = Signature("publisher");
    gConfig->Set(kConfigUpdatePublicKey, folder_ + "/publisher.pem");
    EXPECT_TRUE(RunSoftwareUpdate());
    EXPECT_TRUE(InstallerRan());
    EXPECT_EQ(std::vector<int>{0}, gExits);
    // The streamed at(0) is evaluated only when the check fails, and then the transcript has an
    // entry, so it cannot throw.
    EXPECT_TRUE(operator_.transcript.empty()) << operator_.transcript.at(0);
    const std::vector<std::string> requests = peer_.Requests();
    // The list comes first, then the installer, then its signature. The count is asserted because
    // the entries are indexed next.
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ(0u, requests[1].find("GET /rhi.sh HTTP/1.0"));
    EXPECT_EQ(0u, requests[2].find("GET /rhi.sh.sig HTTP/1.0"));
}

TEST_F(SoftwareUpdateTest, DownloadsNeedTheirAnnouncedLengthWithinTheCap) {
    list_ = std::string(100, 'x');
    std::string bytes;
    const std::string file = folder_ + "/list";
    // The list has 100 bytes: a cap of 99 refuses it and a cap of 100 accepts it, so the cap
    // itself is allowed.
    EXPECT_FALSE(DownloadFile(peer_.Url("updates"), "list", file, &bytes, 99)) << "over the cap";
    // Uses a new target name, because an existing file makes the download fail and would hide the
    // effect of the cap.
    EXPECT_TRUE(DownloadFile(peer_.Url("updates"), "list", file + "2", &bytes, 100));
    EXPECT_EQ(list_, bytes);
    EXPECT_EQ(list_, testenv::ReadFile(file + "2"));
    struct stat info {};
    ASSERT_EQ(0, stat((file + "2").c_str(), &info));
    // The mask drops the file type bits that st_mode also holds; 0600 lets only the owner read and
    // write the file.
    EXPECT_EQ(0600u, info.st_mode & 0777);
    EXPECT_FALSE(DownloadFile(peer_.Url("updates"), "list", file + "2", &bytes, 100))
        << "an existing file is never overwritten";
    EXPECT_FALSE(DownloadFile(peer_.Url("missing"), "list", file + "3", &bytes, 100));
}

}  // namespace
