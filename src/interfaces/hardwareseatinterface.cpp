/*
 * Runs a derived class's Run on its own thread and ends it on request. The stop flag, the mutex
 * and the condition variable work together: SignalStop sets the flag and wakes Pause, which Run is
 * expected to use for its waits.
 */
#include "interfaces/hardwareseatinterface.h"

#include <chrono>

#include "weblib/programglobals.h"

namespace {

constexpr int kStartupPollMs = 1000;
constexpr int64_t kCalibrationScale = 12500000;

}  // namespace

HardwareSeatInterface::HardwareSeatInterface() = default;

HardwareSeatInterface::~HardwareSeatInterface() {
    // The derived destructor has stopped the thread; this only guards a derived class that
    // forgot to, so that no thread outlives its object.
    SignalStop();
    if (thread_.joinable()) thread_.join();
}

void HardwareSeatInterface::StopAndWait() {
    RequestStop(0);
    SignalStop();
    // Joining its own thread would deadlock, hence the IsOwnThread test; a second call finds
    // nothing joinable and returns.
    if (thread_.joinable() && !IsOwnThread()) thread_.join();
}

void HardwareSeatInterface::StartThread() {
    thread_ = std::thread([this] {
        threadId_ = std::this_thread::get_id();
        Run();
    });
}

void HardwareSeatInterface::SignalStop() {
    {
        // Setting the flag under the mutex keeps a Pause that has just tested it from missing the
        // wake-up.
        std::lock_guard<std::mutex> lock(pauseMutex_);
        stopRequested = true;
    }
    wake_.notify_all();
}

bool HardwareSeatInterface::IsOwnThread() const {
    return threadId_.load() == std::this_thread::get_id();
}

bool HardwareSeatInterface::Pause(int ms) {
    std::unique_lock<std::mutex> lock(pauseMutex_);
    return !wake_.wait_for(lock, std::chrono::milliseconds(ms),
                           [this] { return stopRequested.load(); });
}

bool HardwareSeatInterface::WaitForAppInitialised() {
    while (!IsAppInitialised()) {
        if (!Pause(kStartupPollMs)) return false;
    }
    return !IsStopRequested();
}

int32_t HardwareSeatInterface::CalibrationFigure(const MilliTime& start, const MilliTime& end) {
    int64_t elapsed = ElapsedMillis(start, end);
    // For example, 250 ms gives 50,000.
    return static_cast<int32_t>(kCalibrationScale / (elapsed < 1 ? 1 : elapsed));
}
