/*
 * Serves a real page through SendHttpFile and checks that kept content never hides a change on the
 * disk. The test writes a page, waits until it is old enough to be kept and requests it
 * repeatedly, then rewrites, replaces and removes it in turn. The order matters, as each step
 * starts from what the previous one may have left in the cache.
 */
#include "weblib/staticfiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

#include "testlib/httptexts.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/staticfilecache.h"

namespace {

using testenv::BodyOf;
using testenv::HeadOf;

std::string Serve(const std::string& path, bool keepAlive) {
    HttpFileReply reply;
    EXPECT_TRUE(SendHttpFile(path, keepAlive, &reply)) << path;
    EXPECT_EQ(-1, reply.fd) << "a small file leaves with its header block";
    // The reply may be split between its own bytes and a shared buffer; joined in this order they
    // give the text a client receives.
    return reply.bytes + (reply.shared ? *reply.shared : std::string());
}

// Waits until the file's last change lies far enough back for its content to be kept.
void WaitUntilSettled(const std::string& path) {
    struct stat info = {};
    ASSERT_EQ(0, ::stat(path.c_str(), &info));
    // Uses the change time, which a rewrite renews, and compares whole seconds as std::time gives
    // them.
    while (std::time(nullptr) < info.st_ctim.tv_sec + StaticFileCache::kSettledSeconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A page served again and again is served as it is on the disk at each request: rewritten in
// place with the same length, replaced by a rename, or removed.
TEST(StaticFiles, PageServedAgainFollowsEveryChangeOfItsFile) {
    const std::string root = testenv::WorkFolder() + "/kept-pages";
    ::mkdir(root.c_str(), 0700);
    const std::string page = root + "/standings.html";
    ASSERT_TRUE(testenv::WriteFile(page, "<P>Round 1</P>"));
    SetDocumentRoot(root);
    WaitUntilSettled(page);

    for (bool keepAlive : {false, true}) {
        // Repeated so that later rounds can be answered from what the first one kept; they must
        // look the same.
        for (int i = 0; i < 3; ++i) {
            std::string reply = Serve("/standings.html", keepAlive);
            EXPECT_EQ(0u, reply.find("HTTP/1.1 200 OK\r\n")) << reply;
            EXPECT_EQ("<P>Round 1</P>", BodyOf(reply));
            EXPECT_NE(std::string::npos, HeadOf(reply).find("\r\nContent-Length: 14\r\n"));
            EXPECT_NE(std::string::npos,
                      HeadOf(reply).find(keepAlive ? "\r\nConnection: keep-alive\r\n"
                                                   : "\r\nConnection: close\r\n"))
                << reply;
        }
    }

    // The new text also has 14 bytes, so the size cannot reveal the change. It is requested at
    // once while too fresh to be kept, and again after settling.
    ASSERT_TRUE(testenv::WriteFile(page, "<P>Round 2</P>"));
    EXPECT_EQ("<P>Round 2</P>", BodyOf(Serve("/standings.html", true)));
    WaitUntilSettled(page);
    EXPECT_EQ("<P>Round 2</P>", BodyOf(Serve("/standings.html", true)));

    const std::string fresh = root + "/standings.tmp";
    ASSERT_TRUE(testenv::WriteFile(fresh, "<P>Round 3</P>"));
    // The rename brings in another inode, again with 14 bytes, under the name already served.
    ASSERT_EQ(0, std::rename(fresh.c_str(), page.c_str()));
    EXPECT_EQ("<P>Round 3</P>", BodyOf(Serve("/standings.html", false)));

    ASSERT_EQ(0, std::remove(page.c_str()));
    HttpFileReply gone;
    // The request must fail even though the page was served from this path a moment ago.
    EXPECT_FALSE(SendHttpFile("/standings.html", true, &gone));
    SetDocumentRoot("");
}

}  // namespace
