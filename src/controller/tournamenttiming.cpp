/*
 * Holds the office's timing values, clock and pause as process-wide state that can be replaced at
 * run time. The timing struct is copied whole under its mutex; clock and pause are atomic function
 * pointers, where null selects the real one.
 */
#include "controller/tournamenttiming.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>

namespace {

std::mutex gTimingLock;
TournamentTiming gTiming;
std::atomic<int64_t (*)()> gClock{nullptr};
std::atomic<void (*)(int)> gSleep{nullptr};
std::mutex gWakeLock;
std::condition_variable gWake;

}  // namespace

TournamentTiming GetTournamentTiming() {
    std::lock_guard<std::mutex> guard(gTimingLock);
    return gTiming;
}

void SetTournamentTiming(const TournamentTiming& timing) {
    std::lock_guard<std::mutex> guard(gTimingLock);
    gTiming = timing;
}

int64_t TournamentNow() {
    int64_t (*clock)() = gClock.load();
    return clock != nullptr ? clock() : static_cast<int64_t>(std::time(nullptr));
}

void SetTournamentClock(int64_t (*clock)()) { gClock.store(clock); }

void TournamentSleepMs(int ms, const std::atomic<bool>* cancel) {
    void (*sleep)(int) = gSleep.load();
    if (sleep != nullptr) {
        sleep(ms);
        return;
    }
    std::unique_lock<std::mutex> lock(gWakeLock);
    // The flag is tested before the first wait and again after a wake-up, so a wake meant for
    // another sleeper, or a spurious one, does not shorten this pause.
    gWake.wait_for(lock, std::chrono::milliseconds(ms),
                   [cancel] { return cancel != nullptr && cancel->load(); });
}

void WakeTournamentSleepers() {
    // Taking the lock orders the caller's flag before the sleepers' next look at it.
    { std::lock_guard<std::mutex> guard(gWakeLock); }
    gWake.notify_all();
}

void SetTournamentSleep(void (*sleep)(int ms)) { gSleep.store(sleep); }
