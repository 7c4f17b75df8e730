#pragma once

// A named statistic: a set of games over which the tournament office computes team and
// quizzer standings, its pages in the tournament window's tree, and the process-wide
// statistics registry.
//
// Names of statistics, teams and quizzers are compared without regard to case. An index out
// of range, or a team or quizzer without an entry, reads as 0 or ""; nothing is logged.
// Every change of the games or the standings marks the statistic dirty.
//
// Threads: the registry follows registry.h (it does not own the statistics; every registry
// operation waits at most 30000 ms and on failure logs "StatInfo deadlock" and returns null,
// false or nothing). A statistic's own data has no lock: the office fills, ranks and reads it
// under its statistics lock (on the window thread or the office's worker), and the window
// reads it on the main thread while no computation runs. Lookups by name go through indexes
// that ranking leaves up to date, so reading a ranked statistic never changes it.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/individualinfo.h"
#include "support/teaminfo.h"
#include "support/treeitemhandle.h"
#include "weblib/mutexguard.h"

class PropItems;

class StatInfo {
  public:
    static constexpr int kPages = 10;

    explicit StatInfo(const std::string& name);

    std::string GetName() const { return name_; }
    // Tree handles of pages 0..9; any other page gives null / is ignored.
    TreeItemHandle GetTreeItem(int page) const;
    void SetTreeItem(int page, TreeItemHandle handle);

    // The games, ascending, each once.
    std::vector<int32_t> GetGames() const { return games_; }
    void AddGame(int32_t tdrri);
    // AddGame for each of the games, sorted once.
    void AddGames(const std::vector<int32_t>& games);
    void RemoveGame(int32_t tdrri);
    bool IsDirty() const { return dirty_; }
    void SetDirty(bool dirty) { dirty_ = dirty; }
    // Empties the team and quizzer standings.
    void ClearStandings();
    // Replaces both lists at once, as ClearStandings and then the setters by name would fill
    // them; the entries' names (team, and team with quizzer) must differ without regard to case.
    void ReplaceStandings(std::vector<TeamInfo> teams, std::vector<IndividualInfo> individuals);

    // Team standings, by position (ranked order after RankTeams) or by team name. A setter by
    // name appends a new entry (counters 0) when no entry has that name.
    int GetTeamCount() const { return static_cast<int>(teams_.size()); }
    std::string GetTeamName(int i) const;
    int32_t GetTeamWinsAt(int i) const;
    int32_t GetTeamLossesAt(int i) const;
    int32_t GetTeamQuizzesAt(int i) const;
    int32_t GetTeamOlympicPtsAt(int i) const;
    int32_t GetTeamModOlympicPtsAt(int i) const;
    int32_t GetTeamTotalPtsAt(int i) const;
    int32_t GetTeamWins(const std::string& team) const;
    int32_t GetTeamLosses(const std::string& team) const;
    int32_t GetTeamQuizzes(const std::string& team) const;
    int32_t GetTeamOlympicPts(const std::string& team) const;
    int32_t GetTeamModOlympicPts(const std::string& team) const;
    int32_t GetTeamTotalPts(const std::string& team) const;
    void SetTeamWins(const std::string& team, int32_t value);
    void SetTeamLosses(const std::string& team, int32_t value);
    void SetTeamQuizzes(const std::string& team, int32_t value);
    void SetTeamOlympicPts(const std::string& team, int32_t value);
    void SetTeamModOlympicPts(const std::string& team, int32_t value);
    void SetTeamTotalPts(const std::string& team, int32_t value);
    // Adds delta to the team's head-to-head value against the opponent (exact name); nothing
    // when the team has no entry.
    void AddHeadToHead(const std::string& team, const std::string& opponent, int32_t delta);
    int32_t GetHeadToHead(const std::string& team, const std::string& opponent);

    // Quizzer standings, by position or by (team, quizzer). A setter appends a new entry
    // when none matches.
    int GetIndividualCount() const { return static_cast<int>(individuals_.size()); }
    std::string GetIndividualName(int i) const;
    std::string GetIndividualTeam(int i) const;
    int32_t GetIndividualRoundsAt(int i) const;
    int32_t GetIndividualScoreAt(int i) const;
    int32_t GetIndividualCorrectAt(int i) const;
    int32_t GetIndividualErrorsAt(int i) const;
    int32_t GetIndividualBonusPtsAt(int i) const;
    int32_t GetIndividualBonusAttemptsAt(int i) const;
    int32_t GetIndividualErrs16PlusAt(int i) const;
    int32_t GetIndividualGeneralsAt(int i) const;
    int32_t GetIndividualMemoryAt(int i) const;
    int32_t GetIndividualAccordingAt(int i) const;
    int32_t GetIndividualContextAt(int i) const;
    int32_t GetIndividualSpecialAt(int i) const;
    int32_t GetIndividualAverageAt(int i) const;
    int32_t GetIndividualRounds(const std::string& team, const std::string& quizzer) const;
    int32_t GetIndividualScore(const std::string& team, const std::string& quizzer) const;
    int32_t GetIndividualCorrect(const std::string& team, const std::string& quizzer) const;
    int32_t GetIndividualErrors(const std::string& team, const std::string& quizzer) const;
    void SetIndividualRounds(const std::string& team, const std::string& quizzer, int32_t value);
    void SetIndividualScore(const std::string& team, const std::string& quizzer, int32_t value);
    void SetIndividualCorrect(const std::string& team, const std::string& quizzer, int32_t value);
    void SetIndividualErrors(const std::string& team, const std::string& quizzer, int32_t value);
    void SetIndividualBonusPts(const std::string& team, const std::string& quizzer, int32_t value);
    void SetIndividualBonusAttempts(const std::string& team, const std::string& quizzer,
                                    int32_t value);
    void SetIndividualErrs16Plus(const std::string& team, const std::string& quizzer,
                                 int32_t value);
    // A quizzer's rounds (best first), by entry position and round index; the count is the
    // number of rounds listed (an inherited average counts in the rounds but has none).
    int32_t GetIndividualRoundListCountAt(int i) const;
    int32_t GetIndividualRoundTdrriAt(int i, int round) const;
    int32_t GetIndividualRoundScoreAt(int i, int round) const;
    int32_t GetIndividualRoundErrorsAt(int i, int round) const;
    int32_t GetIndividualRoundScore(const std::string& team, const std::string& quizzer,
                                    int round) const;
    int32_t GetIndividualRoundErrors(const std::string& team, const std::string& quizzer,
                                     int round) const;
    void SetIndividualRoundScore(const std::string& team, const std::string& quizzer, int32_t tdrri,
                                 int32_t points);
    void SetIndividualRoundErrors(const std::string& team, const std::string& quizzer,
                                  int32_t tdrri, int32_t errors);

    // Ranking. RankTeams orders the teams by the statistic's method, read from the property
    // "/Stat/<name>/teamwinby" ("Win/Loss", also when empty or "Win/Lose"; "Olympic Pts";
    // "Modified Olympic Pts"): unless "/Stat/<name>/oldsort" is "true" in any case, by the
    // cascade of criteria, each run of tied teams ranked again by the next criterion.
    // RankIndividuals orders the quizzers by points per team quiz, then fewer errors. Both
    // mark the statistic dirty and log nothing.
    void RankTeams(PropItems& properties);
    void RankIndividuals();
    // Ranks positions first..last (both included) by the criteria "Win/Loss",
    // "Modified Olympic Pts", "Head to Head", "Total Pts" (any case), the first one now.
    void SortTeams(int first, int last, const std::vector<std::string>& criteria);
    // Exchanges the team entries at positions i and i + 1.
    void SwapTeams(int i);

    // Registry.
    static void Init();
    static StatInfo* GetAt(int index);
    static void Add(StatInfo* statistic);
    static StatInfo* FindByName(const std::string& name);
    // Takes the first statistic of that name out of the list (it is not destroyed).
    static void RemoveByName(const std::string& name);
    // Finds the statistic and page whose tree handle is handle; a null handle matches nothing.
    // Outputs are untouched when not found.
    static bool FindByTreeItem(TreeItemHandle handle, std::string& name, int& page);

    // Empties the registry when another tournament database is opened: every record leaves
    // the list but is kept alive (Registry::RetireAll), since another thread may still hold it.
    static void RetireAll();

    // The registry's lock (for holding it across several calls) and its wait in ms.
    static RHMutex* GetMutex();
    static void SetLockWait(int ms);

  private:
    using TeamGetter = int32_t (TeamInfo::*)() const;
    using TeamSetter = void (TeamInfo::*)(int32_t);
    using IndividualGetter = int32_t (IndividualInfo::*)() const;
    using IndividualSetter = void (IndividualInfo::*)(int32_t);

    void InsertGame(int32_t tdrri, bool skipSort);
    void EraseGame(int32_t tdrri, bool skipSort);

    // The key of a quizzer entry in individualIndex_.
    static std::string IndividualKey(const std::string& team, const std::string& quizzer);
    // Rebuilds both name indexes after the lists were reordered.
    void RefreshIndexes() const;

    const TeamInfo* FindTeam(const std::string& team) const;
    TeamInfo* FindTeam(const std::string& team);
    int32_t TeamAt(int i, TeamGetter get) const;
    int32_t TeamByName(const std::string& team, TeamGetter get) const;
    void SetTeam(const std::string& team, TeamSetter set, int32_t value);

    const IndividualInfo* IndividualAt(int i) const;
    const IndividualInfo* FindIndividual(const std::string& team, const std::string& quizzer) const;
    IndividualInfo& IndividualFor(const std::string& team, const std::string& quizzer);
    int32_t IndividualValueAt(int i, IndividualGetter get) const;
    int32_t IndividualByName(const std::string& team, const std::string& quizzer,
                             IndividualGetter get) const;
    void SetIndividual(const std::string& team, const std::string& quizzer, IndividualSetter set,
                       int32_t value);

    void SortTeamsByKey(int first, int last, TeamGetter key, const std::vector<std::string>& rest);
    void SortTeamsByWins(int first, int last, const std::vector<std::string>& rest);
    void SortTeamsByModOlympicPts(int first, int last, const std::vector<std::string>& rest);
    void SortTeamsByTotalPts(int first, int last, const std::vector<std::string>& rest);
    void SortTeamsByHeadToHead(int first, int last, const std::vector<std::string>& rest);
    void RankRuns(int first, int last, std::vector<int32_t> keys,
                  const std::vector<std::string>& rest);
    void RankTeamsBy(const std::string& method, const std::string& oldSort);
    void SortTeamsOldStyle(const std::string& method);

    std::string name_;
    std::array<TreeItemHandle, kPages> pages_{};
    bool dirty_ = false;
    std::vector<int32_t> games_;
    std::vector<IndividualInfo> individuals_;
    std::vector<TeamInfo> teams_;
    // Positions by name (without regard to case; the first entry of a name), so that the
    // setters and getters by name find their entry without a scan. Rebuilt on the first lookup
    // after a reordering.
    mutable std::unordered_map<std::string, size_t> teamIndex_;
    mutable std::unordered_map<std::string, size_t> individualIndex_;
    mutable bool indexesStale_ = false;
};
