#include "controller/tournamenttiming.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace {

std::mutex gTimingLock;
TournamentTiming gTiming;
std::atomic<int64_t (*)()> gClock{nullptr};
std::atomic<void (*)(int)> gSleep{nullptr};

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

void TournamentSleepMs(int ms) {
    void (*sleep)(int) = gSleep.load();
    if (sleep != nullptr) {
        sleep(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetTournamentSleep(void (*sleep)(int ms)) { gSleep.store(sleep); }
