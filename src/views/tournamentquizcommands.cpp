// The tournament window's commands on the quizzes selected in its grid: select into and
// unselect from the open statistic, resend, delete and audit; and the mouse handlers, which do
// nothing.

#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <string>
#include <vector>

#include "controller/tournamentcontroller.h"
#include "support/registrytables.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "utils/prompter.h"
#include "views/gridselection.h"
#include "views/tournamentview.h"
#include "weblib/misc.h"

namespace {

// Tournament, division, room and round of a quiz row.
struct QuizNames {
    std::string tournament;
    std::string division;
    std::string room;
    std::string round;
};

// The four names sit side by side in the grid, so firstColumn alone places them: 0 reads columns 0
// to 3, and 2 reads columns 2 to 5. GridRowTexts has to return four texts, because indices 0 to 3
// are read without a check.
QuizNames ReadQuizNames(const wxGrid& grid, int row, int firstColumn) {
    std::vector<std::string> texts = GridRowTexts(grid, row, firstColumn, 4);
    return {texts[0], texts[1], texts[2], texts[3]};
}

}  // namespace

// True when the selected tree node belongs to a statistic, whether it is the statistic's own node
// or one of its page nodes. The lookup also yields the page, which is dropped here. IsOk comes
// first so that an empty selection is not looked up.
bool TournamentView::SelectedStatistic(std::string& name) const {
    int page = 0;
    wxTreeItemId item = tree_->GetSelection();
    return item.IsOk() && StatInfo::FindByTreeItem(item.GetID(), name, page);
}

// Shared by the select and unselect commands. The statistic comes from the tree and the quizzes
// from the grid rows. Without a statistic no game changes, but the quizzes are still shown again
// at the end.
void TournamentView::AddSelectedQuizzesToStatistic(bool add) {
    wxBusyCursor busy;
    std::string name;
    StatInfo* statistic = SelectedStatistic(name) ? StatInfo::FindByName(name) : nullptr;
    if (statistic != nullptr) {
        for (int row : SelectedGridRows(*grid_)) {
            QuizNames quiz = ReadQuizNames(*grid_, row, 0);
            TDRRInfo* game =
                TDRRInfo::FindByTDRR(quiz.tournament, quiz.division, quiz.room, quiz.round);
            // A row whose four names match no registered game is skipped, and the remaining rows
            // are still handled.
            if (game == nullptr) continue;
            const int32_t tdrri = game->GetTdrri();
            if (add) {
                // The statistic object and its stat item change as a pair under the same tdrri,
                // here and in the removal below. Changing one alone would leave the two
                // disagreeing about the game.
                statistic->AddGame(tdrri);
                InsertStatItem(statistic->GetName(), tdrri);
            } else {
                statistic->RemoveGame(tdrri);
                DeleteStatItem(statistic->GetName(), tdrri);
            }
        }
    }
    RedisplayQuizzes(name);
}

void TournamentView::OnSelectQuiz(wxCommandEvent& event) { AddSelectedQuizzesToStatistic(true); }

void TournamentView::OnUnselectQuiz(wxCommandEvent& event) { AddSelectedQuizzesToStatistic(false); }

void TournamentView::OnResendQuiz(wxCommandEvent& event) {
    wxBusyCursor busy;
    int firstColumn = -1;
    // Resending works from two pages, and the names start at a different column on each. On
    // another page firstColumn stays -1 and the command ends without reading the grid.
    if (page_ == kPageQuizzes) firstColumn = 0;
    if (page_ == kPageRooms) firstColumn = 2;
    if (firstColumn < 0 || gTournamentController == nullptr) return;
    for (int row : SelectedGridRows(*grid_)) {
        QuizNames quiz = ReadQuizNames(*grid_, row, firstColumn);
        gTournamentController->RequestResend(quiz.tournament, quiz.division, quiz.room, quiz.round);
    }
}

void TournamentView::OnDeleteQuiz(wxCommandEvent& event) {
    wxBusyCursor busy;
    // Collected first: each deletion changes the grid.
    std::vector<QuizNames> quizzes;
    for (int row : SelectedGridRows(*grid_)) quizzes.push_back(ReadQuizNames(*grid_, row, 0));
    // Each quiz has its own question, and an answer other than Yes ends the whole run. With three
    // quizzes selected, Yes then No deletes the first, keeps the second and does not ask about the
    // third.
    for (const QuizNames& quiz : quizzes) {
        std::string question = FormatText(
            "Do you really want to delete (Tournament: %s Division: %s Room: %s Round: %s)?",
            quiz.tournament.c_str(), quiz.division.c_str(), quiz.room.c_str(), quiz.round.c_str());
        if (CurrentPrompter().ShowMessage(this, question, "Delete Quiz",
                                          wxYES_NO | wxNO_DEFAULT | wxCENTRE) != wxID_YES) {
            break;
        }
        if (gTournamentController != nullptr) {
            gTournamentController->DeleteQuiz(quiz.tournament, quiz.division, quiz.room,
                                              quiz.round);
        }
    }
    // Reached after a break as well, so quizzes deleted before the refusal leave the grid.
    RedisplayQuizzes("");
}

// Unlike deletion, the rows are read while the loop runs and no question is asked. The grid is
// filled again once, after the last row.
void TournamentView::OnAuditQuiz(wxCommandEvent& event) {
    for (int row : SelectedGridRows(*grid_)) {
        QuizNames quiz = ReadQuizNames(*grid_, row, 0);
        if (gTournamentController != nullptr) {
            gTournamentController->AuditQuiz(quiz.tournament, quiz.division, quiz.room, quiz.round);
        }
    }
    RedisplayQuizzes("");
}

void TournamentView::RedisplayQuizzes(const std::string& statistic) { ShowQuizzes(statistic); }

void TournamentView::OnRightDown(wxMouseEvent& event) {}
void TournamentView::OnRightUp(wxMouseEvent& event) {}
void TournamentView::OnLeftDown(wxMouseEvent& event) {}
void TournamentView::OnLeftUp(wxMouseEvent& event) {}
