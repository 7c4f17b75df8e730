#include "model/genericmodel.h"

#include <gtest/gtest.h>

#include <thread>

#include "model/modeltestsupport.h"
#include "testlib/testfiles.h"
#include "weblib/programglobals.h"

namespace {

using modeltest::RecordingRoomView;
using modeltest::ScopedSettings;

// A model with the rule sets' shape: three teams of five seats.
class TestModel : public GenericModel {
  public:
    TestModel() {
        SetTeamCount(3);
        SetSeatsPerTeam(5);
    }
};

class GenericModelTest : public testing::Test {
  protected:
    ScopedSettings settings_{"[RallyHall]\n"};
    TestModel model_;
};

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

TEST_F(GenericModelTest, AddTeamPointsAddsTheNumbers) {
    struct Case {
        const char* cell;
        const char* added;
        const char* result;
    } cases[] = {
        {"-10", "10", "0"}, {"", "10", "10"},   {"20", "-5", "15"},
        {"abc", "7", "7"},  {"12x", "x", "12"},
    };
    model_.SetTeamName(0, "Eagles");
    for (const Case& c : cases) {
        model_.SetTeamPoints(0, 4, c.cell);
        model_.AddTeamPoints(0, 4, c.added);
        EXPECT_EQ(c.result, model_.GetTeamPoints(0, 4)) << c.cell << " + " << c.added;
    }
}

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
        model_.ApplyQuizOut(c.quizOut);
        model_.ApplyQuizzerDeduct(c.deduct);
        model_.SetQuizzerCorrect(1, 2, c.correct);
        model_.SetQuizzerErrors(1, 2, c.errors);
        EXPECT_EQ(c.points, model_.GetQuizzerPoints(1, 2))
            << c.correct << " correct, " << c.errors << " errors";
    }
}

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
    model_.SetQuizzerCorrect(0, 0, 3);
    EXPECT_EQ(0, model_.GetQuizzerCorrect(1, 0));

    // Counters follow the name to another seat.
    model_.SetQuizzerName(0, 4, "ANN");
    EXPECT_EQ(3, model_.GetQuizzerCorrect(0, 4));
}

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
    EXPECT_EQ(0, model_.GetTeamScore(0));
    EXPECT_EQ("0", model_.GetTeamRunningScore(0, 3));
    EXPECT_EQ("0", model_.GetTeamPoints(0, 3));
    EXPECT_EQ("", model_.GetTeamInitials(0));
    EXPECT_EQ(GenericModel::kTeamRecordCount, model_.CountTeamRecords());

    model_.SetTeamName(0, "Team 499");
    EXPECT_EQ(499, model_.GetTeamScore(0));

    model_.ResetQuizData();
    EXPECT_EQ(0, model_.CountTeamRecords());
}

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
    EXPECT_EQ(1, model_.GetQuizzerFouls(0, 0));
}

TEST_F(GenericModelTest, CellsOutsideTheSheetAreIgnored) {
    model_.SetTeamName(0, "Eagles");
    model_.SetQuizzerName(0, 1, "Ann");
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

TEST_F(GenericModelTest, TeamNameIsTrimmedWhenRead) {
    model_.SetTeamName(2, "  Owls \t");
    model_.SetTeamScore(2, 50);  // recorded under the name as it was set
    EXPECT_EQ("Owls", model_.GetTeamName(2));
    EXPECT_EQ(0, model_.GetTeamScore(2));  // now under the trimmed name
    model_.SetTeamName(2, "  Owls \t");
    EXPECT_EQ(50, model_.GetTeamScore(2));
    EXPECT_EQ(2, model_.CountTeamRecords());
}

TEST_F(GenericModelTest, IndexesOutsideTheTeamsAreLoggedAndIgnored) {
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
    model_.SetQuizzerCorrect(0, 1, 0);
    model_.SetQuizzerCorrect(1, 0, 1);
    EXPECT_EQ(1, model_.CountQuizzersWithCorrect(0));
    EXPECT_EQ(1, model_.CountQuizzersWithCorrect(1));

    // A substitute who played keeps counting after leaving the seat.
    model_.SetQuizzerName(0, 1, "Dee");
    model_.GetQuizzerCorrect(0, 1);
    EXPECT_EQ(3, model_.CountTeamQuizzers(0));
    model_.SetTeamName(2, "hawks");
    EXPECT_EQ(1, model_.CountTeamQuizzers(2));

    model_.SetJumped(1, 0, 1);
    model_.SetJumped(1, 3, 1);
    model_.SetJumped(1, 4, 2);
    EXPECT_EQ(2, model_.CountJumped(1));
    model_.ClearJumped();
    EXPECT_EQ(0, model_.CountJumped(1));
}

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

TEST_F(GenericModelTest, NotifyViewReachesTheWindowOnlyFromTheMainThread) {
    model_.NotifyView();  // no window yet
    RecordingRoomView view;
    model_.NotifyView();
    std::thread([this] { model_.NotifyView(); }).join();
    EXPECT_EQ(std::vector<std::string>{"RefreshNames"}, view.calls);
}

TEST_F(GenericModelTest, TheProgramKeepsItsServerName) {
    std::string saved = gProgramName;
    model_.SetTournament("Spring");
    EXPECT_EQ(saved, gProgramName);

    gProgramName = "Quiz ";
    model_.SetRoom("12");
    EXPECT_EQ("RallyHall Tournament Spring Room 12 ", gProgramName);
    gProgramName = saved;
}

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

}  // namespace
