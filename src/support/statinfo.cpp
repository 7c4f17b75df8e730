/*
 * Keeps one statistic's games and its team and quizzer standings, ranks those standings, and holds
 * the process-wide registry of statistics. Entries arrive in bulk through ReplaceStandings or one
 * value at a time through the setters, which create a missing entry. Lookups by name go through
 * two maps from name key to list position; reordering a list makes the maps stale until they are
 * rebuilt. Teams are sorted with one fixed comparison or with a cascade in which each criterion
 * reorders only teams still tied. RankIndividuals divides by the team's quizzes, so those must be
 * set first.
 */
#include "support/statinfo.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "support/propitems.h"
#include "support/registry.h"
#include "support/textcompare.h"

namespace {

const char kWinLoss[] = "Win/Loss";
const char kWinLose[] = "Win/Lose";
const char kOlympicPts[] = "Olympic Pts";
const char kModOlympicPts[] = "Modified Olympic Pts";
const char kHeadToHead[] = "Head to Head";
const char kTotalPts[] = "Total Pts";
const char kTrue[] = "true";
// The statistic's ranking settings in the property store: prefix, name, key.
const char kStatPropertyPrefix[] = "/Stat/";
// For a statistic named "Finals" the full key is "/Stat/Finals/teamwinby".
const char kTeamWinByKey[] = "/teamwinby";
const char kOldSortKey[] = "/oldsort";
// Statistics past this registry index are never searched by tree handle.
const int kTreeSearchLimit = 1024;

Registry<StatInfo>& Statistics() {
    static Registry<StatInfo> registry("StatInfo");
    return registry;
}

}  // namespace

StatInfo::StatInfo(const std::string& name) : name_(name) {}

TreeItemHandle StatInfo::GetTreeItem(int page) const {
    return page >= 0 && page < kPages ? pages_[page] : nullptr;
}

void StatInfo::SetTreeItem(int page, TreeItemHandle handle) {
    if (page >= 0 && page < kPages) pages_[page] = handle;
}

// ---- games

void StatInfo::InsertGame(int32_t tdrri, bool skipSort) {
    // Takes out an earlier copy so a game is listed once; sorting is left to the step below.
    EraseGame(tdrri, true);
    games_.push_back(tdrri);
    if (!skipSort) std::sort(games_.begin(), games_.end());
    dirty_ = true;
}

// Removes every copy of tdrri and marks the statistic dirty even when there was none. With
// skipSort the list keeps its current order, which is sorted only if it was sorted before.
void StatInfo::EraseGame(int32_t tdrri, bool skipSort) {
    std::erase(games_, tdrri);
    if (!skipSort) std::sort(games_.begin(), games_.end());
    dirty_ = true;
}

void StatInfo::AddGame(int32_t tdrri) { InsertGame(tdrri, false); }

// Appends everything and sorts once, instead of once per game as AddGame would. std::unique drops
// only neighbouring duplicates, so the sort must come first: 3, 5 plus 5, 1 becomes 1, 3, 5, 5 and
// then 1, 3, 5.
void StatInfo::AddGames(const std::vector<int32_t>& games) {
    games_.insert(games_.end(), games.begin(), games.end());
    std::sort(games_.begin(), games_.end());
    games_.erase(std::unique(games_.begin(), games_.end()), games_.end());
    dirty_ = true;
}

void StatInfo::RemoveGame(int32_t tdrri) { EraseGame(tdrri, false); }

// Leaves games_ alone. The cleared maps match the cleared lists, so they count as fresh.
void StatInfo::ClearStandings() {
    teams_.clear();
    individuals_.clear();
    teamIndex_.clear();
    individualIndex_.clear();
    indexesStale_ = false;
    dirty_ = true;
}

// Takes both lists by value, so a caller can move them in. Pointers from an earlier FindTeam or
// FindIndividual are invalid afterwards.
void StatInfo::ReplaceStandings(std::vector<TeamInfo> teams,
                                std::vector<IndividualInfo> individuals) {
    teams_ = std::move(teams);
    individuals_ = std::move(individuals);
    indexesStale_ = true;
    RefreshIndexes();
    dirty_ = true;
}

// ---- name indexes

std::string StatInfo::IndividualKey(const std::string& team, const std::string& quizzer) {
    // The team's length first, so that no other pair of texts makes the same key.
    return std::to_string(team.size()) + ':' + NoCaseKey(team) + NoCaseKey(quizzer);
}

// Rebuilds both maps from the lists if they are stale. It is const but writes mutable members, so
// two threads must not look names up at once while the maps are stale; RankTeams calls it last for
// that reason.
void StatInfo::RefreshIndexes() const {
    if (!indexesStale_) return;
    teamIndex_.clear();
    individualIndex_.clear();
    // emplace keeps the first entry of a name, as a scan from the front finds it.
    for (size_t i = 0; i < teams_.size(); ++i)
        teamIndex_.emplace(NoCaseKey(teams_[i].GetName()), i);
    // The length in the key separates pairs whose joined texts agree: the key of team "ab" with
    // quizzer "c" starts with "2:", that of team "a" with quizzer "bc" with "1:".
    for (size_t i = 0; i < individuals_.size(); ++i) {
        individualIndex_.emplace(
            IndividualKey(individuals_[i].GetTeam(), individuals_[i].GetName()), i);
    }
    indexesStale_ = false;
}

// ---- team entries

const TeamInfo* StatInfo::FindTeam(const std::string& team) const {
    // The result points into teams_ and holds until the list grows, is reordered or is replaced.
    RefreshIndexes();
    auto found = teamIndex_.find(NoCaseKey(team));
    return found == teamIndex_.end() ? nullptr : &teams_[found->second];
}

TeamInfo* StatInfo::FindTeam(const std::string& team) {
    return const_cast<TeamInfo*>(std::as_const(*this).FindTeam(team));
}

// One bounds check serves the team getters by position; the figure to read comes as a member
// pointer. An index out of range reads as 0, the same as a real zero.
int32_t StatInfo::TeamAt(int i, TeamGetter get) const {
    if (i < 0 || i >= GetTeamCount()) return 0;
    return (teams_[static_cast<size_t>(i)].*get)();
}

int32_t StatInfo::TeamByName(const std::string& team, TeamGetter get) const {
    const TeamInfo* entry = FindTeam(team);
    return entry ? (entry->*get)() : 0;
}

// Finds or creates the team's entry and calls the given setter on it. The order of the list is not
// touched, so after a change the positions show the old ranking until the teams are ranked again.
void StatInfo::SetTeam(const std::string& team, TeamSetter set, int32_t value) {
    dirty_ = true;
    TeamInfo* entry = FindTeam(team);
    if (entry == nullptr) {
        teams_.emplace_back(team);
        // FindTeam has just refreshed the maps, so adding this one position keeps them complete
        // without marking them stale.
        teamIndex_.emplace(NoCaseKey(team), teams_.size() - 1);
        entry = &teams_.back();
    }
    (entry->*set)(value);
}

std::string StatInfo::GetTeamName(int i) const {
    return i >= 0 && i < GetTeamCount() ? teams_[static_cast<size_t>(i)].GetName() : "";
}

int32_t StatInfo::GetTeamWinsAt(int i) const { return TeamAt(i, &TeamInfo::GetWins); }
int32_t StatInfo::GetTeamLossesAt(int i) const { return TeamAt(i, &TeamInfo::GetLosses); }
int32_t StatInfo::GetTeamQuizzesAt(int i) const { return TeamAt(i, &TeamInfo::GetQuizzes); }
int32_t StatInfo::GetTeamOlympicPtsAt(int i) const { return TeamAt(i, &TeamInfo::GetOlympicPts); }
int32_t StatInfo::GetTeamModOlympicPtsAt(int i) const {
    return TeamAt(i, &TeamInfo::GetModOlympicPts);
}
int32_t StatInfo::GetTeamTotalPtsAt(int i) const { return TeamAt(i, &TeamInfo::GetTotalPts); }

int32_t StatInfo::GetTeamWins(const std::string& team) const {
    return TeamByName(team, &TeamInfo::GetWins);
}
int32_t StatInfo::GetTeamLosses(const std::string& team) const {
    return TeamByName(team, &TeamInfo::GetLosses);
}
int32_t StatInfo::GetTeamQuizzes(const std::string& team) const {
    return TeamByName(team, &TeamInfo::GetQuizzes);
}
int32_t StatInfo::GetTeamOlympicPts(const std::string& team) const {
    return TeamByName(team, &TeamInfo::GetOlympicPts);
}
int32_t StatInfo::GetTeamModOlympicPts(const std::string& team) const {
    return TeamByName(team, &TeamInfo::GetModOlympicPts);
}
int32_t StatInfo::GetTeamTotalPts(const std::string& team) const {
    return TeamByName(team, &TeamInfo::GetTotalPts);
}

void StatInfo::SetTeamWins(const std::string& team, int32_t value) {
    SetTeam(team, &TeamInfo::SetWins, value);
}
void StatInfo::SetTeamLosses(const std::string& team, int32_t value) {
    SetTeam(team, &TeamInfo::SetLosses, value);
}
void StatInfo::SetTeamQuizzes(const std::string& team, int32_t value) {
    SetTeam(team, &TeamInfo::SetQuizzes, value);
}
void StatInfo::SetTeamOlympicPts(const std::string& team, int32_t value) {
    SetTeam(team, &TeamInfo::SetOlympicPts, value);
}
void StatInfo::SetTeamModOlympicPts(const std::string& team, int32_t value) {
    SetTeam(team, &TeamInfo::SetModOlympicPts, value);
}
void StatInfo::SetTeamTotalPts(const std::string& team, int32_t value) {
    SetTeam(team, &TeamInfo::SetTotalPts, value);
}

// Adds delta to what team holds against opponent. Only team's side changes, so the opponent's side
// needs a call of its own. A team without an entry is skipped, not created as in SetTeam.
void StatInfo::AddHeadToHead(const std::string& team, const std::string& opponent, int32_t delta) {
    dirty_ = true;
    TeamInfo* entry = FindTeam(team);
    if (entry != nullptr) entry->SetHeadToHead(opponent, entry->GetHeadToHead(opponent) + delta);
}

int32_t StatInfo::GetHeadToHead(const std::string& team, const std::string& opponent) {
    TeamInfo* entry = FindTeam(team);
    return entry ? entry->GetHeadToHead(opponent) : 0;
}

// ---- quizzer entries

const IndividualInfo* StatInfo::IndividualAt(int i) const {
    if (i < 0 || i >= GetIndividualCount()) return nullptr;
    return &individuals_[static_cast<size_t>(i)];
}

const IndividualInfo* StatInfo::FindIndividual(const std::string& team,
                                               const std::string& quizzer) const {
    RefreshIndexes();
    auto found = individualIndex_.find(IndividualKey(team, quizzer));
    return found == individualIndex_.end() ? nullptr : &individuals_[found->second];
}

// Finds the quizzer's entry or adds a new one at the end of the list, with its position in the
// map. The reference holds only until the list next grows or is reordered, so the callers use it
// within one expression.
IndividualInfo& StatInfo::IndividualFor(const std::string& team, const std::string& quizzer) {
    dirty_ = true;
    const IndividualInfo* found = FindIndividual(team, quizzer);
    if (found != nullptr) return const_cast<IndividualInfo&>(*found);
    individuals_.emplace_back(team, quizzer);
    individualIndex_.emplace(IndividualKey(team, quizzer), individuals_.size() - 1);
    return individuals_.back();
}

int32_t StatInfo::IndividualValueAt(int i, IndividualGetter get) const {
    const IndividualInfo* entry = IndividualAt(i);
    return entry ? (entry->*get)() : 0;
}

int32_t StatInfo::IndividualByName(const std::string& team, const std::string& quizzer,
                                   IndividualGetter get) const {
    const IndividualInfo* entry = FindIndividual(team, quizzer);
    return entry ? (entry->*get)() : 0;
}

void StatInfo::SetIndividual(const std::string& team, const std::string& quizzer,
                             IndividualSetter set, int32_t value) {
    (IndividualFor(team, quizzer).*set)(value);
}

std::string StatInfo::GetIndividualName(int i) const {
    const IndividualInfo* entry = IndividualAt(i);
    return entry ? entry->GetName() : "";
}

std::string StatInfo::GetIndividualTeam(int i) const {
    const IndividualInfo* entry = IndividualAt(i);
    return entry ? entry->GetTeam() : "";
}

int32_t StatInfo::GetIndividualRoundsAt(int i) const {
    return IndividualValueAt(i, &IndividualInfo::GetRounds);
}
int32_t StatInfo::GetIndividualScoreAt(int i) const {
    return IndividualValueAt(i, &IndividualInfo::GetScore);
}
int32_t StatInfo::GetIndividualCorrectAt(int i) const {
    return IndividualValueAt(i, &IndividualInfo::GetCorrect);
}
int32_t StatInfo::GetIndividualErrorsAt(int i) const {
    return IndividualValueAt(i, &IndividualInfo::GetErrors);
}
int32_t StatInfo::GetIndividualBonusPtsAt(int i) const {
    return IndividualValueAt(i, &IndividualInfo::GetBonusPts);
}
int32_t StatInfo::GetIndividualBonusAttemptsAt(int i) const {
    return IndividualValueAt(i, &IndividualInfo::GetBonusAttempts);
}
int32_t StatInfo::GetIndividualErrs16PlusAt(int i) const {
    return IndividualValueAt(i, &IndividualInfo::GetErrs16Plus);
}
int32_t StatInfo::GetIndividualGeneralsAt(int i) const {
    return IndividualValueAt(i, &IndividualInfo::GetGenerals);
}
int32_t StatInfo::GetIndividualMemoryAt(int i) const {
    return IndividualValueAt(i, &IndividualInfo::GetMemory);
}
int32_t StatInfo::GetIndividualAccordingAt(int i) const {
    return IndividualValueAt(i, &IndividualInfo::GetAccording);
}
int32_t StatInfo::GetIndividualContextAt(int i) const {
    return IndividualValueAt(i, &IndividualInfo::GetContext);
}
int32_t StatInfo::GetIndividualSpecialAt(int i) const {
    return IndividualValueAt(i, &IndividualInfo::GetSpecial);
}
int32_t StatInfo::GetIndividualAverageAt(int i) const {
    return IndividualValueAt(i, &IndividualInfo::GetAverage);
}

int32_t StatInfo::GetIndividualRounds(const std::string& team, const std::string& quizzer) const {
    return IndividualByName(team, quizzer, &IndividualInfo::GetRounds);
}
int32_t StatInfo::GetIndividualScore(const std::string& team, const std::string& quizzer) const {
    return IndividualByName(team, quizzer, &IndividualInfo::GetScore);
}
int32_t StatInfo::GetIndividualCorrect(const std::string& team, const std::string& quizzer) const {
    return IndividualByName(team, quizzer, &IndividualInfo::GetCorrect);
}
int32_t StatInfo::GetIndividualErrors(const std::string& team, const std::string& quizzer) const {
    return IndividualByName(team, quizzer, &IndividualInfo::GetErrors);
}

void StatInfo::SetIndividualRounds(const std::string& team, const std::string& quizzer,
                                   int32_t value) {
    SetIndividual(team, quizzer, &IndividualInfo::SetRounds, value);
}
void StatInfo::SetIndividualScore(const std::string& team, const std::string& quizzer,
                                  int32_t value) {
    SetIndividual(team, quizzer, &IndividualInfo::SetScore, value);
}
void StatInfo::SetIndividualCorrect(const std::string& team, const std::string& quizzer,
                                    int32_t value) {
    SetIndividual(team, quizzer, &IndividualInfo::SetCorrect, value);
}
void StatInfo::SetIndividualErrors(const std::string& team, const std::string& quizzer,
                                   int32_t value) {
    SetIndividual(team, quizzer, &IndividualInfo::SetErrors, value);
}
void StatInfo::SetIndividualBonusPts(const std::string& team, const std::string& quizzer,
                                     int32_t value) {
    SetIndividual(team, quizzer, &IndividualInfo::SetBonusPts, value);
}
void StatInfo::SetIndividualBonusAttempts(const std::string& team, const std::string& quizzer,
                                          int32_t value) {
    SetIndividual(team, quizzer, &IndividualInfo::SetBonusAttempts, value);
}
void StatInfo::SetIndividualErrs16Plus(const std::string& team, const std::string& quizzer,
                                       int32_t value) {
    SetIndividual(team, quizzer, &IndividualInfo::SetErrs16Plus, value);
}

int32_t StatInfo::GetIndividualRoundListCountAt(int i) const {
    const IndividualInfo* entry = IndividualAt(i);
    return entry ? entry->GetRoundCount() : 0;
}
int32_t StatInfo::GetIndividualRoundTdrriAt(int i, int round) const {
    const IndividualInfo* entry = IndividualAt(i);
    return entry ? entry->GetRoundTdrri(round) : 0;
}
int32_t StatInfo::GetIndividualRoundScoreAt(int i, int round) const {
    const IndividualInfo* entry = IndividualAt(i);
    return entry ? entry->GetRoundScore(round) : 0;
}
int32_t StatInfo::GetIndividualRoundErrorsAt(int i, int round) const {
    const IndividualInfo* entry = IndividualAt(i);
    return entry ? entry->GetRoundErrors(round) : 0;
}
int32_t StatInfo::GetIndividualRoundScore(const std::string& team, const std::string& quizzer,
                                          int round) const {
    const IndividualInfo* entry = FindIndividual(team, quizzer);
    return entry ? entry->GetRoundScore(round) : 0;
}
int32_t StatInfo::GetIndividualRoundErrors(const std::string& team, const std::string& quizzer,
                                           int round) const {
    const IndividualInfo* entry = FindIndividual(team, quizzer);
    return entry ? entry->GetRoundErrors(round) : 0;
}

// Writes name a round by its tdrri, while the readers above take round; GetIndividualRoundTdrriAt
// gives the tdrri that belongs to it.
void StatInfo::SetIndividualRoundScore(const std::string& team, const std::string& quizzer,
                                       int32_t tdrri, int32_t points) {
    IndividualFor(team, quizzer).SetRoundScore(tdrri, points);
}
void StatInfo::SetIndividualRoundErrors(const std::string& team, const std::string& quizzer,
                                        int32_t tdrri, int32_t errors) {
    IndividualFor(team, quizzer).SetRoundErrors(tdrri, errors);
}

// ---- ranking

void StatInfo::RankTeams(PropItems& properties) {
    const std::string prefix = kStatPropertyPrefix + name_;
    RankTeamsBy(properties.Get(prefix + kTeamWinByKey), properties.Get(prefix + kOldSortKey));
    // Readers on other threads then only read the indexes.
    RefreshIndexes();
}

// Chooses between the one-comparison sort and the cascade. An empty method or "Win/Lose" means
// "Win/Loss". In the cascade a method it does not know ranks as "Win/Loss" too, while the old
// style leaves the list as it is. With fewer than two teams nothing is sorted and tie groups stay
// as they were.
void StatInfo::RankTeamsBy(const std::string& method, const std::string& oldSort) {
    dirty_ = true;
    if (GetTeamCount() < 2) return;
    std::string normalised = method;
    if (normalised.empty() || EqualsNoCase(normalised, kWinLose)) normalised = kWinLoss;
    if (EqualsNoCase(oldSort, kTrue)) {
        SortTeamsOldStyle(normalised);
        return;
    }
    // "Olympic Pts" has no criterion of its own in the cascade: it ranks like "Win/Loss".
    std::vector<std::string> criteria;
    if (EqualsNoCase(normalised, kModOlympicPts)) {
        criteria = {kModOlympicPts, kHeadToHead, kTotalPts};
    } else {
        criteria = {kWinLoss, kHeadToHead, kTotalPts};
    }
    SortTeams(0, GetTeamCount() - 1, criteria);
}

// Sorts the whole list with one comparison, without head-to-head and without writing tie groups,
// so those still show what an earlier cascade left.
void StatInfo::SortTeamsOldStyle(const std::string& method) {
    // Each method's "a and b are out of order" rule, as a strict ordering on the pair.
    std::function<bool(const TeamInfo&, const TeamInfo&)> outOfOrder;
    if (EqualsNoCase(method, kWinLoss)) {
        // True when b belongs ahead of a: more wins first, then fewer losses, then more total
        // points. With a at 3 wins and 2 losses and b at 3 wins and 1 loss, the wins agree and 2 >
        // 1 moves b up.
        outOfOrder = [](const TeamInfo& a, const TeamInfo& b) {
            if (a.GetWins() != b.GetWins()) return a.GetWins() < b.GetWins();
            if (a.GetLosses() != b.GetLosses()) return a.GetLosses() > b.GetLosses();
            return a.GetTotalPts() < b.GetTotalPts();
        };
    } else if (EqualsNoCase(method, kOlympicPts)) {
        outOfOrder = [](const TeamInfo& a, const TeamInfo& b) {
            if (a.GetOlympicPts() != b.GetOlympicPts()) {
                return a.GetOlympicPts() < b.GetOlympicPts();
            }
            return a.GetTotalPts() < b.GetTotalPts();
        };
    } else if (EqualsNoCase(method, kModOlympicPts)) {
        outOfOrder = [](const TeamInfo& a, const TeamInfo& b) {
            if (a.GetModOlympicPts() != b.GetModOlympicPts()) {
                return a.GetModOlympicPts() < b.GetModOlympicPts();
            }
            return a.GetTotalPts() < b.GetTotalPts();
        };
    } else {
        return;  // an unknown method keeps the list as it is
    }
    // Neighbour swaps until none is out of order leave equal teams in their order: that is a
    // stable sort.
    std::stable_sort(teams_.begin(), teams_.end(),
                     [&](const TeamInfo& x, const TeamInfo& y) { return outOfOrder(y, x); });
    indexesStale_ = true;
}

// One step of the cascade: applies the first criterion to positions first to last, both included,
// and hands on the rest. It and RankRuns call each other with one criterion fewer each time, so
// the recursion ends when the list is empty, or earlier when a range holds a single team.
void StatInfo::SortTeams(int first, int last, const std::vector<std::string>& criteria) {
    if (criteria.empty() || first < 0 || last >= GetTeamCount() || first >= last) return;
    const std::string& criterion = criteria.front();
    const std::vector<std::string> rest(criteria.begin() + 1, criteria.end());
    if (EqualsNoCase(criterion, kWinLoss)) {
        SortTeamsByWins(first, last, rest);
    } else if (EqualsNoCase(criterion, kModOlympicPts)) {
        SortTeamsByModOlympicPts(first, last, rest);
    } else if (EqualsNoCase(criterion, kTotalPts)) {
        SortTeamsByTotalPts(first, last, rest);
    } else if (EqualsNoCase(criterion, kHeadToHead)) {
        SortTeamsByHeadToHead(first, last, rest);
    }
}

// Swaps the team at i with the one below. The name map still holds the old positions, hence the
// stale mark; RankTeams rebuilds it after the last swap.
void StatInfo::SwapTeams(int i) {
    if (i < 0 || i + 1 >= GetTeamCount()) return;
    std::swap(teams_[static_cast<size_t>(i)], teams_[static_cast<size_t>(i) + 1]);
    indexesStale_ = true;
}

void StatInfo::SortTeamsByWins(int first, int last, const std::vector<std::string>& rest) {
    SortTeamsByKey(first, last, &TeamInfo::GetWins, rest);
}

void StatInfo::SortTeamsByModOlympicPts(int first, int last, const std::vector<std::string>& rest) {
    SortTeamsByKey(first, last, &TeamInfo::GetModOlympicPts, rest);
}

void StatInfo::SortTeamsByTotalPts(int first, int last, const std::vector<std::string>& rest) {
    SortTeamsByKey(first, last, &TeamInfo::GetTotalPts, rest);
}

// Copies the figure of each team in the range into keys, in list order, which RankRuns relies on
// to pair keys[k] with the team at first + k.
void StatInfo::SortTeamsByKey(int first, int last, TeamGetter key,
                              const std::vector<std::string>& rest) {
    std::vector<int32_t> keys;
    for (int i = first; i <= last; ++i) keys.push_back((teams_[static_cast<size_t>(i)].*key)());
    RankRuns(first, last, std::move(keys), rest);
}

// Asks each team for its value against the names of the tied group. Two teams at 1 and -1 add up
// to 0 and are ranked; 1 and 0 add up to 1, and then rest is not applied either, so the group
// stays tied.
void StatInfo::SortTeamsByHeadToHead(int first, int last, const std::vector<std::string>& rest) {
    std::vector<std::string> tied;
    for (int i = first; i <= last; ++i) tied.push_back(teams_[static_cast<size_t>(i)].GetName());
    std::vector<int32_t> values;
    int64_t sum = 0;
    for (int i = first; i <= last; ++i) {
        values.push_back(teams_[static_cast<size_t>(i)].GetHeadToHeadAgainst(tied));
        sum += values.back();
    }
    // Values that do not cancel out within the group are not trusted to order it: the group
    // keeps the order the previous criterion gave it.
    if (sum != 0) return;
    RankRuns(first, last, std::move(values), rest);
}

// Sorts the range by keys, largest first, numbers the ties and passes each run of equals to the
// next criterion. SortTeams guarantees at least two teams. With keys 3, 5, 1, 3 the order becomes
// 5, 3, 3, 1, the tie groups 0, 0, 1, 0, and positions first + 1 to first + 2 go on to rest.
void StatInfo::RankRuns(int first, int last, std::vector<int32_t> keys,
                        const std::vector<std::string>& rest) {
    // keys[k] belongs to the team at first + k and moves with it.
    auto key = [&](int position) -> int32_t& {
        return keys[static_cast<size_t>(position - first)];
    };
    auto team = [&](int position) -> TeamInfo& { return teams_[static_cast<size_t>(position)]; };

    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = first; i < last; ++i) {
            // Strictly less, so equal keys are not swapped: they keep the order from the criterion
            // before, and the loop comes to an end.
            if (key(i) < key(i + 1)) {
                SwapTeams(i);
                std::swap(key(i), key(i + 1));
                swapped = true;
            }
        }
    }

    // Group 0 opens a run and each further equal key counts one up. A deeper call writes these
    // numbers again for its range, so in the end a number above 0 marks a team still level with
    // the one ahead.
    team(first).SetTieGroup(0);
    for (int i = first; i < last; ++i) {
        team(i + 1).SetTieGroup(key(i) == key(i + 1) ? team(i).GetTieGroup() + 1 : 0);
    }

    for (int i = first; i < last; ++i) {
        // A run ends where a number above 0 is followed by 0, or at the end of the range. The
        // numbers changed by SortTeams lie at or before end, which the loop has passed, so they do
        // not disturb the search for later runs.
        int end = -1;
        if (team(i + 1).GetTieGroup() == 0 && team(i).GetTieGroup() > 0) {
            end = i;
        } else if (i + 1 == last && team(last).GetTieGroup() > 0) {
            end = last;
        }
        if (end < 0) continue;
        // Walks back to the 0 that opens the run, since that team is one of the tied ones.
        int start = end;
        while (start > first && team(start).GetTieGroup() != 0) --start;
        SortTeams(start, end, rest);
    }
}

// Orders quizzers by score per quiz of their team, not per round of their own; fewer errors decide
// equal averages and the old order decides the rest. The entries are moved out, sorted with their
// averages and moved back, so each average is worked out once.
void StatInfo::RankIndividuals() {
    dirty_ = true;
    if (GetIndividualCount() < 2) return;
    std::vector<std::pair<int64_t, IndividualInfo>> ranked;
    ranked.reserve(individuals_.size());
    for (IndividualInfo& entry : individuals_) {
        // If the maps are stale, the first call rebuilds them while every entry is still whole;
        // later calls find them fresh and do not read names from entries already moved out.
        const TeamInfo* team = FindTeam(entry.GetTeam());
        int32_t quizzes = team ? team->GetQuizzes() : 1;
        // A team without recorded quizzes counts one, like a quizzer without a team entry.
        if (quizzes <= 0) quizzes = 1;
        // Hundredths in whole numbers: 250 points over 3 quizzes give 25000 / 3 = 8333. Widened
        // first, because a 32-bit product could overflow.
        int64_t average = static_cast<int64_t>(entry.GetScore()) * 100 / quizzes;
        ranked.emplace_back(average, std::move(entry));
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) {
        if (x.first != y.first) return x.first > y.first;
        return x.second.GetErrors() < y.second.GetErrors();
    });
    individuals_.clear();
    for (auto& entry : ranked) individuals_.push_back(std::move(entry.second));
    indexesStale_ = true;
    RefreshIndexes();
}

// ---- registry

void StatInfo::Init() { Statistics(); }

StatInfo* StatInfo::GetAt(int index) { return Statistics().GetAt(index); }

void StatInfo::Add(StatInfo* statistic) { Statistics().Add(statistic); }

// Case is ignored here and in RemoveByName, so names that differ only in case mean the same
// statistic.
StatInfo* StatInfo::FindByName(const std::string& name) {
    return Statistics().Find([&](const StatInfo& s) { return EqualsNoCase(s.name_, name); });
}

void StatInfo::RemoveByName(const std::string& name) {
    Statistics().TakeOut([&](const StatInfo& s) { return EqualsNoCase(s.name_, name); });
}

// Searches the registry from index 0 and takes the first null result as its end. name and page are
// written only on a match.
bool StatInfo::FindByTreeItem(TreeItemHandle handle, std::string& name, int& page) {
    // A null handle would match a page whose stored handle is null.
    if (handle == nullptr) return false;
    for (int index = 0; index < kTreeSearchLimit; ++index) {
        StatInfo* statistic = GetAt(index);
        if (statistic == nullptr) return false;
        for (int p = 0; p < kPages; ++p) {
            if (statistic->pages_[p] == handle) {
                name = statistic->name_;
                page = p;
                return true;
            }
        }
    }
    return false;
}

void StatInfo::RetireAll() { Statistics().RetireAll(); }

RHMutex* StatInfo::GetMutex() { return Statistics().Mutex(); }

void StatInfo::SetLockWait(int ms) { Statistics().SetLockWait(ms); }
