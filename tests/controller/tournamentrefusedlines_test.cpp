/*
 * Checks how refused input lines are reported: the first few are logged singly, the total as a
 * summary, and a user message points to the log. The log tests take a mark first and read back
 * what was written after it, so earlier log text cannot satisfy them.
 */
#include "controller/tournamentrefusedlines.h"

#include <gtest/gtest.h>

#include <string>

#include "testlib/testfiles.h"

namespace {

TEST(TournamentRefusedLines, LogsTheFirstRefusalsAndCountsThemAll) {
    const size_t mark = testenv::LogMark();
    TournamentRefusedLines refusals("Sample file a.csv");
    for (int i = 1; i <= TournamentRefusedLines::kLogged + 2; ++i) {
        refusals.Refuse(10 * i, "no round time", "line " + std::to_string(i) + "\r\n");
    }
    EXPECT_EQ(TournamentRefusedLines::kLogged + 2, refusals.Count());
    refusals.LogCount(refusals.Count(), 70);

    const std::string log = testenv::LogSince(mark);
    for (int i = 1; i <= TournamentRefusedLines::kLogged + 2; ++i) {
        const std::string line = "Sample file a.csv: line " + std::to_string(10 * i) +
                                 " refused (no round time): line " + std::to_string(i);
        EXPECT_EQ(i <= TournamentRefusedLines::kLogged, log.find(line) != std::string::npos)
            << line;
    }
    EXPECT_NE(std::string::npos, log.find("Sample file a.csv: 7 of 70 lines refused")) << log;
}

TEST(TournamentRefusedLines, NoRefusalLogsNoCount) {
    const size_t mark = testenv::LogMark();
    // A count of 0 must leave no trace of the file name in the log.
    TournamentRefusedLines("Sample file b.csv").LogCount(0, 12);
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find("Sample file b.csv"));
}

TEST(TournamentRefusedLines, MessageSendsTheUserToTheLog) {
    EXPECT_EQ("3 of 40 lines were refused; the log names the first ones.",
              TournamentRefusedLines::Message(3, 40));
}

}  // namespace
