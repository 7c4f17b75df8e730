// The tournament window's score-sheet commands on the rows of its quizzes and standings pages,
// with the score-sheet window opened by the office on a real tournament database.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/grid.h>
#include <wx/modalhook.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controller/tournamenttestsupport.h"
#include "dialogs/scoresheetdialog.h"
#include "model/genericmodel.h"
#include "model/tournamentofficeview.h"
#include "support/statinfo.h"
#include "testlib/keypress.h"
#include "testlib/screenshot.h"
#include "views/officewindow.h"

namespace {

using tournamenttest::FixtureTeam;
using tournamenttest::Team;
using viewtest::OfficeWindowTest;

// Answers every score-sheet window opened while it exists, recording the game the match model
// holds at that moment: Cancel for the one numbered cancelAt (from 1), OK for the others. Any
// other dialog fails the test.
class ScoreSheetAnswers : public wxModalDialogHook {
  public:
    explicit ScoreSheetAnswers(int cancelAt) : cancelAt_(cancelAt) { Register(); }
    ~ScoreSheetAnswers() override { Unregister(); }
    std::vector<int32_t> shown;
    // When set, the first window is kept as a picture of that name.
    std::string picture;

  protected:
    int Enter(wxDialog* dialog) override {
        if (dynamic_cast<ScoreSheetDialog*>(dialog) == nullptr) {
            ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle().utf8_string();
            return wxID_CANCEL;
        }
        EXPECT_EQ("RallyHall Score Sheets", dialog->GetTitle().utf8_string());
        shown.push_back(gModel->GetTdrri());
        if (!picture.empty() && shown.size() == 1) {
            EXPECT_FALSE(testenv::SaveScreenshot(dialog, picture).empty());
            dialog->Hide();
        }
        return static_cast<int>(shown.size()) == cancelAt_ ? kScoreSheetCancel : kScoreSheetOk;
    }
    void Exit(wxDialog*) override {}

  private:
    int cancelAt_;
};

// Lets every score-sheet window run and presses Escape in it, as the operator does, recording
// the game the match model holds.
class EscapeEverySheet : public wxModalDialogHook {
  public:
    EscapeEverySheet() { Register(); }
    ~EscapeEverySheet() override { Unregister(); }
    std::vector<int32_t> shown;

  protected:
    int Enter(wxDialog* dialog) override {
        if (dynamic_cast<ScoreSheetDialog*>(dialog) == nullptr) return wxID_NONE;
        shown.push_back(gModel->GetTdrri());
        wxTheApp->CallAfter([dialog] { testenv::PressKey(dialog, WXK_ESCAPE); });
        return wxID_NONE;  // the window is shown and runs
    }
    void Exit(wxDialog*) override {}
};

class ScoreSheetCommandsTest : public OfficeWindowTest {
  protected:
    ScoreSheetCommandsTest() {
        // Alpha plays games 2, 4 and 5; its quizzer Alpha B sits out game 5.
        FixtureTeam late = Team("Alpha", "0");
        late.quizzers = {"Alpha A", "Alpha C", "Alpha D"};
        const std::vector<std::vector<FixtureTeam>> games = {
            {Team("Alpha", "0011"), Team("Bravo", "0")},
            {Team("Bravo", "01"), Team("Charlie", "0")},
            {Team("Charlie", "0"), Team("Alpha", "12")},
            {late, Team("Charlie", "00")},
            {Team("Bravo", "0"), Team("Charlie", "1")},
        };
        for (int game = 2; game <= 6; ++game) {
            tournamenttest::FixtureQuiz quiz;
            quiz.room = "Room " + std::to_string(game);
            quiz.round = "1";
            quiz.teams = games[game - 2];
            EXPECT_TRUE(tournamenttest::StoreQuiz(tournament_.Database(), game, quiz));
        }
        tournament_.Controller().LoadTournament();
        tournament_.Controller().AddStatistic("Prelims");
        StatInfo* statistic = StatInfo::FindByName("Prelims");
        for (int game = 2; game <= 6; ++game) statistic->AddGame(game);
    }
    ~ScoreSheetCommandsTest() override { StatInfo::RemoveByName("Prelims"); }

    // Draws a page of "Prelims" and selects the rows whose column reads one of the names: the
    // room on the quizzes page, the team or quizzer on the standings pages; every row of the
    // rooms page.
    void ShowPage(int page, const std::vector<std::string>& names) {
        DrawPage(page, "Prelims");
        wxGrid* grid = view_->GetGrid();
        grid->ClearSelection();
        if (page == kPageRooms) {
            grid->SelectAll();
            return;
        }
        for (const std::string& name : names) {
            const int row = RowReading(page == kPageQuizzes ? 2 : 1, name);
            ASSERT_GE(row, 0) << name;
            grid->SelectRow(row, true);
        }
    }
};

TEST_F(ScoreSheetCommandsTest, SheetsOfTheQuizzesBehindTheSelectedRows) {
    constexpr int kAll = TournamentView::kScoreSheetsId;
    constexpr int kSelected = TournamentView::kSelectedScoreSheetsId;
    const struct Case {
        int page;
        int command;
        std::vector<std::string> selected;
        int cancelAt;  // the sheet answered with Cancel (from 1), 0 for none
        std::vector<int32_t> shown;
    } cases[] = {
        // The quizzes of the selected rows, in the grid's order.
        {kPageQuizzes, kAll, {"Room 5", "Room 3"}, 0, {3, 5}},
        {kPageQuizzes, kAll, {"Room 5", "Room 3"}, 1, {3}},
        {kPageQuizzes, kSelected, {"Room 5", "Room 3"}, 1, {3, 5}},
        // Every game of the statistic the team played, ascending; Cancel ends only Score Sheets.
        {kPageTeamStandings, kAll, {"Alpha"}, 0, {2, 4, 5}},
        {kPageTeamStandings, kAll, {"Alpha"}, 1, {2}},
        {kPageTeamStandings, kSelected, {"Alpha"}, 1, {2, 4, 5}},
        // A quizzer's games are those where the team played with the quizzer.
        {kPageIndividualStandings, kAll, {"Alpha B"}, 0, {2, 4}},
        {kPageIndividualStandings, kSelected, {"Alpha D"}, 0, {5}},
        {kPageIndividualStandingsByRound, kAll, {"Alpha B"}, 0, {2, 4}},
        {kPageIndividualStandingsByRound, kSelected, {"Alpha B"}, 0, {}},
        // No selected row, or a page without quizzes: nothing.
        {kPageTeamStandings, kAll, {}, 0, {}},
        {kPageRooms, kAll, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " command " << c.command
                                        << " cancel at " << c.cancelAt);
        ShowPage(c.page, c.selected);
        ScoreSheetAnswers answers(c.cancelAt);
        // The sheet of Alpha's first game, opened from the team standings.
        if (c.page == kPageTeamStandings && c.shown.size() == 3 && c.cancelAt == 0) {
            answers.picture = "office-score-sheet";
        }
        Command(c.command);
        EXPECT_EQ(c.shown, answers.shown);
    }
}

// Escape in the first score-sheet window of a team's run ends the run: Alpha's other quizzes
// are not shown.
TEST_F(ScoreSheetCommandsTest, EscapeInAScoreSheetWindowEndsTheRun) {
    ShowPage(kPageTeamStandings, {"Alpha"});
    EscapeEverySheet escape;
    Command(TournamentView::kScoreSheetsId);
    EXPECT_EQ((std::vector<int32_t>{2}), escape.shown);
}

}  // namespace
