// The tournament window's pages: each fills the grid through the page functions beside it.

#include <wx/utils.h>

#include <ctime>

#include "controller/tournamentcontroller.h"
#include "support/statinfo.h"
#include "views/officework.h"
#include "views/registrypages.h"
#include "views/roomspage.h"
#include "views/standingspages.h"
#include "views/tournamentgrid.h"
#include "views/tournamentview.h"

namespace {

constexpr char kComputingStandings[] = "Computing Standings";

// A statistic marked for computing is computed as long office work, off the window thread.
ComputeStatisticFn ComputeThroughController() {
    // The returned function holds nothing and reads gTournamentController at each call, so it can
    // be handed to any of the standings pages.
    return [](const std::string& statistic) {
        if (gTournamentController == nullptr) return;
        StatInfo* found = StatInfo::FindByName(statistic);
        if (found == nullptr || !found->IsDirty()) {
            // Nothing to compute (or nothing to find): the controller says so at once.
            gTournamentController->ComputeStatistic(statistic);
            return;
        }
        // The statistic is captured by reference, so this relies on Run coming back only after the
        // work has ended.
        OfficeWork::Run(kComputingStandings, [&statistic](const OfficeWork::Report& report) {
            gTournamentController->ComputeStatistic(statistic, report);
        });
    };
}

}  // namespace

void TournamentView::ShowRooms() {
    wxBusyCursor busy;
    // A call that comes while another page is open draws nothing, so the rooms cannot replace that
    // page's rows.
    if (page_ != kPageRooms) return;
    DrawRoomsPage(*grid_, static_cast<int64_t>(std::time(nullptr)));
}

// The statistic may be empty: ShowOpenedTournament passes "" when no tree item is selected.
void TournamentView::ShowSchedule(const std::string& statistic) {
    wxBusyCursor busy;
    DrawSchedulePage(*grid_, statistic);
}

void TournamentView::ShowTeams() {
    wxBusyCursor busy;
    DrawTeamsPage(*grid_);
}

// The page is given SortRows for its order, the same function that the grid's label click uses, so
// a redraw and a click follow one rule.
void TournamentView::ShowQuizzes(const std::string& statistic) {
    wxBusyCursor busy;
    DrawQuizzesPage(*grid_, statistic,
                    [this](const std::vector<int>& ids) { return SortRows(ids); });
}

// Like the other standings pages, this hands the draw function a way to compute, so that standings
// marked dirty can be brought up to date first.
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

// Does nothing for an unknown name, for standings that are up to date or without a controller. The
// work goes through RunStatisticWork because the grid may be showing this very statistic, as it
// can during an export.
void TournamentView::ComputeStandings(const std::string& statistic) {
    StatInfo* found = StatInfo::FindByName(statistic);
    if (found == nullptr || !found->IsDirty() || gTournamentController == nullptr) return;
    RunStatisticWork(statistic, kComputingStandings, [&statistic](const OfficeProgress& report) {
        gTournamentController->ComputeStatistic(statistic, report);
    });
}

// Runs work that writes a statistic's standings. When the grid shows that statistic it is detached
// before and drawn again after; in all other cases, an unknown name included, the work runs and
// the grid is left alone.
void TournamentView::RunStatisticWork(const std::string& statistic, const std::string& what,
                                      const OfficeTask& work) {
    StatInfo* found = StatInfo::FindByName(statistic);
    // Has to be settled before the detaching below, after which the table no longer tells which
    // statistic it showed.
    const bool onShow = found != nullptr && grid_->GetSparseTable().GetStat() == found;
    // The grid lets go of the statistic while it is written on the other thread.
    if (onShow) grid_->SetStat(nullptr);
    OfficeWork::Run(what, work);
    // Uses the pointer found before the work, so the work must leave that StatInfo in existence.
    if (onShow) ShowStandingsAgain(found);
}

// The four standings pages are drawn in full, since the work may have changed their rows. Any
// other page only gets its statistic back and is repainted.
void TournamentView::ShowStandingsAgain(StatInfo* statistic) {
    switch (page_) {
        case kPageTeamStandings:
            ShowTeamStats(pageTitle_);
            break;
        case kPageTeamResultsByRound:
            ShowTeamRoundStats(pageTitle_);
            break;
        case kPageIndividualStandings:
            ShowIndividualStats(pageTitle_);
            break;
        case kPageIndividualStandingsByRound:
            ShowIndividualRoundStats(pageTitle_);
            break;
        default:
            grid_->SetStat(statistic);
            grid_->ForceRefresh();
            break;
    }
}
