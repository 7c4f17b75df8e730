#include "platform/browserlauncher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "testlib/scopedenv.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

// While it lives, "xdg-open" found through PATH is a script that writes how many arguments it
// got and each of them on a line of its own to a file, and marks its end with a second file.
class FakeOpener {
  public:
    FakeOpener() {
        folder_ = testenv::WorkFolder() + "/fakebin";
        mkdir(folder_.c_str(), 0755);
        unlink(Log().c_str());
        unlink(Done().c_str());
        const std::string script = folder_ + "/xdg-open";
        EXPECT_TRUE(
            testenv::WriteFile(script,
                               "#!/bin/sh\n"
                               "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } >> " +
                                   Log() + "\n" + "touch " + Done() + "\n"));
        chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        path_ = std::make_unique<testenv::ScopedEnv>(
            "PATH", (folder_ + ":" + (path != nullptr ? path : "")).c_str());
    }

    std::string Log() const { return folder_ + "/opened.txt"; }
    std::string Done() const { return folder_ + "/done"; }
    // Waits until the script has run (the opener runs on a thread of its own).
    bool WaitDone() const {
        for (int i = 0; i < 3000 && !testenv::FileExists(Done()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return testenv::FileExists(Done());
    }

  private:
    std::string folder_;
    std::unique_ptr<testenv::ScopedEnv> path_;
};

TEST(BrowserLauncher, TheAddressIsTheOpenersOneArgumentAndNoShellReadsIt) {
    FakeOpener opener;
    const std::string canary = testenv::WorkFolder() + "/canary";
    const std::string url = "http://127.0.0.1:8080/page?a=1&b=$(touch${IFS}" + canary + ")';`id`";
    ASSERT_TRUE(OpenInBrowser(url));
    ASSERT_TRUE(opener.WaitDone());
    EXPECT_EQ("1\n" + url + "\n", testenv::ReadFile(opener.Log()));
    EXPECT_FALSE(testenv::FileExists(canary));
}

TEST(BrowserLauncher, OnlyWebAddressesAreOpened) {
    FakeOpener opener;
    const char* refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "--help",
        "ftp://127.0.0.1/",
        " http://127.0.0.1/",
        "http://127.0.0.1/a b",
        "http://127.0.0.1/a\nb",
        "http://127.0.0.1/a\tb",
        "http://127.0.0.1/a\x7f",
    };
    for (const char* url : refused) EXPECT_FALSE(OpenInBrowser(url)) << url;
    // The refused ones started nothing: the opener's log holds only the address opened last.
    ASSERT_TRUE(OpenInBrowser("https://127.0.0.1/standings"));
    ASSERT_TRUE(opener.WaitDone());
    EXPECT_EQ("1\nhttps://127.0.0.1/standings\n", testenv::ReadFile(opener.Log()));
}

}  // namespace
