#pragma once

// The five standings pages of a statistic in the tournament window's grid: team standings,
// team results by round, quizzer standings, quizzer results by round and the summary. Each
// has the statistic computed (compute, when given), gives the grid the page's columns and
// labels, the statistic and one row per team or quizzer; the grid's table computes the cells.
// A statistic that is not found (by name, without regard to case) leaves the labels and no
// statistic. The grid lets go of the statistic it showed before compute runs, since compute
// may write the standings from another thread while the window repaints. Main thread only.

#include <functional>
#include <string>
#include <vector>

class TournamentGrid;

// Computes the named statistic when it is marked for it (TournamentController::ComputeStatistic).
using ComputeStatisticFn = std::function<void(const std::string& statistic)>;

// The column labels of the team standings (9), team results by round (10) and quizzer
// standings (16) pages; the quizzer results by round labels for a number of rounds.
const std::vector<std::string>& TeamStandingsLabels();
const std::vector<std::string>& TeamRoundLabels();
const std::vector<std::string>& IndividualStandingsLabels();
std::vector<std::string> IndividualRoundLabels(int rounds);

void DrawTeamStatsPage(TournamentGrid& grid, const std::string& statistic,
                       const ComputeStatisticFn& compute);
void DrawTeamRoundStatsPage(TournamentGrid& grid, const std::string& statistic,
                            const ComputeStatisticFn& compute);
void DrawIndividualStatsPage(TournamentGrid& grid, const std::string& statistic,
                             const ComputeStatisticFn& compute);
void DrawIndividualRoundStatsPage(TournamentGrid& grid, const std::string& statistic,
                                  const ComputeStatisticFn& compute);
// Two labels and no rows.
void DrawStatSummaryPage(TournamentGrid& grid, const std::string& statistic,
                         const ComputeStatisticFn& compute);
