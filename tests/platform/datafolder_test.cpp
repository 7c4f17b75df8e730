/*
 * Checks where the program finds its folders and with which permissions it creates them. The data
 * folder is worked out afresh for each set of environment variables, while the cached one must
 * match the test environment's own. The working, install and host name lookups are compared with
 * what the system itself reports.
 */
#include "platform/datafolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "testlib/scopedenv.h"
#include "testlib/testenvironment.h"

namespace {

using testenv::ScopedEnv;

// Gives only the permission bits. A path that can't be read gives 0, so comparing with 0700 also
// proves that the folder exists.
mode_t ModeOf(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

struct FolderCase {
    const char* appdata;
    const char* xdg;
    const char* home;
    const char* expectedBelowRoot;  // relative to the test root
};

TEST(DataFolder, ChoosesAppDataThenXdgThenHome) {
    const std::string root = testenv::Root();
    // These strings must outlive the table below, which keeps only pointers into them.
    const std::string a = root + "/a", x = root + "/x", h = root + "/h", xs = x + "/";
    const FolderCase cases[] = {
        {a.c_str(), x.c_str(), h.c_str(), "/a/Benchwick/RallyHall"},
        {nullptr, x.c_str(), h.c_str(), "/x/Benchwick/RallyHall"},
        {"", x.c_str(), h.c_str(), "/x/Benchwick/RallyHall"},
        {nullptr, nullptr, h.c_str(), "/h/.local/share/Benchwick/RallyHall"},
        {nullptr, xs.c_str(), h.c_str(), "/x/Benchwick/RallyHall"},
    };
    for (const FolderCase& c : cases) {
        ScopedEnv appdata("APPDATA", c.appdata);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        std::string folder = GetAppDataFolder();
        EXPECT_EQ(root + c.expectedBelowRoot, folder);
        EXPECT_EQ(0700u, ModeOf(folder)) << folder;
    }
}

TEST(DataFolder, CachedFolderIsTheTestAppData) {
    EXPECT_EQ(testenv::AppDataFolder(), GetAppDataFolderCached());
    // Equal addresses show that both calls return a reference to one lasting string.
    EXPECT_EQ(&GetAppDataFolderCached(), &GetAppDataFolderCached());
    EXPECT_EQ(0700u, ModeOf(testenv::Root() + "/appdata/Benchwick"));
}

TEST(DataFolder, WorkingFolderAndHostName) {
    EXPECT_EQ(testenv::WorkFolder(), GetWorkingFolder());
    EXPECT_FALSE(GetLocalHostName().empty());
}

TEST(DataFolder, InstallFolderIsTheRunningProgramsFolder) {
    char self[4096];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    std::string program(self, static_cast<size_t>(length));
    EXPECT_EQ(program.substr(0, program.rfind('/')), GetInstallFolder());
    // The two folders must differ, or mixing up the two functions would go unnoticed.
    EXPECT_NE(GetWorkingFolder(), GetInstallFolder());
}

}  // namespace
