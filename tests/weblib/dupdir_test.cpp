/*
 * Runs the folder mirroring functions on real folders under the test work folder and judges them
 * by the files left in the target and the lines printed to stdout. The DupDir test expects a walk
 * that reports differences without acting on them, while the other tests call SyncDirEntry,
 * AddDirEntry and RemoveDirEntry directly and expect changes on disk. The helpers prepare the
 * folders and the write times on which the sync decision depends.
 */
#include "weblib/dupdir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <string>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

std::string MakeFolder(const std::string& name) {
    // The trailing slash matters: file paths are built by appending a bare name to the result,
    // here and in the folder arguments of the tested functions.
    std::string path = testenv::WorkFolder() + "/" + name + "/";
    mkdir(path.c_str(), 0700);
    return path;
}

void SetWriteTime(const std::string& path, time_t when) {
    struct utimbuf times = {when, when};
    // ASSERT_EQ returns from this void helper only, so after a failure the calling test carries
    // on.
    ASSERT_EQ(0, utime(path.c_str(), &times)) << path;
}

TEST(DupDir, WalksBothSortedListsAndChangesNothing) {
    std::string source = MakeFolder("walk-source");
    std::string target = MakeFolder("walk-target");
    // The names differ in case from those in the target and the texts differ too, s against t, so
    // a copy would show.
    for (const char* name : {"b", "A", "paradox.lck", "only-source"}) {
        testenv::WriteFile(source + name, "s");
    }
    for (const char* name : {"a", "B", "zz-only-target"}) testenv::WriteFile(target + name, "t");

    testing::internal::CaptureStdout();
    EXPECT_EQ(0, DupDir(source, target));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, out.find("Dupdir " + source + " -> " + target + "\n"));
    EXPECT_NE(out.find("From only-source\n"), std::string::npos);
    EXPECT_NE(out.find("To zz-only-target\n"), std::string::npos);
    EXPECT_NE(out.find("inside dupdirwork\n"), std::string::npos);
    // Sorted without regard to case: A/a, b/B, only-source, then the target's last name.
    size_t first = out.find("Comparing A to a\n");
    size_t second = out.find("Comparing b to B\n");
    size_t third = out.find("Comparing only-source to zz-only-target\n");
    ASSERT_NE(first, std::string::npos) << out;
    ASSERT_NE(second, std::string::npos) << out;
    ASSERT_NE(third, std::string::npos) << out;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // Once only-source is passed, paradox.lck would be compared to zz-only-target, as p sorts
    // before z; the missing line shows that the walk left it out.
    EXPECT_EQ(std::string::npos, out.find("Comparing paradox.lck"));
    EXPECT_EQ("t", testenv::ReadFile(target + "a"));
    EXPECT_FALSE(testenv::FileExists(target + "only-source"));
}

TEST(SyncDirEntry, CopiesDifferentFilesOnly) {
    std::string source = MakeFolder("sync-source");
    std::string target = MakeFolder("sync-target");
    time_t base = 1600000000;
    // In the one-second row the sizes differ, 4 against 3 bytes, and the target still stays: the
    // one second gap outweighs the size. Where a target exists its text differs from the source,
    // so a copy can be told from no copy.
    struct Case {
        const char* name;
        const char* sourceText;
        const char* targetText;  // nullptr: no target file
        long targetTimeOffset;
        bool copied;
    } cases[] = {
        {"missing", "new", nullptr, 0, true},
        {"same", "abc", "xyz", 0, false},         // same size and time: left alone
        {"older", "abc", "xyz", -100, true},      // other time
        {"longer", "abcd", "xyz", 0, true},       // other size
        {"one-second", "abcd", "xyz", 1, false},  // one second apart: never copied
    };
    for (const Case& c : cases) {
        testenv::WriteFile(source + c.name, c.sourceText);
        // Has to follow the write, which would otherwise move the time to the present.
        SetWriteTime(source + c.name, base);
        if (c.targetText) {
            testenv::WriteFile(target + c.name, c.targetText);
            SetWriteTime(target + c.name, base + c.targetTimeOffset);
        }
        SyncDirEntry(source, c.name, target);
        std::string expected = c.copied ? c.sourceText : (c.targetText ? c.targetText : "");
        EXPECT_EQ(expected, testenv::ReadFile(target + c.name)) << c.name;
    }

    // A folder where the source has a file is replaced by the file.
    testenv::WriteFile(source + "was-folder", "file");
    mkdir((target + "was-folder").c_str(), 0700);
    testing::internal::CaptureStdout();
    SyncDirEntry(source, "was-folder", target);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Removing directory " + target + "was-folder"), std::string::npos);
    EXPECT_EQ("file", testenv::ReadFile(target + "was-folder"));

    // Size and time of this pair still match from the loop above, so the content needs no copy,
    // yet the mode is expected to follow the source.
    chmod((source + "same").c_str(), 0640);
    SyncDirEntry(source, "same", target);
    struct stat info;
    ASSERT_EQ(0, stat((target + "same").c_str(), &info));
    EXPECT_EQ(0640u, info.st_mode & 0777);
}

TEST(AddAndRemoveDirEntry, MakeAndRemoveFilesAndFolders) {
    std::string source = MakeFolder("add-source");
    std::string target = MakeFolder("add-target");
    testenv::WriteFile(source + "file", "content");
    mkdir((source + "sub").c_str(), 0750);

    testing::internal::CaptureStdout();
    AddDirEntry(source, "file", target);
    AddDirEntry(source, "sub", target);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ("content", testenv::ReadFile(target + "file"));
    struct stat info;
    ASSERT_EQ(0, stat((target + "sub").c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(0750u, info.st_mode & 0777);
    EXPECT_NE(out.find("Making directory " + target + "sub"), std::string::npos);

    testing::internal::CaptureStdout();
    // The source still holds both entries, so removal from the target does not depend on their
    // absence there.
    RemoveDirEntry(source, "file", target);
    RemoveDirEntry(source, "sub", target);
    out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(testenv::FileExists(target + "file"));
    EXPECT_FALSE(testenv::FileExists(target + "sub"));
    EXPECT_NE(out.find("Removing " + target + "file"), std::string::npos);
    EXPECT_NE(out.find("Removing directory " + target + "sub"), std::string::npos);
}

}  // namespace
