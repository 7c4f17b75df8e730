/*
 * Downloads a name list from a local peer that sends a prepared raw HTTP reply, then checks which
 * bytes are left in the folder. SetUp gives each test a folder of its own with an earlier list in
 * namelist.0, so a success shows as new content and a failure as the old content unchanged.
 * Progress is recorded by an object created before the download, and a log mark taken beforehand
 * limits the search to messages of that download.
 */
#include "controller/namelistdownload.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>

#include "controller/rawreplypeer.h"
#include "controller/recordingprogress.h"
#include "testlib/scopedshortwaits.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

using controllertest::RawReplyPeer;
using controllertest::RecordingProgress;

// Quotes, doubled quotes, a comma inside a field and CRLF line ends are included so that a change
// to quoting or line ends would break the byte comparison.
const char kServedList[] =
    "\"2011-02-05-09:30:00.000000\",Spring,Senior,B,3,Red,Blue,Gold,JS,KL,MN,Top Scorers\r\n"
    "Red,\"Smith, \"\"Jo\"\"\"\r\n"
    "Blue,Ann\r\n";

class NameListDownloadTest : public testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The counter gives a new name for each test in the process; mkdir would fail on a folder
        // that exists.
        folder_ = testenv::WorkFolder() + "/download" + std::to_string(++counter) + "/";
        ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
        ASSERT_TRUE(testenv::WriteFile(folder_ + "namelist.0", kCurrent));
    }

    std::string Current() const { return testenv::ReadFile(folder_ + "namelist.0"); }

    static constexpr char kCurrent[] = "Gold,Earlier List\n";
    ScopedShortWaits waits_{2000};
    std::string folder_;
};

std::string OkReply(const std::string& headers, const std::string& body) {
    // The headers must be whole lines ending in CRLF, since the CRLF added after them forms the
    // blank line that ends the header block.
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n" + headers + "\r\n" + body;
}

std::string WithLength(const std::string& body) {
    return OkReply("Content-Length: " + std::to_string(body.size()) + "\r\n", body);
}

TEST_F(NameListDownloadTest, TheServedListBecomesTheCurrentListByteForByte) {
    RawReplyPeer peer(WithLength(kServedList));
    RecordingProgress progress;
    EXPECT_TRUE(DownloadNameListFile(peer.Host(), folder_, true));
    EXPECT_EQ(Current(), kServedList);
    EXPECT_EQ(peer.Request(), "GET /namelist HTTP/1.0\n\n");

    // The array size includes the closing zero byte, which is not sent.
    const std::string length = std::to_string(sizeof kServedList - 1);
    ASSERT_EQ(progress.calls.size(), 3u);
    EXPECT_EQ(progress.calls[0], "Begin Check in with Server | Checking in with the server. | 100");
    EXPECT_EQ(progress.calls[1], "Update 100 Downloading NameList (" + length + "/" + length + ")");
    EXPECT_EQ(progress.calls[2], "End");
}

TEST_F(NameListDownloadTest, WithoutProgressNothingIsShownAndBytesPastTheLengthAreDropped) {
    // The announced 8 bytes are exactly "Red,Ann" and its newline.
    RawReplyPeer peer(OkReply("Content-Length: 8\r\n", "Red,Ann\nextra bytes"));
    RecordingProgress progress;
    EXPECT_TRUE(DownloadNameListFile(peer.Host(), folder_, false));
    EXPECT_EQ(Current(), "Red,Ann\n");
    EXPECT_TRUE(progress.calls.empty());
}

TEST_F(NameListDownloadTest, FailedRepliesLeaveTheCurrentListAsItWas) {
    // The truncated body holds two lines of 8 bytes, hence 16 of 5000. In the last case the
    // announced length alone is refused, although the body is short.
    struct Case {
        const char* what;
        std::string reply;
        const char* logged;
    } cases[] = {
        {"not found", "HTTP/1.0 404 Not Found\r\nContent-Length: 3\r\n\r\nno!",
         "Unable to open url http://127.0.0.1:"},
        {"truncated", OkReply("Content-Length: 5000\r\n", "Red,Ann\nBlue,Bo\n"),
         "broke off after 16 of 5000 bytes"},
        {"empty", OkReply("", ""), "Name file has no records."},
        {"announced too long", OkReply("Content-Length: 16777217\r\n", "Red,Ann\n"),
         "Unable to open url http://127.0.0.1:"},
    };
    for (const Case& c : cases) {
        RawReplyPeer peer(c.reply);
        size_t mark = testenv::LogMark();
        EXPECT_FALSE(DownloadNameListFile(peer.Host(), folder_, true)) << c.what;
        EXPECT_EQ(Current(), kCurrent) << c.what;
        EXPECT_NE(testenv::LogSince(mark).find(c.logged), std::string::npos) << c.what;
    }
}

TEST_F(NameListDownloadTest, AReplyWithoutContentLengthIsReadToTheEnd) {
    std::string body;
    // Without a length, the end of the connection marks the end of the list. At 200000 bytes the
    // body is more than one network packet can carry, so it has to be collected from several.
    for (int i = 0; body.size() < 200000; ++i) body += "Team " + std::to_string(i) + ",Quizzer\n";
    RawReplyPeer peer(OkReply("", body));
    EXPECT_TRUE(DownloadNameListFile(peer.Host(), folder_, false));
    EXPECT_EQ(Current(), body);
}

TEST_F(NameListDownloadTest, AnUnreachableServerOrAnOversizedStreamLeavesTheCurrentList) {
    {
        // No length is announced, so the limit can be noticed only while the bytes arrive, one
        // past the maximum.
        RawReplyPeer growsTooLong(OkReply("", std::string(kMaxNameListBytes + 1, 'x')));
        EXPECT_FALSE(DownloadNameListFile(growsTooLong.Host(), folder_, false));
    }
    size_t mark = testenv::LogMark();
    EXPECT_FALSE(DownloadNameListFile("127.0.0.1:1", folder_, false));
    EXPECT_NE(testenv::LogSince(mark).find("Unable to open url http://127.0.0.1:1/namelist"),
              std::string::npos);
    // Checked once, after both failures.
    EXPECT_EQ(Current(), kCurrent);
}

TEST_F(NameListDownloadTest, ACopyThatCannotBeCreatedIsCritical) {
    RawReplyPeer peer(WithLength(kServedList));
    size_t mark = testenv::LogMark();
    // The folder does not exist, so the working copy namelist.1 cannot be created and the current
    // list is never touched.
    EXPECT_FALSE(DownloadNameListFile(peer.Host(), folder_ + "missing/", false));
    EXPECT_NE(testenv::LogSince(mark).find("Unable to save to namelist.1 file"), std::string::npos);
    EXPECT_EQ(Current(), kCurrent);
}

}  // namespace
