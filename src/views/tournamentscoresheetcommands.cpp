// The tournament window's two score-sheet commands: the score sheets of the quizzes behind the
// selected rows of the quizzes page or of a statistic's standings pages, each shown in the
// score-sheet window by the tournament controller.

#include <wx/grid.h>

#include <string>
#include <vector>

#include "controller/tournamentcontroller.h"
#include "views/gridselection.h"
#include "views/scoresheetsearch.h"
#include "views/tournamentview.h"

void TournamentView::SearchScoreSheets(bool selectedOnly) {
    std::vector<ScoreSheetSearch::Row> rows;
    for (int index : SelectedGridRows(*grid_)) {
        rows.push_back({index, GridRowTexts(*grid_, index, 0, 4)});
    }
    ScoreSheetSearch search(
        selectedOnly ? ScoreSheetSearch::Command::kSelectedOnly
                     : ScoreSheetSearch::Command::kScoreSheets,
        [](int32_t tdrri) {
            return gTournamentController != nullptr ? gTournamentController->ShowScoreSheets(tdrri)
                                                    : kScoreSheetOk;
        },
        [](int32_t tdrri, const std::string& team, const std::string& quizzer) {
            return gTournamentController != nullptr &&
                   gTournamentController->QuizHasTeamOrQuizzer(tdrri, team, quizzer);
        });
    search.Run(page_, pageTitle_, grid_->GetNumberRows(), rows);
}

void TournamentView::OnScoreSheets(wxCommandEvent& event) { SearchScoreSheets(false); }

void TournamentView::OnSelectedScoreSheets(wxCommandEvent& event) { SearchScoreSheets(true); }
