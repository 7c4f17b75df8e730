#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/genericcontroller.h"
#include "controller/tournamentcontroller.h"
#include "controller/tournamentfixture.h"
#include "controller/tournamenttestsupport.h"
#include "model/genericmodel.h"
#include "model/tournamentofficeview.h"

namespace {

using tournamenttest::FixtureQuiz;
using tournamenttest::Team;

FixtureQuiz Quiz(const std::string& first, const std::string& correct) {
    FixtureQuiz quiz;
    quiz.round = "1";
    quiz.teams = {Team(first, correct), Team("Bravo", "0"), Team("Charlie", "")};
    return quiz;
}

// The office shows the score sheet of each stored game it is asked for in the window's
// score-sheet window, with that game in the match model, and gives the window's result;
// games that do not count (game 1, the new database's sample, an ignored game and one past the
// highest) show nothing. The quiz the model held before comes back afterwards.
TEST(TournamentScoreSheets, ShowsEachCountedGameAndLoadsTheRoomsQuizAgain) {
    tournamenttest::Tournament tournament;
    testenv::ScopedDatabase& database = tournament.Database();
    ASSERT_TRUE(tournamenttest::StoreQuiz(database, 5, Quiz("Alpha", "012")));
    ASSERT_TRUE(tournamenttest::StoreQuiz(database, 6, Quiz("Ignored", "0")));
    ASSERT_TRUE(tournamenttest::StoreQuiz(database, 7, Quiz("Delta", "0")));
    ASSERT_TRUE(database.Execute("update games set \"ignore\" = 'y' where tdrri = 6"));
    tournament.MakeModel();
    TournamentController& controller = tournament.MakeController();
    // The room's quiz under way.
    gModel->ClearEvents();
    gModel->ResetRuleOptions();
    gController->LoadQuiz(7, true);
    ASSERT_EQ("Delta", gModel->GetTeamName(0));

    tournamenttest::RecordingOfficeView view;
    const struct {
        int game;
        int windowResult;
        int expected;
        std::vector<std::string> calls;
    } cases[] = {
        {1, kScoreSheetCancel, kScoreSheetOk, {}},
        {6, kScoreSheetCancel, kScoreSheetOk, {}},
        {8, kScoreSheetCancel, kScoreSheetOk, {}},
        {5, kScoreSheetOk, kScoreSheetOk, {"score sheet 5 Alpha 70"}},
        {5, kScoreSheetCancel, kScoreSheetCancel, {"score sheet 5 Alpha 70"}},
        {7, kScoreSheetCancel, kScoreSheetCancel, {"score sheet 7 Delta 20"}},
    };
    size_t seen = 0;
    for (const auto& c : cases) {
        view.scoreSheetResult = c.windowResult;
        EXPECT_EQ(c.expected, controller.ShowScoreSheets(c.game)) << c.game;
        const std::vector<std::string> calls = view.Calls();
        EXPECT_EQ(c.calls, std::vector<std::string>(calls.begin() + seen, calls.end())) << c.game;
        seen = calls.size();
        EXPECT_EQ(7, gModel->GetTdrri()) << c.game;
        EXPECT_EQ("Delta", gModel->GetTeamName(0)) << c.game;
        EXPECT_EQ(20, gModel->GetTeamScore(0)) << c.game;
    }
}

TEST(TournamentScoreSheets, WithoutAWindowNothingIsShown) {
    tournamenttest::Tournament tournament;
    ASSERT_TRUE(tournamenttest::StoreQuiz(tournament.Database(), 5, Quiz("Alpha", "0")));
    tournament.MakeModel();
    TournamentController& controller = tournament.MakeController();
    EXPECT_EQ(kScoreSheetOk, controller.ShowScoreSheets(5));
}

}  // namespace
