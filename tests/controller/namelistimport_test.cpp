/*
 * Imports name list files into a model and the schedule registry, then checks both along with the
 * digest and the progress calls. Rows that begin with an exact round time stamp become
 * ScheduleInfo entries; other rows add a quizzer to a team. The caller keeps the digest between
 * calls, and ImportNameList uses it to skip a file that has not changed. The registry outlives a
 * single test, so tests note their round times in scheduled_ and TearDown removes those entries.
 */
#include "controller/namelistimport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <ctime>

#include "controller/recordingprogress.h"
#include "model/genericmodel.h"
#include "model/modeltestsupport.h"
#include "support/scheduleinfo.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/misc.h"

namespace {

using controllertest::RecordingProgress;
using modeltest::ScopedSettings;

// Gives the time in the zone of the machine, as RoundTimeOfStamp is expected to. The tm_isdst of
// -1 lets mktime choose, so winter and summer dates both come out right.
int64_t LocalTime(int year, int month, int day, int hour, int minute) {
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&when));
}

class NameListImportTest : public testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        folder_ = testenv::WorkFolder() + "/import" + std::to_string(++counter) + "/";
        ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
    }
    void TearDown() override {
        // The registry never owns its entries.
        for (int64_t time : scheduled_) {
            // The entry is looked up before it is removed, since afterwards the registry could no
            // longer give the pointer to delete. If the import never added it, Find gives null and
            // delete does nothing.
            ScheduleInfo* entry = ScheduleInfo::Find(time, "B");
            ScheduleInfo::Remove(time, "B");
            delete entry;
        }
    }

    void WriteList(const std::string& text) {
        ASSERT_TRUE(testenv::WriteFile(folder_ + "namelist.0", text));
    }

    ScopedSettings settings_{"[RallyHall]\n"};
    GenericModel model_;
    std::string folder_;
    // Round times of entries expected in room "B". A test adds its time before importing, so the
    // entry is removed even when an assertion ends the test early.
    std::vector<int64_t> scheduled_;
};

TEST_F(NameListImportTest, NameRowsFillTheListsAndScheduleRowsTheRegistry) {
    const int64_t nineThirty = LocalTime(2011, 2, 5, 9, 30);
    scheduled_.push_back(nineThirty);
    // Mixes CRLF and plain line ends, a blank line, spaces around fields and doubled quotes. The
    // last row has a space where a stamp needs a dash, so it counts as a team name.
    const std::string list =
        "\"2011-02-05-09:30:00.000000\",Spring,Senior,B,3,Red,Blue,Gold,JS,KL,MN,Top Scorers\r\n"
        "\r\n"
        "  Red , \"Smith, \"\"Jo\"\"\"  \r\n"
        "Red,Ann\n"
        "Blue,Bo\n"
        "2011-02-05 09:30:00.000000,Cy\n";
    WriteList(list);
    std::string digest;
    RecordingProgress progress;
    ASSERT_TRUE(ImportNameList(model_, folder_, &digest));
    // The digest is taken over the whole file as it stands, before any trimming.
    EXPECT_EQ(digest, MD5Hex(list));

    EXPECT_EQ(model_.GetTeamNameList(),
              (std::vector<std::string>{"", "Red", "Blue", "2011-02-05 09:30:00.000000"}));
    EXPECT_EQ(model_.GetNameListQuizzers("Red"),
              (std::vector<std::string>{"Smith, \"Jo\"", "Ann"}));
    EXPECT_EQ(model_.GetNameListQuizzers("2011-02-05 09:30:00.000000"),
              (std::vector<std::string>{"Cy"}));

    ScheduleInfo* entry = ScheduleInfo::Find(nineThirty, "B");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetTournament(), "Spring");
    EXPECT_EQ(entry->GetDivision(), "Senior");
    EXPECT_EQ(entry->GetRound(), "3");
    EXPECT_EQ(entry->GetTeam(0), "Red");
    EXPECT_EQ(entry->GetTeam(1), "Blue");
    EXPECT_EQ(entry->GetTeam(2), "Gold");
    EXPECT_EQ(entry->GetQuizmaster(), "JS");
    EXPECT_EQ(entry->GetContentJudge(), "KL");
    EXPECT_EQ(entry->GetScorekeeper(), "MN");
    EXPECT_EQ(entry->GetStats(), (std::vector<std::string>{"Top Scorers"}));

    ASSERT_GE(progress.calls.size(), 3u);
    // The range of 6 counts every line, the blank one included.
    EXPECT_EQ(progress.calls.front(), "Begin Importing Name Lists | Importing Name Lists file | 6");
    EXPECT_EQ(progress.calls[1], "Update 1 Retrieving NameList and Schedules (1/6)");
    EXPECT_EQ(progress.calls.back(), "End");
}

TEST_F(NameListImportTest, ALaterListUpdatesTheScheduledQuizOfThatTimeAndRoom) {
    const int64_t nineThirty = LocalTime(2011, 2, 5, 9, 30);
    scheduled_.push_back(nineThirty);
    std::string digest;
    WriteList("2011-02-05-09:30:00.000000,Spring,Senior,B,3,Red,Blue,Gold,JS,KL,MN,Top Scorers\n");
    ASSERT_TRUE(ImportNameList(model_, folder_, &digest));
    ScheduleInfo* first = ScheduleInfo::Find(nineThirty, "B");
    ASSERT_NE(first, nullptr);

    // Seconds and fraction are not part of the round time.
    WriteList("2011-02-05-09:30:59.999999,Fall,Junior,B,4,Teal,,Plum,AA,BB,CC,One,Two,,Three\n");
    ASSERT_TRUE(ImportNameList(model_, folder_, &digest));
    // The same pointer proves that the entry was changed in place, so pointers held elsewhere stay
    // valid.
    EXPECT_EQ(ScheduleInfo::Find(nineThirty, "B"), first) << "updated, not added";
    EXPECT_EQ(first->GetTournament(), "Fall");
    EXPECT_EQ(first->GetDivision(), "Junior");
    EXPECT_EQ(first->GetRound(), "4");
    EXPECT_EQ(first->GetTeam(0), "Teal");
    EXPECT_EQ(first->GetTeam(1), "");
    EXPECT_EQ(first->GetTeam(2), "Plum");
    EXPECT_EQ(first->GetQuizmaster(), "AA");
    // The titles end at the first empty field, so "Three" is not taken.
    EXPECT_EQ(first->GetStats(), (std::vector<std::string>{"One", "Two"}));
}

TEST_F(NameListImportTest, AnUnchangedFileImportsNothing) {
    WriteList("Red,Ann\n");
    std::string digest;
    ASSERT_TRUE(ImportNameList(model_, folder_, &digest));
    // Serves as a marker: an import that really ran would clear the lists and lose this name.
    model_.AddTeamName("Added Since");
    RecordingProgress progress;
    const std::string before = digest;
    ASSERT_TRUE(ImportNameList(model_, folder_, &digest));
    EXPECT_EQ(digest, before);
    EXPECT_EQ(model_.GetTeamNameList(), (std::vector<std::string>{"", "Red", "Added Since"}));
    EXPECT_TRUE(progress.calls.empty());

    // The digest is compared without regard to letter case.
    std::string upper = before;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    ASSERT_TRUE(ImportNameList(model_, folder_, &upper));
    EXPECT_EQ(model_.GetTeamNameList().back(), "Added Since");
}

TEST_F(NameListImportTest, ACancelledImportKeepsWhatWasReadAndItsDigestIsNotStored) {
    WriteList("Red,Ann\nBlue,Bo\nGold,Cy\n");
    model_.AddTeamName("Old");
    std::string digest;
    RecordingProgress progress;
    // The import stops after the first row. The old names are already gone by then, so the list
    // holds only Red, and the call still returns true.
    progress.cancelAt = 2;
    ASSERT_TRUE(ImportNameList(model_, folder_, &digest));
    // Had the digest been stored, the next call would take the file for unchanged and Blue and
    // Gold would never be read.
    EXPECT_EQ(digest, "");
    EXPECT_EQ(model_.GetTeamNameList(), (std::vector<std::string>{"", "Red"}));

    progress.cancelAt = 0;
    ASSERT_TRUE(ImportNameList(model_, folder_, &digest));
    EXPECT_EQ(model_.GetTeamNameList(), (std::vector<std::string>{"", "Red", "Blue", "Gold"}));
}

TEST_F(NameListImportTest, AMissingFileIsLoggedAndChangesNothing) {
    model_.AddTeamName("Kept");
    std::string digest = "abc";
    size_t mark = testenv::LogMark();
    EXPECT_FALSE(ImportNameList(model_, folder_, &digest));
    EXPECT_NE(
        testenv::LogSince(mark).find("Unable to open namelist.0 file 2\n" + folder_ + "namelist.0"),
        std::string::npos);
    // The digest of the last good import survives a failed one.
    EXPECT_EQ(digest, "abc");
    EXPECT_EQ(model_.GetTeamNameList(), (std::vector<std::string>{"", "Kept"}));
}

TEST(RoundTimeStamp, OnlyTheExactFormGivesARoundTime) {
    // Each refused form differs from the accepted one in a single respect: the dash before the
    // hour, the length of the fraction, the point before it, or the date separators.
    struct Case {
        const char* field;
        bool stamp;
    } cases[] = {
        {"2011-02-05-09:30:00.000000", true},  {"2011-02-05 09:30:00.000000", false},
        {"2011-02-05-09:30:00.00000", false},  {"2011-02-05-09:30:00,000000", false},
        {"2011/02/05-09:30:00.000000", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsRoundTimeStamp(c.field), c.stamp) << c.field;
    EXPECT_EQ(RoundTimeOfStamp("2011-02-05-09:30:00.000000"), LocalTime(2011, 2, 5, 9, 30));
    // The 42 seconds and the fraction are dropped, and a July date covers daylight saving time
    // where the zone has it.
    EXPECT_EQ(RoundTimeOfStamp("2011-07-05-14:05:42.123456"), LocalTime(2011, 7, 5, 14, 5));
    EXPECT_EQ(RoundTimeOfStamp("2011-02-05 09:30:00.000000"), 0);
    // The digits fit the form but name no real day, so the test asks only that no positive time
    // comes out.
    EXPECT_LE(RoundTimeOfStamp("0000-00-00-00:00:00.000000"), 0);
}

}  // namespace
