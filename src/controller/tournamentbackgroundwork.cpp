/*
 * Repeats the controller's timed work on one thread; the times noted around each run set the pause
 * before the next.
 */
#include "controller/tournamentbackgroundwork.h"

#include "controller/tournamentcontroller.h"
#include "controller/tournamenttiming.h"
#include "weblib/logger.h"

int BackGroundTicker::NextPauseMs() const {
    int64_t tick = GetTournamentTiming().tickMs;
    // With a 60000 ms tick, work from second 100 to 112 leaves 48000 ms; before the first run both
    // times are 0, so a full tick is waited.
    int64_t pause = tick - 1000 * (end_ - start_);
    // A clock set back during the tick must not stretch the pause beyond one tick.
    return static_cast<int>(pause > tick ? tick : pause);
}

void BackGroundTicker::Tick() {
    int pause = NextPauseMs();
    if (pause > 0) TournamentSleepMs(pause);
    RunTimedWork();
}

void BackGroundTicker::RunTimedWork() {
    start_ = TournamentNow();
    if (TournamentController* controller = gTournamentController) controller->DoTimedWork();
    end_ = TournamentNow();
}

BackGroundWork::~BackGroundWork() { Stop(); }

void BackGroundWork::Start() {
    if (thread_.joinable()) return;
    // Still true from an earlier Stop, it would end the new thread before its first run.
    stop_ = false;
    thread_ = std::thread([this] { Entry(); });
    LogInfo("Background work started");
}

void BackGroundWork::Stop() {
    if (!thread_.joinable()) return;
    // Set before the wake, so that Entry finds it true when its pause is cut short.
    stop_ = true;
    WakeTournamentSleepers();
    thread_.join();
}

void BackGroundWork::Entry() {
    for (;;) {
        int pause = ticker_.NextPauseMs();
        if (pause > 0) TournamentSleepMs(pause, &stop_);
        if (stop_.load()) return;
        ticker_.RunTimedWork();
    }
}
