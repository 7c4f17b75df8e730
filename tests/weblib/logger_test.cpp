#include "weblib/logger.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <future>
#include <mutex>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/logrepeats.h"

namespace {

const char kHeaderPattern[] =
    "^\\[[0-9]{4}-[0-9]{2}-[0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} -.{2,3}00\\]  "
    "(INFO|WARNING|ERROR|CRITICAL) [^/ ]+ [0-9]+$";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

off_t SizeOf(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

void MakeFileOfSize(const std::string& path, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string block(65536, 'x');
    while (size > 0) {
        size_t n = std::min(size, block.size());
        out.write(block.data(), n);
        size -= n;
    }
}

TEST(Logger, EntriesHaveHeaderAndGoToLogDir) {
    size_t mark = testenv::LogMark();
    LogInfo("hello %s %d", "world", 42);
    LogWarning("w");
    LogError("e");
    LogCritical("c");
    LogLevel("AUDIT", "audited");
    std::string text = testenv::LogSince(mark);
    std::vector<std::string> lines = Lines(text);
    // Each entry begins with a line break: "", header, message, header, message, ...
    ASSERT_EQ(11u, lines.size()) << text;
    EXPECT_EQ("", lines[0]);
    std::regex header(kHeaderPattern);
    const char* levels[] = {"INFO", "WARNING", "ERROR", "CRITICAL"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(std::regex_match(lines[1 + 2 * i], header)) << lines[1 + 2 * i];
        EXPECT_NE(std::string::npos,
                  lines[1 + 2 * i].find(std::string("  ") + levels[i] + " logger_test.cpp "));
    }
    EXPECT_EQ("hello world 42", lines[2]);
    EXPECT_NE(std::string::npos, lines[9].find("  AUDIT logger_test.cpp "));
    EXPECT_EQ("audited", lines[10]);
    EXPECT_FALSE(testenv::FileExists(testenv::AppDataFolder() + "/RHServer.1"));
    struct stat info;
    ASSERT_EQ(0, ::stat(testenv::LogFilePath().c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
}

TEST(Logger, BaseNameCutsAfterEitherSlash) {
    EXPECT_STREQ("file.cpp", LogBaseName("a/b/file.cpp"));
    EXPECT_STREQ("file.cpp", LogBaseName("c:\\src\\file.cpp"));
    EXPECT_STREQ("file.cpp", LogBaseName("x\\y/file.cpp"));
    EXPECT_STREQ("plain", LogBaseName("plain"));
}

struct ZoneCase {
    const char* tz;
    const char* suffix;
};

TEST(Logger, TimeStampShowsStandardOffset) {
    const ZoneCase cases[] = {
        {"America/New_York", " -0500] "},
        {"UTC", " -0000] "},
        {"Europe/Berlin", " --0100] "},
    };
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    for (const ZoneCase& c : cases) {
        setenv("TZ", c.tz, 1);
        Logger::ReadTimeZone();
        std::string stamp = Logger::TimeStamp();
        ASSERT_GE(stamp.size(), strlen(c.suffix));
        EXPECT_EQ(c.suffix, stamp.substr(stamp.size() - strlen(c.suffix))) << c.tz;
    }
    // A zone changed behind the logger's back is not looked at again for every entry.
    setenv("TZ", "America/New_York", 1);
    const std::string stamp = Logger::TimeStamp();
    EXPECT_EQ(" --0100] ", stamp.substr(stamp.size() - strlen(" --0100] ")));
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    Logger::ReadTimeZone();
}

// Entries written close together, within one second and across seconds, each carry the
// clock's date, time and milliseconds when they were made.
TEST(Logger, TimeStampsFollowTheClockToTheMillisecond) {
    int checked = 0;
    for (int i = 0; i < 400 && checked < 40; ++i) {
        struct timespec before, after;
        clock_gettime(CLOCK_REALTIME, &before);
        const std::string stamp = Logger::TimeStamp();
        clock_gettime(CLOCK_REALTIME, &after);
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + i % 7));
        if (before.tv_sec != after.tv_sec) continue;  // the second turned meanwhile
        struct tm local;
        localtime_r(&before.tv_sec, &local);
        char expected[32];
        std::strftime(expected, sizeof expected, "[%Y-%m-%d:%H:%M:%S.", &local);
        ASSERT_EQ(expected, stamp.substr(0, strlen(expected))) << stamp;
        const int milliseconds = std::stoi(stamp.substr(strlen(expected), 3));
        EXPECT_GE(milliseconds, before.tv_nsec / 1000000) << stamp;
        EXPECT_LE(milliseconds, after.tv_nsec / 1000000) << stamp;
        ++checked;
    }
    EXPECT_EQ(40, checked);
}

TEST(Logger, LongMessageIsCutAtTheEntryLimit) {
    Logger logger("longmsg", 0x2000000, false);
    std::string message(10000, 'm');
    logger.Printf("INFO", "f.cpp", 1, "%s", message.c_str());
    std::string text = testenv::ReadFile(logger.CurrentPath());
    EXPECT_EQ(static_cast<size_t>(kLogEntryLimit - 1), text.size());
    EXPECT_EQ('m', text.back());
}

struct RotationCase {
    size_t size;
    bool rotated;
};

TEST(Logger, RotatesOnlyAboveTheMaximum) {
    const RotationCase cases[] = {{33554432, false}, {33554433, true}};
    for (const RotationCase& c : cases) {
        std::string current = testenv::LogFolder() + "/rot.1";
        std::string previous = testenv::LogFolder() + "/rot.0";
        MakeFileOfSize(current, c.size);
        testenv::WriteFile(previous, "old generation");
        { Logger logger("rot", 0x2000000, false); }
        if (c.rotated) {
            EXPECT_EQ(static_cast<off_t>(c.size), SizeOf(previous));
            EXPECT_EQ(0, SizeOf(current));
        } else {
            EXPECT_EQ(static_cast<off_t>(c.size), SizeOf(current));
            EXPECT_EQ("old generation", testenv::ReadFile(previous));
        }
        ::unlink(current.c_str());
        ::unlink(previous.c_str());
    }
}

// Between the timed rotations, the entry that takes the current file past the maximum moves
// it to the previous generation at once: the file never grows more than one entry past it.
TEST(Logger, EntryPastTheMaximumRotatesAtOnce) {
    const std::string current = testenv::LogFolder() + "/sized.1";
    const std::string previous = testenv::LogFolder() + "/sized.0";
    testenv::WriteFile(previous, "old generation");
    MakeFileOfSize(current, 850);
    Logger logger("sized", 1000, false);
    const std::string message(60, 'e');
    // Each entry is its header (about 45 bytes) and the message: the second passes 1000.
    logger.Printf("INFO", "f.cpp", 1, "%s", message.c_str());
    EXPECT_EQ("old generation", testenv::ReadFile(previous));
    logger.Printf("INFO", "f.cpp", 2, "%s", message.c_str());
    EXPECT_EQ(0, SizeOf(current));
    const std::string moved = testenv::ReadFile(previous);
    EXPECT_GT(moved.size(), 1000u);
    EXPECT_EQ(std::string(850, 'x'), moved.substr(0, 850));
    EXPECT_NE(std::string::npos, moved.find("INFO f.cpp 2\n" + message));

    for (int i = 0; i < 100; ++i) logger.Printf("INFO", "f.cpp", 3, "%s", message.c_str());
    EXPECT_LE(SizeOf(current), 1000);
    EXPECT_LE(SizeOf(previous), 1000 + 120);
    ::unlink(current.c_str());
    ::unlink(previous.c_str());
}

TEST(Logger, RotateStartsANewFileWhenTheCurrentOneHasGone) {
    Logger logger("gone", 0x2000000, false);
    logger.Printf("INFO", "f.cpp", 1, "before");
    ASSERT_EQ(0, ::unlink(logger.CurrentPath().c_str()));
    logger.Rotate();
    logger.Printf("INFO", "f.cpp", 2, "after");
    std::string text = testenv::ReadFile(logger.CurrentPath());
    EXPECT_EQ(std::string::npos, text.find("before"));
    EXPECT_NE(std::string::npos, text.find("after"));
}

TEST(Logger, MissingFolderFallsBackToStandardOutput) {
    Logger logger("x", 100, false);
    testing::internal::CaptureStdout();
    logger.Reopen((testenv::Root() + "/no/such/folder").c_str(), "x");
    logger.Printf("ERROR", "f.cpp", 7, "lost %d", 5);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("): Unable to open logfile "));
    EXPECT_NE(std::string::npos, out.find("Unable to write to logfile!!!!\n"));
    EXPECT_NE(std::string::npos, out.find("  ERROR f.cpp 7\nlost 5\n"));
    EXPECT_EQ("", logger.CurrentPath());
    logger.Rotate();  // no paths: nothing happens
}

TEST(Logger, MessageIsEchoedToStandardOutput) {
    testing::internal::CaptureStdout();
    LogInfo("echo %d%%", 100);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ("echo 100%\n", out);
}

// Eight writers and one rotation in the middle, made by the entry that passed the maximum:
// every entry is in one of the two files, whole and exactly once.
TEST(Logger, ConcurrentWritersThroughARotationLoseNothing) {
    const int kThreads = 8;
    const int kEntries = 400;
    // Each entry takes about 62 bytes: the file passes the maximum once, well past half way.
    Logger logger("threads", kThreads * kEntries * 40, false);
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&logger, t] {
            for (int i = 0; i < kEntries; ++i) {
                logger.Printf("INFO", "w.cpp", t, "entry %d %d end", t, i);
            }
        });
    }
    for (std::thread& w : writers) w.join();
    EXPECT_GT(SizeOf(logger.PreviousPath()), 0);

    std::string text =
        testenv::ReadFile(logger.PreviousPath()) + testenv::ReadFile(logger.CurrentPath());
    std::regex header(kHeaderPattern);
    std::regex body("entry ([0-9]+) ([0-9]+) end");
    std::set<std::pair<int, int>> seen;
    std::vector<std::string> lines = Lines(text);
    size_t i = 0;
    while (i < lines.size()) {
        if (lines[i].empty()) {
            ++i;
            continue;
        }
        ASSERT_TRUE(std::regex_match(lines[i], header)) << lines[i];
        ASSERT_LT(i + 1, lines.size());
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i + 1], m, body)) << lines[i + 1];
        EXPECT_TRUE(seen.insert({std::stoi(m[1]), std::stoi(m[2])}).second);
        i += 2;
    }
    EXPECT_EQ(static_cast<size_t>(kThreads * kEntries), seen.size());
}

// A thread that hands its entries off goes on while the file is held by another writer (a slow
// disk); its entries reach the file once that writer is done, in the order they were made,
// before the entry of a thread that writes for itself afterwards.
TEST(Logger, AThreadHandingItsEntriesOffNeverWaitsOnTheFile) {
    const size_t mark = testenv::LogMark();
    const int kEntries = 50;
    std::promise<void> handedOff;
    std::future<void> done = handedOff.get_future();
    std::thread loop;
    {
        std::unique_lock<std::recursive_mutex> slowDisk = HoldLogFileForTests();
        loop = std::thread([&handedOff] {
            LogWithoutWaiting(true);
            for (int i = 0; i < kEntries; ++i) LogInfo("handed off %d", i);
            LogWithoutWaiting(false);
            handedOff.set_value();
        });
        EXPECT_EQ(std::future_status::ready, done.wait_for(std::chrono::seconds(30)));
        // Nothing is in the file while its writer is held.
        EXPECT_FALSE(FlushHandedOffLog(100));
    }
    loop.join();
    LogInfo("written by itself");
    ASSERT_TRUE(FlushHandedOffLog(10000));
    const std::string log = testenv::LogSince(mark);
    size_t at = 0;
    for (int i = 0; i < kEntries; ++i) {
        const size_t next = log.find("\nhanded off " + std::to_string(i) + "\n", at);
        ASSERT_NE(std::string::npos, next) << i << "\n" << log;
        at = next + 1;
    }
    EXPECT_LT(at, log.find("\nwritten by itself\n")) << log;
    EXPECT_EQ(1, testenv::CountOf(log, "handed off 7\n")) << log;
}

// 40,000 like lines of one source in a moment (a flood of pings with long fields) leave the
// warning before them in the log, cost a bounded number of bytes, and keep their first line.
TEST(Logger, AFloodOfLikeLinesKeepsTheEarlierWarningAndBoundsTheLogsGrowth) {
    static std::atomic<int64_t> clockMs{5000000};
    SetLogRepeatClock([] { return clockMs.load(); });
    const size_t mark = testenv::LogMark();
    LogWarning("Failed logins for user Ann from 10.0.0.66: further tries are slowed");
    const off_t before = SizeOf(testenv::LogFilePath());
    const std::string field(500, 'x');
    testing::internal::CaptureStdout();
    const int floodLine = __LINE__ + 1;
    for (int i = 0; i < 40000; ++i) LogInfo("PingEvent: BldgRoom: %s %d", field.c_str(), i);
    const std::string echoed = testing::internal::GetCapturedStdout();
    LogWarning("another warning after the flood");
    const off_t grown = SizeOf(testenv::LogFilePath()) - before;
    // Each line is about 570 bytes: all of them would be 22 MB. The source writes its burst.
    EXPECT_LT(grown, LogRepeatTiming().burstBytes + 16 * 1024);
    const std::string log = testenv::LogSince(mark);
    EXPECT_EQ(1, testenv::CountOf(
                     log, "\nFailed logins for user Ann from 10.0.0.66: further tries are slowed"));
    EXPECT_EQ(1, testenv::CountOf(log, "\nPingEvent: BldgRoom: " + field + " 0\n"));
    EXPECT_EQ(1, testenv::CountOf(log, "\nanother warning after the flood"));
    const int written = testenv::CountOf(log, "\nPingEvent: BldgRoom: ");
    EXPECT_GT(written, 50);
    EXPECT_EQ(written, testenv::CountOf(echoed, "PingEvent: BldgRoom: ")) << "nor echoed";

    // Once a minute has passed, the next entry of any source comes after the count of the lines
    // left out, an entry of the flood's own level, file and line.
    clockMs += 60000;
    LogError("a later error");
    SetLogRepeatClock(nullptr);
    const std::string later = testenv::LogSince(mark);
    const std::string summary = "  INFO logger_test.cpp " + std::to_string(floodLine) +
                                "\n... and " + std::to_string(40000 - written) + " like lines\n[";
    const size_t said = later.find(summary);
    ASSERT_NE(std::string::npos, said) << later.substr(later.size() - 2000);
    EXPECT_LT(said, later.find("\na later error"));
}

}  // namespace
