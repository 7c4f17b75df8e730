#pragma once

// Helpers for the seat interface tests: a quiz-room window stand-in whose event target
// records what the seat threads post, and a settings file loaded as gConfig for one test.

#include <wx/event.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "interfaces/jumpreport.h"
#include "model/roomview.h"

class Config;
class SeatInterface;

namespace seattest {

// What a posted JumpReport said.
struct Jump {
    int set;
    int seat;
    bool pressed;
    bool operator==(const Jump& other) const {
        return set == other.set && seat == other.seat && pressed == other.pressed;
    }
};
void PrintTo(const Jump& jump, std::ostream* out);

// Keeps every event queued to it, from any thread, in arrival order.
class RecordingTarget : public wxEvtHandler {
  public:
    void QueueEvent(wxEvent* event) override;

    // Waits up to timeoutMs until accept(events so far) is true; returns its last answer.
    bool WaitUntil(const std::function<bool()>& accept, int timeoutMs);
    // Waits until count JumpReports have arrived.
    bool WaitForJumps(size_t count, int timeoutMs);
    // Waits until count HardwareReports have arrived.
    bool WaitForHardware(size_t count, int timeoutMs);

    std::vector<Jump> Jumps();
    std::vector<int> HardwareStatuses();
    // Copies of the JumpReports as posted.
    std::vector<JumpReport> JumpReports();
    void Clear();

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::unique_ptr<wxEvent>> events_;
    size_t arrivals_ = 0;
};

// A RoomView installed as gRoomView for its lifetime, posting to a RecordingTarget.
class RecordingRoomView : public RoomView {
  public:
    RecordingRoomView();
    ~RecordingRoomView() override;
    wxEvtHandler* GetEventTarget() override { return &target; }
    RecordingTarget target;
};

// Writes text as the settings file of the test and loads it as gConfig for the lifetime.
class ScopedConfig {
  public:
    explicit ScopedConfig(const std::string& text);
    ~ScopedConfig();
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    std::unique_ptr<Config> config_;
    Config* saved_;
};

// Marks start-up as finished for the lifetime, so seat threads begin to scan.
class ScopedAppInitialised {
  public:
    ScopedAppInitialised();
    ~ScopedAppInitialised();

  private:
    bool saved_;
};

// Enables every seat of the three sets.
void EnableAllSeats(SeatInterface& seats);

// Waits up to timeoutMs for condition, polling every few milliseconds.
bool Eventually(const std::function<bool()>& condition, int timeoutMs);

}  // namespace seattest
