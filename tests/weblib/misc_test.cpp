/*
 * Tests the small helpers of weblib/misc.h: file copying, random names and digit strings, text
 * trimming and formatting, hex digests, local time and UTF-8 cutting. The file tests work on paths
 * that WorkPath puts in the work folder and compare whole contents made by Bytes. Most text
 * helpers are checked with tables of input and expected output. ScopedTimeZone changes the time
 * zone of the whole process, so no other thread should be using local time while one is alive.
 */
#include "weblib/misc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

std::string Bytes(size_t size) {
    std::string bytes(size, '\0');
    // Adding i / 256 shifts the pattern in each run of 256 bytes: byte 0 is 0, byte 256 is 1 and
    // byte 32768 is 128. A block that was lost, repeated or swapped therefore shows up in the
    // comparison.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + i / 256) & 0xff);
    return bytes;
}

std::string WorkPath(const std::string& name) { return testenv::WorkFolder() + "/" + name; }

TEST(CopyFileContents, CopiesFilesAroundTheBlockSizeExactly) {
    // The sizes lie on both sides of the 32768-byte block; 100000 is three full blocks and a rest
    // of 1696 bytes. The empty file must still give a target.
    for (size_t size : {0u, 1u, 32767u, 32768u, 32769u, 100000u}) {
        std::string source = WorkPath("copy-source-" + std::to_string(size));
        std::string target = WorkPath("copy-target-" + std::to_string(size));
        ASSERT_TRUE(testenv::WriteFile(source, Bytes(size)));
        size_t mark = testenv::LogMark();
        EXPECT_EQ(0, CopyFileContents(source, target, 0)) << size;
        EXPECT_TRUE(testenv::FileExists(target));
        EXPECT_EQ(Bytes(size), testenv::ReadFile(target)) << size;
        EXPECT_NE(
            testenv::LogSince(mark).find("Task: \"Copying " + source + " -> " + target + "\""),
            std::string::npos);
    }
}

TEST(CopyFileContents, ReplacesLongerTargetAndCreatesPrivateFile) {
    std::string source = WorkPath("short-source");
    std::string target = WorkPath("short-target");
    ASSERT_TRUE(testenv::WriteFile(source, "new"));
    ASSERT_EQ(0, CopyFileContents(source, target, 0));
    struct stat info;
    ASSERT_EQ(0, stat(target.c_str(), &info));
    // The target did not exist before, so the mode comes from the copy: read and write for the
    // owner alone.
    EXPECT_EQ(0600u, info.st_mode & 0777);

    // Three bytes go over 25. If the target were not cut first, it would read "newuch longer old
    // content".
    ASSERT_TRUE(testenv::WriteFile(target, "a much longer old content"));
    ASSERT_EQ(0, CopyFileContents(source, target, 0));
    EXPECT_EQ("new", testenv::ReadFile(target));
}

TEST(CopyFileContents, PausesAfterEveryBlock) {
    std::string source = WorkPath("paused-source");
    std::string target = WorkPath("paused-target");
    // One byte more than a block, so the second block holds a single byte and still has its pause.
    ASSERT_TRUE(testenv::WriteFile(source, Bytes(32769)));
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(0, CopyFileContents(source, target, 50));
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(100));  // two blocks, two pauses
    EXPECT_EQ(Bytes(32769), testenv::ReadFile(target));
}

TEST(CopyFileContents, MissingSourceFailsAndCreatesNoTarget) {
    std::string source = WorkPath("no-such-source");
    std::string target = WorkPath("never-created");
    size_t mark = testenv::LogMark();
    EXPECT_EQ(-1, CopyFileContents(source, target, 0));
    // A source that cannot be opened must not leave an empty target behind.
    EXPECT_FALSE(testenv::FileExists(target));
    EXPECT_NE(testenv::LogSince(mark).find("Error: \"Unable to open " + source + " (Errno: 2).\""),
              std::string::npos)
        << testenv::LogSince(mark);
}

TEST(CopyFileContents, UnopenableTargetFailsWithItsPath) {
    std::string source = WorkPath("good-source");
    // The folder is missing, so opening the target fails with the same errno 2 as a missing
    // source; only the path in the log tells the two apart.
    std::string target = WorkPath("no-such-folder/target");
    ASSERT_TRUE(testenv::WriteFile(source, "x"));
    size_t mark = testenv::LogMark();
    EXPECT_EQ(-1, CopyFileContents(source, target, 0));
    EXPECT_NE(testenv::LogSince(mark).find("Error: \"Unable to open " + target + " (Errno: 2).\""),
              std::string::npos);
}

TEST(MakeRandomFileName, JoinsFolderNameAndExtension) {
    const std::string folder = testenv::WorkFolder() + "/out";
    // The folder is put into a regular expression, so its special characters get a backslash
    // first; "$&" stands for the character matched. Otherwise a dot in the path would match
    // anything.
    const std::regex pattern(
        std::regex_replace(folder, std::regex("[.^$|()\\[\\]{}*+?\\\\]"), "\\$&") +
        "/[a-z0-9]{8}\\.msg");
    // With or without a slash at its end, the folder is followed by exactly one slash.
    for (const std::string& given : {folder, folder + "/"}) {
        std::string path = MakeRandomFileName(given, "msg");
        EXPECT_TRUE(std::regex_match(path, pattern)) << path;
        EXPECT_FALSE(testenv::FileExists(path));
    }
    // An empty folder gives a bare name; a leading slash would point to the root folder.
    EXPECT_TRUE(std::regex_match(MakeRandomFileName("", "x"), std::regex("[a-z0-9]{8}\\.x")));
}

TEST(MakeRandomFileName, NamesDifferBetweenCallsAndThreads) {
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) names.insert(MakeRandomFileName("out", "a"));
    std::string other;
    // A thread whose generator started from the same seed as this one would repeat one of the 50
    // names, and the set would stay at 50. The join comes before other is read.
    std::thread([&] { other = MakeRandomFileName("out", "a"); }).join();
    names.insert(other);
    EXPECT_EQ(51u, names.size());
}

TEST(Trim, RemovesOnlyBlanks) {
    struct Case {
        const char* text;
        const char* trimmed;
    };
    const Case cases[] = {
        {"", ""},       {"   ", ""},     {"a", "a"},      {"  a b  ", "a b"},
        {"a\t", "a\t"}, {"\ta ", "\ta"}, {" a\n", "a\n"}, {" =x= ", "=x="},
    };
    for (const Case& c : cases) EXPECT_EQ(c.trimmed, Trim(c.text)) << "[" << c.text << "]";
}

TEST(ToLowerCopy, LowersAsciiLettersOnly) {
    EXPECT_EQ("cookie: sessionid=ab12", ToLowerCopy("Cookie: SessionID=AB12"));
    // The bytes C3 89 are one UTF-8 letter. They must pass unchanged while the X after them is
    // lowered, as changing one byte alone would break the character.
    EXPECT_EQ(std::string("\xc3\x89x", 3), ToLowerCopy(std::string("\xc3\x89X", 3)));
    EXPECT_EQ("", ToLowerCopy(""));
}

TEST(FormatText, FormatsTextsOfAnyLength) {
    EXPECT_EQ("Question 7: 2 no jumps", FormatText("Question %d: %d no jumps", 7, 2));
    EXPECT_EQ("", FormatText("%s", ""));
    // Long enough that a result cut to a small fixed buffer would show.
    const std::string longName(5000, 'x');
    EXPECT_EQ("<" + longName + ">", FormatText("<%s>", longName.c_str()));
}

TEST(LineTexts, PrefixesAndLineEnds) {
    EXPECT_TRUE(StartsWithNoCase("MainView=Wesleyan", "mainview="));
    EXPECT_TRUE(StartsWithNoCase("abc", ""));
    EXPECT_FALSE(StartsWithNoCase("Main", "MainView="));
    EXPECT_FALSE(StartsWithNoCase("xMainView=", "MainView="));
    EXPECT_EQ("USB Kivo Version 1.2", WithoutLineEnd("USB Kivo Version 1.2\r\n"));
    // Any mix of CR and LF is taken off the end, but the CR between a and b is kept.
    EXPECT_EQ("a\rb", WithoutLineEnd("a\rb\n\n\r"));
    EXPECT_EQ("", WithoutLineEnd("\r\n"));
}

TEST(DigestHex, LowerCaseDigitsOfEveryByte) {
    // 0x0f needs its leading zero, and bytes from 0x80 up would print as more than two digits if
    // they were taken as signed.
    const unsigned char digest[16] = {0x00, 0x01, 0x0f, 0x10, 0x7f, 0x80, 0xab, 0xcd,
                                      0xef, 0xff, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc};
    EXPECT_EQ("00010f107f80abcdefff123456789abc", DigestHex(digest));
    // The digest of the empty text (RFC 1321).
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", MD5Hex(""));
}

// Sets TZ for one scope and restores it.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        // Copied before setenv, which may make the pointer from getenv invalid.
        if (had_) old_ = old;
        setenv("TZ", zone, 1);
        // Makes the C library read the new TZ at once, since localtime_r need not look at it
        // again.
        tzset();
    }
    ~ScopedTimeZone() {
        if (had_) {
            setenv("TZ", old_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    // Tells a TZ that was not set from one set to an empty text, as the two must be restored
    // differently.
    bool had_ = false;
    std::string old_;
};

TEST(TimeToTimestamp, GivesLocalClockTimeWithDaylightSaving) {
    // POSIX rule form, so the test needs no time-zone database: UTC-5, summer UTC-4.
    ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    struct Case {
        time_t when;
        int year, month, day, hour, minute, second;
    };
    // Years are written in full and months count from 1, unlike in struct tm. The last case goes
    // back five hours over midnight, from 29 to 28 February.
    const Case cases[] = {
        {1720017296, 2024, 7, 3, 10, 34, 56},  // 2024-07-03 14:34:56 UTC, summer time
        {1704112496, 2024, 1, 1, 7, 34, 56},   // 2024-01-01 12:34:56 UTC, standard time
        {951782400, 2000, 2, 28, 19, 0, 0},    // 2000-02-29 00:00:00 UTC
    };
    for (const Case& c : cases) {
        TimestampRecord stamp;
        // A value other than zero, so that the check below proves the field is written and not
        // merely left alone.
        stamp.fraction = 77;
        TimeToTimestamp(stamp, c.when);
        EXPECT_EQ(c.year, stamp.year);
        EXPECT_EQ(c.month, stamp.month);
        EXPECT_EQ(c.day, stamp.day);
        EXPECT_EQ(c.hour, stamp.hour) << c.when;
        EXPECT_EQ(c.minute, stamp.minute);
        EXPECT_EQ(c.second, stamp.second);
        EXPECT_EQ(0u, stamp.fraction);
    }
}

TEST(RandomDigitString, SixteenNumbersOfDigitsOnly) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string nonce = RandomDigitString();
        // The bounds fit sixteen numbers of one to five digits each: 16 * 1 and 16 * 5.
        EXPECT_GE(nonce.size(), 16u);
        EXPECT_LE(nonce.size(), 80u);
        EXPECT_EQ(std::string::npos, nonce.find_first_not_of("0123456789")) << nonce;
        seen.insert(nonce);
    }
    EXPECT_EQ(100u, seen.size());
}

TEST(RandomDigitString, ThreadsHaveTheirOwnSequences) {
    std::string a, b;
    std::thread first([&] { a = RandomDigitString() + RandomDigitString(); });
    std::thread second([&] { b = RandomDigitString() + RandomDigitString(); });
    first.join();
    second.join();
    // Two threads starting from the same seed would give equal texts. Both are joined before a and
    // b are read.
    EXPECT_NE(a, b);
    EXPECT_NE(a, RandomDigitString() + RandomDigitString());
}

TEST(CutUtf8, NeverSplitsACharacter) {
    struct {
        std::string text;
        size_t limit;
        std::string cut;
    } cases[] = {
        {"abc", 5, "abc"},         {"abcdef", 3, "abc"},
        {"ab\xC3\xA9", 3, "ab"},   {"ab\xC3\xA9", 4, "ab\xC3\xA9"},
        {"a\xE2\x82\xAC", 3, "a"}, {"", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.cut, CutUtf8(c.text, c.limit)) << c.text;
}

}  // namespace
