/*
 * Keeps the process-wide list of games, the guarded access to their fields, and two indexes that
 * find a game by its four names or by its number. Operations on the list take the registry's lock
 * once and change list and indexes together, so that a lookup, which reads only an index, agrees
 * with the list. The indexes hold plain pointers to the listed games, and their keys come from the
 * names and number given at construction.
 */
#include "support/tdrrinfo.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "support/registry.h"
#include "support/textcompare.h"
#include "weblib/logger.h"

namespace {

Registry<TDRRInfo>& Games() {
    static Registry<TDRRInfo> registry("TDRRInfo");
    return registry;
}

// The listed games by their four names (without regard to case) and by number, each list in
// the order the games were added, so that the first entry is the one a scan of the registry
// would find. Guarded by the registry's lock; kept in step with its list by Add, RemoveByTdrri,
// Clear and RetireAll. A score event finds its game without reading every game.
struct GameIndex {
    std::unordered_map<std::string, std::vector<TDRRInfo*>> byNames;
    // Ordered by number, unlike byNames, because GetMaxTdrri reads the largest key from its end.
    std::map<int32_t, std::vector<TDRRInfo*>> byNumber;
};

GameIndex& Index() {
    // Allocated once and never deleted, so no destructor takes the maps away while the process
    // exits. Callers hold the registry's lock before they touch the result.
    static GameIndex* index = new GameIndex;
    return *index;
}

// Each name with its length before it, so that no two sets of names (a name may hold any
// byte a request decodes to) make the same key.
std::string NamesKey(const std::string& tournament, const std::string& division,
                     const std::string& room, const std::string& round) {
    // Without the lengths, "A" followed by "BC" and "AB" followed by "C" would run together as the
    // same text; with them the keys start with "1:" and "2:".
    std::string key;
    for (const std::string* name : {&tournament, &division, &room, &round}) {
        key += std::to_string(name->size());
        key += ':';
        key += NoCaseKey(*name);
    }
    return key;
}

bool IsTeamIndex(int i) { return i >= 0 && i < TDRRInfo::kTeams; }

}  // namespace

// Creates the game without listing it; Add does that. No method here changes the four names or the
// number afterwards, and that must stay so while the game is listed: RemoveByTdrri rebuilds the
// index key from them and would miss the entry under the old key.
TDRRInfo::TDRRInfo(const std::string& tournament, const std::string& division,
                   const std::string& room, const std::string& round, const std::string& key4server,
                   int32_t tdrri)
    : tournament_(tournament),
      division_(division),
      room_(room),
      round_(round),
      key4server_(key4server),
      tdrri_(tdrri) {}

// Each accessor is a registry operation of its own, so another thread may change the game between
// two calls. A caller that needs several fields to match holds GetMutex() around them.
std::string TDRRInfo::GetTournament() const { return Games().ReadField(tournament_); }
std::string TDRRInfo::GetDivision() const { return Games().ReadField(division_); }
std::string TDRRInfo::GetRoom() const { return Games().ReadField(room_); }
std::string TDRRInfo::GetRound() const { return Games().ReadField(round_); }
std::string TDRRInfo::GetKey4Server() const { return Games().ReadField(key4server_); }
int32_t TDRRInfo::GetTdrri() const { return Games().ReadField(tdrri_); }
int32_t TDRRInfo::GetQuestion() const { return Games().ReadField(question_); }
std::string TDRRInfo::GetQuestionText() const { return std::to_string(GetQuestion()); }
void TDRRInfo::SetQuestion(int32_t question) { Games().WriteField(question_, question); }
bool TDRRInfo::IsDone() const { return Games().ReadField(done_); }
void TDRRInfo::SetDone(bool done) { Games().WriteField(done_, done); }
bool TDRRInfo::IsDataOk() const { return Games().ReadField(dataOk_); }
void TDRRInfo::SetDataOk(bool ok) { Games().WriteField(dataOk_, ok); }
int32_t TDRRInfo::GetTeamCount() const { return Games().ReadField(teamCount_); }
void TDRRInfo::SetTeamCount(int32_t count) { Games().WriteField(teamCount_, count); }
int64_t TDRRInfo::GetGameTime() const { return Games().ReadField(gameTime_); }
void TDRRInfo::SetGameTime(int64_t time) { Games().WriteField(gameTime_, time); }
bool TDRRInfo::IsSelected() const { return Games().ReadField(selected_); }
void TDRRInfo::SetSelected(bool selected) { Games().WriteField(selected_, selected); }
std::string TDRRInfo::GetInformation() const { return Games().ReadField(information_); }
void TDRRInfo::SetInformation(const std::string& text) { Games().WriteField(information_, text); }

void TDRRInfo::SetTeamName(int i, const std::string& name) {
    if (!IsTeamIndex(i)) {
        LogCritical("Illegal team # %d %s", i, name.c_str());
        return;
    }
    Games().WriteField(teamName_[i], name);
}

void TDRRInfo::SetReplayed(int64_t gameTime, bool counted, const std::vector<std::string>& names,
                           const std::vector<int32_t>& scores) {
    // One lock spans time, count, names and scores, so that a reader under the lock never sees a
    // half-replaced result. The members are written directly because the lock is already held.
    RegistryLock lock = Games().Lock();
    if (!lock.IsLocked()) return;
    gameTime_ = gameTime;
    // A game that is not counted takes only the new time; its earlier teams and scores stay.
    if (!counted) return;
    teamCount_ = static_cast<int32_t>(names.size());
    // Stops at the shorter list: with three names and two scores, slots 0 and 1 are written and
    // slot 2 keeps what it had.
    for (size_t i = 0; i < names.size() && i < scores.size(); ++i) {
        if (!IsTeamIndex(static_cast<int>(i))) {
            LogCritical("Illegal team # %d %s", static_cast<int>(i), names[i].c_str());
            continue;
        }
        teamName_[i] = names[i];
        teamScore_[i] = scores[i];
    }
}

void TDRRInfo::SetTeamScore(int i, int32_t score) {
    if (!IsTeamIndex(i)) {
        LogCritical("Illegal team # %d %d", i, score);
        return;
    }
    Games().WriteField(teamScore_[i], score);
}

std::string TDRRInfo::GetTeamName(int i) const {
    if (!IsTeamIndex(i)) {
        LogCritical("Illegal team # %d", i);
        return "";
    }
    return Games().ReadField(teamName_[i]);
}

int32_t TDRRInfo::GetTeamScore(int i) const {
    if (!IsTeamIndex(i)) {
        LogCritical("Illegal team # %d", i);
        return 0;
    }
    return Games().ReadField(teamScore_[i]);
}

std::string TDRRInfo::GetColumnText(int column) const {
    switch (column) {
        case 0:
            return GetTournament();
        case 1:
            return GetDivision();
        case 2:
            return GetRoom();
        case 3:
            return GetRound();
        case 4:
            return GetQuestionText();
        case 7:
            return IsSelected() ? "Y" : "";
        // Columns 5 and 6 have no text here and come out empty like any unknown number.
        default:
            return "";
    }
}

// Calling Games() constructs the registry now instead of at its first use.
void TDRRInfo::Init() { Games(); }

TDRRInfo* TDRRInfo::GetAt(int index) { return Games().GetAt(index); }

// Stores the pointer itself, so the game must not be null and must stay alive while listed.
// Duplicates are not refused: a second game with the same names or number goes behind the first,
// and lookups keep returning the first.
void TDRRInfo::Add(TDRRInfo* game) {
    RegistryLock lock = Games().Lock();
    if (!lock.IsLocked()) return;
    Games().Records().push_back(game);
    Index()
        .byNames[NamesKey(game->tournament_, game->division_, game->room_, game->round_)]
        .push_back(game);
    Index().byNumber[game->tdrri_].push_back(game);
}

// Null means either that no game has the number or that the lock was not obtained.
TDRRInfo* TDRRInfo::FindByTdrri(int32_t tdrri) {
    RegistryLock lock = Games().Lock();
    if (!lock.IsLocked()) return nullptr;
    return FirstInIndex(Index().byNumber, tdrri);
}

TDRRInfo* TDRRInfo::FindByTDRR(const std::string& tournament, const std::string& division,
                               const std::string& room, const std::string& round) {
    // Built before locking, since it needs only the caller's strings, which keeps the lock short.
    const std::string key = NamesKey(tournament, division, room, round);
    RegistryLock lock = Games().Lock();
    if (!lock.IsLocked()) return nullptr;
    return FirstInIndex(Index().byNames, key);
}

TDRRInfo* TDRRInfo::FindOrAdd(const std::string& tournament, const std::string& division,
                              const std::string& room, const std::string& round,
                              const std::string& key4server, int32_t tdrri, bool* added) {
    if (added != nullptr) *added = false;
    const std::string key = NamesKey(tournament, division, room, round);
    // Held from the search to the insertion; otherwise two threads asking for the same names could
    // both miss and both add a game.
    RegistryLock lock = Games().Lock();
    if (!lock.IsLocked()) return nullptr;
    // A listed game is returned unchanged: the key4server and tdrri passed in are ignored and
    // added stays false.
    if (TDRRInfo* listed = FirstInIndex(Index().byNames, key)) return listed;
    // Kept until the process ends, like every listed game.
    TDRRInfo* game = new TDRRInfo(tournament, division, room, round, key4server, tdrri);
    // Add locks again on this thread, so this relies on the registry's lock admitting its holder a
    // second time.
    Add(game);
    if (added != nullptr) *added = true;
    return game;
}

int32_t TDRRInfo::GetMaxTdrri() {
    RegistryLock lock = Games().Lock();
    // Gives -1 for an empty list and also when the lock is not obtained. With games 3, 7 and 5 the
    // last key, 7, is returned.
    if (!lock.IsLocked() || Index().byNumber.empty()) return -1;
    return Index().byNumber.rbegin()->first;
}

// Takes out one game, the first added with that number; a later one with the same number stays and
// becomes the one that lookups find.
void TDRRInfo::RemoveByTdrri(int32_t tdrri) {
    RegistryLock lock = Games().Lock();
    if (!lock.IsLocked()) return;
    TDRRInfo* game = FirstInIndex(Index().byNumber, tdrri);
    if (game == nullptr) return;
    UnlistFromIndex(Index().byNumber, tdrri, game);
    UnlistFromIndex(Index().byNames,
                    NamesKey(game->tournament_, game->division_, game->room_, game->round_), game);
    // Compares addresses, not numbers, so that exactly the game just taken from both indexes
    // leaves the list.
    Games().TakeOut([game](const TDRRInfo& g) { return &g == game; });
}

void TDRRInfo::Clear() {
    RegistryLock lock = Games().Lock();
    if (!lock.IsLocked()) return;
    Games().Clear();
    // Emptied under the same lock as the list, or lookups would still hand out games that are no
    // longer in it.
    Index() = GameIndex();
}

void TDRRInfo::RetireAll() {
    RegistryLock lock = Games().Lock();
    if (!lock.IsLocked()) return;
    Games().RetireAll();
    // Retired games must not be found by name or number any more, so a game of the same names can
    // be added afresh by FindOrAdd.
    Index() = GameIndex();
}

RHMutex* TDRRInfo::GetMutex() { return Games().Mutex(); }

void TDRRInfo::SetLockWait(int ms) { Games().SetLockWait(ms); }
