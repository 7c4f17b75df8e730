/*
 * Drives the import, loading, export, generation and conversion of quiz schedules through real
 * files. A test writes CSV text to a chosen file, hands it to TournamentSchedules and then looks
 * at the ScheduleInfo registry, at the namesched.* copies in the data folder and at the log. The
 * registry and the folder outlive a single call, so a test that loads several files in a row
 * either empties the registry in between or relies on the import to sweep it. Loops that search
 * the log take a mark before each call, so an earlier pass cannot satisfy a later check.
 */
#include "controller/tournamentschedules.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "controller/tournamentfixture.h"
#include "controller/tournamenttestsupport.h"
#include "support/csvfield.h"
#include "support/database.h"
#include "support/scheduleinfo.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "support/usernotifier.h"
#include "testlib/readmeexample.h"
#include "testlib/scopedtimezone.h"
#include "testlib/testfiles.h"
#include "weblib/misc.h"

namespace {

using tournamenttest::Tournament;

// Splits at line feeds only: a carriage return would stay at the end of its line, and a final line
// feed adds no empty last line, so the size of the result is the number of lines written.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Walks the registry by index until it gives null, so the result shows the number of quizzes and
// their order as well as the rooms. A room appears once for each quiz held in it.
std::vector<std::string> ScheduleRooms() {
    std::vector<std::string> rooms;
    for (int i = 0; ScheduleInfo::GetAt(i) != nullptr; ++i) {
        rooms.push_back(ScheduleInfo::GetAt(i)->GetRoom());
    }
    return rooms;
}

// Builds the twelve fields 0 to 11 of a schedule row: time in 0, room in 3, teams in 5 to 7 with
// the third left empty, officials in 8 to 10 and a statistic in 11. The arguments go in as raw CSV
// text, so a quote inside the room must come already doubled, and extra must begin with its own
// comma to start field 12. The row ends with a carriage return and a line feed.
std::string Row(const std::string& time, const std::string& room, const std::string& extra = "") {
    return "\"" + time + "\",\"T\",\"D\",\"" + room +
           "\",\"R1\",\"Eagles\",\"Hawks\",\"\",\"QM\"," + "\"CJ\",\"SK\",\"Prelims\"" + extra +
           "\r\n";
}

// Gives rows of two fields that end with a line feed alone, so a file that joins these to schedule
// rows mixes both line endings.
std::string NameRows(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "\"Eagles\",\"Quizzer " + std::to_string(i) + "\"\n";
    return text;
}

// The README's example schedule file.
std::vector<std::string> ReadmeScheduleExample() {
    return testenv::ReadmeExampleAfter("A schedule file for a small tournament");
}

// Answers every progress update with "abort" from the given value on.
class AbortingProgress : public ProgressSink {
  public:
    // The object registers itself as the process-wide sink and its destructor sets the sink to
    // null, not to an earlier one. It must therefore live in a scope that encloses just the call
    // to be aborted, and two of them must not overlap.
    explicit AbortingProgress(int abortAt) : abortAt_(abortAt) { SetProgressSink(this); }
    ~AbortingProgress() override { SetProgressSink(nullptr); }
    void Begin(const std::string&, const std::string&, int) override {}
    // True means go on. With abortAt 1, an update of 0 continues and an update of 1 stops the
    // work.
    bool Update(int value, const std::string&) override { return value < abortAt_; }
    void End() override {}

  private:
    int abortAt_;
};

// Members are built in this order: the time zone stands before the tournament is made and is
// released after the tournament is gone. Each test gets its own instance, so source_ is worked out
// anew from the test's root folder.
class TournamentSchedulesTest : public ::testing::Test {
  protected:
    testenv::ScopedTimeZone zone_{"America/Chicago"};
    Tournament tournament_;
    std::string source_ = testenv::Root() + "/chosen.csv";
};

TEST_F(TournamentSchedulesTest, ImportLoadsEveryLineAndSweepsQuizzesTheNewFileDrops) {
    // Three quizzes in two rooms: a quiz is known by its time and room together, so Room 1 is
    // expected twice. The name rows show that lines of the other kind in the same file do not
    // disturb the schedule.
    const std::string first = Row("2006-06-01-08:00:00.000000", "Room 1") +
                              Row("2006-06-01-08:00:00.000000", "Room 2") +
                              Row("2006-06-01-08:30:00.000000", "Room 1") + NameRows(10);
    ASSERT_TRUE(testenv::WriteFile(source_, first));
    ASSERT_TRUE(TournamentSchedules::ImportScheduleCsv(source_));
    EXPECT_EQ((std::vector<std::string>{"Room 1", "Room 2", "Room 1"}), ScheduleRooms());
    // The copy in the data folder must match byte for byte, with both kinds of line ending kept.
    EXPECT_EQ(first, testenv::ReadFile(GetDataFolder() + "namesched.src"));

    // The second file drops the 08:00 quiz of room 2.
    const std::string second = Row("2006-06-01-08:00:00.000000", "Room 1") +
                               Row("2006-06-01-08:30:00.000000", "Room 1") + NameRows(2);
    ASSERT_TRUE(testenv::WriteFile(source_, second));
    ASSERT_TRUE(TournamentSchedules::ImportScheduleCsv(source_));
    // The two entries left are Room 1 at 08:00 and at 08:30. An import that only added or updated
    // rows would still list Room 2 here.
    EXPECT_EQ((std::vector<std::string>{"Room 1", "Room 1"}), ScheduleRooms());
    // The file in use until now moves to namesched.prev before the new one takes its name, so one
    // step back stays possible.
    EXPECT_EQ(first, testenv::ReadFile(GetDataFolder() + "namesched.prev"));
    EXPECT_EQ(second, testenv::ReadFile(GetDataFolder() + "namesched.src"));
}

TEST_F(TournamentSchedulesTest, ACancelledImportChangesNeitherTheScheduleNorItsFile) {
    const std::string first =
        Row("2006-06-01-08:00:00.000000", "Room 1") + Row("2006-06-01-08:00:00.000000", "Room 2");
    ASSERT_TRUE(testenv::WriteFile(source_, first));
    ASSERT_TRUE(TournamentSchedules::ImportScheduleCsv(source_));

    ASSERT_TRUE(testenv::WriteFile(source_, Row("2006-06-01-09:00:00.000000", "Room 3") +
                                                Row("2006-06-01-09:30:00.000000", "Room 3") +
                                                Row("2006-06-01-10:00:00.000000", "Room 3")));
    // Starts with the opposite of the expected result, so the check fails if the import returns
    // without setting it.
    ScheduleImport outcome = ScheduleImport::kImported;
    {
        // The inner block ends the sink's life right after the aborted call. The file has three
        // rows and the sink stops at value 1, which agrees with the numbers 1 and 3 in the message
        // looked for below.
        AbortingProgress abort(1);
        EXPECT_FALSE(TournamentSchedules::ImportScheduleCsv(source_, &outcome));
    }
    EXPECT_EQ(ScheduleImport::kIncomplete, outcome);
    EXPECT_NE(std::string::npos, testenv::LogText().find("Invalid/bad load of schedule file 1 3"));
    // The old quizzes must be there and Room 3 must not, even though the load had already begun
    // when it was stopped.
    EXPECT_EQ((std::vector<std::string>{"Room 1", "Room 2"}), ScheduleRooms());
    EXPECT_EQ(first, testenv::ReadFile(GetDataFolder() + "namesched.src"));
    // An import that gives up must also remove its working copy, so that no half-finished file
    // stays beside the one in use.
    EXPECT_FALSE(testenv::FileExists(GetDataFolder() + "namesched.next"));
}

TEST_F(TournamentSchedulesTest, AFileWithoutAScheduleLineIsRefusedAndTheScheduleStays) {
    const std::string good = Row("2006-06-01-08:00:00.000000", "Room 1") + NameRows(2);
    ASSERT_TRUE(testenv::WriteFile(source_, good));
    ASSERT_TRUE(TournamentSchedules::ImportScheduleCsv(source_));
    // Gives the previous file a known text of its own. A refused import that had already shifted
    // the files would replace it with the good schedule, and the check in the loop would show
    // that.
    ASSERT_TRUE(testenv::WriteFile(GetDataFolder() + "namesched.prev", "older\n"));

    std::string random;
    // A fixed sequence, so each run sees the same bytes. The remainder is 0 to 250 and the added 1
    // makes the values 1 to 251, so no zero byte occurs: i = 0 gives 14 and i = 1 gives 152. As
    // 251 is prime, the values repeat only after 251 steps, and 3000 steps therefore include line
    // feeds, quotes and bytes above 127.
    for (int i = 0; i < 3000; ++i) random += static_cast<char>((i * 7919 + 13) % 251 + 1);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"random bytes", random},
        {"empty", ""},
        {"names only", NameRows(12)},
        {"a round time of 16 characters", Row("2006-06-01 08:00", "Room 9")},
    };
    // The good schedule is not imported again between the cases, so each refusal must leave the
    // registry and both files as they were for the next case to pass.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testenv::WriteFile(source_, c.text));
        const size_t mark = testenv::LogMark();
        ScheduleImport outcome = ScheduleImport::kImported;
        EXPECT_FALSE(TournamentSchedules::ImportScheduleCsv(source_, &outcome));
        // kNoSchedule is told apart from kIncomplete, the result of a load that was stopped part
        // way.
        EXPECT_EQ(ScheduleImport::kNoSchedule, outcome);
        EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("Schedule file " + source_ +
                                                                  " holds no schedule line"));
        EXPECT_EQ((std::vector<std::string>{"Room 1"}), ScheduleRooms());
        EXPECT_EQ(good, testenv::ReadFile(GetDataFolder() + "namesched.src"));
        EXPECT_EQ("older\n", testenv::ReadFile(GetDataFolder() + "namesched.prev"));
        EXPECT_FALSE(testenv::FileExists(GetDataFolder() + "namesched.next"));
    }
}

// A line meant as a schedule row whose time the rooms would not take is neither a quiz nor a
// team of the name lists: it is counted and logged as refused, the first five of a file each
// with its number and text, and the rest of the file is imported. Rooms take only the whole
// 26-character form, so a shorter time is refused however many of its fields the server could
// read; so is a date the calendar does not have, and a line that starts with a time but lacks
// a field. A two-field name row and a line of fewer fields stay name rows.
TEST_F(TournamentSchedulesTest, AScheduleLineWithABadTimeIsCountedAndLoggedAsRefused) {
    // A row of ten fields: the scorekeeper and the statistics left out.
    auto tenFields = [](const std::string& time) {
        // Stops after field 9 and ends with a line feed alone. It shows that a row too short to be
        // complete is still recognised as meant for the schedule.
        return "\"" + time +
               "\",\"T\",\"D\",\"Room 9\",\"R1\",\"Eagles\",\"Hawks\",\"\",\"QM\",\"CJ\"\n";
    };
    // The form is judged before the calendar: the 30th of February and hour 24 have the full 26
    // characters and so reach the second reason, while the other times already fail on their form.
    const struct {
        std::string line;
        const char* reason;
    } bad[] = {
        {Row("2026-06-01 08:00", "Room 9"), "field 0 is no round time YYYY-MM-DD-hh:mm:ss.000000"},
        {Row("08:00", "Room 9"), "field 0 is no round time YYYY-MM-DD-hh:mm:ss.000000"},
        {Row("", "Room 9"), "field 0 is no round time YYYY-MM-DD-hh:mm:ss.000000"},
        {Row("June 1 2026 8:00 am", "Room 9"),
         "field 0 is no round time YYYY-MM-DD-hh:mm:ss.000000"},
        {Row("1-6-2026 8:00 am", "Room 9"), "field 0 is no round time YYYY-MM-DD-hh:mm:ss.000000"},
        {Row("2026-06-01-08:00:00", "Room 9"),
         "field 0 is no round time YYYY-MM-DD-hh:mm:ss.000000"},
        {Row("Round 1", "Room 9"), "field 0 is no round time YYYY-MM-DD-hh:mm:ss.000000"},
        // 25 characters: the hour without its leading zero.
        {Row("2026-06-01-9:00:00.000000", "Room 9"),
         "field 0 is no round time YYYY-MM-DD-hh:mm:ss.000000"},
        {Row("2026-02-30-08:00:00.000000", "Room 9"),
         "field 0 is no date and time of the calendar"},
        {Row("2026-06-01-24:00:00.000000", "Room 9"),
         "field 0 is no date and time of the calendar"},
        {tenFields("2026-06-01 08:00"), "field 0 is no round time YYYY-MM-DD-hh:mm:ss.000000"},
        {tenFields("2026-06-01-9:00:00.000000"),
         "field 0 is no round time YYYY-MM-DD-hh:mm:ss.000000"},
    };
    // Twelve at present. The counts below are derived from it, so a case can be added to the table
    // without changing them.
    const int badCount = static_cast<int>(std::size(bad));
    // Lines 1 to 4 are good; the bad lines follow from line 5.
    const int firstBad = 5;
    std::string text = Row("2026-06-01-08:00:00.000000", "Room 1") + NameRows(2) +
                       "\"Alpha\",\"Dana Smith\",\"note\"\n";
    for (const auto& b : bad) text += b.line;
    // Good rows after the bad ones prove that the import goes on past a refusal.
    text +=
        Row("2026-06-01-08:30:00.000000", "Room 2") + Row("2028-02-29-08:00:00.000000", "Room 3");
    const int lines = firstBad - 1 + badCount + 2;
    ASSERT_TRUE(testenv::WriteFile(source_, text));

    const size_t mark = testenv::LogMark();
    ScheduleImport outcome = ScheduleImport::kNotRead;
    ScheduleLineCounts counts;
    EXPECT_TRUE(TournamentSchedules::ImportScheduleCsv(source_, &outcome, &counts));
    EXPECT_EQ(ScheduleImport::kImported, outcome);
    // A refused line still counts as a line read, so the counts are 12 refused out of 18 and the
    // import as a whole succeeds.
    EXPECT_EQ(badCount, counts.refused);
    EXPECT_EQ(lines, counts.lines);
    // A leap day is a day of the calendar.
    EXPECT_EQ((std::vector<std::string>{"Room 1", "Room 2", "Room 3"}), ScheduleRooms());

    const std::string log = testenv::LogSince(mark);
    // Only the messages for single lines have the word "line" right after the colon. The closing
    // summary has a number there and is not counted, so twelve refusals must give exactly
    // kLoggedRefusals matches.
    EXPECT_EQ(TournamentSchedules::kLoggedRefusals,
              testenv::CountOf(log, "Schedule file " + source_ + ": line "));
    EXPECT_NE(std::string::npos,
              log.find("Schedule file " + source_ +
                       ": line 5 refused (field 0 is no round time YYYY-MM-DD-hh:mm:ss.000000): "
                       "\"2026-06-01 08:00\",\"T\",\"D\",\"Room 9\""))
        << log;
    EXPECT_EQ(std::string::npos, log.find(": line 4 refused")) << "a name row with a note";
    EXPECT_NE(std::string::npos, log.find(FormatText("Schedule file %s: %d of %d lines refused",
                                                     source_.c_str(), badCount, lines)))
        << log;
    // Refused lines are a matter of the file's content, so an import that succeeds must not log
    // them as errors.
    EXPECT_EQ(std::string::npos, log.find(" ERROR ")) << log;

    // Each bad line alone, so that each is named in the log with its reason.
    for (const auto& b : bad) {
        // The big file logs only the first refusals one by one, so the reasons of the later cases
        // can be seen only when each line is the first of its own file.
        SCOPED_TRACE(b.line);
        ASSERT_TRUE(testenv::WriteFile(source_, b.line));
        const size_t alone = testenv::LogMark();
        // Without this the quizzes loaded above would still be in the registry and the null check
        // below would fail.
        Tournament::EmptyRegistries();
        // The result is the number of lines read, not of quizzes made, hence 1 for a line that is
        // refused.
        EXPECT_EQ(1, TournamentSchedules::LoadSchedules(source_));
        EXPECT_EQ(nullptr, ScheduleInfo::GetAt(0));
        EXPECT_NE(std::string::npos,
                  testenv::LogSince(alone).find(FormatText(": line 1 refused (%s): ", b.reason)))
            << testenv::LogSince(alone);
    }

    // Loading the file again at start-up refuses the same lines.
    ASSERT_TRUE(testenv::WriteFile(source_, text));
    const size_t again = testenv::LogMark();
    // Here too the result is all 18 lines, the refused ones and the name rows included.
    EXPECT_EQ(lines, TournamentSchedules::LoadSchedules(source_));
    EXPECT_NE(std::string::npos,
              testenv::LogSince(again).find(FormatText("%d of %d lines refused", badCount, lines)));
}

// A line longer than one read is copied and loaded as the same number of pieces.
TEST_F(TournamentSchedulesTest, ALineLongerThanOneReadIsImportedWhole) {
    // 40,013 bytes with the quotes, the second field and the line feed. It stands between two
    // schedule rows, so if the reading lost its place within the long line, Room 2 would be lost
    // or the counts would differ.
    const std::string longName = "\"" + std::string(40000, 'n') + "\",\"Quizzer\"\n";
    const std::string text = Row("2006-06-01-08:00:00.000000", "Room 1") + longName +
                             Row("2006-06-01-08:30:00.000000", "Room 2");
    ASSERT_TRUE(testenv::WriteFile(source_, text));
    const size_t mark = testenv::LogMark();
    ScheduleImport outcome = ScheduleImport::kNotRead;
    EXPECT_TRUE(TournamentSchedules::ImportScheduleCsv(source_, &outcome));
    EXPECT_EQ(ScheduleImport::kImported, outcome);
    EXPECT_EQ((std::vector<std::string>{"Room 1", "Room 2"}), ScheduleRooms());
    // Compared in full, because a copy made in pieces could drop or repeat bytes where two pieces
    // meet.
    EXPECT_EQ(text, testenv::ReadFile(GetDataFolder() + "namesched.src"));
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find(" ERROR "))
        << testenv::LogSince(mark);
}

TEST_F(TournamentSchedulesTest, AnUnreadableSourceLeavesTheScheduleInUse) {
    // Written directly, without an import, so any text but this one afterwards means that the
    // failed import touched the file.
    ASSERT_TRUE(testenv::WriteFile(GetDataFolder() + "namesched.src", "kept\n"));
    EXPECT_FALSE(TournamentSchedules::ImportScheduleCsv(testenv::Root() + "/missing.csv"));
    EXPECT_EQ("kept\n", testenv::ReadFile(GetDataFolder() + "namesched.src"));
    // A file that cannot be opened gives 0, while a file with one unusable line gives 1.
    EXPECT_EQ(0, TournamentSchedules::LoadSchedules(testenv::Root() + "/missing.csv"));
}

TEST_F(TournamentSchedulesTest, RowsAreReadByTheirRoundTimeField) {
    struct Case {
        std::string line;
        bool scheduled;
    } cases[] = {
        {Row("2006-06-01-08:00:00.000000", "Room 1"), true},
        // Date, blank, hour and minute: 16 characters, a name row.
        {Row("2006-06-01 08:00", "Room 1"), false},
        {"\"Eagles\",\"Quizzer 1\"\n", false},
        {Row("not a round time at all", "Room 1"), false},
    };
    for (const Case& c : cases) {
        // The first case leaves a quiz behind; it must be gone before the later cases look for an
        // empty registry.
        Tournament::EmptyRegistries();
        ASSERT_TRUE(testenv::WriteFile(source_, c.line));
        // The result is 1 in each case, so it cannot tell a quiz from another row; the registry
        // check that follows does.
        EXPECT_EQ(1, TournamentSchedules::LoadSchedules(source_)) << c.line;
        EXPECT_EQ(c.scheduled, ScheduleInfo::GetAt(0) != nullptr) << c.line;
    }
}

TEST_F(TournamentSchedulesTest,
       ASecondRowOfTheSameTimeAndRoomUpdatesTheFirstAndStatsStopAtField48) {
    std::string extra;
    // Fields 12 .. 60, with names in 13 and 60 only.
    for (int i = 12; i <= 60; ++i) {
        // Each pass adds one quoted field with its leading comma. The empty ones matter because
        // they put the two names at their field numbers.
        extra += ",\"";
        if (i == 13) extra += "Finals";
        if (i == 60) extra += "Too far";
        extra += "\"";
    }
    ASSERT_TRUE(testenv::WriteFile(
        source_, Row("2006-06-01-08:00:00.000000", "Room 1") +
                     "\"2006-06-01-08:00:00.000000\",\"T\",\"D\",\"Room 1\",\"R2\",\"Owls\"," +
                     "\"Crows\",\"Doves\",\"Q\",\"C\",\"S\",\"Prelims\"" + extra + "\n"));
    // Two lines are read but only one entry exists, as time and room match; the values checked
    // below come from the second row.
    EXPECT_EQ(2, TournamentSchedules::LoadSchedules(source_));
    ASSERT_NE(nullptr, ScheduleInfo::GetAt(0));
    EXPECT_EQ(nullptr, ScheduleInfo::GetAt(1));
    ScheduleInfo* entry = ScheduleInfo::GetAt(0);
    EXPECT_EQ("R2", entry->GetRound());
    // Team positions count from 0, so 2 is the third team, which the first row left empty and the
    // second fills from field 7.
    EXPECT_EQ("Doves", entry->GetTeam(2));
    EXPECT_EQ("S", entry->GetScorekeeper());
    // Prelims comes from field 11 and Finals from field 13. The empty field 12 adds no blank name,
    // and the name in field 60 lies beyond the fields that are read.
    EXPECT_EQ((std::vector<std::string>{"Prelims", "Finals"}), entry->GetStats());
}

TEST_F(TournamentSchedulesTest, ExportWritesRowsThatImportBackUnchanged) {
    // The two hard cases of CSV: doubled quotes, which stand for the name Room "A", and a comma
    // within a quoted field. The second row also has a statistic in field 12.
    ASSERT_TRUE(testenv::WriteFile(
        source_, Row("2006-06-01-08:00:00.000000", "Room \"\"A\"\"") +
                     Row("2006-06-02-14:30:00.000000", "Room, B", ",\"Finals\"")));
    ASSERT_EQ(2, TournamentSchedules::LoadSchedules(source_));
    const std::string exported = testenv::Root() + "/exported.csv";
    ASSERT_EQ(0, TournamentSchedules::ExportScheduleCsv(exported));
    // The exported text is compared with the rows that were loaded, so quoting, times and the
    // number of statistics fields must all come back as they went in.
    EXPECT_EQ(Row("2006-06-01-08:00:00.000000", "Room \"\"A\"\"") +
                  Row("2006-06-02-14:30:00.000000", "Room, B", ",\"Finals\""),
              [&] {
                  // The export ends its lines with a line feed alone.
                  std::string text = testenv::ReadFile(exported);
                  std::string crlf;
                  for (char c : text) {
                      // Row ends with a carriage return and a line feed, so the missing carriage
                      // return is put before each line feed to make both sides comparable.
                      if (c == '\n') crlf += '\r';
                      crlf += c;
                  }
                  return crlf;
              }());
    // The folder does not exist, so the file cannot be created, and the failure is reported as -1
    // where success gives 0.
    EXPECT_EQ(-1, TournamentSchedules::ExportScheduleCsv(testenv::Root() + "/no/such/folder/x"));
}

TEST_F(TournamentSchedulesTest, TheTestTournamentMeetsEveryPairOnceInRoundsOfAtMostFiftyRooms) {
    TournamentSchedules::GenerateTestTournament();
    std::vector<std::string> lines = Lines(testenv::ReadFile(GetDataFolder() + "namesched.src"));
    // 100 teams with 5 quizzers each give 500 name rows, and 100 * 99 / 2 = 4950 pairs give one
    // quiz each.
    ASSERT_EQ(500u + 4950u, lines.size());
    EXPECT_EQ("\"Team 0\",\"Quizzer 0-0\"", lines[0]);
    // The quizzer's row is team * 5 + quizzer, so the last one is 99 * 5 + 4 = 499 and the
    // schedule starts at index 500.
    EXPECT_EQ("\"Team 99\",\"Quizzer 99-4\"", lines[499]);
    EXPECT_EQ(
        "\"2006-06-01-08:00:00.000000\",\"TestTournament 2006\",\"BigDivision\",\"Room 0\","
        "\"Round 0\",\"Team 0\",\"Team 1\",\"\",\"QM 0\",\"CJ 0\",\"SK 0\",\"Prelims\"",
        lines[500]);

    std::set<std::pair<std::string, std::string>> pairs;
    std::set<std::string> rounds;
    int maxRoom = 0;
    for (size_t i = 500; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        std::string a = GetCsvField(line, 5, ',', '"');
        std::string b = GetCsvField(line, 6, ',', '"');
        // The smaller name goes first, so Team 1 against Team 0 is the same pair as Team 0 against
        // Team 1. The insertion reports false when the pair is already there, which names a
        // repeated quiz at once.
        EXPECT_TRUE(pairs.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a)).second);
        rounds.insert(GetCsvField(line, 4, ',', '"'));
        // Cuts off the five characters "Room " and compares numbers, since as text "Room 9" would
        // come after "Room 49".
        maxRoom = std::max(maxRoom, std::stoi(GetCsvField(line, 3, ',', '"').substr(5)));
        // A day's rounds run from 07:30 to 20:30.
        const std::string time = GetCsvField(line, 0, ',', '"');
        // The date and its hyphen take 11 characters, so the next five are hh:mm. Both parts have
        // two digits, which lets a text comparison give the order of time.
        EXPECT_GE(time.substr(11, 5), "07:30") << line;
        EXPECT_LE(time.substr(11, 5), "20:30") << line;
    }
    // Together with the insertion check this is the full count: as many different pairs as 100
    // teams can form.
    EXPECT_EQ(4950u, pairs.size());
    // Fifty quizzes a round would need at least 4950 / 50 = 99 rounds; the limit leaves space for
    // rounds that do not fill their rooms.
    EXPECT_LE(rounds.size(), 127u);
    // Rooms are numbered from 0, so 49 is the fiftieth.
    EXPECT_LE(maxRoom, 49);
    // The rounds of the second day start at 07:30.
    EXPECT_NE(std::string::npos, testenv::ReadFile(GetDataFolder() + "namesched.src")
                                     .find("\"2006-06-02-07:30:00.000000\""));
}

TEST_F(TournamentSchedulesTest, The2008ConverterTakesTheDivisionFromTheFileNameInAnyCase) {
    const std::string folder = GetDataFolder() + "q2008";
    ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
    // Upper case on purpose: the division Regional A in the output has to come from this name, as
    // the text of the file does not contain it.
    const std::string source = folder + "/RASCHED.CSV";
    // Numbered teams come first, then a line of days and a line of times, then a row for each
    // room. A pairing takes its day and time from its column: 1-2 in the second column is Eagles
    // against Hawks on Wed at 9:00. Bye yields no quiz.
    ASSERT_TRUE(testenv::WriteFile(source,
                                   "1,Eagles\n"
                                   "2,Hawks\n"
                                   ",Wed,Fri\n"
                                   ",9:00,13:30\n"
                                   "Room A,1-2,2-9\n"
                                   "Room B,Bye,2-1\n"));
    // The result is 0 although one pairing is refused; a bad cell costs only its own quiz.
    EXPECT_EQ(0, TournamentSchedules::ConvertScheduleCsv2008(source));
    // The hour is padded from 9:00 to 09:00 and Wed and Fri become dates. The two teams go to
    // fields 5 and 7 with field 6 empty, so the second team stands in the third place.
    EXPECT_EQ(
        "\"2008-07-02-09:00:00.000000\",\"Q2008\",\"Regional A\",\"Room A\",\"Wed 09:00\","
        "\"Eagles\",\"\",\"Hawks\",\"QM\",\"SK\",\"CJ\",\"Regional A\"\n"
        "\"2008-07-04-13:30:00.000000\",\"Q2008\",\"Regional A\",\"Room B\",\"Fri 13:30\","
        "\"Hawks\",\"\",\"Eagles\",\"QM\",\"SK\",\"CJ\",\"Regional A\"\n",
        testenv::ReadFile(GetDataFolder() + "output"));
    // Team 9 is unknown: that pairing is refused with its line.
    EXPECT_NE(std::string::npos,
              testenv::LogText().find("Unable to create schedule\nRoom A,1-2,2-9"));
    EXPECT_EQ(-1, TournamentSchedules::ConvertScheduleCsv2008(folder + "/missing.csv"));
}

// A newcomer's schedule file as the README gives it: imported whole, its statistics fields read
// like the others (no quotes kept), and a played quiz of it counts for both statistics it names
// once they exist.
TEST_F(TournamentSchedulesTest, TheReadmesExampleImportsAndItsQuizzesCountForTheNamedStatistics) {
    const std::vector<std::string> example = ReadmeScheduleExample();
    // Stops here if the heading or the example is gone from the README; the later checks would
    // otherwise fail with less telling messages.
    ASSERT_GE(example.size(), 2u) << "README.md lost its schedule example";
    std::string file;
    for (const std::string& line : example) file += line + "\n";
    ASSERT_TRUE(testenv::WriteFile(source_, file));
    TournamentController& controller = tournament_.MakeController();
    ASSERT_TRUE(controller.ImportScheduleCsv(source_));

    const std::vector<std::string> named = {"Senior Prelims", "District Teams"};
    int scheduled = 0;
    for (int i = 0; ScheduleInfo::GetAt(i) != nullptr; ++i, ++scheduled) {
        const ScheduleInfo* entry = ScheduleInfo::GetAt(i);
        // The order counts as well: the names must appear as the fields of each row give them.
        EXPECT_EQ(named, entry->GetStats()) << entry->GetRoom() << " " << entry->GetRound();
        for (const std::string& field :
             {entry->GetTournament(), entry->GetDivision(), entry->GetRoom(), entry->GetRound(),
              entry->GetTeam(0), entry->GetQuizmaster()}) {
            // A quote left in a field would mean that its enclosing quotes were taken as part of
            // the value.
            EXPECT_EQ(std::string::npos, field.find('"')) << field;
        }
    }
    EXPECT_GE(scheduled, 2);
    const ScheduleInfo* first = ScheduleInfo::GetAt(0);
    ASSERT_NE(nullptr, first);

    // The statistics made with Stats > Add, then the first quiz played to its end.
    for (const std::string& name : named) controller.AddStatistic(name);
    const int tdrri = 2;
    tournamenttest::FixtureQuiz quiz;
    quiz.tournament = first->GetTournament();
    quiz.division = first->GetDivision();
    quiz.room = first->GetRoom();
    quiz.round = first->GetRound();
    // Each digit is the quizzer who answers correctly: the first team has three correct answers by
    // two quizzers, the second team has one, so the first team wins.
    quiz.teams = {tournamenttest::Team(first->GetTeam(0), "001"),
                  tournamenttest::Team(first->GetTeam(1), "0")};
    ASSERT_TRUE(tournamenttest::StoreQuiz(tournament_.Database(), tdrri, quiz));
    // The audit is given nothing but the number, so the game must be registered under it with the
    // tournament, division, room and round of the schedule row.
    TDRRInfo::Add(new TDRRInfo(quiz.tournament, quiz.division, quiz.room, quiz.round, "", tdrri));
    controller.AuditQuizByTdrri(tdrri);
    for (const std::string& name : named) {
        StatInfo* statistic = StatInfo::FindByName(name);
        ASSERT_NE(nullptr, statistic) << name;
        // Exactly one game: the audit must add it to both statistics, and not twice to either.
        EXPECT_EQ(std::vector<int32_t>{tdrri}, statistic->GetGames()) << name;
        controller.ComputeStatistic(name);
        std::vector<std::string> standings;
        for (int i = 0; i < statistic->GetTeamCount(); ++i) {
            standings.push_back(statistic->GetTeamName(i) + " " +
                                std::to_string(statistic->GetTeamWinsAt(i)) + "-" +
                                std::to_string(statistic->GetTeamLossesAt(i)));
        }
        EXPECT_EQ(
            (std::vector<std::string>{first->GetTeam(0) + " 1-0", first->GetTeam(1) + " 0-1"}),
            standings)
            << name;
    }
}

}  // namespace
