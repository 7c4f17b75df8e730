/*
 * Exercises the functions that store, find, rename, delete and export games, held in the tables
 * games and quiz, on a database made for each test. SetUp hands that database to the code as the
 * global path too, because some of the functions take no path. AddGame fills the tables, and the
 * tests then check return values, rows, log text, exported files and the boxes caught by the
 * notifier. A DbBracket keeps the database open across calls, and error boxes raised meanwhile
 * appear only after it is closed.
 */
#include "support/gametables.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <vector>

#include "support/database.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "support/usernotifier.h"
#include "testdatabase.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

// Progress that asks to abort when the bar reaches a given value.
class AbortingProgress : public ProgressSink {
  public:
    // abortAt is compared with the value of the bar, which is a game number in the export, not
    // with a count of updates.
    explicit AbortingProgress(int abortAt) : abortAt_(abortAt) {}
    void Begin(const std::string& title, const std::string& message, int maximum) override {
        // Joining the three arguments lets a test compare them in one string, such as "Exporting
        // Quizzes|Exporting Quizzes|7".
        begun = title + "|" + message + "|" + std::to_string(maximum);
    }
    bool Update(int value, const std::string&) override {
        // The value is recorded before the answer is given, so the one that triggers the abort is
        // the last in the list.
        updates.push_back(value);
        return value != abortAt_;
    }
    void End() override { ended = true; }

    std::string begun;
    std::vector<int> updates;
    bool ended = false;

  private:
    int abortAt_;
};

// Filled by position from brace lists. The two parms stand last, unlike in InsertScoreEvent, so
// that most rows can leave them out. The pointers own nothing; a string behind them must live
// until AddGame returns.
struct Event {
    int question;
    int eventnum;
    const char* name;
    int team;
    int quizzer;
    const char* code;
    const char* ts;
    const char* parm1 = "";
    const char* parm2 = "";
};

class GameTablesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = testdb::MakeCheckedDatabase();
        // NextGameNumber and the two rename functions get no path argument and work on the
        // database set here.
        SetDatabasePath(path_);
        SetUserNotifier(&notifier_);
    }
    // The notifier is a member of this fixture and a progress sink may be a local of the finished
    // test body. Clearing both pointers keeps the next test from calling a destroyed object.
    void TearDown() override {
        SetUserNotifier(nullptr);
        SetProgressSink(nullptr);
        SetDatabasePath("");
    }

    // An ASSERT in here ends just this helper. The calling test records the failure but goes on
    // with its next line.
    void AddGame(int index, const std::string& key, const std::string& tournament,
                 const std::string& division, const std::string& room, const std::string& round,
                 const std::vector<Event>& events) {
        DbBracket db(__FILE__, __LINE__);
        ASSERT_TRUE(db.IsOpen());
        std::string error;
        // "N" is the ignore value, which GetGame hands back.
        ASSERT_TRUE(InsertGame(path_, index, tournament, division, room, round, "N", key, error));
        for (const Event& e : events) {
            // The argument true asks for quiet, so a failed insert would show no box.
            ASSERT_TRUE(InsertScoreEvent(path_, index, e.question, e.eventnum, e.name, e.team,
                                         e.quizzer, e.code, e.parm1, e.parm2, e.ts, true, ""));
        }
    }

    // Names of a game's rows, "<event>:<team>:<name>" in question and event order.
    std::vector<std::string> Names(int index) {
        SqlConnection db(path_);
        // Sorting by question and eventnum makes the result independent of the order in which the
        // rows were added.
        SqlStatement st(db, "select * from quiz where tdrri=? order by question, eventnum");
        st.Bind(1, index);
        std::vector<std::string> names;
        while (st.Next()) {
            names.push_back(st.GetText("event") + ":" + std::to_string(st.GetInt("team")) + ":" +
                            st.GetText("name"));
        }
        return names;
    }

    // Gives local midnight at the start of the day. For 2024, 3, 1 the fields are 124, 2 and 1, as
    // tm counts years from 1900 and months from zero.
    static time_t LocalTime(int year, int month, int day) {
        struct tm local = {};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        // With -1 mktime works out itself whether daylight saving time applies; a fixed 0 could
        // shift midnight by an hour in summer.
        local.tm_isdst = -1;
        return mktime(&local);
    }

    // The games of the export: all inside the window, one before it, one that leaves it,
    // one without events, a gap, and one at both edges of the window.
    void AddExportGames() {
        // Question 1 gets its event 1 before its event 0, so the order of insertion differs from
        // the order of events. The names bring a quote and a line break into the export.
        AddGame(2, "room-key-2", "Spring 'Open' 100%", "Senior", "Room A", "1",
                {{0, 0, "Eagle's Nest", 0, 0, "TN", "2024-03-01-09.00.00.123456"},
                 {1, 1, "Ann\r\nSmith", 0, 2, "TC", "2024-03-01-09.05.30.000000", "p1", "p2%"},
                 {1, 0, "Bob", 1, 0, "TE", "2024-03-01-09.05.00.000000"}});
        AddGame(3, "", "Spring", "Junior", "Room B", "1",
                {{1, 0, "Cy", 0, 0, "TC", "2024-02-29-23.59.59.000000"}});
        // With a window of 1 to 2 March, Eve is one second past the end. That keeps game 4 out of
        // the count of exported games although Dee and Fay lie inside.
        AddGame(4, "k4", "Spring", "Senior", "Room C", "2",
                {{1, 0, "Dee", 0, 0, "TC", "2024-03-02-23.59.59.000000"},
                 {2, 0, "Eve", 0, 1, "TC", "2024-03-03-00.00.01.000000"},
                 {3, 0, "Fay", 0, 2, "TC", "2024-03-01-12.00.00.000000"}});
        // A game without events still counts as exported. Number 6 is left free, so the export
        // also has to step over a missing game.
        AddGame(5, "k5", "Spring", "Senior", "Room D", "3", {});
        // Gus sits exactly on the midnight that ends 2 March and Bears on the one that starts 1
        // March; both edges belong to the window.
        AddGame(7, "k7", "Spring", "Senior", "Room E", "4",
                {{1, 0, "Gus", 2, 4, "BC", "2024-03-03-00.00.00.000000"},
                 {0, 0, "Bears", 2, 2, "TN", "2024-03-01-00.00.00.000000"}});
    }

    // The export appends to its file, so each test needs a file name of its own or rows of another
    // test would show up in the comparison.
    std::string ExportPath() const { return testenv::Root() + "/" + ExportName(); }
    static std::string ExportName() {
        return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               ".txt";
    }

    std::string path_;
    testdb::RecordingNotifier notifier_;
};

TEST_F(GameTablesTest, HighestGameIndex) {
    // The new database already holds the sample game 1.
    EXPECT_EQ(1, GetMaxGameTdrri(path_));
    // The higher number goes in first, so an answer taken from the latest row would be 2 and fail.
    AddGame(5, "", "T", "D", "R", "1", {});
    AddGame(2, "", "T", "D", "R", "2", {});
    EXPECT_EQ(5, GetMaxGameTdrri(path_));
    ASSERT_TRUE(testdb::Execute(path_, "delete from games"));
    EXPECT_EQ(-1, GetMaxGameTdrri(path_));
}

// A new game's number is free in both tables: events stored under a number that no games row
// owns keep it taken.
TEST_F(GameTablesTest, NextGameNumberIsAboveEveryGameAndEvent) {
    // The bracket opens the database for the call and ends with the lambda, so the statements
    // between the calls run without it.
    auto next = [] {
        DbBracket db(__FILE__, __LINE__);
        return NextGameNumber();
    };
    EXPECT_EQ(2, next());  // the sample game 1 only
    AddGame(5, "", "T", "D", "R", "1", {});
    EXPECT_EQ(6, next());
    // No games row has number 9. Looking at games alone would give 6 again, and a new game would
    // then run into the stray event's number later.
    ASSERT_TRUE(testdb::Execute(path_,
                                "insert into quiz (tdrri, question, eventnum, name, team, "
                                "quizzer, event) values (9, 1, 0, 'Stray', 0, 0, 'NJ')"));
    EXPECT_EQ(10, next());
    ASSERT_TRUE(testdb::Execute(path_, "delete from games"));
    ASSERT_TRUE(testdb::Execute(path_, "delete from quiz"));
    // With both tables empty numbering starts at 2, not at 1.
    EXPECT_EQ(2, next());
    ASSERT_TRUE(testdb::Execute(path_, "drop table quiz"));
    // A failed query gives -1, which a caller can't mistake for a game number.
    EXPECT_EQ(-1, next());
}

TEST_F(GameTablesTest, QuotesAndPercentSignsSurviveEveryOperation) {
    const std::string tournament = "O'Brien's 100% Cup";
    const std::string team = "Eagle's %s";
    // The name comes from a local string, which outlives the call, so the pointer in Event stays
    // valid.
    AddGame(2, "key'%", tournament, "Div '1'", "Room 50%", "R'1",
            {{0, 0, team.c_str(), 0, 0, "TN", "2024-03-01-09.00.00.000000"},
             {1, 0, "D'Arcy %d", 0, 1, "TC", "2024-03-01-09.01.00.000000"}});

    EXPECT_EQ(2, FindGame(path_, tournament, "Div '1'", "Room 50%", "R'1"));
    // Rooms are compared whole: "Room 50" doesn't find "Room 50%".
    EXPECT_EQ(-1, FindGame(path_, tournament, "Div '1'", "Room 50", "R'1"));
    std::string t, d, r, round, ignore, key;
    ASSERT_TRUE(GetGame(path_, 2, t, d, r, round, ignore, key));
    EXPECT_EQ(tournament, t);
    EXPECT_EQ("Room 50%", r);
    EXPECT_EQ("N", ignore);
    EXPECT_EQ("key'%", key);

    // Sequences such as %s, %d and %n would be taken as conversions if a name were ever used as a
    // printf format, and a lone quote would end an SQL literal.
    EXPECT_TRUE(RenameTeamInEvents(2, team, "Hawk's 50%"));
    EXPECT_TRUE(RenameQuizzerInEvents(2, 0, "D'Arcy %d", "O'Neil %n"));
    EXPECT_EQ((std::vector<std::string>{"TN:0:Hawk's 50%", "TC:0:O'Neil %n"}), Names(2));

    // From the epoch to 2030, the window is wide enough that dates play no part here.
    EXPECT_EQ(1, ExportQuizzes(path_, ExportPath(), 0, LocalTime(2030, 1, 1)));
    // A quote inside a value is doubled, as in SQL: O'Neil becomes 'O''Neil %n'. Question and
    // event number are written in quotes, team and quizzer as bare numbers.
    EXPECT_EQ(
        "'key''%','O''Brien''s 100% Cup','Div ''1''','Room 50%','R''1','0','0','Hawk''s 50%',0,0,"
        "'TN','','','2024-03-01-09.00.00.000000'\n"
        "'key''%','O''Brien''s 100% Cup','Div ''1''','Room 50%','R''1','1','0','O''Neil %n',0,1,"
        "'TC','','','2024-03-01-09.01.00.000000'\n",
        testenv::ReadFile(ExportPath()));
}

TEST_F(GameTablesTest, MissingGameLeavesTheOutputsAlone) {
    // Preset so that an output cleared or overwritten on failure would be noticed.
    std::string t = "kept", d, r, round, ignore, key;
    EXPECT_FALSE(GetGame(path_, 42, t, d, r, round, ignore, key));
    EXPECT_EQ("kept", t);
    EXPECT_EQ(-1, FindGame(path_, "No", "Such", "Game", "1"));
}

TEST_F(GameTablesTest, RenamesTouchOnlyTheirGameAndTeam) {
    // The rows cross names and codes on purpose: Ann is the team name of team 1 and also a quizzer
    // in both teams, and Eagles is also a quizzer. A rename by name alone would change too much.
    const std::vector<Event> events = {{0, 0, "Eagles", 0, 0, "TN", "2024-03-01-09.00.00.000000"},
                                       {0, 1, "Ann", 1, 1, "TN", "2024-03-01-09.00.00.000000"},
                                       {1, 0, "Ann", 0, 0, "TC", "2024-03-01-09.01.00.000000"},
                                       {1, 1, "Ann", 1, 0, "TE", "2024-03-01-09.01.00.000000"},
                                       {1, 2, "Eagles", 0, 1, "QN", "2024-03-01-09.01.00.000000"}};
    AddGame(2, "", "T", "D", "R", "1", events);
    AddGame(3, "", "T", "D", "R", "2", events);
    // Game 3 holds the same events as game 2, so a statement that forgot the game number would
    // change this snapshot.
    const std::vector<std::string> untouched = Names(3);

    // The cases build on each other: the second expects the Hawks left by the first. The third
    // matches no row, which still counts as success and changes nothing.
    struct Case {
        const char* what;
        std::function<bool()> rename;
        std::vector<std::string> game2;
    } cases[] = {
        {"team",
         [] { return RenameTeamInEvents(2, "Eagles", "Hawks"); },
         {"TN:0:Hawks", "TN:1:Ann", "TC:0:Ann", "TE:1:Ann", "QN:0:Eagles"}},
        {"quizzer",
         [] { return RenameQuizzerInEvents(2, 0, "Ann", "Anne"); },
         {"TN:0:Hawks", "TN:1:Ann", "TC:0:Anne", "TE:1:Ann", "QN:0:Eagles"}},
        {"nobody",
         [] { return RenameQuizzerInEvents(2, 4, "Ann", "X"); },
         {"TN:0:Hawks", "TN:1:Ann", "TC:0:Anne", "TE:1:Ann", "QN:0:Eagles"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.rename());
        EXPECT_EQ(c.game2, Names(2));
        EXPECT_EQ(untouched, Names(3));
    }
}

TEST_F(GameTablesTest, RenameFailureIsShown) {
    ASSERT_TRUE(testdb::Execute(path_, "drop table quiz"));
    EXPECT_FALSE(RenameTeamInEvents(2, "A", "B"));
    EXPECT_FALSE(RenameQuizzerInEvents(2, 0, "A", "B"));
    // No bracket is held here, so the boxes are there as soon as the calls return.
    ASSERT_EQ(2u, notifier_.shown.size());
    EXPECT_EQ("Updating team names: Error while update team names.\nno such table: quiz",
              notifier_.shown[0]);
    EXPECT_EQ("Updating Quizzer names: Error while update quizzer name.\nno such table: quiz",
              notifier_.shown[1]);
}

TEST_F(GameTablesTest, RepeatedEventUpdatesItsRow) {
    DbBracket db(__FILE__, __LINE__);
    // The first row takes game 2, question 3, event 0. A second insert at that place fails, and
    // the function then updates the row instead.
    ASSERT_TRUE(InsertScoreEvent(path_, 2, 3, 0, "Ann", 0, 1, "TC", "", "", "ts1", true, "d1"));
    size_t mark = testenv::LogMark();
    EXPECT_TRUE(InsertScoreEvent(path_, 2, 3, 0, "Ann", 0, 1, "DE", "x", "", "ts2", true, "d1"));
    // The failed insert is logged even though the update afterwards succeeds and the call returns
    // true.
    EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("\nUnable to write db insert into "
                                                              "quiz"));
    // Closing first lets out any box still waiting, so the check for an empty list below covers
    // those too.
    EXPECT_TRUE(db.Close());
    EXPECT_EQ(1, testdb::QueryInt(path_, "select count(*) as n from quiz where tdrri=2"));
    EXPECT_EQ(1, testdb::QueryInt(path_,
                                  "select count(*) as n from quiz where tdrri=2 and "
                                  "event='DE' and parm1='x' and ts='ts2'"));
    EXPECT_TRUE(notifier_.shown.empty()) << "quiet shows nothing";
}

TEST_F(GameTablesTest, EventThatMatchesNoRowIsReportedLost) {
    DbBracket db(__FILE__, __LINE__);
    ASSERT_TRUE(InsertScoreEvent(path_, 2, 3, 0, "Ann", 0, 1, "TC", "", "", "ts1", false, "d1"));
    size_t mark = testenv::LogMark();
    // The place is taken, so the insert fails as in the test above, but here the update finds no
    // row. Code and timestamp differed there too and did no harm, so name, team or the last
    // argument makes the difference. False tells the caller that the event is lost.
    EXPECT_FALSE(InsertScoreEvent(path_, 2, 3, 0, "Bob", 1, 1, "TE", "", "", "ts2", false, "d2"));
    EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("\nScore event not stored"));
    // The boxes wait until the database is let go.
    EXPECT_TRUE(notifier_.shown.empty());
    EXPECT_TRUE(db.Close());
    // The first box is for the insert and carries SQLite's UNIQUE message. The second is for the
    // update, which hit no row and so has no SQLite text to add.
    ASSERT_EQ(2u, notifier_.shown.size());
    EXPECT_NE(std::string::npos, notifier_.shown[0].find("Writing Scoring Event to Disk: Error "
                                                         "while writing database.\nUNIQUE"));
    EXPECT_EQ("Writing Scoring Event to Disk: Error while update database.", notifier_.shown[1]);
    EXPECT_EQ(1, testdb::QueryInt(path_,
                                  "select count(*) as n from quiz where tdrri=2 and "
                                  "name='Ann'"));
}

TEST_F(GameTablesTest, FailedGameInsertGivesSQLitesMessage) {
    ASSERT_TRUE(testdb::Execute(path_, "drop table games"));
    DbBracket db(__FILE__, __LINE__);
    // Preset to show that the call replaces the text with SQLite's message.
    std::string error = "unchanged";
    EXPECT_FALSE(InsertGame(path_, 2, "T", "D", "R", "1", "N", "", error));
    EXPECT_EQ("no such table: games", error);
    // The box waits until the database is let go.
    EXPECT_TRUE(notifier_.shown.empty());
    EXPECT_TRUE(db.Close());
    ASSERT_EQ(1u, notifier_.shown.size());
    EXPECT_EQ("Writing Game Data: Error while writing database.\nno such table: games",
              notifier_.shown[0]);
}

TEST_F(GameTablesTest, DeletesRemoveOnlyTheirGame) {
    AddGame(2, "", "T", "D", "R", "1", {{1, 0, "Ann", 0, 0, "TC", "2024-03-01-09.00.00.000000"}});
    AddGame(3, "", "T", "D", "R", "2", {{1, 0, "Ann", 0, 0, "TC", "2024-03-01-09.00.00.000000"}});
    // The games row and the events are removed by separate calls. Game 3 has an equal event, which
    // must survive both.
    DeleteGame(path_, 2);
    DeleteGameEvents(path_, 2);
    EXPECT_EQ(0, testdb::QueryInt(path_, "select count(*) as n from games where tdrri=2"));
    EXPECT_EQ(0, testdb::QueryInt(path_, "select count(*) as n from quiz where tdrri=2"));
    EXPECT_EQ(1, testdb::QueryInt(path_, "select count(*) as n from games where tdrri=3"));
    EXPECT_EQ(1, testdb::QueryInt(path_, "select count(*) as n from quiz where tdrri=3"));
}

TEST_F(GameTablesTest, ExportMatchesTheGoldenFile) {
    AddExportGames();
    // The end is given as midnight at the start of 2 March, but ExportQuizzes takes in that whole
    // day: it reaches up to 2024-03-03-00.00.00.
    int exported = ExportQuizzes(path_, ExportPath(), LocalTime(2024, 3, 1), LocalTime(2024, 3, 2));
    EXPECT_EQ(3, exported);  // games 2, 5 and 7
    EXPECT_EQ(
        testenv::ReadFile(std::string(RH_SOURCE_DIR) + "/tests/support/golden/quizexport.txt"),
        testenv::ReadFile(ExportPath()));
}

TEST_F(GameTablesTest, ExportAppendsToAnExistingFile) {
    AddGame(2, "k", "T", "D", "R", "1", {{1, 0, "Ann", 0, 0, "TC", "2024-03-01-09.00.00.000000"}});
    testenv::WriteFile(ExportPath(), "earlier line\n");
    // Start and end are the same day, which still covers the event at nine in the morning.
    EXPECT_EQ(1, ExportQuizzes(path_, ExportPath(), LocalTime(2024, 3, 1), LocalTime(2024, 3, 1)));
    EXPECT_EQ(
        "earlier line\n'k','T','D','R','1','1','0','Ann',0,0,'TC','','',"
        "'2024-03-01-09.00.00.000000'\n",
        testenv::ReadFile(ExportPath()));
}

TEST_F(GameTablesTest, AbortEndsTheExportAfterTheCurrentGame) {
    AddExportGames();
    // The bar shows game numbers, so the abort comes when game 4 is announced. Games 2 and 3 have
    // been dealt with by then, and game 2 is the one counted.
    AbortingProgress progress(4);
    SetProgressSink(&progress);
    EXPECT_EQ(1, ExportQuizzes(path_, ExportPath(), LocalTime(2024, 3, 1), LocalTime(2024, 3, 2)));
    // The maximum is 7, the highest game number, not the number of games.
    EXPECT_EQ("Exporting Quizzes|Exporting Quizzes|7", progress.begun);
    EXPECT_EQ((std::vector<int>{2, 3, 4}), progress.updates);
    EXPECT_TRUE(progress.ended);
    std::string golden =
        testenv::ReadFile(std::string(RH_SOURCE_DIR) + "/tests/support/golden/quizexport.txt");
    // The file must stop just before the first row of game 4 in the golden file.
    EXPECT_EQ(golden.substr(0, golden.find("'k4'")), testenv::ReadFile(ExportPath()));
}

TEST_F(GameTablesTest, ExportWithoutProgressTakesTheEndAsGiven) {
    AddGame(2, "k", "T", "D", "R", "1", {{1, 0, "Ann", 0, 0, "TC", "2024-03-01-09.00.00.000000"}});
    AddGame(3, "k", "T", "D", "R", "2", {{1, 0, "Bo", 0, 0, "TC", "2024-03-02-09.00.00.000000"}});
    // Unlike ExportQuizzes, this function doesn't stretch the end to cover the day. It stops at
    // midnight, so the event of 2 March at nine stays out.
    EXPECT_EQ(1, ExportQuizzesNoProgress(path_, ExportPath(), LocalTime(2024, 3, 1),
                                         LocalTime(2024, 3, 2)));
    EXPECT_EQ("'k','T','D','R','1','1','0','Ann',0,0,'TC','','','2024-03-01-09.00.00.000000'\n",
              testenv::ReadFile(ExportPath()));
}

TEST_F(GameTablesTest, NoTournamentGamesExportNothing) {
    // The sample game 1 is in the database but isn't exported, and with nothing to write the file
    // isn't even created.
    EXPECT_EQ(0, ExportQuizzes(path_, ExportPath(), 0, LocalTime(2030, 1, 1)));
    EXPECT_FALSE(testenv::FileExists(ExportPath()));
}

}  // namespace
