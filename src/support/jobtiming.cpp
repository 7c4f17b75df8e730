/*
 * Holds one process-wide JobTiming, copied in and out whole under a mutex, and an atomic clock
 * pointer that JobNow reads without that mutex.
 */
#include "support/jobtiming.h"

#include <atomic>
#include <ctime>
#include <mutex>

namespace {

std::mutex& TimingLock() {
    // Never deleted, so a thread still running while the program exits can use it.
    static std::mutex* lock = new std::mutex();
    return *lock;
}

JobTiming& CurrentTiming() {
    static JobTiming* timing = new JobTiming();
    return *timing;
}

std::atomic<int64_t (*)()> gJobClock{nullptr};

}  // namespace

JobTiming GetJobTiming() {
    std::lock_guard<std::mutex> hold(TimingLock());
    return CurrentTiming();
}

void SetJobTiming(const JobTiming& timing) {
    std::lock_guard<std::mutex> hold(TimingLock());
    CurrentTiming() = timing;
}

int64_t JobNow() {
    int64_t (*clock)() = gJobClock.load();
    return clock ? clock() : static_cast<int64_t>(std::time(nullptr));
}

void SetJobClock(int64_t (*clock)()) { gJobClock.store(clock); }
