/*
 * Checks schedule entries alone, through their constructor, team slots and grid texts, and then in
 * the shared registry that orders them by time and room. A reload is played through as a sweep:
 * mark all entries, unmark those found again, remove the rest. The registry holds pointers to
 * entries on the tests' own stacks and does not destroy what it removes, so a test that adds
 * entries must empty the registry before it returns.
 */
#include "support/scheduleinfo.h"

#include <gtest/gtest.h>

#include <ctime>

#include "testlib/testfiles.h"

namespace {

// Works in local time, as the grid text does, so the expected texts do not depend on the machine's
// time zone. struct tm counts years from 1900 and months from 0, so March 2009 becomes 109 and 2.
// The -1 leaves it to mktime to work out daylight saving.
int64_t LocalTime(int year, int month, int day, int hour, int minute) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&t));
}

ScheduleInfo MakeEntry(int64_t time, const std::string& room, std::vector<std::string> stats = {}) {
    return ScheduleInfo(time, "Spring", "Senior", room, "1", {"Ants", "Bees", "Cats", "Extra"},
                        {"Quizmaster", "Judge", "Keeper"}, stats);
}

TEST(ScheduleInfo, ConstructorTakesThreeTeamsAndTheOfficialsInOrder) {
    ScheduleInfo entry = MakeEntry(0, "R1", {"Open"});
    EXPECT_EQ("Ants", entry.GetTeam(0));
    EXPECT_EQ("Cats", entry.GetTeam(2));
    EXPECT_EQ("", entry.GetTeam(3));
    EXPECT_EQ("Quizmaster", entry.GetQuizmaster());
    EXPECT_EQ("Judge", entry.GetContentJudge());
    EXPECT_EQ("Keeper", entry.GetScorekeeper());
    EXPECT_FALSE(entry.IsMarked());
    ScheduleInfo sparse(0, "T", "D", "R", "1", {"Only"}, {}, {});
    EXPECT_EQ("Only", sparse.GetTeam(0));
    EXPECT_EQ("", sparse.GetTeam(1));
    EXPECT_EQ("", sparse.GetScorekeeper());
}

// Slots 0 to 4 are filled from the front and names beyond the fifth are dropped. A shorter list
// overwrites only as many slots as it has names, so {"X"} leaves "2" in slot 1.
TEST(ScheduleInfo, SetTeamsTakesAtMostFiveAndKeepsTheRest) {
    ScheduleInfo entry = MakeEntry(0, "R1");
    entry.SetTeams({"1", "2", "3", "4", "5", "6", "7"});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(std::to_string(i + 1), entry.GetTeam(i));
    entry.SetTeams({"X"});
    EXPECT_EQ("X", entry.GetTeam(0));
    EXPECT_EQ("2", entry.GetTeam(1));
}

TEST(ScheduleInfo, TeamIndexOutsideFiveLogsCriticalAndChangesNothing) {
    ScheduleInfo entry = MakeEntry(0, "R1");
    size_t mark = testenv::LogMark();
    entry.SetTeam(5, "Ghost");
    EXPECT_EQ("", entry.GetTeam(-1));
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("\nIllegal team # 5")) << log;
    EXPECT_NE(std::string::npos, log.find("\nIllegal team # -1")) << log;
}

TEST(ScheduleInfo, TextsForTheScheduleGrid) {
    EXPECT_EQ("03/07/2009 09:05", MakeEntry(LocalTime(2009, 3, 7, 9, 5), "R1").GetRoundTimeText());
    EXPECT_EQ("12/31/2010 23:59",
              MakeEntry(LocalTime(2010, 12, 31, 23, 59), "R1").GetRoundTimeText());
    EXPECT_EQ("", MakeEntry(0, "R1").GetStatsText());
    EXPECT_EQ("\"Open\"", MakeEntry(0, "R1", {"Open"}).GetStatsText());
    EXPECT_EQ("\"Open\",\"Senior Teams\"",
              MakeEntry(0, "R1", {"Open", "Senior Teams"}).GetStatsText());
}

TEST(ScheduleInfo, ReloadSweepKeepsTheEntriesTheFileBroughtBack) {
    ScheduleInfo::Init();
    ScheduleInfo a = MakeEntry(100, "R1");
    ScheduleInfo b = MakeEntry(200, "R1");
    ScheduleInfo c = MakeEntry(100, "R2");
    for (ScheduleInfo* e : {&a, &b, &c}) ScheduleInfo::Add(e);

    ScheduleInfo::MarkAll();
    // Entry b at time 200 is not looked up, so it keeps its mark and the sweep takes it out.
    // Entries a and c are updated in place.
    for (auto [time, room] : {std::pair<int64_t, const char*>{100, "R2"}, {100, "R1"}}) {
        ScheduleInfo* found = ScheduleInfo::Find(time, room);
        ASSERT_NE(nullptr, found);
        found->SetRound("2");
        found->SetMark(false);
    }
    ScheduleInfo::RemoveMarked();

    EXPECT_EQ(&a, ScheduleInfo::GetAt(0));
    EXPECT_EQ(&c, ScheduleInfo::GetAt(1));
    EXPECT_EQ(nullptr, ScheduleInfo::GetAt(2));
    EXPECT_EQ("2", a.GetRound());
    EXPECT_EQ(200, b.GetRoundTime());  // taken out, not destroyed
    EXPECT_EQ(&c, ScheduleInfo::FindByTDRR("Spring", "Senior", "R2", "2"));
    EXPECT_EQ(nullptr, ScheduleInfo::FindByTDRR("spring", "Senior", "R2", "2"));
    ScheduleInfo::Remove(100, "R1");
    ScheduleInfo::Remove(100, "R2");
    EXPECT_EQ(nullptr, ScheduleInfo::GetAt(0));
}

// The search is strictly later than the given time: from 500 it skips both entries at 500 and
// finds the one at 900. Among equal times the one added first wins.
TEST(ScheduleInfo, NextInRoomTakesTheFirstOfEqualTimes) {
    ScheduleInfo::Init();
    ScheduleInfo first = MakeEntry(500, "R1");
    ScheduleInfo second = MakeEntry(500, "R1");
    ScheduleInfo later = MakeEntry(900, "R1");
    for (ScheduleInfo* e : {&later, &first, &second}) ScheduleInfo::Add(e);
    EXPECT_EQ(&first, ScheduleInfo::FindNextInRoom("R1", 0));
    EXPECT_EQ(&later, ScheduleInfo::FindNextInRoom("R1", 500));
    // Nothing is unmarked in between, so this empties the registry.
    ScheduleInfo::MarkAll();
    ScheduleInfo::RemoveMarked();
    EXPECT_EQ(nullptr, ScheduleInfo::GetAt(0));
}

}  // namespace
