// The tournament window's commands that open the office's dialogs: the properties of a
// building, of a statistic and of the tournament, the schedule entries' dialog and the rename
// of a team or a quizzer.

#include <wx/grid.h>

#include <string>
#include <vector>

#include "controller/tournamentcontroller.h"
#include "dialogs/bldgproperties.h"
#include "dialogs/generalproperties.h"
#include "dialogs/renamequizzerteamdialog.h"
#include "dialogs/scheduledialog.h"
#include "dialogs/statproperties.h"
#include "support/statinfo.h"
#include "views/gridselection.h"
#include "views/tournamentview.h"

// The room that SelectedBuilding also fills in is not needed here.
void TournamentView::OnBuildingProperties(wxCommandEvent& event) {
    std::string building;
    std::string room;
    SelectedBuilding(building, room);
    BldgProperties dialog(building, this, wxID_ANY, "Bldg Properties");
    dialog.ShowModal();
}

void TournamentView::OnStatProperties(wxCommandEvent& event) {
    std::string name;
    // Without a selected statistic there is no dialog and nothing is marked for computing.
    if (!SelectedStatistic(name)) return;
    {
        // The inner block ends the dialog's life before the statistic is invalidated.
        StatProperties dialog(name, this, wxID_ANY, "Stats Properties");
        dialog.ShowModal();
    }
    // Whatever the answer: the standings follow the settings when next needed.
    if (gTournamentController != nullptr) gTournamentController->InvalidateStatistic(name);
}

void TournamentView::OnGeneralProperties(wxCommandEvent& event) {
    GeneralProperties dialog(this, wxID_ANY, "General Properties");
    dialog.ShowModal();
}

void TournamentView::OnAbout(wxCommandEvent& event) { OnGeneralProperties(event); }

// Adding, modifying and deleting share this dialog, which is not told which command opened it.
void TournamentView::ShowScheduleDialog() {
    ScheduleDialog dialog(this, wxID_ANY, "Schedule");
    dialog.ShowModal();
}

void TournamentView::OnAddSchedule(wxCommandEvent& event) { ShowScheduleDialog(); }
void TournamentView::OnModifySchedule(wxCommandEvent& event) { ShowScheduleDialog(); }
void TournamentView::OnDeleteSchedule(wxCommandEvent& event) { ShowScheduleDialog(); }

// Renames the team or quizzer of the first selected row; further selected rows are ignored. The
// page decides where the old names come from, the dialog gives the new ones, and the controller
// gets both before the standings are drawn again.
void TournamentView::OnRename(wxCommandEvent& event) {
    const std::vector<int> rows = SelectedGridRows(*grid_);
    if (rows.empty()) return;
    // Kept from before the dialog, so the redraw at the end returns to the page the names were
    // taken from.
    const int page = page_;
    std::string title;
    std::string team;
    std::string quizzer;
    // The texts of columns 1 and 2. On the team standings the first is the team; on the individual
    // pages the first is the quizzer and the second the team.
    const std::vector<std::string> names = GridRowTexts(*grid_, rows.front(), 1, 2);
    if (page == kPageTeamStandings) {
        title = "Team Rename";
        team = names[0];
    } else if (page == kPageTeamResultsByRound) {
        // The results by round show no names: their rows are the statistic's teams in the
        // order of the team standings.
        const StatInfo* shown = StatInfo::FindByName(pageTitle_);
        // The row serves as the index of the team, so it must lie below the team count: with 12
        // teams, rows 0 to 11 can be renamed.
        if (shown == nullptr || rows.front() >= shown->GetTeamCount()) return;
        title = "Team Rename";
        team = shown->GetTeamName(rows.front());
    } else if (page == kPageIndividualStandings || page == kPageIndividualStandingsByRound) {
        title = "Quizzer Rename";
        quizzer = names[0];
        team = names[1];
    } else {
        // Other pages have no name to rename.
        return;
    }
    RenameQuizzerTeamDialog dialog(this, wxID_ANY, page, title, team, quizzer);
    // Any other answer leaves names and standings as they were.
    if (dialog.ShowModal() != wxID_OK) return;
    const std::string newTeam = dialog.GetNewTeamName();
    const std::string newQuizzer = dialog.GetNewQuizzerName();
    const std::string statistic = pageTitle_;
    if (gTournamentController != nullptr) {
        // Marks the standings for computing again, so that the redraw below can bring them up to
        // date with the new names.
        gTournamentController->InvalidateStatistic(statistic);
        gTournamentController->RenameTeamOrQuizzer(statistic, team, quizzer, newTeam, newQuizzer);
    }
    // Page and title are set before the redraw, because code such as ShowStandingsAgain goes by
    // them.
    SetPage(page, statistic);
    RedisplayStandings(page, statistic);
}

// Takes page and statistic from the caller, unlike ShowStandingsAgain, which reads the window's
// own. A page that is not one of the four standings pages is left as it is.
void TournamentView::RedisplayStandings(int page, const std::string& statistic) {
    switch (page) {
        case kPageTeamStandings:
            ShowTeamStats(statistic);
            break;
        case kPageIndividualStandings:
            ShowIndividualStats(statistic);
            break;
        case kPageIndividualStandingsByRound:
            ShowIndividualRoundStats(statistic);
            break;
        case kPageTeamResultsByRound:
            ShowTeamRoundStats(statistic);
            break;
        default:
            break;
    }
}
