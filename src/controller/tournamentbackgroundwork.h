#pragma once

// The background thread of the tournament server: once a minute it runs the tournament
// controller's timed work (TournamentController::DoTimedWork on gTournamentController).
//
// The pause before each tick is the tick length (TournamentTiming::tickMs, 60000 ms) less
// the time the previous tick took, in whole seconds of the office clock; a tick that took a
// whole minute or more is followed at once by the next. The clock and the pause come from
// controller/tournamenttiming.h, so tests run ticks without waiting.
//
// Start-up makes one BackGroundWork, after the tournament window, the web server and the job
// handler have started, and calls Start; the thread then runs until the process ends. Stop
// (also run by the destructor) cuts the pause short, lets a tick under way finish, and waits
// for the thread.

#include <atomic>
#include <cstdint>
#include <thread>

// One tick after another, without a thread: what the thread runs in its loop.
class BackGroundTicker {
  public:
    // The pause before the next tick, in milliseconds (at most one tick length).
    int NextPauseMs() const;
    // Pauses (NextPauseMs, when above 0), then RunTimedWork.
    void Tick();
    // Runs the timed work and notes its start and end on the office clock.
    void RunTimedWork();

  private:
    int64_t start_ = 0;
    int64_t end_ = 0;
};

class BackGroundWork {
  public:
    BackGroundWork() = default;
    // Stops the thread when it runs.
    ~BackGroundWork();
    BackGroundWork(const BackGroundWork&) = delete;
    BackGroundWork& operator=(const BackGroundWork&) = delete;

    // Starts the thread; a running thread is left alone. Main thread.
    void Start();
    // Asks the thread to end and waits for it. Main thread.
    void Stop();

  private:
    // The thread's body: ticks until a stop is asked.
    void Entry();

    BackGroundTicker ticker_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
