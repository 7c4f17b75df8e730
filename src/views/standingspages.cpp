/*
 * Fills the tournament grid with a statistic's standings by setting up columns, rows and a table
 * mode, while the cell texts are left to the grid's table. A page first detaches the grid's
 * statistic and runs compute, then prepares the columns, and only then hands the statistic found
 * by name back to the grid. That order keeps the grid from reading standings while they are being
 * written. The summary page stops short of the hand-over and shows labels only.
 */
#include "views/standingspages.h"

#include <wx/utils.h>

#include <algorithm>

#include "model/tournamentofficeview.h"
#include "support/statinfo.h"
#include "views/gridpage.h"
#include "views/tournamentgrid.h"

namespace {

enum class RowsOf { kTeams, kIndividuals };

// The computation may run on another thread while the window repaints: the grid lets go of
// the statistic it shows first, so that no cell is read while the standings are written.
void ComputeDetached(TournamentGrid& grid, const std::string& statistic,
                     const ComputeStatisticFn& compute) {
    // Without a compute function nothing is written here, so the grid need not let go of its
    // statistic.
    if (!compute) return;
    grid.SetStat(nullptr);
    compute(statistic);
}

// The shared steps once the columns are set: hand over the statistic, bring the rows to the
// number of teams or quizzers, switch to the final mode and size the page.
void FillStandings(TournamentGrid& grid, StatInfo* found, RowsOf rowsOf, int finalMode) {
    // An unknown statistic leaves the page as the caller prepared it: no row count, final mode or
    // sizing is applied.
    if (found == nullptr) return;
    // The batch holds back repainting until the statistic, row count and mode agree, so no
    // half-changed page is drawn.
    grid.BeginBatch();
    grid.SetStat(found);
    SetGridRowCount(grid,
                    rowsOf == RowsOf::kTeams ? found->GetTeamCount() : found->GetIndividualCount());
    // The mode comes after SetStat because the table reads the games' round names once, at the
    // moment the results by round mode is set.
    grid.SetMode(finalMode, {});
    grid.EndBatch();
    FinishGridPage(grid);
}

// The fixed-column pages differ only in their modes, labels and kind of row. firstMode is in force
// while the columns are prepared, finalMode once the statistic and rows are in place.
void DrawStandings(TournamentGrid& grid, const std::string& statistic,
                   const ComputeStatisticFn& compute, int firstMode, int finalMode,
                   const std::vector<std::string>& labels, RowsOf rowsOf) {
    wxBusyCursor busy;
    ComputeDetached(grid, statistic, compute);
    PrepareGridPage(grid, firstMode, labels);
    // The lookup follows compute and the labels, so a name that is not found still gets its column
    // headings.
    FillStandings(grid, StatInfo::FindByName(statistic), rowsOf, finalMode);
}

}  // namespace

const std::vector<std::string>& TeamStandingsLabels() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::vector<std::string> labels = {"Place",
                                                    "Team Name",
                                                    "#Quizzes",
                                                    "Wins",
                                                    "Losses",
                                                    "Olympic Pts",
                                                    "Mod. Olympic Pts",
                                                    "Total Pts",
                                                    "Tie Breaker\n(Manual)"};
    return labels;
}

const std::vector<std::string>& TeamRoundLabels() {
    static const std::vector<std::string> labels = {"Team A", "Round", "Pts",    "Place", "Team B",
                                                    "Pts",    "Place", "Team C", "Pts",   "Place"};
    return labels;
}

const std::vector<std::string>& IndividualStandingsLabels() {
    static const std::vector<std::string> labels = {
        "Place",   "Individual", "Team Name", "Rnds",           "Score",       "Avg",
        "Correct", "Errors",     "Bonus Pts", "Bonus Attempts", "Errs 16+/5+", "Generals",
        "Memory",  "According",  "Context",   "Special"};
    return labels;
}

std::vector<std::string> IndividualRoundLabels(int rounds) {
    std::vector<std::string> labels = {"Place", "Individual", "Team Name"};
    // Each round adds three columns after the three fixed ones: 2 rounds give 3 + 2 * 3 = 9
    // labels, and 0 rounds leave just the fixed three.
    for (int round = 0; round < rounds; ++round) {
        labels.insert(labels.end(), {"Round", "Score", "Errors"});
    }
    return labels;
}

void DrawTeamStatsPage(TournamentGrid& grid, const std::string& statistic,
                       const ComputeStatisticFn& compute) {
    DrawStandings(grid, statistic, compute, kPageTeamStandings, kPageTeamStandings,
                  TeamStandingsLabels(), RowsOf::kTeams);
}

void DrawTeamRoundStatsPage(TournamentGrid& grid, const std::string& statistic,
                            const ComputeStatisticFn& compute) {
    DrawStandings(grid, statistic, compute, kPageTeamStandings, kPageTeamResultsByRound,
                  TeamRoundLabels(), RowsOf::kTeams);
}

void DrawIndividualStatsPage(TournamentGrid& grid, const std::string& statistic,
                             const ComputeStatisticFn& compute) {
    DrawStandings(grid, statistic, compute, kPageIndividualStandings, kPageIndividualStandings,
                  IndividualStandingsLabels(), RowsOf::kIndividuals);
}

void DrawIndividualRoundStatsPage(TournamentGrid& grid, const std::string& statistic,
                                  const ComputeStatisticFn& compute) {
    wxBusyCursor busy;
    ComputeDetached(grid, statistic, compute);
    // The columns depend on the statistic: it is looked up before they are touched.
    grid.ClearGrid();
    grid.SetMode(kPageIndividualStandings, {});
    grid.EnableCellEditControl(false);
    grid.EnableDragGridSize(true);
    grid.EnableEditing(false);
    StatInfo* found = StatInfo::FindByName(statistic);
    // Without a statistic the number of rounds is unknown, so the page ends here, before
    // PrepareGridPage.
    if (found == nullptr) return;
    int rounds = 0;
    // The quizzer with the most rounds decides the width: with 3, 5 and 2 rounds the page gets 5
    // groups, 18 columns in all. With no quizzers it stays at 0.
    for (int i = 0; i < found->GetIndividualCount(); ++i) {
        rounds = std::max(rounds, static_cast<int>(found->GetIndividualRoundsAt(i)));
    }
    const std::vector<std::string> labels = IndividualRoundLabels(rounds);
    PrepareGridPage(grid, kPageIndividualStandings, labels);
    FillStandings(grid, found, RowsOf::kIndividuals, kPageIndividualStandingsByRound);
}

void DrawStatSummaryPage(TournamentGrid& grid, const std::string& statistic,
                         const ComputeStatisticFn& compute) {
    wxBusyCursor busy;
    ComputeDetached(grid, statistic, compute);
    PrepareGridPage(grid, kPageStatisticSummary, {"Meaning", "Value"});
    // The guard avoids asking for a delete of zero rows when the grid is already empty.
    if (grid.GetNumberRows() > 0) grid.DeleteRows(0, grid.GetNumberRows());
    FinishGridPage(grid);
}
