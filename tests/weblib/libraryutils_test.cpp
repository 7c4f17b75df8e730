// The library's number, text, flag-file, folder and time-stamp helpers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/logger.h"
#include "weblib/misc.h"

namespace {

// The tests share one work folder, and their mkdir calls fail on a name that exists, so a new test
// needs names of its own. "no-such-folder" is used by two tests and must never be created.
std::string WorkPath(const std::string& name) { return testenv::WorkFolder() + "/" + name; }

// Sets access and modification time alike. A failing ASSERT returns from this helper alone: the
// calling test is marked failed but goes on.
void SetWriteTime(const std::string& path, time_t when) {
    struct utimbuf times = {when, when};
    ASSERT_EQ(0, utime(path.c_str(), &times)) << path;
}

// The second argument is the least width, filled with blanks on the left. The third is the least
// number of digits for an integer, so 7 with 3 and 2 becomes "07" and then " 07", but the number
// of decimals for a double or float, six by default. The last case pads 9 digits with 31 blanks to
// reach 40.
TEST(NumberTexts, FormatsWithWidthAndPrecision) {
    struct Case {
        std::string got;
        std::string expected;
    } cases[] = {
        {FormatInt(7, 3), "  7"},
        {FormatInt(7, 3, 2), " 07"},
        {FormatInt(42), "42"},
        {IntToString(-12), "-12"},
        {FormatDouble(2.5), "2.500000"},
        {FormatDouble(2.5, 6, 1), "   2.5"},
        {FormatFloat(0.25f), "0.250000"},
        {FormatFloat(0.25f, 5, 2), " 0.25"},
        {FormatInt(123456789, 40), std::string(31, ' ') + "123456789"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.got);
}

TEST(TextHelpers, ChangeTheirArgumentInPlace) {
    std::string accented = "Caf\xc3\xa9 Ok";
    // Changes ASCII letters alone: the two bytes of the accented letter stay as they are, so UTF-8
    // text isn't broken.
    EXPECT_EQ("CAF\xc3\xa9 OK", ToUpper(accented));
    EXPECT_EQ("CAF\xc3\xa9 OK", accented);
    std::string empty;
    EXPECT_EQ("", ToLower(empty));
    // The explicit length keeps the NUL and what follows in the string. ToLower ends the text at
    // the NUL, so three characters remain of seven.
    std::string withNul("AbC\0Def", 7);
    EXPECT_EQ("abc", ToLower(withNul));
    // Blanks go wherever they stand, but the tab stays. TrimRight below likewise stops at a tab:
    // "x\t " loses its last blank and nothing more.
    std::string blanks = "  a b\tc  ";
    EXPECT_EQ("ab\tc", RemoveBlanks(blanks));

    struct TrimCase {
        const char* text;
        const char* expected;
    } trims[] = {{"ab  ", "ab"}, {"   ", ""}, {"a b", "a b"}, {"", ""}, {"x\t ", "x\t"}};
    for (const TrimCase& c : trims) {
        char buffer[16];
        std::strcpy(buffer, c.text);
        char* result = TrimRight(buffer);
        // Compares addresses, not text: the result must be the caller's own buffer. The text
        // itself is checked on the next line.
        EXPECT_EQ(buffer, result);
        EXPECT_STREQ(c.expected, buffer) << "[" << c.text << "]";
    }
}

TEST(TextHelpers, SortsNamesWithoutRegardToCase) {
    EXPECT_EQ((std::vector<std::string>{"A", "b", "c"}), SortNames({"b", "A", "c"}));
    EXPECT_EQ((std::vector<std::string>{"x"}), SortNames({"x"}));
    // Sorting by byte value would put "Banana" and "Date" before "apple", since capitals come
    // first in ASCII.
    EXPECT_EQ((std::vector<std::string>{"apple", "Banana", "cherry", "Date", "egg"}),
              SortNames({"egg", "Date", "cherry", "Banana", "apple"}));
}

TEST(TextHelpers, Rot13RotatesLettersOnly) {
    EXPECT_EQ("nop", Rot13("abc"));
    EXPECT_EQ("ABC", Rot13("NOP"));
    EXPECT_EQ("abc", Rot13(Rot13("abc")));
    // Both letters wrap or move within their own case: Z passes the end of the alphabet and lands
    // on M, while m moves on to z.
    EXPECT_EQ("Mz", Rot13("Zm"));
    // Digits, blanks, punctuation and a byte above 0x7f must come through unchanged.
    std::string others = "09 !\xe9";
    EXPECT_EQ(others, Rot13(others));
}

// Fields count from year down to fraction, and a later field matters only when all before it are
// equal. Changing 7 March to 31 February makes the base the later one despite its smaller day, so
// 1 is expected; second 10 with fraction 0 still comes after second 9 with fraction 100, so -1.
TEST(CompareTimestamps, FirstDifferingFieldDecides) {
    TimestampRecord base = {2009, 3, 7, 14, 5, 9, 100};
    struct Case {
        void (*change)(TimestampRecord&);
        int expected;  // of CompareTimestamps(base, changed)
    } cases[] = {
        {[](TimestampRecord&) {}, 0},
        {[](TimestampRecord& t) { t.fraction = 200; }, -1},
        {[](TimestampRecord& t) { t.fraction = 50; }, 1},
        {[](TimestampRecord& t) {
             t.second = 10;
             t.fraction = 0;
         },
         -1},
        {[](TimestampRecord& t) {
             t.month = 2;
             t.day = 31;
         },
         1},
        {[](TimestampRecord& t) {
             t.year = 2010;
             t.month = 1;
         },
         -1},
    };
    for (const Case& c : cases) {
        TimestampRecord changed = base;
        c.change(changed);
        EXPECT_EQ(c.expected, CompareTimestamps(base, changed));
        // Swapping the arguments must flip the sign, and leave 0 for equal records.
        EXPECT_EQ(-c.expected, CompareTimestamps(changed, base));
    }
    // The year is compared as a signed number; taken as unsigned, -1 would come after 0.
    TimestampRecord negative = {-1, 1, 1, 0, 0, 0, 0};
    TimestampRecord zero = {0, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(-1, CompareTimestamps(negative, zero));
}

TEST(DbUpdateFile, CreatedEmptyAndPrivateThenRemoved) {
    std::string folder = WorkPath("dbupdate-folder");
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    // Content from before shows that creating the file also empties one that exists.
    ASSERT_TRUE(testenv::WriteFile(folder + "/dbupdate", "old content"));
    size_t mark = testenv::LogMark();
    EXPECT_EQ(0, CreateDbUpdateFile(folder));
    EXPECT_EQ("", testenv::ReadFile(folder + "/dbupdate"));
    EXPECT_EQ(0, RemoveDbUpdateFile(folder));
    EXPECT_FALSE(testenv::FileExists(folder + "/dbupdate"));
    // The file is already gone, so this call fails and logs errno 2 (ENOENT), which the last log
    // check looks for.
    EXPECT_EQ(-1, RemoveDbUpdateFile(folder));
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(log.find("Task: \"Created new dbupdate file\""), std::string::npos);
    EXPECT_NE(log.find("Task: \"Removed dbupdate file\""), std::string::npos);
    EXPECT_NE(
        log.find("Error: \"Unable to delete dbupdate file " + folder + "/dbupdate\nerrno=2\""),
        std::string::npos)
        << log;
    EXPECT_EQ(-1, CreateDbUpdateFile(WorkPath("no-such-folder")));
}

TEST(DbUpdateFile, NeverWritesThroughALink) {
    std::string folder = WorkPath("dbupdate-link");
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    std::string victim = WorkPath("dbupdate-victim");
    ASSERT_TRUE(testenv::WriteFile(victim, "keep me"));
    ASSERT_EQ(0, symlink(victim.c_str(), (folder + "/dbupdate").c_str()));
    // Both checks are needed: code that emptied the link's target and then reported failure would
    // also return -1.
    EXPECT_EQ(-1, CreateDbUpdateFile(folder));
    EXPECT_EQ("keep me", testenv::ReadFile(victim));
}

TEST(CheckDirectory, FolderFileAndNothing) {
    std::string file = WorkPath("check-file");
    ASSERT_TRUE(testenv::WriteFile(file, "x"));
    size_t mark = testenv::LogMark();
    EXPECT_EQ(0, CheckDirectory(testenv::WorkFolder()));
    // A file and a missing path both return -1; the log messages below are what tells them apart.
    EXPECT_EQ(-1, CheckDirectory(file));
    EXPECT_EQ(-1, CheckDirectory(WorkPath("check-missing")));
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(log.find("Error: \"" + file + " isn't a directory\""), std::string::npos);
    EXPECT_NE(log.find("Error: \"" + WorkPath("check-missing") + " doesn't exist\""),
              std::string::npos);
}

TEST(DeleteOldFiles, RemovesFilesOlderThanTheCutOff) {
    std::string folder = WorkPath("old-files");
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    time_t now = time(nullptr);
    // The default cut-off lies between the ages here: 32 days must go and 7 days must stay.
    struct File {
        const char* name;
        long ageDays;
        bool removedAfter31;
    } files[] = {{"ancient", 400, true}, {"month", 32, true}, {"week", 7, false}};
    for (const File& f : files) {
        ASSERT_TRUE(testenv::WriteFile(folder + "/" + f.name, "x"));
        SetWriteTime(folder + "/" + f.name, now - f.ageDays * 86400);
    }
    ASSERT_EQ(0, mkdir((folder + "/sub").c_str(), 0700));
    // An old folder is tried like an old file, but deleting it fails: the error is logged and the
    // folder remains for the second pass.
    SetWriteTime(folder + "/sub", now - 400 * 86400);

    size_t mark = testenv::LogMark();
    DeleteOldFiles(folder);
    for (const File& f : files) {
        EXPECT_EQ(!f.removedAfter31, testenv::FileExists(folder + "/" + f.name)) << f.name;
    }
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(log.find("\"Deleting ancient\""), std::string::npos);
    EXPECT_NE(log.find("Error: \"Deleting " + folder + "/sub errno="), std::string::npos) << log;
    // Without the third argument no summary of the counts is logged.
    EXPECT_EQ(std::string::npos, log.find("Searched"));

    mark = testenv::LogMark();
    // With a cut-off of 0 the week-old file goes too. The first pass left "week" and "sub", so two
    // entries are searched and one is deleted, as the folder fails again.
    DeleteOldFiles(folder, 0, true);
    EXPECT_FALSE(testenv::FileExists(folder + "/week"));
    EXPECT_NE(testenv::LogSince(mark).find("Searched 2 files Deleted 1 files"), std::string::npos)
        << testenv::LogSince(mark);

    mark = testenv::LogMark();
    DeleteOldFiles(WorkPath("no-such-folder"), 0, true);
    EXPECT_NE(testenv::LogSince(mark).find("Searched 0 files Deleted 0 files"), std::string::npos);
    EXPECT_EQ(-3, UnimplementedFileOperation("a", "b"));
}

TEST(MakeRandomFile, NamesOrCreatesAPrivateEmptyFile) {
    std::string folder = WorkPath("random-files");
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    std::string named = MakeRandomFile(folder, "txt", false);
    // The folder, a slash, eight characters of random name and the four of ".txt".
    ASSERT_EQ(folder.size() + 1 + 8 + 4, named.size());
    EXPECT_EQ(folder + "/", named.substr(0, folder.size() + 1));
    EXPECT_EQ(".txt", named.substr(named.size() - 4));
    EXPECT_FALSE(testenv::FileExists(named));

    std::string created = MakeRandomFile(folder + "/", "dat", true);
    EXPECT_EQ(folder + "/", created.substr(0, folder.size() + 1));
    struct stat info;
    ASSERT_EQ(0, stat(created.c_str(), &info));
    EXPECT_EQ(0, info.st_size);
    // The mask drops the file type bits; what is left must allow reading and writing to the owner
    // alone.
    EXPECT_EQ(0600u, info.st_mode & 0777);

    size_t mark = testenv::LogMark();
    // A failed creation still returns the name it tried, so the result alone doesn't tell a caller
    // that the file exists; the error is in the log.
    std::string failed = MakeRandomFile(WorkPath("missing-folder"), "txt", true);
    EXPECT_FALSE(testenv::FileExists(failed));
    EXPECT_NE(testenv::LogSince(mark).find("Unable to create ranfile file " + failed + "\nerrno=2"),
              std::string::npos);
}

TEST(LogAudit, WritesAnAuditEntry) {
    size_t mark = testenv::LogMark();
    LogAudit("audit %d", 5);
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(log.find(" AUDIT "), std::string::npos) << log;
    EXPECT_NE(log.find("audit 5"), std::string::npos);
}

}  // namespace
