/*
 * Checks ImportNameListFile on real files: the fixture puts "old list" into namelist.0 in a folder
 * of the test's own, a test writes a source file, runs the import and reads the results back.
 * Together the cases fix the path of the data, from the source into namelist.1 and then by rename
 * over namelist.0. A failure before the rename therefore leaves the old list in place.
 */
#include "support/exportimportutils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

class ImportNameListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder carries the running test's name, so tests under the same root don't see each
        // other's lists. It ends in a slash because file names are appended to it directly.
        folder_ = testenv::Root() + "/" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        ::mkdir(folder_.c_str(), 0700);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without an
        // old list to protect.
        ASSERT_TRUE(testenv::WriteFile(Current(), "old list\n"));
    }
    std::string Current() const { return folder_ + "namelist.0"; }
    std::string Copy() const { return folder_ + "namelist.1"; }
    std::string Source() const { return testenv::Root() + "/source-" + Name(); }
    static std::string Name() {
        return ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    std::string folder_;
};

TEST_F(ImportNameListTest, SourceBecomesTheCurrentListByteForByte) {
    // The zero byte case needs its explicit length of 18, since a plain literal would end the
    // string after "Eag".
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"three lines", "Eagles,Ann,Ben\nHawks,Cy,Dee\nLions,Eve,Fay\n"},
        {"Windows line ends", "Eagles,Ann\r\nHawks,Cy\r\n"},
        {"no final line end", "Eagles,Ann"},
        {"a line of 40000 bytes", std::string(40000, 'x') + "\nshort\n"},
        {"a zero byte inside a line", std::string("Eag\0les,Ann\nHawks\n", 18)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case imports over the result of the one before, so the short last case also shows
        // that nothing of the 40007 byte list remains.
        ASSERT_TRUE(testenv::WriteFile(Source(), c.bytes));
        EXPECT_TRUE(ImportNameListFile(folder_, Source()));
        EXPECT_EQ(c.bytes, testenv::ReadFile(Current()));
        EXPECT_FALSE(testenv::FileExists(Copy()));
    }
}

TEST_F(ImportNameListTest, EmptySourceKeepsTheOldList) {
    ASSERT_TRUE(testenv::WriteFile(Source(), ""));
    size_t mark = testenv::LogMark();
    EXPECT_FALSE(ImportNameListFile(folder_, Source()));
    EXPECT_EQ("old list\n", testenv::ReadFile(Current()));
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("INFO exportimportutils.cpp"));
    EXPECT_NE(std::string::npos, log.find("\nName file has no records.  It wasn't loaded."));
}

TEST_F(ImportNameListTest, FailuresKeepTheOldList) {
    ASSERT_TRUE(testenv::WriteFile(Source(), "new list\n"));
    // The second case has a readable source, so the import gets past the input file and fails on
    // creating namelist.1.
    const struct {
        const char* what;
        std::string folder;
        std::string source;
        std::string logged;
    } cases[] = {
        {"missing source", folder_, Source() + ".missing",
         "\nUnable to open namelist input file 2\n" + Source() + ".missing"},
        {"missing data folder", folder_ + "nosuch/", Source(),
         "\nUnable to open namelist output file 2\n" + folder_ + "nosuch/namelist.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        size_t mark = testenv::LogMark();
        EXPECT_FALSE(ImportNameListFile(c.folder, c.source));
        EXPECT_NE(std::string::npos, testenv::LogSince(mark).find(c.logged));
        EXPECT_EQ("old list\n", testenv::ReadFile(Current()));
    }
}

TEST_F(ImportNameListTest, FailedRenameLeavesTheCopyBeside) {
    ASSERT_TRUE(testenv::WriteFile(Source(), "new list\n"));
    // A directory that isn't empty stands where namelist.0 belongs. Writing namelist.1 still
    // works, but Linux refuses to rename a file over a directory with errno 21, EISDIR.
    std::string blocked = folder_ + "blocked/";
    ::mkdir(blocked.c_str(), 0700);
    ::mkdir((blocked + "namelist.0").c_str(), 0700);
    ::mkdir((blocked + "namelist.0/inside").c_str(), 0700);
    size_t mark = testenv::LogMark();
    EXPECT_FALSE(ImportNameListFile(blocked, Source()));
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("\nUnable to rename file Errno = 21\n" + blocked +
                                           "namelist.1\n" + blocked + "namelist.0"));
    EXPECT_EQ("new list\n", testenv::ReadFile(blocked + "namelist.1"));
}

}  // namespace
