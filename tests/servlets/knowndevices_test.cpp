#include "servlets/knowndevices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

class KnownDevicesTest : public testing::Test {
  protected:
    void SetUp() override { std::filesystem::remove(path_); }

    std::string path_ = testenv::Root() + "/known-devices";
    int64_t now_ = 1700000000;
    KnownDevices::Clock clock_ = [this] { return now_; };
};

// What is kept is a digest of each browser's mark, in a file only its owner reads; a restarted
// server knows the browsers all the same, and each mark counts for its own user only.
TEST_F(KnownDevicesTest, MarksAreKeptAsDigestsAndOutliveARestart) {
    KnownDevices devices(path_, clock_);
    const std::string ann = devices.Remember("Ann Lee", "");
    const std::string bo = devices.Remember("Bo", "");
    EXPECT_TRUE(std::regex_match(ann, std::regex("[0-9a-f]{32}"))) << ann;
    EXPECT_NE(ann, bo);
    EXPECT_EQ(ann, devices.Remember("Ann Lee", ann)) << "a known browser keeps its mark";
    EXPECT_TRUE(devices.IsKnown("Ann Lee", ann));
    EXPECT_FALSE(devices.IsKnown("Bo", ann));
    EXPECT_FALSE(devices.IsKnown("Ann Lee", bo));
    EXPECT_FALSE(devices.IsKnown("Ann Lee", std::string(32, '0')));
    EXPECT_FALSE(devices.IsKnown("Ann Lee", ann.substr(0, 31)));
    EXPECT_FALSE(devices.IsKnown("Ann Lee", ""));

    const std::string file = testenv::ReadFile(path_);
    EXPECT_EQ(std::string::npos, file.find(ann));
    EXPECT_EQ(std::string::npos, file.find(bo));
    EXPECT_TRUE(std::regex_match(
        file, std::regex("(Ann Lee|Bo)\t[0-9a-f]{40}\t1700000000\n(Ann Lee|Bo)\t[0-9a-f]{40}"
                         "\t1700000000\n")))
        << file;
    struct stat info;
    ASSERT_EQ(0, ::stat(path_.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);

    KnownDevices restarted(path_, clock_);
    EXPECT_TRUE(restarted.IsKnown("Ann Lee", ann));
    EXPECT_TRUE(restarted.IsKnown("Bo", bo));
    EXPECT_FALSE(restarted.IsKnown("Bo", ann));
}

// A user has a few browsers at most: a login in a new one pushes out the one whose last login
// is oldest; a browser without a login for its whole life is forgotten, while one that logs in
// stays.
TEST_F(KnownDevicesTest, BrowsersAreBoundedPerUserAndForgottenAfterTheirLife) {
    KnownDevices devices(path_, clock_);
    std::vector<std::string> marks;
    for (size_t i = 0; i < KnownDevices::kPerUser; ++i) {
        marks.push_back(devices.Remember("Ann Lee", ""));
        now_ += 60;
    }
    // The first browser logs in again: the second is now the least recently used.
    devices.Remember("Ann Lee", marks[0]);
    now_ += 60;
    const std::string newest = devices.Remember("Ann Lee", "");
    EXPECT_TRUE(devices.IsKnown("Ann Lee", marks[0]));
    EXPECT_FALSE(devices.IsKnown("Ann Lee", marks[1]));
    for (size_t i = 2; i < marks.size(); ++i) EXPECT_TRUE(devices.IsKnown("Ann Lee", marks[i]));
    EXPECT_TRUE(devices.IsKnown("Ann Lee", newest));
    EXPECT_EQ(static_cast<int>(KnownDevices::kPerUser),
              testenv::CountOf(testenv::ReadFile(path_), "Ann Lee\t"));

    now_ += KnownDevices::kLifeSeconds - 60;
    devices.Remember("Ann Lee", newest);
    now_ += 61;
    EXPECT_TRUE(devices.IsKnown("Ann Lee", newest));
    EXPECT_FALSE(devices.IsKnown("Ann Lee", marks[0]));
    EXPECT_FALSE(devices.IsKnown("Ann Lee", marks[7]));
}

// A file with lines of another form (edited by hand, cut short) loses only those lines.
TEST_F(KnownDevicesTest, LinesOfAnotherFormArePassedOver) {
    KnownDevices first(path_, clock_);
    const std::string ann = first.Remember("Ann Lee", "");
    const std::string kept = testenv::ReadFile(path_);
    ASSERT_TRUE(testenv::WriteFile(path_, "garbage\nBo\tnot-a-digest\t1700000000\n" + kept +
                                              "Cy\t" + std::string(40, 'a') + "\tsoon\nAnn"));
    KnownDevices restarted(path_, clock_);
    EXPECT_TRUE(restarted.IsKnown("Ann Lee", ann));
    const std::string cy = restarted.Remember("Cy", "");
    EXPECT_EQ(kept + "Cy\t", testenv::ReadFile(path_).substr(0, kept.size() + 3));
    EXPECT_TRUE(restarted.IsKnown("Cy", cy));
}

}  // namespace
