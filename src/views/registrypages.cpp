/*
 * Rebuilds three grid pages from the game, statistic and schedule registries. Each drawing
 * function prepares the page with its labels, sets the row count and finishes the page; the
 * quizzes and schedule pages hand over their row ids through SetMode before the row count is set.
 * Drawing the quizzes page is not read-only: it also rewrites the selected flag of the game
 * records it lists.
 */
#include "views/registrypages.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "model/tournamentofficeview.h"
#include "support/scheduleinfo.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "views/gridpage.h"
#include "views/tournamentgrid.h"
#include "weblib/logger.h"

namespace {

const char kTeamsPlaceholder[] = "Somplace, USA";
// Games 0 and 1 are listed only as members of a statistic.
constexpr int32_t kFirstListedGame = 2;

// The number of characters of a UTF-8 text.
int CharacterCount(const std::string& text) {
    // Bytes of the form 10xxxxxx continue a character, so only the others count: "é", stored as C3
    // A9, gives 1.
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The first registry index and record of every game number, read in one walk.
struct GameIndex {
    // The position GetAt takes, which the grid uses as row id; it is not the game number, which is
    // the map's key.
    int index;
    TDRRInfo* game;
};
std::map<int32_t, GameIndex> IndexGames() {
    std::map<int32_t, GameIndex> games;
    for (int index = 0;; ++index) {
        TDRRInfo* game = TDRRInfo::GetAt(index);
        if (game == nullptr) break;
        // emplace leaves an existing entry alone, so of several records with one game number the
        // lowest index wins.
        games.emplace(game->GetTdrri(), GameIndex{index, game});
    }
    return games;
}

}  // namespace

void DrawTeamsPage(TournamentGrid& grid) {
    PrepareGridPage(grid, kPageTeams, {"Team Name"});
    const int32_t highest = TDRRInfo::GetMaxTdrri();
    const std::map<int32_t, GameIndex> games = IndexGames();
    int rows = 0;
    for (int32_t tdrri = 0; tdrri <= highest; ++tdrri) {
        if (games.count(tdrri) != 0) ++rows;
    }
    SetGridRowCount(grid, rows);
    for (int row = 0; row < rows; ++row) grid.SetCellValue(row, 0, kTeamsPlaceholder);
    FinishGridPage(grid);
}

void DrawQuizzesPage(TournamentGrid& grid, const std::string& statistic, const QuizRowSort& sort) {
    PrepareGridPage(grid, kPageQuizzes,
                    {"Tournament", "Division", "Room", "Round", "Question", "Done", "DataOk",
                     "Selected", "Information"});
    const int32_t highest = TDRRInfo::GetMaxTdrri();
    std::vector<int32_t> members;
    // An unknown statistic leaves the member list empty, and every game from number 2 on is then
    // listed as unselected.
    if (const StatInfo* found = StatInfo::FindByName(statistic)) members = found->GetGames();
    const std::map<int32_t, GameIndex> games = IndexGames();

    std::vector<int> ids;
    for (int32_t tdrri : members) {
        auto game = games.find(tdrri);
        // A statistic may name a game that has no record; it gets no row.
        if (game == games.end()) continue;
        game->second.game->SetSelected(true);
        ids.push_back(game->second.index);
    }
    const std::set<int32_t> memberSet(members.begin(), members.end());
    // Games 0 and 1 are passed over here, so when they are not members their selected flag keeps
    // its old value.
    for (int32_t tdrri = kFirstListedGame; tdrri <= highest; ++tdrri) {
        if (memberSet.count(tdrri) != 0) continue;
        auto game = games.find(tdrri);
        if (game == games.end()) continue;
        game->second.game->SetSelected(false);
        ids.push_back(game->second.index);
    }
    // Without a sort the members stay in front; calling an empty function would throw.
    if (sort) ids = sort(ids);
    grid.SetMode(kPageQuizzes, ids);
    SetGridRowCount(grid, static_cast<int>(ids.size()));
    FinishGridPage(grid);
}

void DrawSchedulePage(TournamentGrid& grid, const std::string& statistic) {
    PrepareGridPage(grid, kPageSchedule,
                    {"Date/Time", "Tournament", "Division", "Room", "Round", "Team 1", "Team 2",
                     "Team 3", "Quiz Master", "Content Judge", "Score Keeper", "Stats"});
    grid.BeginBatch();
    std::vector<int> ids;
    for (int index = 0;; ++index) {
        const ScheduleInfo* entry = ScheduleInfo::GetAt(index);
        if (entry == nullptr) break;
        // An empty statistic name filters nothing.
        if (!statistic.empty()) {
            bool counts = false;
            for (const std::string& name : entry->GetStats()) {
                LogInfo("Sched name = %s (%d) statname = %s (%d)", name.c_str(),
                        CharacterCount(name), statistic.c_str(), CharacterCount(statistic));
                if (name == statistic) counts = true;
            }
            if (!counts) continue;
        }
        // Rows and indexes part ways once an entry is skipped: if only entries 1 and 3 count, the
        // ids are {1, 3} for rows 0 and 1.
        ids.push_back(index);
    }
    grid.SetMode(kPageSchedule, ids);
    SetGridRowCount(grid, static_cast<int>(ids.size()));
    grid.EndBatch();
    FinishGridPage(grid);
}
