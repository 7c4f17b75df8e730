/*
 * Moves the make-up of statistics and buildings between two database tables and the in-memory
 * registries. The insert and delete functions touch only the tables, so the registries have to be
 * changed separately. The two loaders read whole tables and create a registry entry for whichever
 * row names it first, then attach its games or rooms.
 */
#include "support/registrytables.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "support/bldginfo.h"
#include "support/database.h"
#include "support/sqlstatement.h"
#include "support/statinfo.h"
#include "support/textcompare.h"
#include "weblib/logger.h"

namespace {

// Games 1 and below are the creation row (-1) and the sample game, which no statistic counts.
const int32_t kFirstTournamentGame = 2;

}  // namespace

bool InsertStatItem(const std::string& name, int32_t tdrri) {
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        LogError("Failed to opend database");
        return false;
    }
    {
        // The inner scope ends the statement before Close() ends the bracket, whose result decides
        // success.
        SqlStatement st("insert into statitems (statname, tdrri) values (?, ?)",
                        "Unable to write db");
        st.Bind(1, name);
        st.Bind(2, static_cast<int64_t>(tdrri));
        if (!st.Run()) return false;
    }
    return db.Close();
}

bool DeleteStatItem(const std::string& name, int32_t tdrri) {
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        LogError("Failed to open database");
        return false;
    }
    // Every row goes, not just the creation row: LoadStatItems creates a statistic from any row
    // bearing its name, so a game row left behind would bring it back.
    if (tdrri < 0) {
        SqlStatement st("delete from statitems where statname=?", "Unable to write db");
        st.Bind(1, name);
        if (!st.Run()) return false;
    } else {
        SqlStatement st("delete from statitems where statname=? and tdrri=?", "Unable to write db");
        st.Bind(1, name);
        st.Bind(2, static_cast<int64_t>(tdrri));
        if (!st.Run()) return false;
    }
    return db.Close();
}

bool LoadStatItems() {
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        LogError("Failed to open database");
        return false;
    }
    SqlStatement st("select * from statitems", "Unable to select stat items from db");
    // Each statistic's games are gathered and added at once: a large tournament has thousands.
    std::vector<std::pair<StatInfo*, std::vector<int32_t>>> found;
    // Maps a statistic to its index in found; an index stays valid when found grows and moves its
    // elements.
    std::unordered_map<StatInfo*, size_t> position;
    while (st.Next()) {
        const std::string name = st.GetText("statname");
        StatInfo* statistic = StatInfo::FindByName(name);
        if (statistic == nullptr) {
            statistic = new StatInfo(name);
            StatInfo::Add(statistic);
        }
        // When the statistic is already known, emplace leaves its entry alone, so entry->second is
        // its index either way. Rows (A, -1), (B, -1), (A, 5) give A index 0 and B index 1, and
        // game 5 goes to found[0].
        auto [entry, added] = position.emplace(statistic, found.size());
        if (added) found.emplace_back(statistic, std::vector<int32_t>());
        const int64_t tdrri = st.GetInt64("tdrri");
        if (tdrri >= kFirstTournamentGame) {
            found[entry->second].second.push_back(static_cast<int32_t>(tdrri));
        }
    }
    // Runs also when reading stopped on an error, so the games gathered until then are still
    // added.
    for (auto& [statistic, games] : found) {
        if (!games.empty()) statistic->AddGames(games);
    }
    return !st.Failed();
}

bool InsertBldgRoom(const std::string& building, const std::string& room) {
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        LogError("Failed to opend database");
        return false;
    }
    {
        SqlStatement st("insert into bldgroom (bldg, room) values (?, ?)", "Unable to write db");
        st.Bind(1, building);
        st.Bind(2, room);
        if (!st.Run()) return false;
    }
    return db.Close();
}

bool DeleteBldgRoom(const std::string& building, const std::string& room) {
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        LogError("Failed to open database");
        return false;
    }
    // A room row left behind would make LoadBldgRooms create the building again, so all its rows
    // go together.
    if (EqualsNoCase(room, building)) {
        SqlStatement st("delete from bldgroom where bldg=?", "Unable to write db");
        st.Bind(1, building);
        if (!st.Run()) return false;
    } else {
        SqlStatement st("delete from bldgroom where bldg=? and room=?", "Unable to write db");
        st.Bind(1, building);
        st.Bind(2, room);
        if (!st.Run()) return false;
    }
    return db.Close();
}

bool LoadBldgRooms() {
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        LogError("Failed to open database");
        return false;
    }
    SqlStatement st("select * from bldgroom order by bldg,room",
                    "Unable to select bldg/room from db");
    while (st.Next()) {
        const std::string name = st.GetText("bldg");
        const std::string room = st.GetText("room");
        // Any row can create the building: ("Hall", "A1") sorts before ("Hall", "Hall") and still
        // finds or makes its building first.
        BldgInfo* building = BldgInfo::FindByName(name);
        if (building == nullptr) {
            building = new BldgInfo(name);
            BldgInfo::Add(building);
        }
        // The building's own row only makes it exist; without this test it would be listed as a
        // room of itself.
        if (!room.empty() && !EqualsNoCase(room, name)) building->AddRoom(room);
    }
    return !st.Failed();
}
