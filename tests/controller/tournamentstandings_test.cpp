/*
 * Checks how a statistic's standings are computed from the games stored for it. A test stores
 * quizzes in a fresh database, adds them to a StatInfo, lets TournamentStandings compute it and
 * compares teams, quizzers and game records with expected values. A statistic is computed only
 * while it is marked dirty, so tests that change games or settings have to mark it again before
 * the next computation. The last tests compare a repeated computation, which may reuse what it
 * kept, with one by a new object that has kept nothing. The statistic and game registries are
 * global, so the fixture clears what each test added.
 */
#include "controller/tournamentstandings.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "controller/tournamenttestsupport.h"
#include "model/genericmodel.h"
#include "support/database.h"
#include "support/gametables.h"
#include "support/propitems.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "testlib/lockholder.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/testfiles.h"

namespace {

using tournamenttest::FixtureQuiz;
using tournamenttest::StoreQuiz;
using tournamenttest::Team;

// Empties the games registry and frees the records the computation added.
void ClearGames() {
    // The pointers are gathered first because they can no longer be reached through the registry
    // once it is cleared. Each record is deleted here, so a test must register only records made
    // with new and must not delete them itself.
    std::vector<TDRRInfo*> games;
    for (int i = 0; TDRRInfo::GetAt(i) != nullptr; ++i) games.push_back(TDRRInfo::GetAt(i));
    TDRRInfo::Clear();
    for (TDRRInfo* game : games) delete game;
}

// "<team> quizzes/wins/losses/olympic/modified olympic/total" of every team in ranked order.
std::string TeamLines(StatInfo& statistic) {
    // For example, "Alpha 1/2/0/10/21/210" is one quiz, two wins, no loss, 10 olympic points, 21
    // modified olympic points and a total of 210. The order of the teams is part of the
    // comparison.
    std::string text;
    for (int i = 0; i < statistic.GetTeamCount(); ++i) {
        if (i > 0) text += "; ";
        text += statistic.GetTeamName(i) + " " + std::to_string(statistic.GetTeamQuizzesAt(i)) +
                "/" + std::to_string(statistic.GetTeamWinsAt(i)) + "/" +
                std::to_string(statistic.GetTeamLossesAt(i)) + "/" +
                std::to_string(statistic.GetTeamOlympicPtsAt(i)) + "/" +
                std::to_string(statistic.GetTeamModOlympicPtsAt(i)) + "/" +
                std::to_string(statistic.GetTeamTotalPtsAt(i));
    }
    return text;
}

// The order of the members matters: properties_ needs the database's path, and standings_ keeps a
// pointer to mutex_ and a function that hands out properties_, so all of these are built before it
// and destroyed after it.
class StandingsTest : public testing::Test {
  protected:
    void SetUp() override {
        StatInfo::Init();
        TDRRInfo::Init();
        ClearGames();
    }
    void TearDown() override {
        // The registry holds plain pointers to the objects in statistics_, so they are taken out
        // by name before the members are destroyed.
        for (auto& statistic : statistics_) StatInfo::RemoveByName(statistic->GetName());
        ClearGames();
    }

    // Stores the quizzes under consecutive game numbers and adds each to the statistic. The first
    // statistic of a test that has quizzes gets games from 2 on, which is why tests can name games
    // 2 and 3 directly.
    StatInfo& AddStatistic(const std::string& name, const std::vector<FixtureQuiz>& quizzes) {
        statistics_.push_back(std::make_unique<StatInfo>(name));
        // The reference stays good when later calls make the vector grow, because the vector moves
        // only the owning pointers and not the statistics.
        StatInfo& statistic = *statistics_.back();
        StatInfo::Add(&statistic);
        for (const FixtureQuiz& quiz : quizzes) {
            EXPECT_TRUE(StoreQuiz(database_, nextGame_, quiz));
            statistic.AddGame(nextGame_++);
        }
        return statistic;
    }

    void SetProperty(const std::string& statistic, const std::string& key,
                     const std::string& value) {
        // Settings are found by the statistic's name within the key, so they can be written before
        // the statistic itself exists.
        properties_.Set("/Stat/" + statistic + "/" + key, value, false);
    }

    testenv::ScopedConfig config_{"MainView=Nazarene\n"};
    testenv::ScopedDatabase database_;
    PropItems properties_{database_.Path()};
    RHMutex mutex_;
    TournamentStandings standings_{&mutex_, [this] { return &properties_; }};
    std::vector<std::unique_ptr<StatInfo>> statistics_;
    // Game 1 is the sample game of a new database, so the numbers start after it.
    int32_t nextGame_ = 2;
};

// Twenty questions make a finished quiz; tests pass a smaller number to get one that does not
// count.
FixtureQuiz Quiz(std::vector<tournamenttest::FixtureTeam> teams, int questions = 20) {
    FixtureQuiz quiz;
    quiz.teams = std::move(teams);
    quiz.questions = questions;
    return quiz;
}

// Two teams tied at 60 after question 20; Bravo's quizzer B answers question 21.
FixtureQuiz OvertimeQuiz() {
    // The pair in overtime is the team's index and the quizzer's index, both from 0. The answer
    // decides the winner but adds nothing to the total: the expected standings give both teams 60.
    FixtureQuiz quiz = Quiz({Team("Alpha", "011"), Team("Bravo", "011")});
    quiz.overtime = {{1, 1}};
    return quiz;
}

// The example scores: 210 (ten correct answers by three quizzers), 90 (four by three) and
// -20 (two late errors).
FixtureQuiz ExampleQuiz() {
    // The first string of a team names the quizzers of its correct answers and the second those of
    // its errors, so Charlie has no correct answer and one error each by its first two quizzers.
    return Quiz({Team("Alpha", "0001112222"), Team("Bravo", "0120"), Team("Charlie", "", "01")});
}

struct StandingsCase {
    const char* what;
    const char* ruleSet;
    // Key and value of settings of the statistic "Open"; with none, the computation uses its own
    // defaults.
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<FixtureQuiz> quizzes;
    std::string teams;
};

// GoogleTest finds this function by the type of its argument and prints a failing case by its
// description; without it the message would show the raw bytes of the struct.
void PrintTo(const StandingsCase& c, std::ostream* out) { *out << c.what; }

class StandingsCases : public StandingsTest, public testing::WithParamInterface<StandingsCase> {};

TEST_P(StandingsCases, TeamsGetTheirPlacesPoints) {
    const StandingsCase& c = GetParam();
    // Replaces the fixture's rule set for the length of this test, and has to stand before the
    // computation.
    testenv::ScopedConfig ruleSet(std::string("MainView=") + c.ruleSet + "\n");
    for (const auto& [key, value] : c.properties) SetProperty("Open", key, value);
    StatInfo& statistic = AddStatistic("Open", c.quizzes);
    // The name is in lower case while the statistic is called "Open", so each case also shows that
    // the lookup ignores case.
    standings_.ComputeStatistic("open");
    // In a quiz of three teams each team is compared with both others, so the winner gets two
    // wins, the second a win and a loss and the last two losses. Two teams named Top 12 in the
    // same quiz are added together: 2 + 1 wins, 10 + 5 olympic points and 100 + 60 points give
    // "Top 12 2/3/1/15/15/160".
    EXPECT_EQ(c.teams, TeamLines(statistic)) << c.what;
    // The computation has to clear the mark itself, or each later call would do the whole work
    // again.
    EXPECT_FALSE(statistic.IsDirty()) << c.what;
}

// A winning score of 120 between two teams fits a tenth of the score times the percentage: 12 * 75
// / 100 = 9 and, at 50 percent, 6. Once one olympic setting is given, settings that are absent or
// not a number count as 0. In the head-to-head case Alpha and Bravo have one win each; Alpha
// stands first with 60 points against 240 because it beat Bravo.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandingsCases,
    testing::Values(
        StandingsCase{"three teams with the example scores: modified olympic 21, 8 and 1",
                      "Nazarene",
                      {},
                      {ExampleQuiz()},
                      "Alpha 1/2/0/10/21/210; Bravo 1/1/1/5/8/90; Charlie 1/0/2/1/1/-20"},
        StandingsCase{"two teams: 8 and 3 olympic points, modified olympic at 75 percent",
                      "Nazarene",
                      {},
                      {Quiz({Team("Alpha", "000111"), Team("Bravo", "01")})},
                      "Alpha 1/1/0/8/9/120; Bravo 1/0/1/3/4/40"},
        StandingsCase{"a percentage of 50 and olympic settings taken as read",
                      "Nazarene",
                      {{"modolympicpercentage", "50"}, {"olympic2team1st", "6"}},
                      {Quiz({Team("Alpha", "000111"), Team("Bravo", "01")})},
                      "Alpha 1/1/0/6/6/120; Bravo 1/0/1/0/3/40"},
        StandingsCase{"one olympic setting alone makes the others 0",
                      "Nazarene",
                      {{"olympic3team1st", "12"}, {"olympic2team2nd", "x"}},
                      {ExampleQuiz()},
                      "Alpha 1/2/0/12/21/210; Bravo 1/1/1/0/8/90; Charlie 1/0/2/0/1/-20"},
        StandingsCase{"second of three with 60 gets 5, with 70 gets 6",
                      "Nazarene",
                      {},
                      {Quiz({Team("Alpha", "00011"), Team("Bravo", "011"), Team("Charlie", "0")}),
                       Quiz({Team("Delta", "00011"), Team("Echo", "012"), Team("Fox", "0")})},
                      "Alpha 1/2/0/10/10/100; Delta 1/2/0/10/10/100; Echo 1/1/1/5/6/70; "
                      "Bravo 1/1/1/5/5/60; Charlie 1/0/2/1/1/20; Fox 1/0/2/1/1/20"},
        StandingsCase{
            "Top 12 and Top 16 teams count as one team each, Top 1 keeps its name",
            "Nazarene",
            {},
            {Quiz({Team("Top 12 Red", "00011"), Team("top 12 blue", "011"), Team("Top 1", "0")}),
             Quiz({Team("top 16 green", "000111"), Team("Top 1", "01")})},
            "Top 12 2/3/1/15/15/160; Top 16 1/1/0/8/9/120; Top 1 2/0/3/4/5/60"},
        StandingsCase{"an unfinished quiz and a quiz tied at the end are left out",
                      "Nazarene",
                      {},
                      {Quiz({Team("Alpha", "00011"), Team("Bravo", "011")}, 15),
                       Quiz({Team("Alpha", "011"), Team("Bravo", "011")}),
                       Quiz({Team("Charlie", "000111"), Team("Delta", "01")})},
                      "Charlie 1/1/0/8/9/120; Delta 1/0/1/3/4/40"},
        StandingsCase{"a tie after question 20 broken in overtime counts",
                      "Nazarene",
                      {},
                      {OvertimeQuiz()},
                      "Bravo 1/1/0/8/8/60; Alpha 1/0/1/3/4/60"},
        StandingsCase{"head to head ranks a team above one with as many wins and more points",
                      "Nazarene",
                      {},
                      {Quiz({Team("Alpha", "001"), Team("Bravo", "01")}),
                       Quiz({Team("Bravo", "0000011111"), Team("Charlie", "0")})},
                      "Alpha 1/1/0/8/8/60; Bravo 2/1/1/11/19/240; Charlie 1/0/1/3/4/20"},
        StandingsCase{"Wesleyan quizzes give quizzes and points only",
                      "Wesleyan",
                      {},
                      {ExampleQuiz()},
                      "Alpha 1/0/0/0/0/210; Bravo 1/0/0/0/0/90; Charlie 1/0/0/0/0/-20"}));

TEST_F(StandingsTest, HeadToHeadOfAThreeTeamQuiz) {
    StatInfo& statistic = AddStatistic("Open", {ExampleQuiz()});
    standings_.ComputeStatistic("Open");
    const char* teams[] = {"Alpha", "Bravo", "Charlie"};
    // Rows are the team, columns the opponent: 1 for finishing ahead, -1 for finishing behind and
    // 0 for the team itself. With 210, 90 and -20 points the values on both sides of the diagonal
    // are opposites.
    const int expected[3][3] = {{0, 1, 1}, {-1, 0, 1}, {-1, -1, 0}};
    for (int t = 0; t < 3; ++t) {
        for (int o = 0; o < 3; ++o) {
            EXPECT_EQ(expected[t][o], statistic.GetHeadToHead(teams[t], teams[o]))
                << teams[t] << " against " << teams[o];
        }
    }
}

TEST_F(StandingsTest, QuizzersGetRoundsPointsAndErrors) {
    // The quizzes become games 2 and 3. Alpha and Charlie are in both, Bravo only in the first.
    StatInfo& statistic = AddStatistic(
        "Open", {ExampleQuiz(), Quiz({Team("Alpha", "2"), Team("Charlie", "0", "0")})});
    standings_.ComputeStatistic("Open");
    struct Expected {
        const char* team;
        const char* quizzer;
        int rounds, score, correct, errors;
    } expected[] = {
        {"Alpha", "Alpha C", 2, 110, 5, 0},  // 4 correct without error earn 10 more
        {"Alpha", "Alpha A", 2, 60, 3, 0},     {"Bravo", "Bravo A", 1, 40, 2, 0},
        {"Charlie", "Charlie A", 2, 20, 1, 2}, {"Charlie", "Charlie B", 2, 0, 0, 1},
    };
    // Alpha C has 4 * 20 + 10 = 90 in game 2 and 20 in game 3, together 110. Charlie B answers
    // nothing in game 3 and still has two rounds, so a round is counted for being on the team.
    // Charlie A keeps the full 20 for the one correct answer: the two errors are counted but not
    // taken from the personal score.
    for (const Expected& e : expected) {
        EXPECT_EQ(e.rounds, statistic.GetIndividualRounds(e.team, e.quizzer)) << e.quizzer;
        EXPECT_EQ(e.score, statistic.GetIndividualScore(e.team, e.quizzer)) << e.quizzer;
        EXPECT_EQ(e.correct, statistic.GetIndividualCorrect(e.team, e.quizzer)) << e.quizzer;
        EXPECT_EQ(e.errors, statistic.GetIndividualErrors(e.team, e.quizzer)) << e.quizzer;
    }
    // Three quizzers of each of the three teams; a round per game, best first.
    EXPECT_EQ(9, statistic.GetIndividualCount());
    // Stops the test if another quizzer is ranked first, as the round checks that follow go by
    // position 0.
    ASSERT_EQ("Alpha C", statistic.GetIndividualName(0));
    EXPECT_EQ(90, statistic.GetIndividualRoundScoreAt(0, 0));
    EXPECT_EQ(2, statistic.GetIndividualRoundTdrriAt(0, 0));
    EXPECT_EQ(20, statistic.GetIndividualRoundScoreAt(0, 1));
    EXPECT_EQ(3, statistic.GetIndividualRoundTdrriAt(0, 1));
}

TEST_F(StandingsTest, GamesRegistryGetsTheCountedQuizzes) {
    // Game 2 counts; game 3 ends after 12 questions and does not.
    AddStatistic("Open", {ExampleQuiz(), Quiz({Team("Alpha", "0"), Team("Bravo", "")}, 12)});
    // Registered before the computation with values unlike those in the database, to show which
    // parts of an existing record are filled in and which are left alone. ClearGames frees it.
    TDRRInfo* known = new TDRRInfo("Old", "Old", "Old", "Old", "", 2);
    TDRRInfo::Add(known);
    standings_.ComputeStatistic("Open");

    EXPECT_EQ("Old", known->GetTournament());  // a known game keeps its record
    EXPECT_EQ(tournamenttest::QuizStart(), known->GetGameTime());
    // Teams and scores are added to the known record in the order of their places, with Charlie
    // and its -20 last.
    ASSERT_EQ(3, known->GetTeamCount());
    EXPECT_EQ("Charlie", known->GetTeamName(2));
    EXPECT_EQ(-20, known->GetTeamScore(2));

    TDRRInfo* added = TDRRInfo::FindByTdrri(3);
    ASSERT_NE(nullptr, added);  // an uncounted quiz gets a record, without teams
    EXPECT_EQ("Spring Meet", added->GetTournament());
    EXPECT_EQ("Room 1", added->GetRoom());
    EXPECT_EQ("3", added->GetRound());
    EXPECT_EQ(tournamenttest::QuizStart(), added->GetGameTime());
    EXPECT_EQ(0, added->GetTeamCount());
}

TEST_F(StandingsTest, InheritedAveragesRoundHalvesAwayFromZero) {
    StatInfo& source = AddStatistic("Regional", {});
    source.SetTeamQuizzes("Elsewhere", 2);
    // With no quizzes there is nothing to divide by, so this team's quizzers must pass on no
    // average.
    source.SetTeamQuizzes("Nowhere", 0);
    // 15 points over 2 quizzes give 7.5. The quizzer is matched by name alone: the team differs
    // and the case of the letters is ignored.
    source.SetIndividualScore("Elsewhere", "alpha a", 15);   // 7.5
    source.SetIndividualScore("Elsewhere", "Bravo A", -15);  // -7.5
    source.SetIndividualScore("Nowhere", "Bravo B", 50);     // no quizzes: no average
    // The scores are set by hand with no games behind them. The statistic is marked clean, since a
    // computation would have nothing to rebuild them from.
    source.SetDirty(false);
    StatInfo& never = AddStatistic("Never", {});
    never.SetDirty(true);

    StatInfo& statistic = AddStatistic("Open", {ExampleQuiz()});
    SetProperty("Open", "indinherit", "regional");
    standings_.ComputeStatistic("Open");
    // 7.5 becomes 8 and -7.5 becomes -8, each added to the score of the quiz itself.
    EXPECT_EQ(60 + 8, statistic.GetIndividualScore("Alpha", "Alpha A"));
    // The inherited average counts as one more round, next to the one quiz played.
    EXPECT_EQ(2, statistic.GetIndividualRounds("Alpha", "Alpha A"));
    EXPECT_EQ(40 - 8, statistic.GetIndividualScore("Bravo", "Bravo A"));
    EXPECT_EQ(20, statistic.GetIndividualScore("Bravo", "Bravo B"));
    EXPECT_EQ(1, statistic.GetIndividualRounds("Bravo", "Bravo B"));

    SetProperty("Open", "indinherit", "Never");
    // Changing a setting does not mark the statistic, so without this call the computation would
    // leave the old values in place.
    standings_.InvalidateStatistic("Open");
    standings_.ComputeStatistic("Open");
    // The earlier 8 points and the extra round are gone: a computation starts from cleared values
    // and does not add to the last result.
    EXPECT_EQ(60, statistic.GetIndividualScore("Alpha", "Alpha A"));
    EXPECT_EQ(1, statistic.GetIndividualRounds("Alpha", "Alpha A"));
}

TEST_F(StandingsTest, OnlyADirtyStatisticIsComputedAgain) {
    StatInfo& statistic = AddStatistic("Open", {ExampleQuiz()});
    standings_.ComputeStatistic("Open");
    // Deletes the events behind the statistic's back, so the teams can disappear only if the games
    // are really read again.
    ASSERT_TRUE(database_.Execute("delete from quiz where tdrri = 2"));

    standings_.ComputeStatistic("Open");
    EXPECT_EQ(3, statistic.GetTeamCount());  // as it stands

    standings_.InvalidateStatistic("OPEN");
    EXPECT_TRUE(statistic.IsDirty());
    standings_.ComputeStatistic("Open");
    EXPECT_EQ(0, statistic.GetTeamCount());
    EXPECT_EQ(0, statistic.GetIndividualCount());
}

TEST_F(StandingsTest, UnknownStatisticIsLogged) {
    const size_t mark = testenv::LogMark();
    standings_.ComputeStatistic("Missing");
    standings_.InvalidateStatistic("Missing");
    // One message from each call: an unknown name is logged and neither call fails in another way.
    EXPECT_EQ(2, testenv::CountOf(testenv::LogSince(mark), "Statistic Missing not found"));
}

TEST_F(StandingsTest, LockHeldElsewhereLeavesTheStatisticDirty) {
    StatInfo& statistic = AddStatistic("Open", {ExampleQuiz()});
    // Shortens the wait, as the computation in this test has to run into its limit while the mutex
    // is held.
    standings_.SetLockWait(50);
    const size_t mark = testenv::LogMark();
    {
        testenv::LockHolder<RHMutex> holder(&mutex_);
        standings_.ComputeStatistic("Open");
    }
    EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("StatInfo deadlock"));
    // The mark must stay after a computation that gave up, since it is what makes the next call
    // try again.
    EXPECT_TRUE(statistic.IsDirty());
    EXPECT_EQ(0, statistic.GetTeamCount());
}

TEST_F(StandingsTest, TheRoomsQuizStaysLoaded) {
    // Stored as game 40, well apart from the statistic's game 2, so a model left on the wrong game
    // shows up in the number.
    FixtureQuiz room = Quiz({Team("Home", "0"), Team("Away", "")}, 3);
    ASSERT_TRUE(StoreQuiz(database_, 40, room));
    auto model = GenericModel::CreateModel();
    // The global model is pointed at a local one for this test and has to be put back at the end.
    GenericModel* previous = gModel;
    gModel = model.get();
    model->SetTdrri(40);
    model->LoadGame();
    model->LoadEvents(40);
    // Set by hand along with the question number, as state of a quiz under way that loading its
    // events again might not restore.
    model->SetTeamName(0, "Home");
    model->SetCurrentQuestion(4);
    const int events = model->GetEventCount();

    AddStatistic("Open", {ExampleQuiz()});
    standings_.ComputeStatistic("Open");
    // The computation has to read the stored games without leaving a trace in the room's model:
    // the same object, game, team, question and number of events as before.
    EXPECT_EQ(model.get(), gModel);
    EXPECT_EQ(40, model->GetTdrri());
    EXPECT_EQ("Home", model->GetTeamName(0));
    EXPECT_EQ(4, model->GetCurrentQuestion());
    EXPECT_EQ(events, model->GetEventCount());
    EXPECT_EQ("Room 1", model->GetRoom());
    // Must be reached before the local model is destroyed, or the global pointer would be left
    // dangling. The checks since the switch are therefore all EXPECT, which do not leave the test
    // early.
    gModel = previous;
}

// Everything a computation leaves: each team's counters and head-to-head values against every
// other team, each quizzer's counters and rounds, and the facts of every game in the registry.
std::string Everything(StatInfo& statistic) {
    // Any difference in a value or in an order changes the text, so two computations can be
    // compared with a single string comparison.
    std::string text = TeamLines(statistic) + "\n";
    for (int i = 0; i < statistic.GetTeamCount(); ++i) {
        for (int o = 0; o < statistic.GetTeamCount(); ++o) {
            text += std::to_string(statistic.GetHeadToHead(statistic.GetTeamName(i),
                                                           statistic.GetTeamName(o))) +
                    " ";
        }
        text += "\n";
    }
    for (int i = 0; i < statistic.GetIndividualCount(); ++i) {
        text += statistic.GetIndividualTeam(i) + "/" + statistic.GetIndividualName(i);
        for (int32_t value :
             {statistic.GetIndividualRoundsAt(i), statistic.GetIndividualScoreAt(i),
              statistic.GetIndividualCorrectAt(i), statistic.GetIndividualErrorsAt(i),
              statistic.GetIndividualBonusPtsAt(i), statistic.GetIndividualBonusAttemptsAt(i),
              statistic.GetIndividualErrs16PlusAt(i)}) {
            text += " " + std::to_string(value);
        }
        for (int r = 0; r < statistic.GetIndividualRoundListCountAt(i); ++r) {
            text += " [" + std::to_string(statistic.GetIndividualRoundTdrriAt(i, r)) + " " +
                    std::to_string(statistic.GetIndividualRoundScoreAt(i, r)) + " " +
                    std::to_string(statistic.GetIndividualRoundErrorsAt(i, r)) + "]";
        }
        text += "\n";
    }
    for (int32_t tdrri : statistic.GetGames()) {
        TDRRInfo* game = TDRRInfo::FindByTdrri(tdrri);
        // A game without a record is skipped, so the text then lacks its line and differs from one
        // where the record exists.
        if (game == nullptr) continue;
        text += std::to_string(tdrri) + " " + game->GetRound() + " " +
                std::to_string(game->GetGameTime()) + " " + std::to_string(game->GetTeamCount());
        for (int t = 0; t < game->GetTeamCount(); ++t) {
            text += " " + game->GetTeamName(t) + "=" + std::to_string(game->GetTeamScore(t));
        }
        text += "\n";
    }
    return text;
}

// A tournament of eight teams drawn from a fixed seed: two- and three-team quizzes with
// correct answers and errors by any of three quizzers, some unfinished, some tied into
// overtime.
std::vector<FixtureQuiz> GeneratedQuizzes(int count) {
    // The numbers this engine gives for a seed are fixed by the C++ standard. They are reduced
    // with % and not with the library's distributions, whose results may differ between
    // implementations, so the quizzes are the same everywhere.
    std::mt19937 random(1961);
    std::vector<FixtureQuiz> quizzes;
    for (int q = 0; q < count; ++q) {
        const int teamCount = q % 3 == 0 ? 3 : 2;
        std::vector<tournamenttest::FixtureTeam> teams;
        // The teams of a quiz draw from a common stock of 15 correct answers and 5 errors, 20
        // together, the number of questions in a full quiz.
        int correctLeft = 15;
        int errorsLeft = 5;
        for (int t = 0; t < teamCount; ++t) {
            std::string correct, errors;
            // Draws 0 to 6 answers but no more than are left, so the stock never falls below 0 and
            // a later team may get none.
            const int answers = std::min(correctLeft, static_cast<int>(random() % 7));
            for (int a = 0; a < answers; ++a) correct += static_cast<char>('0' + random() % 3);
            const int misses = std::min(errorsLeft, static_cast<int>(random() % 3));
            for (int m = 0; m < misses; ++m) errors += static_cast<char>('0' + random() % 3);
            correctLeft -= answers;
            errorsLeft -= misses;
            // Steps of 3 round a ring of 8 keep the teams of a quiz apart: quiz 0 has teams 1, 4
            // and 7, and quiz 7 has teams 8 and 3.
            teams.push_back(Team("Team " + std::to_string(1 + (q + 3 * t) % 8), correct, errors));
        }
        // About one quiz in nine stops at 14 questions and so remains unfinished.
        FixtureQuiz quiz = Quiz(teams, random() % 9 == 0 ? 14 : 20);
        // The overtime answer is drawn without regard to the score, so it also lands in quizzes
        // that are not tied.
        if (random() % 5 == 0) quiz.overtime = {{static_cast<int>(random() % teamCount), 1}};
        quizzes.push_back(quiz);
    }
    return quizzes;
}

class StandingsRefresh : public StandingsTest, public testing::WithParamInterface<const char*> {
  protected:
    // The standings computed from nothing by a computation that has kept nothing.
    std::string FromNothing(StatInfo& statistic) {
        // A new object with the same mutex and settings, so the only difference from standings_ is
        // that it has nothing kept from earlier computations. It writes into the same statistic,
        // so a caller has to take the text of the earlier result first.
        TournamentStandings fresh{&mutex_, [this] { return &properties_; }};
        // The statistic is clean after the computation before, and a clean one would be left as it
        // is.
        statistic.SetDirty(true);
        fresh.ComputeStatistic(statistic.GetName());
        return Everything(statistic);
    }
};

TEST_P(StandingsRefresh, ChangedGamesGiveWhatAComputationFromNothingGives) {
    testenv::ScopedConfig ruleSet(std::string("MainView=") + GetParam() + "\n");
    // 36 quizzes take the games 2 to 37, and all the numbers used in the changes below lie in that
    // range.
    StatInfo& statistic = AddStatistic("Open", GeneratedQuizzes(36));
    standings_.ComputeStatistic("Open");
    std::string before = Everything(statistic);
    ASSERT_EQ(before, FromNothing(statistic));
    // Makes sure the generated tournament yields enough teams for the comparisons to mean
    // something.
    ASSERT_GT(statistic.GetTeamCount(), 4);

    const std::string path = database_.Path();
    const std::string ts = "2009-03-14-11.00.00.000000";
    struct Change {
        const char* what;
        std::function<void()> apply;
    } changes[] = {
        {"four games get a correct answer more",
         [&] {
             for (int32_t tdrri : {3, 9, 17, 30}) {
                 DbBracket bracket(__FILE__, __LINE__);
                 ASSERT_TRUE(InsertScoreEvent(path, tdrri, 16, 40, "Team A", 0, 0, "TC", "", "", ts,
                                              true, ""));
             }
         }},
        {"a game loses its events", [&] { DeleteGameEvents(path, 13); }},
        {"a team is renamed in two games",
         [&] {
             // Both games have a Team 6: game 15 is quiz 13 and game 23 is quiz 21, and 1 + 13 % 8
             // and 1 + 21 % 8 are both 6. Team 6 keeps its other games, so the old and the new
             // name must both be in the standings.
             ASSERT_TRUE(RenameTeamInEvents(15, "Team 6", "Team Six"));
             ASSERT_TRUE(RenameTeamInEvents(23, "Team 6", "Team Six"));
         }},
        {"an event of a game is stored again with another ruling",
         [&] {
             ASSERT_TRUE(database_.Execute("update quiz set md5digest='' where tdrri=7"));
             DbBracket bracket(__FILE__, __LINE__);
             ASSERT_TRUE(
                 InsertScoreEvent(path, 7, 2, 0, "Team A", 0, 0, "TE", "", "", ts, true, ""));
         }},
    };
    // The changes build on each other: each works on the database as the ones before left it, and
    // the kept data has to follow all the way.
    for (const Change& change : changes) {
        change.apply();
        // As the audit of a changed game marks the statistics that count it.
        statistic.SetDirty(true);
        standings_.ComputeStatistic("Open");
        // Taken before FromNothing, which computes into the same statistic and would otherwise
        // replace the result to be checked.
        const std::string refreshed = Everything(statistic);
        // A change without effect would make the comparison with the full computation pass without
        // proving anything.
        EXPECT_NE(before, refreshed) << change.what;
        EXPECT_FALSE(statistic.IsDirty()) << change.what;
        EXPECT_EQ(FromNothing(statistic), refreshed) << change.what;
        before = refreshed;
    }
}

INSTANTIATE_TEST_SUITE_P(RuleSets, StandingsRefresh, testing::Values("Nazarene", "Wesleyan"));

// A plain TEST_F on a fixture with a parameter: there is no parameter here, so it must not call
// GetParam and names its rule set itself.
TEST_F(StandingsRefresh, EventsStoredWhileAComputationRunsAreCountedByTheNext) {
    testenv::ScopedConfig ruleSet("MainView=Nazarene\n");
    StatInfo& statistic = AddStatistic("Open", GeneratedQuizzes(24));
    const std::string path = database_.Path();
    // The computation runs on a thread of its own while a room's events are stored between its
    // brackets; whatever it missed, the next computation brings in.
    std::thread computing([this] { standings_.ComputeStatistic("Open"); });
    // Games 2, 5, 8 and so on to 23, eight of the 24 stored, spread out so that some may already
    // have been read and others not when their event arrives.
    for (int32_t tdrri = 2; tdrri < 26; tdrri += 3) {
        // A bracket for each event and not one for the whole loop, so the computation gets its
        // turn in between.
        DbBracket bracket(__FILE__, __LINE__);
        ASSERT_TRUE(InsertScoreEvent(path, tdrri, 16, 41, "Team B", 1, 1, "TC", "", "",
                                     "2009-03-14-11.00.00.000000", true, ""));
    }
    // The statistic belongs to the computing thread until it has ended, so it is not touched
    // before this.
    computing.join();
    // The computation may have cleared the mark after missing an event, so it is set again to make
    // the next one run.
    statistic.SetDirty(true);
    standings_.ComputeStatistic("Open");
    EXPECT_EQ(FromNothing(statistic), Everything(statistic));
}

}  // namespace
