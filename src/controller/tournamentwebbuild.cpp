/*
 * Builds the web pages as a state machine: a Step call does one piece of work and returns, leaving
 * the caller in control in between. The caller's state selects the phase: 1 index page, 2
 * statistics one after another, 3 score sheets, 4 ticker tape, 5 closing status, then 0. Progress
 * inside phases 2 and 3 lives in members, so a build must stay with one object.
 */
#include "controller/tournamentwebbuild.h"

#include <chrono>
#include <ctime>

#include "controller/tournamenttiming.h"
#include "model/tournamentofficeview.h"
#include "support/statinfo.h"
#include "weblib/misc.h"

namespace {

void Show(const std::string& text) { ShowOfficeStatus(kStatusWebBuild, text); }

}  // namespace

TournamentWebBuild::TournamentWebBuild(RHMutex* statisticsMutex, ComputeStatistic compute)
    : pages_(statisticsMutex), compute_(std::move(compute)) {}

// False means no build is under way (state outside 1 to 5); the call that ends a build by storing
// 0 still returns true.
bool TournamentWebBuild::Step(std::atomic<int>& state, const std::string& webRoot,
                              const std::vector<std::string>& webStatistics) {
    const int current = state.load();
    if (current <= 0 || current > 5) return false;
    pages_.SetWebRoot(webRoot);
    switch (current) {
        case 1:
            Show("Generating Index Page");
            pages_.WriteStatIndexPage(webStatistics);
            webStatIndex_ = 0;
            schedulesBegun_ = false;
            state.store(2);
            break;
        case 2: {
            if (webStatStep_ == 0) {
                webStatIndex_ = 0;
                webStatStep_ = 1;
            }
            // Looked up again by index on each call; null marks the end of the list. With two
            // statistics, index 2 ends the phase in a call that writes no page.
            StatInfo* statistic = StatInfo::GetAt(webStatIndex_);
            if (statistic == nullptr) {
                webStatStep_ = 0;
                state.store(3);
                break;
            }
            const std::string name = statistic->GetName();
            switch (webStatStep_) {
                case 1:
                    if (compute_) compute_(name);
                    webStatStep_ = 2;
                    break;
                case 2:
                    Show("Generating Web Page for Division " + name);
                    pages_.WriteDivisionIndexPage(name);
                    webStatStep_ = 3;
                    break;
                case 3:
                    Show("Generating Web Page for Team Standings " + name);
                    pages_.WriteTeamStandingsPage(name);
                    webStatStep_ = 4;
                    break;
                case 4:
                    Show("Generating Web Page (Individual Standings) " + name);
                    pages_.WriteIndividualStandingsPage(name);
                    webStatStep_ = 5;
                    break;
                case 5: {
                    // Taken before the schedules are begun, so that preparation counts too: of 50
                    // ms, 20 spent there leave 30 for pages.
                    const auto deadline =
                        std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(GetTournamentTiming().officeStepMs);
                    if (!schedulesBegun_) {
                        Show("Generating Web Page (Divisional ScoreSheet/Schedule) " + name);
                        pages_.BeginSchedulePages(name);
                        schedulesBegun_ = true;
                    }
                    // One page per team: a tournament of many teams and games is written over
                    // several calls, each of which gives the window back in time.
                    if (pages_.WriteSchedulePages(deadline)) {
                        schedulesBegun_ = false;
                        ++webStatIndex_;
                        // Back to 1, not 0: step 0 would reset the index and start again with the
                        // first statistic.
                        webStatStep_ = 1;
                    }
                    break;
                }
                default:
                    webStatStep_ = 0;
                    state.store(3);
                    break;
            }
            break;
        }
        case 3:
            // -1 means not started, so the calls ask for sheets 0, 1, 2 and so on until one is
            // refused; that restores -1 for the next build.
            webSheetIndex_ = webSheetIndex_ < 0 ? 0 : webSheetIndex_ + 1;
            Show("Generating Web Pages for ScoreSheets");
            if (!pages_.WriteScoreSheetPage(webSheetIndex_)) {
                webSheetIndex_ = -1;
                state.store(4);
            }
            break;
        case 4:
            Show("Generating Ticker Tape Web Page");
            pages_.WriteTickerTapePage();
            state.store(5);
            break;
        default: {
            // Read from the office clock, so an installed test clock shows here too; five past
            // nine gives "09:05".
            time_t now = static_cast<time_t>(TournamentNow());
            struct tm local {};
            localtime_r(&now, &local);
            Show(FormatText("Web built @ %2.2d:%2.2d", local.tm_hour, local.tm_min));
            state.store(0);
            break;
        }
    }
    return true;
}
