/*
 * Exercises GenericModel from the outside: names and records for teams and quizzers, rule options,
 * storage of score events, requests to the tournament server, and the audit of a finished quiz.
 * Fixtures build on one another: plain ones need just settings and a model, while the event
 * fixtures add a scoped database and a notifier that records what the user would be told. Data
 * goes in through the model's setters and event calls and is checked through its getters, the rows
 * of the quiz, games and jobs tables, and the log. Several tests also set globals such as
 * gController, gModel or gProgramName, which have to be put back before the next test runs.
 */
#include "model/genericmodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <regex>
#include <set>
#include <thread>

#include "controller/genericcontroller.h"
#include "model/modeltestsupport.h"
#include "model/nazarenemodel.h"
#include "support/database.h"
#include "support/jobhandler.h"
#include "support/myipaddress.h"
#include "support/quiztimestamp.h"
#include "testlib/httptexts.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/programglobals.h"

namespace {

using modeltest::PythonSha1Base64;
using modeltest::RecordingNotifier;
using modeltest::RecordingRoomView;
using modeltest::ScopedDatabase;
using modeltest::ScopedSettings;
using modeltest::StoredEvent;
using testenv::QueryValue;

// A model with the rule sets' shape: three teams of five seats.
class TestModel : public GenericModel {
  public:
    // The counts do not limit which indexes are accepted: the tests below also use team 4 with
    // this model, and index 5 is the first one refused for teams as well as seats.
    TestModel() {
        SetTeamCount(3);
        SetSeatsPerTeam(5);
    }
};

class GenericModelTest : public testing::Test {
  protected:
    // Has to stand before model_. Members are constructed in order of declaration, and the model
    // reads its machine settings in its constructor, so the scoped settings must already be in
    // place by then.
    ScopedSettings settings_{"[RallyHall]\n"};
    TestModel model_;
};

// Placeholders are a colour for the team and the seat counted from 1, so seat 2 of team 1 is
// "Yellow #3". Team 4 has no colour of its own here and reads "Green", as team 2 does. One named
// seat anywhere ends the placeholders for the whole model: after "Ann" sits at team 2, an unnamed
// seat of team 0 reads as empty.
TEST_F(GenericModelTest, PlaceholderNamesUntilOneSeatIsNamed) {
    EXPECT_EQ("Red #1", model_.GetQuizzerName(0, 0));
    EXPECT_EQ("Yellow #3", model_.GetQuizzerName(1, 2));
    EXPECT_EQ("Green #1", model_.GetQuizzerName(4, 0));
    EXPECT_EQ("Green #5", model_.GetQuizzerName(2, 4));

    model_.SetQuizzerName(2, 3, "Ann");
    EXPECT_EQ("Ann", model_.GetQuizzerName(2, 3));
    EXPECT_EQ("", model_.GetQuizzerName(1, 2));
    EXPECT_EQ("", model_.GetQuizzerName(0, 0));
}

// Cells hold text, and adding works on the number at the start of each text. "12x" counts as 12
// and "x" as 0, which gives "12"; an empty cell and "abc" both count as 0. The sum is written back
// as plain digits, so the "x" is gone afterwards.
TEST_F(GenericModelTest, AddTeamPointsAddsTheNumbers) {
    struct Case {
        const char* cell;
        const char* added;
        const char* result;
    } cases[] = {
        {"-10", "10", "0"}, {"", "10", "10"},   {"20", "-5", "15"},
        {"abc", "7", "7"},  {"12x", "x", "12"},
    };
    // Points are kept in a record found by the team's name, so the team gets a name before its
    // cells are written.
    model_.SetTeamName(0, "Eagles");
    for (const Case& c : cases) {
        model_.SetTeamPoints(0, 4, c.cell);
        model_.AddTeamPoints(0, 4, c.added);
        EXPECT_EQ(c.result, model_.GetTeamPoints(0, 4)) << c.cell << " + " << c.added;
    }
}

// The expected points follow from 20 for a correct answer, 10 extra for reaching the quiz-out
// count without an error, and 10 off for an error from the deduct number on. Four correct with
// quiz-out 4 give 80 + 10 = 90. Three correct with four errors and deduct 3 give 60 - 20 = 40, as
// errors three and four cost points. Five correct with one error stay at 100, because the error
// forfeits the extra 10.
TEST_F(GenericModelTest, QuizzerPointsFollowTheOptions) {
    struct Case {
        int correct;
        int errors;
        int quizOut;
        int deduct;
        int points;
    } cases[] = {
        {4, 0, 4, 3, 90}, {2, 3, 4, 3, 30}, {5, 1, 4, 3, 100}, {0, 0, 4, 3, 0},
        {3, 4, 4, 3, 40}, {3, 0, 3, 3, 70}, {1, 2, 4, 2, 10},
    };
    model_.SetTeamName(1, "Hawks");
    model_.SetQuizzerName(1, 2, "Bo");
    for (const Case& c : cases) {
        // The options change between cases while the quizzer's record stays, so the points have to
        // be worked out from the options in force when they are read.
        model_.ApplyQuizOut(c.quizOut);
        model_.ApplyQuizzerDeduct(c.deduct);
        model_.SetQuizzerCorrect(1, 2, c.correct);
        model_.SetQuizzerErrors(1, 2, c.errors);
        EXPECT_EQ(c.points, model_.GetQuizzerPoints(1, 2))
            << c.correct << " correct, " << c.errors << " errors";
    }
}

// Seats hold names, and the scores hang on records looked up by name. Two seats whose names differ
// just in case therefore share one record, which is why a score set for team 0 is read back
// through team 1.
TEST_F(GenericModelTest, TeamRecordsAreFoundByNameWithoutCase) {
    model_.SetTeamName(0, "Eagles");
    model_.SetTeamName(1, "EAGLES");
    model_.SetTeamScore(0, 140);
    EXPECT_EQ(140, model_.GetTeamScore(1));
    EXPECT_EQ(1, model_.CountTeamRecords());

    // The same quizzer name on two teams is two quizzers.
    model_.SetTeamName(1, "Hawks");
    model_.SetQuizzerName(0, 0, "Ann");
    model_.SetQuizzerName(1, 0, "ann");
    // Ann of the Eagles gets three correct. The "ann" of the Hawks still reads 0, since a
    // quizzer's record is found by team and name together.
    model_.SetQuizzerCorrect(0, 0, 3);
    EXPECT_EQ(0, model_.GetQuizzerCorrect(1, 0));

    // Counters follow the name to another seat.
    model_.SetQuizzerName(0, 4, "ANN");
    EXPECT_EQ(3, model_.GetQuizzerCorrect(0, 4));
}

// The table of team records has a fixed size, and a new name takes an entry until none is left.
// Beyond that, writes are dropped and reads give the defaults, without disturbing the records
// already there.
TEST_F(GenericModelTest, TheTeamRecordAfterTheLastFreeEntryIsRefused) {
    for (int i = 0; i < GenericModel::kTeamRecordCount; ++i) {
        model_.SetTeamName(0, "Team " + std::to_string(i));
        model_.SetTeamScore(0, i);
    }
    EXPECT_EQ(GenericModel::kTeamRecordCount, model_.CountTeamRecords());

    model_.SetTeamName(0, "One too many");
    model_.SetTeamScore(0, 77);
    model_.SetTeamRunningScore(0, 3, 77);
    model_.SetTeamInitials(0, "XY");
    // A team without a record reads as score 0, running score "0", points "0" and empty initials.
    // That differs from a cell outside the sheet, which reads as "".
    EXPECT_EQ(0, model_.GetTeamScore(0));
    EXPECT_EQ("0", model_.GetTeamRunningScore(0, 3));
    EXPECT_EQ("0", model_.GetTeamPoints(0, 3));
    EXPECT_EQ("", model_.GetTeamInitials(0));
    EXPECT_EQ(GenericModel::kTeamRecordCount, model_.CountTeamRecords());

    // Records made before the table filled up can still be reached by name. The expected 499 also
    // relies on the table having at least 500 entries, since "Team i" was given score i.
    model_.SetTeamName(0, "Team 499");
    EXPECT_EQ(499, model_.GetTeamScore(0));

    model_.ResetQuizData();
    EXPECT_EQ(0, model_.CountTeamRecords());
}

// Writing fouls under a new name in the same seat uses up one quizzer record per pass. Once the
// table is full, a further name can sit down, but its fouls and cells are not kept and its points
// stay 0.
TEST_F(GenericModelTest, TheQuizzerRecordAfterTheLastFreeEntryIsRefused) {
    model_.SetTeamName(0, "Eagles");
    for (int i = 0; i < GenericModel::kQuizzerRecordCount; ++i) {
        model_.SetQuizzerName(0, 0, "Q" + std::to_string(i));
        model_.SetQuizzerFouls(0, 0, 1);
    }
    model_.SetQuizzerName(0, 1, "Latecomer");
    model_.SetQuizzerFouls(0, 1, 2);
    model_.SetQuizzerCell(0, 1, 3, "20");
    EXPECT_EQ(0, model_.GetQuizzerFouls(0, 1));
    EXPECT_EQ("", model_.GetQuizzerCell(0, 1, 3));
    EXPECT_EQ(0, model_.GetQuizzerPoints(0, 1));
    // Seat 0 still carries the last name that got a record, so its foul count of 1 shows that the
    // refused writes did not spill into an existing entry.
    EXPECT_EQ(1, model_.GetQuizzerFouls(0, 0));
}

// Question indexes run from 0 to kCellCount - 1. Outside that range setters do nothing and getters
// return an empty string, even though the team and the quizzer are named and could have records.
TEST_F(GenericModelTest, CellsOutsideTheSheetAreIgnored) {
    model_.SetTeamName(0, "Eagles");
    model_.SetQuizzerName(0, 1, "Ann");
    // The two values are the nearest ones outside the range, one at each end.
    for (int question : {-1, TeamRecord::kCellCount}) {
        model_.SetTeamPoints(0, question, "10");
        model_.SetTeamRunningScoreText(0, question, "10");
        model_.SetQuizzerCell(0, 1, question, "20");
        EXPECT_EQ("", model_.GetTeamPoints(0, question));
        EXPECT_EQ("", model_.GetTeamRunningScore(0, question));
        EXPECT_EQ("", model_.GetQuizzerCell(0, 1, question));
    }
    model_.SetQuizzerCell(0, 1, 49, "E");
    EXPECT_EQ("E", model_.GetQuizzerCell(0, 1, 49));
}

// Reading the name changes the model: GetTeamName stores the trimmed text back in the seat. As
// records are found by name, the score set under "  Owls \t" is out of reach after the read and
// comes back once the untrimmed name is set again. The two spellings end up as two records, so the
// order of the calls matters here.
TEST_F(GenericModelTest, TeamNameIsTrimmedWhenRead) {
    model_.SetTeamName(2, "  Owls \t");
    model_.SetTeamScore(2, 50);  // recorded under the name as it was set
    EXPECT_EQ("Owls", model_.GetTeamName(2));
    EXPECT_EQ(0, model_.GetTeamScore(2));  // now under the trimmed name
    model_.SetTeamName(2, "  Owls \t");
    EXPECT_EQ(50, model_.GetTeamScore(2));
    EXPECT_EQ(2, model_.CountTeamRecords());
}

// A wrong index changes nothing and gives a neutral answer: empty text, 0, or -1 where the answer
// is a captain's seat. No record is made on the way, which the count of 0 confirms. Teams and
// seats are both checked against 0 to 4.
TEST_F(GenericModelTest, IndexesOutsideTheTeamsAreLoggedAndIgnored) {
    // The mark limits the later search to what is logged from here on, so lines from other tests
    // cannot satisfy it.
    size_t mark = testenv::LogMark();
    model_.SetTeamName(5, "Nobody");
    model_.SetQuizzerName(0, 5, "Nobody");
    model_.SetQuizzerCorrect(-1, 0, 3);
    model_.SetJumped(0, 7, 1);
    EXPECT_EQ("", model_.GetTeamName(5));
    EXPECT_EQ("", model_.GetQuizzerName(2, -1));
    EXPECT_EQ(0, model_.GetTeamScore(99));
    EXPECT_EQ("0", model_.GetTeamRunningScore(5, 1));
    EXPECT_EQ(0, model_.HasJumped(0, 7));
    EXPECT_EQ(-1, model_.GetCaptain(6));
    EXPECT_EQ(0, model_.CountTeamRecords());
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("ERROR"));
    EXPECT_NE(std::string::npos, log.find("Illegal team 5 in SetTeamName"));
    EXPECT_NE(std::string::npos, log.find("Illegal team/seat 0 5 in SetQuizzerName"));
}

TEST_F(GenericModelTest, CountsOfTeamsAndSeats) {
    model_.SetTeamName(0, "Eagles");
    model_.SetTeamName(1, "Hawks");
    model_.SetQuizzerName(0, 0, "Ann");
    model_.SetQuizzerName(0, 1, "Bo");
    model_.SetQuizzerName(1, 0, "Cy");
    model_.SetQuizzerCorrect(0, 0, 2);
    // Bo has a record but no correct answer, so he is left out of CountQuizzersWithCorrect and
    // still counts as one of the team's quizzers.
    model_.SetQuizzerCorrect(0, 1, 0);
    model_.SetQuizzerCorrect(1, 0, 1);
    EXPECT_EQ(1, model_.CountQuizzersWithCorrect(0));
    EXPECT_EQ(1, model_.CountQuizzersWithCorrect(1));

    // A substitute who played keeps counting after leaving the seat.
    model_.SetQuizzerName(0, 1, "Dee");
    // The result is dropped on purpose: by the time of the count Dee has been looked up too, so
    // Ann, Bo and Dee make three quizzers of the Eagles.
    model_.GetQuizzerCorrect(0, 1);
    EXPECT_EQ(3, model_.CountTeamQuizzers(0));
    // Team 2 gets the name of team 1 in another case and so sees the same single quizzer, Cy.
    model_.SetTeamName(2, "hawks");
    EXPECT_EQ(1, model_.CountTeamQuizzers(2));

    model_.SetJumped(1, 0, 1);
    model_.SetJumped(1, 3, 1);
    // The count takes in the seats set to 1 and passes over this one set to 2, which is why three
    // calls give 2.
    model_.SetJumped(1, 4, 2);
    EXPECT_EQ(2, model_.CountJumped(1));
    model_.ClearJumped();
    EXPECT_EQ(0, model_.CountJumped(1));
}

// The reset clears what belongs to the lineup: names, seat sets, captains and co-captains. The
// rules method also goes back to kRulesTournament, while the quiz-out number of 5 stays. The
// tournament, the current question and the jumped marks survive as well, so a caller who wants
// those cleared has to do it separately, for example with ClearJumped.
TEST_F(GenericModelTest, ResetQuizDataKeepsTheGameAndTheOptions) {
    model_.SetTournament("Spring");
    model_.SetCurrentQuestion(7);
    model_.ApplyQuizOut(5);
    model_.ApplyRulesMethod(kRulesPractice);
    model_.SetTeamName(1, "Hawks");
    model_.SetQuizzerName(1, 1, "Bo");
    model_.SetTeamSeatSet(1, 4);
    model_.SetCaptain(1, 2);
    model_.SetCoCaptain(1, 3);
    model_.SetJumped(1, 1, 1);

    model_.ResetQuizData();
    EXPECT_EQ("", model_.GetTeamName(1));
    EXPECT_EQ("Yellow #2", model_.GetQuizzerName(1, 1));
    EXPECT_EQ(1, model_.GetTeamSeatSet(1));
    EXPECT_EQ(-1, model_.GetCaptain(1));
    EXPECT_EQ(-1, model_.GetCoCaptain(1));
    EXPECT_EQ(kRulesTournament, model_.GetRulesMethod());
    EXPECT_EQ("Spring", model_.GetTournament());
    EXPECT_EQ(7, model_.GetCurrentQuestion());
    EXPECT_EQ(5, model_.GetQuizOut());
    EXPECT_EQ(1, model_.HasJumped(1, 1));
}

// Of the three calls one reaches the window. The first comes before a view exists and must be
// harmless, the second is recorded, and the third comes from another thread and is dropped.
TEST_F(GenericModelTest, NotifyViewReachesTheWindowOnlyFromTheMainThread) {
    model_.NotifyView();  // no window yet
    RecordingRoomView view;
    model_.NotifyView();
    // Joining at once makes sure the call from the other thread is over before the recorded list
    // is compared, and before the view goes out of scope.
    std::thread([this] { model_.NotifyView(); }).join();
    EXPECT_EQ(std::vector<std::string>{"RefreshNames"}, view.calls);
}

// Setting the tournament or the room rewrites gProgramName just when it holds the quiz program's
// name. With the value it has at the start it is left alone; with "Quiz " it becomes a text made
// of the tournament and the room.
TEST_F(GenericModelTest, TheProgramKeepsItsServerName) {
    std::string saved = gProgramName;
    model_.SetTournament("Spring");
    EXPECT_EQ(saved, gProgramName);

    gProgramName = "Quiz ";
    model_.SetRoom("12");
    EXPECT_EQ("RallyHall Tournament Spring Room 12 ", gProgramName);
    // gProgramName is global, so the value found at the start is put back for the tests that
    // follow.
    gProgramName = saved;
}

// Names that begin with "Top 12" or "Top 20", in any case, share one list per number, whatever
// text follows. "Top 15" and "Top 1" get no such treatment: they are ordinary team names with
// lists of their own, so "Top 1" does not pick up the quizzers of "Top 12".
TEST_F(GenericModelTest, FinalRoundPlaceholderTeamsShareOneNameList) {
    model_.AddNameListQuizzer("Top 12 Eagles", "Ann");
    model_.AddNameListQuizzer("top 12 Hawks", "Bo");
    model_.AddNameListQuizzer("TOP 20", "Cy");
    model_.AddNameListQuizzer("Top 15 Owls", "Dee");
    model_.AddNameListQuizzer("Top 1", "Eve");
    EXPECT_EQ((std::vector<std::string>{"Ann", "Bo"}), model_.GetNameListQuizzers("Top 12"));
    EXPECT_EQ((std::vector<std::string>{"Ann", "Bo"}),
              model_.GetNameListQuizzers("TOP 12 anybody"));
    EXPECT_EQ(std::vector<std::string>{"Cy"}, model_.GetNameListQuizzers("Top 20 Lions"));
    EXPECT_EQ(std::vector<std::string>{"Dee"}, model_.GetNameListQuizzers("Top 15 Owls"));
    // A team without a list gives one empty string rather than an empty vector, so callers always
    // get at least one entry in these cases.
    EXPECT_EQ(std::vector<std::string>{""}, model_.GetNameListQuizzers("Top 15"));
    EXPECT_EQ(std::vector<std::string>{"Eve"}, model_.GetNameListQuizzers("Top 1"));
    // Names of other teams are matched exactly.
    EXPECT_EQ(std::vector<std::string>{""}, model_.GetNameListQuizzers("top 15 owls"));
}

// Names are compared without case when they are added, so "ANN LEE" is taken for the "Ann Lee"
// already there and is not added again.
TEST_F(GenericModelTest, NameListsKeepTheFirstSpellingOfAName) {
    model_.AddNameListQuizzer("Eagles", "Ann Lee");
    model_.AddNameListQuizzer("Eagles", "ANN LEE");
    model_.AddNameListQuizzer("Eagles", "Bo");
    EXPECT_EQ((std::vector<std::string>{"Ann Lee", "Bo"}), model_.GetNameListQuizzers("Eagles"));

    // Naming a seat adds to its team's list; naming a team to the known teams.
    model_.SetTeamName(1, "Hawks");
    model_.SetQuizzerName(1, 0, "Cy");
    EXPECT_EQ(std::vector<std::string>{"Cy"}, model_.GetNameListQuizzers("Hawks"));
    EXPECT_EQ(std::vector<std::string>{""}, model_.GetNameListQuizzers("Nobody"));

    model_.ClearNameList();
    EXPECT_EQ(std::vector<std::string>{""}, model_.GetNameListQuizzers("Eagles"));
}

// The list holds an empty entry at the front from the start, and clearing brings it back to that
// state rather than to no entries. SetTeamName adds to the same list without regard to case, so
// "EAGLES" does not join "Eagles".
TEST_F(GenericModelTest, KnownTeamNamesBeginWithAnEmptyEntry) {
    EXPECT_EQ(std::vector<std::string>{""}, model_.GetTeamNameList());
    model_.AddTeamName("Eagles");
    model_.SetTeamName(0, "EAGLES");
    model_.SetTeamName(1, "Hawks");
    EXPECT_EQ((std::vector<std::string>{"", "Eagles", "Hawks"}), model_.GetTeamNameList());
    model_.ClearTeamNameList();
    EXPECT_EQ(std::vector<std::string>{""}, model_.GetTeamNameList());
}

TEST_F(GenericModelTest, DemoNamesAvoidTheNamesInUse) {
    // A fixed seed gives the same sequence of std::rand on each run, so a failure can be repeated.
    std::srand(7);
    // Take five team names and all 25 seats' names from the demo lists themselves.
    for (int team = 0; team < 5; ++team) {
        std::string name = model_.RandomTeamName();
        // The name is stored in capitals to show that a drawn name is compared with the names in
        // use without case. Without this an exact comparison would pass as well.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        model_.SetTeamName(team, name);
        for (int seat = 0; seat < 5; ++seat) {
            model_.SetQuizzerName(team, seat, model_.RandomQuizzerName());
        }
    }
    std::set<std::string> teams, quizzers;
    for (int team = 0; team < 5; ++team) {
        teams.insert(model_.GetTeamName(team));
        for (int seat = 0; seat < 5; ++seat) quizzers.insert(model_.GetQuizzerName(team, seat));
    }
    // Full counts prove that no draw repeated a name already seated: 5 teams and 5 times 5
    // quizzers.
    EXPECT_EQ(5u, teams.size());
    EXPECT_EQ(25u, quizzers.size());
    for (int i = 0; i < 200; ++i) {
        std::string team = model_.RandomTeamName();
        // The set holds the team names in capitals and compares exactly, so the drawn name is
        // converted before the lookup. Quizzer names were seated as drawn and need no conversion.
        for (char& c : team) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(0u, teams.count(team)) << team;
        EXPECT_EQ(0u, quizzers.count(model_.RandomQuizzerName()));
    }
}

// An absent entry and an empty one both give the defaults, 30 and 100. A text that is no number
// gives 0 instead, as "abc" shows. The bonus type is matched without case and comes back in its
// own spelling, so "randomly" reads "Randomly"; a value that is not recognised, such as
// "Opposing", ends as "Opposing team(s)".
TEST(GenericModelSettings, MachineSettingsComeFromTheSettingsFile) {
    struct Case {
        const char* text;
        int clockDelay;
        int bonusClockDelay;
        const char* bonusType;
    } cases[] = {
        {"", 30, 100, "Opposing team(s)"},
        {"/ClockDelay=\n/BonusClockDelay=\n", 30, 100, "Opposing team(s)"},
        {"/ClockDelay=abc\n/BonusClockDelay=25\n/PracticeBonusType=randomly\n", 0, 25, "Randomly"},
        {"/PracticeBonusType=Opposing\n", 30, 100, "Opposing team(s)"},
    };
    for (const Case& c : cases) {
        // The settings are replaced on each pass before the model is built, because the model
        // takes them over in its constructor. The entries around the case's text show that an odd
        // line does not stop the reading of those after it.
        ScopedSettings settings(std::string("/Tournament/IpName=server.example\n") + c.text +
                                "/Tournament/Key=TK1\n/Tournament/BldgRoom=Main 4\n");
        GenericModel model;
        EXPECT_EQ(c.clockDelay, model.GetClockDelay()) << c.text;
        EXPECT_EQ(c.bonusClockDelay, model.GetBonusClockDelay()) << c.text;
        EXPECT_EQ(c.bonusType, model.GetPracticeBonusType()) << c.text;
        EXPECT_EQ("server.example", model.GetIpName());
        EXPECT_EQ("TK1", model.GetTournamentKey());
        EXPECT_EQ("Main 4", model.GetBldgRoom());
        EXPECT_EQ(4, model.GetQuizOut());
        EXPECT_EQ(kRulesTournament, model.GetRulesMethod());
        EXPECT_FALSE(model.IsServerSide());
    }
}

// The setters write through to the settings file at once, with no separate save. An entry that is
// present is replaced, as for the clock delay, and the two that were absent are added.
TEST(GenericModelSettings, DelaysAndBonusTypeAreSaved) {
    ScopedSettings settings("/ClockDelay=30\n");
    GenericModel model;
    model.SetClockDelay(45);
    model.SetBonusClockDelay(120);
    model.SetPracticeBonusType("Randomly");
    std::string text = settings.Text();
    EXPECT_NE(std::string::npos, text.find("/ClockDelay=45\n"));
    EXPECT_NE(std::string::npos, text.find("/BonusClockDelay=120\n"));
    EXPECT_NE(std::string::npos, text.find("/PracticeBonusType=Randomly\n"));
    EXPECT_EQ(45, model.GetClockDelay());
}

// Each option is first moved off its default, so that a reset which skipped one would be noticed.
TEST_F(GenericModelTest, ResetRuleOptionsRestoresTheDefaults) {
    model_.ApplyQuizOut(6);
    model_.ApplyErrorOut(1);
    model_.ApplyFoulOut(2);
    model_.ApplyQuizzerDeduct(9);
    model_.ApplyTeamDeduct(8);
    model_.ResetRuleOptions();
    EXPECT_EQ(4, model_.GetQuizOut());
    EXPECT_EQ(3, model_.GetErrorOut());
    EXPECT_EQ(3, model_.GetFoulOut());
    EXPECT_EQ(5, model_.GetTeamDeduct());
    EXPECT_EQ(3, model_.GetQuizzerDeduct());
}

// The quiz under way is game 5 of a fresh database.
class ModelEventsTest : public testing::Test {
  protected:
    // The setters give new events their game, question and name. Game number 5 matters: with 0, 1
    // or -1 the model counts as having no game and refuses to record. The name with "&" and spaces
    // checks that such text is stored unchanged.
    void SetUp() override {
        model_.SetTdrri(5);
        model_.SetCurrentQuestion(3);
        model_.SetTeamName(1, "Hawks");
        model_.SetQuizzerName(1, 2, "Ann & Bo");
    }

    // Rows gives one text per row with the columns joined by "|", so the expected texts below list
    // the columns in the order of this select. The ordering by question and event number makes the
    // position in the result predictable.
    std::vector<std::string> QuizRows(int tdrri) {
        std::string sql =
            "select question, eventnum, name, team, quizzer, event, parm1, parm2, "
            "ts, md5digest from quiz where tdrri = " +
            std::to_string(tdrri) + " order by question, eventnum";
        return database_.Rows(sql.c_str());
    }

    ScopedSettings settings_{"[RallyHall]\n"};
    ScopedDatabase database_;
    RecordingNotifier notifier_;
    TestModel model_;
};

// The return value is the index of the new event in the model's list. Event numbers start at 0
// within a question, so the two events of question 3 are stored as 0 and 1.
TEST_F(ModelEventsTest, AddedEventsAreWrittenAtOnce) {
    EXPECT_EQ(0, model_.AddSeatEvent(1, 2, "TC"));
    EXPECT_EQ(1, model_.AddNamedEvent("QuizOut", 0, 5, "OP"));
    ASSERT_EQ(2, model_.GetEventCount());

    ScoreEvent* first = model_.GetEvent(0);
    ScoreEvent* second = model_.GetEvent(1);
    ASSERT_TRUE(first && second);
    std::string firstTs = QuizTimestampText(first->getTimestamp());
    std::string secondTs = QuizTimestampText(second->getTimestamp());
    std::vector<std::string> rows = QuizRows(5);
    ASSERT_EQ(2u, rows.size());
    // The first event has an empty digest column, which is why the text ends in "|". From the
    // second event on there is a digest, 32 lower-case hex digits.
    EXPECT_EQ("3|0|Ann & Bo|1|2|TC|||" + firstTs + "|", rows[0]);
    EXPECT_EQ("3|1|QuizOut|0|5|OP|||" + secondTs + "|" + second->getMd5(), rows[1]);
    EXPECT_TRUE(std::regex_match(second->getMd5(), std::regex("[0-9a-f]{32}")));
    EXPECT_TRUE(
        std::regex_match(firstTs, std::regex(R"(\d{4}-\d\d-\d\d-\d\d\.\d\d\.\d\d\.000000)")));
    EXPECT_TRUE(notifier_.shown.empty());
}

// An odd event is still recorded, never dropped, in these cases. Questions 0 and -4 are logged as
// illegal and stored under question 1, where they become events 0 and 1. A seat or team outside
// the range is stored as given, but with an empty name, because there is no seat to take one from.
TEST_F(ModelEventsTest, EventsAreNamedAfterTheSeat) {
    model_.SetQuizzerName(0, 0, "Cy");
    size_t mark = testenv::LogMark();
    struct Case {
        int question;
        int team;
        int seat;
        const char* code;
        const char* row;
    } cases[] = {
        {7, 0, 0, "BC", "7|0|Cy|0|0|BC"}, {0, 1, 2, "II", "1|0|Ann & Bo|1|2|II"},
        {-4, 1, 5, "FC", "1|1||1|5|FC"},  {9, 1, -1, "TO", "9|0||1|-1|TO"},
        {9, 7, 0, "TO", "9|1||7|0|TO"},
    };
    for (const Case& c : cases) model_.AddEventAt(c.question, c.team, c.seat, c.code);
    std::vector<std::string> rows = database_.Rows(
        "select question, eventnum, name, team, quizzer, event from quiz "
        "where tdrri = 5 order by question, eventnum");
    std::vector<std::string> expected;
    for (const Case& c : cases) expected.push_back(c.row);
    // The cases stand in the order of the calls, the rows in the order of question and number.
    // With single-digit questions, sorting the texts gives the same order as the query.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, rows);
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("Illegal question # 0"));
    EXPECT_NE(std::string::npos, log.find("Illegal question # -4"));
}

// A row is identified by its game, question and event number. A second insert of the same event
// therefore breaks the table's UNIQUE rule, is reported and returns false, whereas the update
// finds that row and replaces its contents.
TEST_F(ModelEventsTest, ASecondInsertFailsAndTheUpdateRewritesTheRow) {
    model_.AddSeatEvent(1, 2, "TE");
    model_.AddSeatEvent(1, 2, "TC");
    // A copy, so that changing its code later does not alter the event in the model's own list.
    ScoreEvent event = *model_.GetEvent(0);

    EXPECT_FALSE(model_.InsertEvent(event));
    ASSERT_EQ(1u, notifier_.shown.size());
    EXPECT_EQ(0u, notifier_.shown[0].find(
                      "Writing Scoring Event to Disk: Error while writing database.\nUNIQUE"))
        << notifier_.shown[0];
    // The same failure with false as the last argument is just returned; the notifier still holds
    // its one message.
    EXPECT_FALSE(model_.InsertEvent(5, event, false));
    EXPECT_EQ(1u, notifier_.shown.size());

    event.setEventCode("DE");
    // The update also writes into the event passed in: its digest is replaced by the one in force
    // now, which is the digest carried by the last event of the list.
    EXPECT_TRUE(model_.UpdateEvent(event));
    std::vector<std::string> rows = QuizRows(5);
    ASSERT_EQ(2u, rows.size());
    // The event of the quiz under way carries the table's digest of this moment.
    std::string digest = model_.GetEvent(1)->getMd5();
    EXPECT_EQ(digest, event.getMd5());
    EXPECT_EQ("3|0|Ann & Bo|1|2|DE|||" + QuizTimestampText(event.getTimestamp()) + "|" + digest,
              rows[0]);

    // An update that finds no row is no failure.
    ScoreEvent stray(12, 4, "Nobody", 0, 0, "TC");
    EXPECT_TRUE(model_.UpdateEvent(stray));
    EXPECT_EQ(2u, QuizRows(5).size());
}

// The model puts its own digest on an event just when the event's game is the one under way, here
// 5, and the model is not on the server side. In the other three cases "room-digest", which came
// with the event, passes unchanged through the insert and the update into the table.
TEST_F(ModelEventsTest, EventsOfOtherGamesKeepTheirDigest) {
    model_.AddSeatEvent(1, 2, "TC");
    model_.AddSeatEvent(1, 2, "BC");
    // The last event added in order carries the table's digest.
    std::string tableDigest = model_.GetEvent(1)->getMd5();
    struct Case {
        int tdrri;
        bool serverSide;
        bool takesTableDigest;
    } cases[] = {{12, false, false}, {5, false, true}, {5, true, false}, {12, true, false}};
    // Raised before each use, so the cases store questions 11 to 14. Separate questions keep the
    // rows apart even where two cases share a game.
    int question = 10;
    for (const Case& c : cases) {
        model_.SetServerSide(c.serverSide);
        ScoreEvent event(++question, 0, "Dee", 0, 1, "TE", "", "", 1237061366, "room-digest");
        ASSERT_TRUE(model_.InsertEvent(c.tdrri, event, false));
        ASSERT_TRUE(model_.UpdateEvent(c.tdrri, event, false));
        std::string expected = c.takesTableDigest ? tableDigest : "room-digest";
        EXPECT_EQ(expected, event.getMd5()) << c.tdrri << " " << c.serverSide;
        std::string sql = "select md5digest from quiz where tdrri = " + std::to_string(c.tdrri) +
                          " and question = " + std::to_string(question);
        EXPECT_EQ(std::vector<std::string>{expected}, database_.Rows(sql.c_str()));
    }
}

// The tournament server stores rooms' events on its HTTP thread while its main thread works
// with the same model.
TEST_F(ModelEventsTest, AnotherThreadStoresEventsAndReadsTheGameMeanwhile) {
    // On the server side, events for game 12 are stored while the main thread works with games 5
    // and 6. The strings read by the thread are set before it starts, so an empty result would
    // mean that it saw a half-done change.
    model_.SetServerSide(true);
    model_.SetTournament("Spring");
    model_.SetIpName("server");
    std::atomic<bool> done{false};
    std::thread server([&] {
        for (int question = 1; question <= 20; ++question) {
            ScoreEvent event(question, 0, "Room event", 0, 1, "TC");
            EXPECT_TRUE(model_.InsertEvent(12, event, false));
            EXPECT_TRUE(model_.UpdateEvent(12, event, false));
            EXPECT_FALSE(model_.GetTournament().empty());
            EXPECT_GE(model_.GetTdrri(), 5);
            EXPECT_FALSE(model_.GetIpName().empty());
        }
        done = true;
    });
    for (int round = 0; !done; ++round) {
        model_.SetTournament("Spring " + std::to_string(round));
        model_.SetIpName("server" + std::to_string(round));
        // The game number switches between 5 and 6, which is why the thread may expect a value of
        // at least 5 at any moment.
        model_.SetTdrri(5 + round % 2);
        model_.AddSeatEvent(1, 2, "TC");
        // From round 41 on the list is emptied in each round, so that clearing, too, overlaps with
        // the other thread's inserts and updates.
        if (round > 40) model_.ClearEvents();
    }
    // The thread uses locals and the fixture's model by reference, so it has to end before they go
    // away. The count is read after that, when the 20 inserts are complete.
    server.join();
    EXPECT_EQ(std::vector<std::string>{"20"},
              database_.Rows("select count(*) from quiz where tdrri = 12"));
}

// A successful insert leaves the game number as it was. When the statement fails, the number
// becomes -1, so that the model no longer counts as having a game, and the error is shown.
TEST_F(ModelEventsTest, InsertGameWritesTheGamesRow) {
    model_.SetTournament("Spring");
    model_.SetDivision("Senior");
    model_.SetRoom("4");
    model_.SetRound("2");
    model_.SetKey4Server("K4S");
    model_.InsertGame();
    EXPECT_EQ(std::vector<std::string>{"Spring|Senior|4|2|5||K4S"},
              database_.Rows("select tournament, division, room, round, tdrri, ignore, "
                             "key4server from games where tdrri = 5"));
    EXPECT_EQ(5, model_.GetTdrri());
    EXPECT_TRUE(notifier_.shown.empty());

    // Dropping the table makes the next insert fail in the statement itself while the database can
    // still be opened. That is a different path from a file that cannot be opened, where the game
    // number is kept.
    ASSERT_TRUE(database_.Execute("drop table games"));
    model_.InsertGame();
    EXPECT_EQ(-1, model_.GetTdrri());
    ASSERT_EQ(1u, notifier_.shown.size());
    EXPECT_EQ("Writing Scoring Event to Disk: Error while writing database.\nno such table: games",
              notifier_.shown[0]);
}

// Without a database file the quiz goes on: the room's events are kept for when the file can
// be written, and the quizmaster is told so once.
TEST_F(ModelEventsTest, WithoutADatabaseTheEventsAreKeptAndToldOnce) {
    // The folder does not exist, so opening the database fails. The event still joins the model's
    // list and returns index 0; just the writing is put off.
    SetDatabasePath(testenv::Root() + "/no such folder/RHServer2.sdb");
    size_t mark = testenv::LogMark();
    EXPECT_EQ(0, model_.AddSeatEvent(1, 2, "TC"));
    ScoreEvent event = *model_.GetEvent(0);
    EXPECT_FALSE(model_.InsertEvent(event));
    EXPECT_FALSE(model_.UpdateEvent(event));
    model_.InsertGame();
    // Unlike a failed statement, a file that cannot be opened does not cost the model its game:
    // the number stays 5, and the quiz can go on.
    EXPECT_EQ(5, model_.GetTdrri());
    // Three attempts to write the event, by AddSeatEvent, InsertEvent and UpdateEvent, leave two
    // kept events and a single message.
    EXPECT_EQ(2u, model_.CountKeptEvents());
    ASSERT_EQ(1u, notifier_.shown.size());
    EXPECT_EQ(0u, notifier_.shown[0].find("Writing Scoring Event to Disk: The database could not "
                                          "take the score events just now ("))
        << notifier_.shown[0];
    EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("Unable to open db "));
}

// Events belong to a game with its games row: a model without one records nothing, and says so
// once until it records again.
TEST_F(ModelEventsTest, WithoutAGameNothingIsRecordedAndTheQuizmasterIsToldOnce) {
    // Taken before the refusals and compared at the end, so a row written by mistake under game 0,
    // 1 or -1 would show up as a new or changed count.
    const std::vector<std::string> others =
        database_.Rows("select tdrri, count(*) from quiz where tdrri <> 5 group by tdrri");
    // The three numbers that mean there is no game. 1 is among them, so a check for a positive
    // number would not do in place of HasGame.
    for (int none : {0, 1, -1}) {
        notifier_.shown.clear();
        model_.ClearEvents();
        // Gives questions 10, 11 and 9. The list is cleared in each pass and numbering starts
        // again at 0, so the event recorded at the end of a pass needs a question of its own to
        // avoid the key of an earlier row.
        model_.SetCurrentQuestion(10 + none);
        model_.SetTdrri(none);
        EXPECT_FALSE(model_.HasGame()) << none;
        // A refused event returns -1 and does not join the list. The second refusal adds no
        // message, so the notifier holds one for both.
        EXPECT_EQ(-1, model_.AddSeatEvent(1, 2, "TC")) << none;
        EXPECT_EQ(-1, model_.AddNamedEvent("No Jump", 0, 0, "NJ")) << none;
        EXPECT_EQ(0, model_.GetEventCount()) << none;
        ASSERT_EQ(1u, notifier_.shown.size()) << none;
        EXPECT_EQ(
            "Lineup: Nothing was recorded: this room has no quiz yet.\n"
            "Enter the teams with Line Ups; that starts a new quiz.",
            notifier_.shown[0]);
        // Recording again ends the refusals; the next one is told again.
        model_.SetTdrri(5);
        EXPECT_EQ(0, model_.AddSeatEvent(1, 2, "TC")) << none;
    }
    // One event per pass was recorded after the game number was set to 5 again, which makes three.
    EXPECT_EQ(std::vector<std::string>{"3"},
              database_.Rows("select count(*) from quiz where tdrri = 5"));
    EXPECT_EQ(others,
              database_.Rows("select tdrri, count(*) from quiz where tdrri <> 5 group by tdrri"));
}

// A room machine that reports to the tournament server at 127.0.0.1.
class ModelSendsEventsTest : public testing::Test {
  protected:
    // The model looks at gController to find out whether events go to the server, so without it
    // nothing would be queued. Spaces, "/" and "&" are put into the names because they have to be
    // encoded in the request's address.
    void SetUp() override {
        controller_.SetUseServer(true);
        gController = &controller_;
        model_.SetTdrri(5);
        model_.SetCurrentQuestion(3);
        model_.SetTournament("Spring Meet");
        model_.SetDivision("Senior/A");
        model_.SetRoom("4");
        model_.SetRound("2");
        model_.SetKey4Server("K4S");
        model_.SetTeamName(1, "Hawks");
        model_.SetQuizzerName(1, 2, "Ann & Bo");
    }
    // gController points at a member of this fixture and must be cleared before that member is
    // destroyed. Jobs still queued are discarded, and so is the remembered own address, which
    // depends on the server name a test used.
    void TearDown() override {
        gController = nullptr;
        DiscardAllJobs();
        ClearMyIpAddressCache();
    }

    std::vector<std::string> JobRows() {
        return database_.Rows(
            "select state, ordered, jobtype, maxwait, parm0, parm1 from jobs order by jobkey");
    }

    // The model reads the server name, the keys and the building room from here when it is built,
    // so this member stands before model_.
    ScopedSettings settings_{
        "/Tournament/IpName=127.0.0.1\n/Tournament/Key=TK\n/Tournament/BldgRoom=Main 4\n"
        "/Tournament/SharedKey=roomsharedkey\n"};
    ScopedDatabase database_;
    RecordingNotifier notifier_;
    GenericController controller_;
    TestModel model_;
};

// Adding an event has two results, a row in the quiz table and a job in the jobs table. Jobs are
// read by jobkey, so urls[0] belongs to the first event and urls[1] to the second.
TEST_F(ModelSendsEventsTest, EachAddedEventBecomesAStoredOrderedRequest) {
    model_.AddSeatEvent(1, 2, "TC");
    model_.AddNamedEvent("QuizOut", 0, 5, "OP");

    std::vector<std::string> quiz = database_.Rows(
        "select name, md5digest, ts from quiz where tdrri = 5 order by question, eventnum");
    ASSERT_EQ(2u, quiz.size());
    EXPECT_TRUE(std::regex_match(quiz[0], std::regex("Ann & Bo\\|\\|\\d{4}-\\d\\d-\\d\\d-"
                                                     "\\d\\d\\.\\d\\d\\.\\d\\d\\.000000")))
        << quiz[0];
    EXPECT_TRUE(std::regex_match(quiz[1], std::regex("QuizOut\\|[0-9a-f]{32}\\|.*"))) << quiz[1];

    std::vector<std::string> jobs =
        database_.Rows("select state, ordered, jobtype, maxwait from jobs order by jobkey");
    EXPECT_EQ((std::vector<std::string>{"A|Y|http|61", "A|Y|http|61"}), jobs);
    std::vector<std::string> urls = database_.Rows("select parm0 from jobs order by jobkey");
    std::vector<std::string> answers = database_.Rows("select parm1 from jobs order by jobkey");
    ASSERT_EQ(2u, urls.size());
    // The form encoding is visible here: a space becomes "+", "/" becomes "%2f" and "&" becomes
    // "%26". The identity key is the one from SetKey4Server, sent as key, while the tournament key
    // from the settings goes as tk.
    EXPECT_EQ(0u, urls[0].find("http://127.0.0.1/scoreevent?bldgroom=Main+4&key=K4S&tk=TK"
                               "&tn=Spring+Meet&dn=Senior%2fA&rm=4&rd=2&qn=3&e=0&n=Ann+%26+Bo"
                               "&t=1&q=2&ec=TC&p1=&p2=&ts="))
        << urls[0];
    // This machine's address toward the server, then the nonce.
    EXPECT_NE(std::string::npos, urls[0].find("&myip=127.0.0.1&nonce="));
    EXPECT_NE(std::string::npos, urls[1].find("&qn=3&e=1&n=QuizOut&t=0&q=5&ec=OP&"));

    // Each check value as an independent SHA-1 over the plain texts computes it.
    std::vector<std::string> plainTexts;
    // Two texts are collected per request, so the digests of request i stand at 2 * i and 2 * i +
    // 1. The first covers the nonce, the shared key, the room, the keys, the game and the event;
    // the second covers just the nonce and the shared key.
    for (size_t i = 0; i < urls.size(); ++i) {
        std::string nonce = QueryValue(urls[i], "nonce");
        EXPECT_TRUE(std::regex_match(nonce, std::regex("[0-9]{16,80}"))) << nonce;
        // Adjacent literals join into one text without separators, "30Ann & Bo12TC" for the first
        // event: question, event number, name, team, seat and code, in that order. The plain,
        // unencoded values go into the check.
        std::string fields = i == 0 ? "3"
                                      "0"
                                      "Ann & Bo"
                                      "1"
                                      "2"
                                      "TC"
                                    : "3"
                                      "1"
                                      "QuizOut"
                                      "0"
                                      "5"
                                      "OP";
        plainTexts.push_back(nonce + "roomsharedkey" + "Main 4" + "K4S" + "TK" + "Spring Meet" +
                             "Senior/A" + "4" + "2" + fields);
        plainTexts.push_back(nonce + "roomsharedkey");
    }
    std::vector<std::string> digests = PythonSha1Base64(plainTexts);
    ASSERT_EQ(4u, digests.size());
    for (size_t i = 0; i < urls.size(); ++i) {
        // A SHA-1 digest has 20 bytes, which Base64 writes as 28 characters including the padding.
        EXPECT_EQ(28u, digests[2 * i].size());
        EXPECT_EQ(digests[2 * i], QueryValue(urls[i], "s1s"));
        // The digest of nonce and shared key is stored with the job as its second parameter and
        // does not depend on the event's fields.
        EXPECT_EQ(digests[2 * i + 1], answers[i]);
    }
    // The table's digest of the moment of sending.
    EXPECT_EQ(model_.GetEvent(1)->getMd5(), QueryValue(urls[1], "md5"));
}

// An update does not change the request already waiting. It queues a second one, which carries the
// new code, behind the first.
TEST_F(ModelSendsEventsTest, UpdatesAreSentAgain) {
    model_.AddSeatEvent(1, 2, "TC");
    ScoreEvent event = *model_.GetEvent(0);
    event.setEventCode("DE");
    ASSERT_TRUE(model_.UpdateEvent(event));
    std::vector<std::string> urls = database_.Rows("select parm0 from jobs order by jobkey");
    ASSERT_EQ(2u, urls.size());
    EXPECT_EQ("DE", QueryValue(urls[1], "ec"));
}

// Three conditions hold back a request: the model is on the server side, the controller has the
// server switched off, or there is no controller. The events are stored regardless, one for each
// condition. On the server side an explicit SendScoreEvent is held back as well.
TEST_F(ModelSendsEventsTest, NothingIsSentFromTheServerSideOrWithoutTheServer) {
    model_.SetServerSide(true);
    model_.AddSeatEvent(1, 2, "TC");
    ScoreEvent event = *model_.GetEvent(0);
    model_.UpdateEvent(event);
    model_.SendScoreEvent(event);

    model_.SetServerSide(false);
    controller_.SetUseServer(false);
    model_.AddSeatEvent(1, 2, "BC");
    gController = nullptr;
    model_.AddSeatEvent(1, 2, "BE");

    EXPECT_EQ(3u, database_.Rows("select * from quiz where tdrri = 5").size());
    EXPECT_TRUE(JobRows().empty());
}

// A missing identity key does not stop the sending: the request goes out with an empty key, and
// the log says so.
TEST_F(ModelSendsEventsTest, AMissingIdentityKeyIsLoggedAndSentEmpty) {
    model_.SetKey4Server("");
    // A server toward which this machine has no address of its own: the broadcast address,
    // which a datagram socket may not be connected to without permission (nothing is sent).
    model_.SetIpName("255.255.255.255");
    // The address found for an earlier server name may still be remembered. Clearing it forces a
    // new lookup toward the name just set.
    ClearMyIpAddressCache();
    size_t mark = testenv::LogMark();
    model_.AddSeatEvent(1, 2, "TC");
    std::vector<std::string> urls = database_.Rows("select parm0 from jobs");
    ASSERT_EQ(1u, urls.size());
    EXPECT_NE(std::string::npos, urls[0].find("&key=&tk=TK&"));
    // Without an own address the digest is followed by the nonce.
    EXPECT_TRUE(std::regex_search(urls[0], std::regex("&md5=[0-9a-f]{32}&nonce=")));
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("bad key4server "));
    EXPECT_NE(std::string::npos, log.find("Job Parm: 0->http://255.255.255.255/scoreevent?"));
    // The shared key goes into the digests and must not show up in the log in plain text.
    EXPECT_EQ(std::string::npos, log.find("roomsharedkey"));
}

// The server name may be a host or a host with a port. A scheme is refused over its port, as the
// text after its ":" is no number; a path makes the name no host name, and port 0 is not valid.
// Events are still stored in the quiz table but not queued for sending.
TEST_F(ModelSendsEventsTest, NoEventIsQueuedForAnEmptyOrMalformedServerName) {
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"", "the server name is empty"},
        {"quiz server", "the server name \"quiz server\" is not a host name"},
        {"http://127.0.0.1", "the server name \"http://127.0.0.1\" has no valid port"},
        {"127.0.0.1/scoreevent", "the server name \"127.0.0.1/scoreevent\" is not a host name"},
        {"127.0.0.1:0", "the server name \"127.0.0.1:0\" has no valid port after its \":\""},
    };
    for (const auto& c : cases) {
        // Setting another bad name allows one new message, so the list is emptied on each pass and
        // has to hold exactly one entry after two events.
        notifier_.shown.clear();
        model_.SetIpName(c.name);
        size_t mark = testenv::LogMark();
        model_.AddSeatEvent(1, 2, "TC");
        model_.AddSeatEvent(1, 2, "TE");
        EXPECT_TRUE(JobRows().empty()) << c.name;
        // Said once, in the log and to the user.
        std::string log = testenv::LogSince(mark);
        EXPECT_EQ(1, testenv::CountOf(log, "Score events are not sent to the tournament server: " +
                                               std::string(c.why)))
            << log;
        ASSERT_EQ(1u, notifier_.shown.size()) << c.name;
        EXPECT_NE(std::string::npos, notifier_.shown[0].find(c.why)) << notifier_.shown[0];
    }
    // Five names with two events each: the refusal concerns the sending, not the storing.
    EXPECT_EQ(10u, database_.Rows("select * from quiz where tdrri = 5").size());

    // Switching the server off and on again with the bad name says it again.
    notifier_.shown.clear();
    GenericModel* savedModel = gModel;
    // Switching the server on has to reach this fixture's model, which the controller finds
    // through gModel. The earlier pointer is put back right after the two calls.
    gModel = &model_;
    controller_.SetUseServer(false);
    controller_.SetUseServer(true);
    gModel = savedModel;
    // No event was added since the list was emptied, so the message comes from switching the
    // server on.
    EXPECT_EQ(1u, notifier_.shown.size());

    // A good name lets the next event go.
    model_.SetIpName("127.0.0.1");
    model_.AddSeatEvent(1, 2, "BC");
    EXPECT_EQ(1u, JobRows().size());
}

// The log line shows "***" in place of both keys, while the address stored with the job keeps
// them, since that is the one to be requested.
TEST_F(ModelSendsEventsTest, TheLoggedRequestHidesTheIdentityAndTournamentKeys) {
    model_.SetIpName("127.0.0.1:8080");
    size_t mark = testenv::LogMark();
    model_.AddSeatEvent(1, 2, "TC");
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos,
              log.find("Job Parm: 0->http://127.0.0.1:8080/scoreevent?bldgroom=Main+4&key=***"
                       "&tk=***&tn="))
        << log;
    EXPECT_EQ(std::string::npos, log.find("K4S"));
    std::vector<std::string> urls = database_.Rows("select parm0 from jobs");
    ASSERT_EQ(1u, urls.size());
    EXPECT_EQ(0u, urls[0].find("http://127.0.0.1:8080/scoreevent?bldgroom=Main+4&key=K4S&tk=TK&"))
        << "a server written with its port is reached at that port";
}

// A controller that records the rescoring the model asks for.
class RecordingController : public GenericController {
  public:
    // Notes the call in place of any rescoring: the starting question, with " shown" added when
    // show is true, so Rescore(0, true) is noted as "0 shown".
    void Rescore(int from, bool show) override {
        rescores.push_back(std::to_string(from) + (show ? " shown" : ""));
    }
    std::vector<std::string> rescores;
};

class RuleOptionsTest : public ModelEventsTest {
  protected:
    // The base class prepares game 5 at question 3, so the option events below are recorded there.
    // The controller is set last and taken away in TearDown, because it lives just as long as the
    // fixture.
    void SetUp() override {
        ModelEventsTest::SetUp();
        gController = &controller_;
    }
    void TearDown() override { gController = nullptr; }

    std::vector<std::string> QuizEvents() {
        return database_.Rows(
            "select question, eventnum, event, name, team, quizzer from quiz "
            "where tdrri = 5 order by question, eventnum");
    }

    RecordingController controller_;
};

// An option event has the code "OP", the option's name in the name column and the new value in the
// quizzer column, hence "QuizOut|0|5". Setting the value already in force records nothing, so
// three calls with 5 leave one event.
TEST_F(RuleOptionsTest, AChangedOptionIsRecordedOnce) {
    model_.SetQuizOut(5);
    model_.SetQuizOut(5);
    model_.SetQuizOut(4 + 1);
    EXPECT_EQ(5, model_.GetQuizOut());
    EXPECT_EQ(std::vector<std::string>{"3|0|OP|QuizOut|0|5"}, QuizEvents());

    // The same steps run for the other options through pointers to the setter and getter. The
    // values differ from the defaults, since a setter given the value already in force would
    // record no event.
    struct Case {
        void (GenericModel::*set)(int);
        int (GenericModel::*get)();
        int value;
        const char* row;
    } cases[] = {
        {&GenericModel::SetErrorOut, &GenericModel::GetErrorOut, 2, "3|1|OP|ErrorOut|0|2"},
        {&GenericModel::SetFoulOut, &GenericModel::GetFoulOut, 4, "3|2|OP|FoulOut|0|4"},
        {&GenericModel::SetQuizzerDeduct, &GenericModel::GetQuizzerDeduct, 1,
         "3|3|OP|QuizzerDeduct|0|1"},
        {&GenericModel::SetTeamDeduct, &GenericModel::GetTeamDeduct, 7, "3|4|OP|TeamDeduct|0|7"},
    };
    // Both calls pass the same value. The row numbers in the table, 1 to 4, continue after the
    // quiz-out event and would shift if the second call recorded something.
    for (const Case& c : cases) {
        (model_.*c.set)(c.value);
        (model_.*c.set)(c.value);
        EXPECT_EQ(c.value, (model_.*c.get)());
        EXPECT_EQ(c.row, QuizEvents().back());
    }
    EXPECT_EQ(5u, QuizEvents().size());
    // Applying sets an option without an event; so does resetting.
    model_.ApplyFoulOut(9);
    model_.ResetRuleOptions();
    EXPECT_EQ(5u, QuizEvents().size());
    EXPECT_TRUE(controller_.rescores.empty());
}

// The first change records two events, "RM" with the method as its name and "QT" with the quiz
// type, and asks the controller to rescore from 0. Later changes rename the "RM" event in the
// model's list and rescore again, but the stored row keeps "Practice".
TEST_F(RuleOptionsTest, TheRulesMethodIsRecordedWithTheQuizType) {
    model_.SetRulesMethod("Practice");
    EXPECT_EQ("Practice", model_.GetRulesMethod());
    EXPECT_EQ((std::vector<std::string>{"3|0|RM|Practice|0|0", "3|1|QT|NZ|0|0"}), QuizEvents());
    EXPECT_EQ(std::vector<std::string>{"0 shown"}, controller_.rescores);

    // A quiz that has its "RM" event gets it renamed in memory only.
    model_.SetRulesMethod("Tournament");
    EXPECT_EQ("Tournament", model_.GetEvent(0)->getName());
    EXPECT_EQ((std::vector<std::string>{"3|0|RM|Practice|0|0", "3|1|QT|NZ|0|0"}), QuizEvents());
    EXPECT_EQ((std::vector<std::string>{"0 shown", "0 shown"}), controller_.rescores);

    // ApplyRulesMethod sets the method without an event, and here it runs with no controller to
    // call.
    gController = nullptr;
    model_.ApplyRulesMethod("Practice");
    EXPECT_EQ("Practice", model_.GetRulesMethod());
    EXPECT_EQ(2u, QuizEvents().size());
}

// Audits of quizzes written straight into table quiz and loaded as the rule sets load them.
class AuditTest : public testing::Test {
  protected:
    // Questions 1..last each resolved by one "TC"; the rules method at question 1.
    static std::vector<StoredEvent> Quiz(int last = 20) {
        // The two opening events take numbers 0 and 1 of question 1, so the "TC" of that question
        // has number 2, and that of any other question number 0.
        std::vector<StoredEvent> events = {{1, 0, "Tournament", 0, 0, "RM"},
                                           {1, 1, "NZ", 0, 0, "QT"}};
        for (int question = 1; question <= last; ++question) {
            events.push_back({question, question == 1 ? 2 : 0, "Ann", 0, 0, "TC"});
        }
        return events;
    }
    // Adds an event at the end of the question's numbering.
    static void Add(std::vector<StoredEvent>& events, int question, const char* code) {
        // One past the highest number in use, not the count of events. After a removal from the
        // middle the gap therefore stays open, which the case of the missing event relies on.
        int next = 0;
        for (const StoredEvent& event : events) {
            if (event.question == question) next = std::max(next, event.eventnum + 1);
        }
        events.push_back({question, next, "Bo", 1, 1, code});
    }
    // Takes out every event of the question with this code and leaves the numbers of the others as
    // they are.
    static void Remove(std::vector<StoredEvent>& events, int question, const char* code) {
        std::erase_if(events, [&](const StoredEvent& event) {
            return event.question == question && event.code == code;
        });
    }

    // Loads the events as game tdrri into a fresh model and audits them.
    std::string Audit(const std::vector<StoredEvent>& events, bool* passed = nullptr) {
        // Each audit gets a new game number, starting at 101, so the events of earlier cases in
        // the same table are not loaded with it.
        int tdrri = ++lastGame_;
        EXPECT_TRUE(database_.InsertEvents(tdrri, events));
        NazareneModel model;
        // The order follows a real load: clear the list, set the game, then load its events.
        // AuditQuiz works on what has been loaded.
        model.ClearEvents();
        model.SetTdrri(tdrri);
        model.LoadEvents(tdrri);
        bool result = model.AuditQuiz();
        // Holds for all audits made through here: the report is empty exactly when the audit
        // passes.
        EXPECT_EQ(result, model.GetAuditReport().empty());
        if (passed) *passed = result;
        return model.GetAuditReport();
    }

    ScopedSettings settings_{"MainView=Nazarene\n"};
    ScopedDatabase database_;
    RecordingNotifier notifier_;
    int lastGame_ = 100;
};

// The audit stops at one finding, and the cases fix which one wins. Two errors beside a correct
// answer are reported as "2 toss up errors", not as a correct and an error. An open question comes
// before the missing rules method, and that comes before a gap in the numbering, since removing
// "RM" also leaves number 0 unused.
TEST_F(AuditTest, ReportsTheFirstFinding) {
    struct Case {
        const char* what;
        std::function<void(std::vector<StoredEvent>&)> change;
        const char* report;
    } cases[] = {
        {"complete", [](auto&) {}, ""},
        {"stopped after 12", [](auto& q) { q = Quiz(12); },
         "Question 13: No correct toss up/errors or nojump"},
        {"two correct", [](auto& q) { Add(q, 6, "TC"); }, "Question 6: 2 toss ups correct"},
        {"two errors and a correct", [](auto& q) { Add(q, 5, "TE"), Add(q, 5, "TE"); },
         "Question 5: 2 toss up errors"},
        {"two no jumps", [](auto& q) { Remove(q, 8, "TC"), Add(q, 8, "NJ"), Add(q, 8, "NJ"); },
         "Question 8: 2 no jumps"},
        {"a correct and an error", [](auto& q) { Add(q, 5, "TE"); },
         "Question 5: A correct and an error?"},
        {"a correct and a no jump", [](auto& q) { Add(q, 9, "NJ"); },
         "Question 9: Toss up & a no jump?"},
        {"an error and a no jump",
         [](auto& q) { Remove(q, 10, "TC"), Add(q, 10, "TE"), Add(q, 10, "NJ"); },
         "Question 10: An error & a no jump?"},
        {"bonus correct after a correct", [](auto& q) { Add(q, 7, "BC"); },
         "Question 7: Bonus Correct & Toss up correct"},
        {"bonus error after a correct", [](auto& q) { Add(q, 7, "BE"); },
         "Question 7: Bonus Error & Toss up Correct"},
        {"bonus after an error",
         [](auto& q) { Remove(q, 4, "TC"), Add(q, 4, "TE"), Add(q, 4, "BC"); }, ""},
        {"codes in any case", [](auto& q) { Remove(q, 3, "TC"), Add(q, 3, "tc"), Add(q, 3, "Tc"); },
         "Question 3: 2 toss ups correct"},
        {"no rules method", [](auto& q) { Remove(q, 1, "RM"); }, "Rule Mode not found"},
        {"no rules method, question 13 open", [](auto& q) { q = Quiz(12), Remove(q, 1, "RM"); },
         "Question 13: No correct toss up/errors or nojump"},
        {"event 2 of question 3 missing",
         [](auto& q) { Add(q, 3, "SC"), Add(q, 3, "SS"), Add(q, 3, "TO"), Remove(q, 3, "SS"); },
         "Missing an event"},
        {"overtime counts in the numbering", [](auto& q) { Add(q, 21, "TC"), Add(q, 21, "TE"); },
         ""},
    };
    for (const Case& c : cases) {
        // A complete quiz of 20 questions is built anew for each case, so changes do not add up.
        // The pair "TC" and "TE" is a finding in question 5 but not in question 21, where just the
        // numbering is looked at.
        std::vector<StoredEvent> quiz = Quiz();
        c.change(quiz);
        EXPECT_EQ(c.report, Audit(quiz)) << c.what;
    }
}

TEST_F(AuditTest, TheNewestDigestMustBeTheTablesDigest) {
    int tdrri = ++lastGame_;
    ASSERT_TRUE(database_.InsertEvents(tdrri, Quiz()));
    NazareneModel model;
    model.ClearEvents();
    model.SetTdrri(tdrri);
    model.LoadEvents(tdrri);
    // The audit has to pass first, so that the later failure can be put down to the one change.
    ASSERT_TRUE(model.AuditQuiz());
    // An event changed after its digest was taken makes every stored digest old.
    model.GetEvent(5)->setName("Someone else");
    EXPECT_FALSE(model.AuditQuiz());
    EXPECT_EQ("Invalid md5", model.GetAuditReport());
}

}  // namespace
