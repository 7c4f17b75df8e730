/*
 * Collects the events that other threads post and swaps program globals for the length of a test.
 * QueueEvent stores events in a list under one mutex, the readers copy out of that list, and the
 * waiting calls sleep on a condition variable and ask the readers again after new arrivals. The
 * scoped objects change a global in their constructor and reset it in their destructor, so nested
 * ones must end in reverse order.
 */
#include "interfaces/seattestsupport.h"

#include <chrono>
#include <thread>

#include "interfaces/hardwarereport.h"
#include "interfaces/seatinterface.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/config.h"
#include "weblib/programglobals.h"

namespace seattest {

void PrintTo(const Jump& jump, std::ostream* out) {
    *out << "{set " << jump.set << ", seat " << jump.seat
         << (jump.pressed ? ", pressed}" : ", released}");
}

void RecordingTarget::QueueEvent(wxEvent* event) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The list takes ownership of the event, which is stored and not dispatched to handlers.
        events_.emplace_back(event);
        ++arrivals_;
    }
    arrived_.notify_all();
}

bool RecordingTarget::WaitUntil(const std::function<bool()>& accept, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t seen;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Read before accept runs, so an event that arrives during accept makes the counts
            // differ and the wait below returns at once instead of missing it.
            seen = arrivals_;
        }
        // Called without the mutex, because accept usually calls Jumps or HardwareStatuses, which
        // lock it themselves.
        if (accept()) return true;
        std::unique_lock<std::mutex> lock(mutex_);
        if (!arrived_.wait_until(lock, deadline, [&] { return arrivals_ != seen; })) {
            lock.unlock();
            return accept();
        }
    }
}

bool RecordingTarget::WaitForJumps(size_t count, int timeoutMs) {
    return WaitUntil([&] { return Jumps().size() >= count; }, timeoutMs);
}

bool RecordingTarget::WaitForHardware(size_t count, int timeoutMs) {
    return WaitUntil([&] { return HardwareStatuses().size() >= count; }, timeoutMs);
}

std::vector<Jump> RecordingTarget::Jumps() {
    std::vector<Jump> jumps;
    for (const JumpReport& report : JumpReports()) {
        jumps.push_back({report.GetSet(), report.GetSeat(), report.IsPressed()});
    }
    return jumps;
}

std::vector<JumpReport> RecordingTarget::JumpReports() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<JumpReport> reports;
    for (const auto& event : events_) {
        // The type check is what makes the cast below valid.
        if (event->GetEventType() == wxEVT_JUMP_REPORT) {
            reports.push_back(static_cast<const JumpReport&>(*event));
        }
    }
    return reports;
}

std::vector<int> RecordingTarget::HardwareStatuses() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int> statuses;
    for (const auto& event : events_) {
        if (event->GetEventType() == wxEVT_HARDWARE_REPORT) {
            statuses.push_back(static_cast<const HardwareReport&>(*event).GetStatus());
        }
    }
    return statuses;
}

void RecordingTarget::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    // arrivals_ keeps counting, so a waiter still notices an event that follows a Clear: with 2
    // seen, the next makes it 3.
    events_.clear();
}

RecordingRoomView::RecordingRoomView() { gRoomView = this; }

// Resets to null, not to an earlier view, so two of these must not overlap.
RecordingRoomView::~RecordingRoomView() { gRoomView = nullptr; }

ScopedConfig::ScopedConfig(const std::string& text) : saved_(gConfig) {
    path_ = testenv::WorkFolder() + "/" + kConfigFileName;
    testenv::WriteFile(path_, text);
    config_ = std::make_unique<Config>(path_);
    gConfig = config_.get();
}

// Runs before config_ is destroyed, so gConfig does not point at a dead Config.
ScopedConfig::~ScopedConfig() { gConfig = saved_; }

ScopedAppInitialised::ScopedAppInitialised() : saved_(gAppInitialised.exchange(true)) {}

ScopedAppInitialised::~ScopedAppInitialised() { gAppInitialised = saved_; }

void EnableAllSeats(SeatInterface& seats) {
    for (int set = 0; set < SeatInterface::kSetCount; ++set) {
        for (int seat = 0; seat < SeatInterface::kSeatsPerSet; ++seat) {
            seats.SetSeatEnabled(set, seat, true);
        }
    }
}

bool Eventually(const std::function<bool()>& condition, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        // One last check, since the condition may have come true during the final sleep.
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace seattest
