#pragma once

// The web-site build, one small phase per call of Step, so that the tournament window stays
// responsive while the site is written (the idle rotation calls it on every third idle event).
//
// The build state (the controller's webBuildState): 0 idle; 1 index page next; 2 statistics
// pages; 3 score-sheet pages; 4 ticker tape next; 5 finish next. A request moves it from 0 to
// 1 only; Step alone moves it on:
//   1  "Generating Index Page": the index of the web statistics; then 2.
//   2  one page group of one statistic of the registry (in registry order) per call: compute
//      its standings (nothing shown), then its index, team standings, individual standings
//      and team schedules; the call that finds no further statistic moves to 3. The team
//      schedules, one page per team, are written over as many calls as they need: each call
//      writes pages until TournamentTiming::officeStepMs has passed (at least one).
//   3  "Generating Web Pages for ScoreSheets": one game's score sheet per call; the call that
//      finds no game, or whose page cannot be opened, moves to 4.
//   4  "Generating Ticker Tape Web Page": the ticker tape; then 5.
//   5  "Web built @ hh:mm" (local time); then 0.
// So s statistics and g games take 1 + (5s + 1) + (g + 1) + 1 + 1 calls, and more when a
// statistic's schedules need more than one. Every text is shown in field 0 of the tournament
// window's status bar (gOfficeView); a statistic's schedule text once, at its first call.
//
// Threads: main thread only. The position within the build belongs to the object.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "controller/tournamentwebpages.h"

class TournamentWebBuild {
  public:
    // Brings a statistic's standings up to date (recomputes it when it is dirty).
    using ComputeStatistic = std::function<void(const std::string& name)>;

    TournamentWebBuild(RHMutex* statisticsMutex, ComputeStatistic compute);

    // One phase of the build in state; true when a phase was performed, false when no build
    // is under way (state 0 or less, or above 5). webRoot and webStatistics are the current
    // settings (the folder written into, the statistics the index links).
    bool Step(std::atomic<int>& state, const std::string& webRoot,
              const std::vector<std::string>& webStatistics);

    TournamentWebPages& Pages() { return pages_; }

  private:
    TournamentWebPages pages_;
    ComputeStatistic compute_;
    int webStatIndex_ = 0;
    int webStatStep_ = 0;
    int webSheetIndex_ = -1;
    // The current statistic's team schedules are begun and not all written yet.
    bool schedulesBegun_ = false;
};
