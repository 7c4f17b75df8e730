// The tournament window's pages: each fills the grid through the page functions beside it.

#include <wx/utils.h>

#include <ctime>

#include "controller/tournamentcontroller.h"
#include "views/registrypages.h"
#include "views/roomspage.h"
#include "views/standingspages.h"
#include "views/tournamentgrid.h"
#include "views/tournamentview.h"

namespace {

ComputeStatisticFn ComputeThroughController() {
    return [](const std::string& statistic) {
        if (gTournamentController != nullptr) gTournamentController->ComputeStatistic(statistic);
    };
}

}  // namespace

void TournamentView::ShowRooms() {
    wxBusyCursor busy;
    if (page_ != kPageRooms) return;
    DrawRoomsPage(*grid_, static_cast<int64_t>(std::time(nullptr)));
}

void TournamentView::ShowSchedule(const std::string& statistic) {
    wxBusyCursor busy;
    DrawSchedulePage(*grid_, statistic);
}

void TournamentView::ShowTeams() {
    wxBusyCursor busy;
    DrawTeamsPage(*grid_);
}

void TournamentView::ShowQuizzes(const std::string& statistic) {
    wxBusyCursor busy;
    DrawQuizzesPage(*grid_, statistic,
                    [this](const std::vector<int>& ids) { return SortRows(ids); });
}

void TournamentView::ShowTeamStats(const std::string& statistic) {
    DrawTeamStatsPage(*grid_, statistic, ComputeThroughController());
}

void TournamentView::ShowTeamRoundStats(const std::string& statistic) {
    DrawTeamRoundStatsPage(*grid_, statistic, ComputeThroughController());
}

void TournamentView::ShowIndividualStats(const std::string& statistic) {
    DrawIndividualStatsPage(*grid_, statistic, ComputeThroughController());
}

void TournamentView::ShowIndividualRoundStats(const std::string& statistic) {
    DrawIndividualRoundStatsPage(*grid_, statistic, ComputeThroughController());
}

void TournamentView::ShowStatSummary(const std::string& statistic) {
    DrawStatSummaryPage(*grid_, statistic, ComputeThroughController());
}
