#pragma once

// The standings of a statistic: every game of the statistic is replayed with the configured
// rule set (in a model of its own, see tournamentreplay.h), and each counted quiz gives its
// teams quizzes, wins, losses, olympic and modified olympic points, total points and
// head-to-head results, and its quizzers rounds, points, correct answers and errors. Quizzer
// averages may be carried over from another statistic; then both lists are ranked.
//
// Settings, read from the property store for each computation ("%s" the statistic's name,
// decimal integers, anything else reads 0):
//   "/Stat/%s/olympic3team1st", "/Stat/%s/olympic3team2nd", "/Stat/%s/olympic3team3rd",
//   "/Stat/%s/olympic2team1st", "/Stat/%s/olympic2team2nd": olympic points by place; when all
//     five are below 1 they are 10, 5, 1, 8 and 3, else each is taken as read;
//   "/Stat/%s/modolympicpercentage": the share of modified olympic points in two-team quizzes
//     (75 when below 1);
//   "/Stat/%s/indinherit": the statistic whose quizzer averages are carried over ("" none).
//
// Game by game: what each replayed game gives (its teams' scores and places, its quizzers'
// counts, its facts for the games registry) is kept between computations under the game's
// revision (support/gamerevisions.h) and the rule set. A computation replays only the games
// whose revision moved on since (a stored event, an import, a rename, a deleted game, another
// database), then adds up every game of the statistic with the statistic's settings and ranks:
// the same standings as replaying every game. InvalidateStatistic ("Force Recalc", a rename, a
// changed setting) makes every game of the statistic be read again.
//
// Locking: the statistics lock (the office's gStatisticsMutex, waited for at most 300000 ms;
// a time-out logs ERROR "StatInfo deadlock" and changes nothing) is held only while the
// statistic is read and while its lists and the games registry are written, never while the
// games are read and replayed. A statistic whose games changed, or that was invalidated, while
// its games were replayed gets the new lists but stays dirty, so the next computation brings
// it up to date.
//
// Threads: any one thread at a time per computation, the window thread or the office's worker
// (the replay uses a match model of its own, never gModel, and the database in brackets of at
// most 64 games). The kept results have a lock of their own, held only while one is looked up
// or stored. The object keeps no standings of its own; it does not own the lock or the
// property store.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "controller/scorereplay.h"
#include "weblib/mutexguard.h"

class PropItems;
class TournamentReplay;

class TournamentStandings {
  public:
    // The statistics lock's wait.
    static constexpr int kLockWaitMs = 300000;

    // Where the settings are read: the tournament's property store, or null while there is
    // none (a computation then logs ERROR "No tournament settings" and changes nothing).
    using PropertiesSource = std::function<PropItems*()>;

    // How far a computation is: games replayed so far of those to replay. Called on the
    // computing thread with the database free, first with 0.
    using Progress = std::function<void(int done, int total)>;

    TournamentStandings(RHMutex* statisticsMutex, PropertiesSource properties);
    ~TournamentStandings();
    TournamentStandings(const TournamentStandings&) = delete;
    TournamentStandings& operator=(const TournamentStandings&) = delete;

    // Marks the statistic dirty and its games for reading again. Unknown name: ERROR
    // "Statistic %s not found".
    void InvalidateStatistic(const std::string& name);
    // Recomputes the statistic when it is dirty; a statistic that is not dirty stays as it
    // stands. Unknown name: ERROR "Statistic %s not found".
    void ComputeStatistic(const std::string& name, const Progress& progress = {});

    // The statistics lock's wait in ms (tests shorten it).
    void SetLockWait(int ms) { lockWaitMs_.store(ms); }

  private:
    struct GameResult;

    // The kept result of the game when it is of this revision and rule set, else null (and
    // an outdated one is dropped).
    std::shared_ptr<const GameResult> KeptResult(int32_t tdrri, uint64_t revision,
                                                 ScoreReplay::Rules rules);
    void KeepResult(int32_t tdrri, std::shared_ptr<const GameResult> result);
    // Replays the game inside the caller's database bracket.
    static std::shared_ptr<const GameResult> ReplayGame(TournamentReplay& replay, int32_t tdrri,
                                                        uint64_t revision);

    RHMutex* statisticsMutex_;
    PropertiesSource properties_;
    std::atomic<int> lockWaitMs_{kLockWaitMs};
    // Invalidations per statistic (lower-case name), to notice one during a replay.
    std::map<std::string, uint64_t> invalidations_;
    std::mutex resultsLock_;
    std::unordered_map<int32_t, std::shared_ptr<const GameResult>> results_;
};
