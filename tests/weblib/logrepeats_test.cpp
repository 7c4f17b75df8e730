#include "weblib/logrepeats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int64_t gNowMs = 0;
int64_t FakeNow() { return gNowMs; }

class LogRepeatsTest : public testing::Test {
  protected:
    void SetUp() override {
        gNowMs = 1000000;
        LogRepeatTiming timing;
        timing.burstBytes = 1000;
        timing.refillBytesPerMinute = 600;
        timing.summaryEveryMs = 60000;
        repeats_.SetTiming(timing);
    }

    // Offers count entries of bytes from file:line; how many were written.
    int Offer(const char* level, const char* file, int line, int count, size_t bytes = 100) {
        int written = 0;
        for (int i = 0; i < count; ++i) {
            written += repeats_.Admit(level, file, line, bytes, &owed_) ? 1 : 0;
        }
        return written;
    }

    LogRepeats repeats_{FakeNow};
    std::vector<LogRepeatSummary> owed_;
};

// A source writes its burst, then holds its entries back for a period; the count is owed once
// the period is over and goes out before the next entry of any source. Then the source writes
// what its share took in meanwhile, and holds back again.
TEST_F(LogRepeatsTest, ASourcePastItsShareHoldsBackForAPeriodThenSaysHowMany) {
    EXPECT_EQ(10, Offer("INFO", "pingmsgservlet.cpp", 30, 5000));
    EXPECT_TRUE(owed_.empty());
    gNowMs += 59999;
    EXPECT_EQ(0, Offer("INFO", "pingmsgservlet.cpp", 30, 10)) << "the stretch goes on";
    EXPECT_TRUE(repeats_.TakeOwed(false).empty()) << "its period is not over yet";
    gNowMs += 1;
    EXPECT_EQ(1, Offer("INFO", "roomcheckin.cpp", 131, 1));
    ASSERT_EQ(1u, owed_.size());
    EXPECT_EQ("INFO", owed_[0].level);
    EXPECT_EQ("pingmsgservlet.cpp", owed_[0].file);
    EXPECT_EQ(30, owed_[0].line);
    EXPECT_EQ(5000, owed_[0].count);
    // A minute took in 600 bytes: six more entries, then the next stretch.
    owed_.clear();
    EXPECT_EQ(6, Offer("INFO", "pingmsgservlet.cpp", 30, 12));
    EXPECT_TRUE(owed_.empty());
    gNowMs += 60000;
    const std::vector<LogRepeatSummary> late = repeats_.TakeOwed(false);
    ASSERT_EQ(1u, late.size());
    EXPECT_EQ(6, late[0].count);
    EXPECT_TRUE(repeats_.TakeOwed(true).empty()) << "each stretch is summarised once";
    // A quiet source's share fills up again, to its burst and no more.
    gNowMs += 10 * 60000;
    EXPECT_EQ(10, Offer("INFO", "pingmsgservlet.cpp", 30, 20));
}

// Every source has a share of its own: a flood of one kind, of any level, hides nothing of
// another, and the first entry of a window is written whatever its size.
TEST_F(LogRepeatsTest, EverySourceKeepsItsOwnShare) {
    EXPECT_EQ(10, Offer("INFO", "httpservletrequest.cpp", 87, 100000));
    const struct {
        const char* level;
        const char* file;
        int line;
        size_t bytes;
        int offered;
        int written;
    } cases[] = {
        {"WARNING", "loginservlet.cpp", 170, 100, 3, 3},
        {"WARNING", "loginservlet.cpp", 171, 100, 30, 10},
        {"ERROR", "database.cpp", 88, 4000, 2, 1},
        {"CRITICAL", "httpserver.cpp", 873, 100, 1, 1},
        {"INFO", "httpservletrequest.cpp", 88, 500, 3, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.written, Offer(c.level, c.file, c.line, c.offered, c.bytes))
            << c.file << ":" << c.line;
    }
    // At the end of the process every count is owed, each by its own source and level.
    const std::vector<LogRepeatSummary> owed = repeats_.TakeOwed(true);
    ASSERT_EQ(4u, owed.size());
    EXPECT_EQ("INFO", owed[0].level);
    EXPECT_EQ(99990, owed[0].count);
    EXPECT_EQ("WARNING", owed[1].level);
    EXPECT_EQ(20, owed[1].count);
    EXPECT_EQ("ERROR", owed[2].level);
    EXPECT_EQ(1, owed[2].count);
    EXPECT_EQ(88, owed[3].line);
    EXPECT_EQ(1, owed[3].count);
}

// However many sources log, the counts stay bounded: sources that owe nothing and whose window
// is over make room, and past the bound an entry is written as it is.
TEST_F(LogRepeatsTest, SourcesFollowedAreBounded) {
    std::vector<std::string> files;
    for (size_t i = 0; i < LogRepeats::kMaxSources + 10; ++i) {
        files.push_back("file" + std::to_string(i) + ".cpp");
    }
    for (const std::string& file : files) EXPECT_EQ(1, Offer("INFO", file.c_str(), 1, 1));
    // The last ten were not followed: they are never held back.
    EXPECT_EQ(20, Offer("INFO", files.back().c_str(), 1, 20, 900));
    gNowMs += 60000;
    EXPECT_EQ(10, Offer("INFO", "new.cpp", 1, 20));
    EXPECT_EQ(10u, repeats_.TakeOwed(true).front().count);
}

}  // namespace
