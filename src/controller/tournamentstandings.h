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
// Locking: the statistics lock (the office's gStatisticsMutex, waited for at most 300000 ms;
// a time-out logs ERROR "StatInfo deadlock" and changes nothing) is held only while the
// statistic is read and while its lists and the games registry are written, never while the
// games are read and replayed. A statistic whose games changed, or that was invalidated, while
// its games were replayed gets the new lists but stays dirty, so the next computation brings
// it up to date.
//
// Threads: main thread (the replay uses a match model). The object keeps no standings of its
// own; it does not own the lock or the property store.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "weblib/mutexguard.h"

class PropItems;

class TournamentStandings {
  public:
    // The statistics lock's wait.
    static constexpr int kLockWaitMs = 300000;

    // Where the settings are read: the tournament's property store, or null while there is
    // none (a computation then logs ERROR "No tournament settings" and changes nothing).
    using PropertiesSource = std::function<PropItems*()>;

    TournamentStandings(RHMutex* statisticsMutex, PropertiesSource properties);

    // Marks the statistic dirty. Unknown name: ERROR "Statistic %s not found".
    void InvalidateStatistic(const std::string& name);
    // Recomputes the statistic when it is dirty; a statistic that is not dirty stays as it
    // stands. Unknown name: ERROR "Statistic %s not found".
    void ComputeStatistic(const std::string& name);

    // The statistics lock's wait in ms (tests shorten it).
    void SetLockWait(int ms) { lockWaitMs_ = ms; }

  private:
    RHMutex* statisticsMutex_;
    PropertiesSource properties_;
    int lockWaitMs_ = kLockWaitMs;
    // Invalidations per statistic (lower-case name), to notice one during a replay.
    std::map<std::string, uint64_t> invalidations_;
};
