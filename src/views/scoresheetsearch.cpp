/*
 * Walks the selected grid rows and shows the score sheets of the quizzes they lead to. Run picks
 * the lookup by page: a quizzes row names one game, while a standings row goes through
 * SearchStatistic, which tries each game of the statistic. Both paths report to the same progress
 * display, and leaving the loop early still reaches its End call.
 */
#include "views/scoresheetsearch.h"

#include <wx/defs.h>

#include "model/tournamentofficeview.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "support/usernotifier.h"

namespace {

constexpr char kSearching[] = "Searching ScoreSheets";

// A row with too few columns yields an empty text instead of an out-of-range read.
std::string Column(const ScoreSheetSearch::Row& row, size_t column) {
    return column < row.columns.size() ? row.columns[column] : std::string();
}

}  // namespace

ScoreSheetSearch::ScoreSheetSearch(Command command, ShowSheets show, QuizHas quizHas)
    : command_(command), show_(std::move(show)), quizHas_(std::move(quizHas)) {}

void ScoreSheetSearch::Run(int page, const std::string& title, int rowCount,
                           const std::vector<Row>& rows) {
    ProgressSink& progress = CurrentProgressSink();
    progress.Begin(kSearching, kSearching, 100);
    // The by-round page is searched for the "Score Sheets" command alone; with the other command
    // its rows are passed over.
    const bool byRound =
        page == kPageIndividualStandingsByRound && command_ == Command::kScoreSheets;
    for (const Row& row : rows) {
        if (page == kPageQuizzes) {
            TDRRInfo* game = TDRRInfo::FindByTDRR(Column(row, 0), Column(row, 1), Column(row, 2),
                                                  Column(row, 3));
            // The sheets are shown before the command is tested, so both commands open them and
            // differ just in what a Cancel does.
            if (game != nullptr && show_(game->GetTdrri()) == wxID_CANCEL &&
                command_ == Command::kScoreSheets) {
                break;
            }
            if (!progress.Update(row.index * 100 / rowCount, kSearching)) break;
        } else if (page == kPageTeamStandings) {
            if (!SearchStatistic(title, Column(row, 1), "")) break;
        } else if (page == kPageIndividualStandings || byRound) {
            // Here column 2 holds the team and column 1 the quizzer.
            if (!SearchStatistic(title, Column(row, 2), Column(row, 1))) break;
        }
    }
    progress.End();
}

bool ScoreSheetSearch::SearchStatistic(const std::string& statistic, const std::string& team,
                                       const std::string& quizzer) {
    StatInfo* found = StatInfo::FindByName(statistic);
    // An unknown statistic ends this row's search, not the whole run.
    if (found == nullptr) return true;
    const std::vector<int32_t> games = found->GetGames();
    const int n = static_cast<int>(games.size());
    ProgressSink& progress = CurrentProgressSink();
    for (int j = 0; j < n; ++j) {
        const int32_t tdrri = games[j];
        if (TDRRInfo::FindByTdrri(tdrri) != nullptr && quizHas_(tdrri, team, quizzer) &&
            show_(tdrri) == wxID_CANCEL && command_ == Command::kScoreSheets) {
            return false;
        }
        // The operator's Cancel in the progress display ends the whole search.
        if (!progress.Update(j * 100 / n, kSearching)) return false;
    }
    return true;
}
