#pragma once

// The part the seat interfaces with hardware share: a thread of their own that scans the
// device, and a stop that the main thread can wait for.
//
// The derived class starts the thread at the end of its constructor (StartThread) and stops it
// at the start of its destructor (StopAndWait), since the thread runs the derived class's
// Run. A stop request wakes the thread from every pause, so StopAndWait returns within one
// device read or write. After StopAndWait the device is closed and the object may be deleted.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "interfaces/seatinterface.h"
#include "platform/millitime.h"

class HardwareSeatInterface : public SeatInterface {
  public:
    ~HardwareSeatInterface() override;

    // Asks the thread to stop (RequestStop) and waits until it has ended. Main thread.
    void StopAndWait() override;

  protected:
    HardwareSeatInterface();

    // Runs Run on the interface's thread.
    void StartThread();
    // Sets stopRequested and wakes the thread. Any thread.
    void SignalStop();
    bool IsStopRequested() const { return stopRequested.load(); }
    // True on the interface's own thread.
    bool IsOwnThread() const;
    // Sleeps ms milliseconds; false (at once) when a stop is requested.
    bool Pause(int ms);
    // Waits until the application has finished starting, checking every 1000 ms; false
    // when a stop is requested first.
    bool WaitForAppInitialised();

    // The speed figure of a calibration: 12,500,000 divided by the milliseconds from start to
    // end, a time below 1 ms counting as 1 ms (so the figure is at most 12,500,000).
    static int32_t CalibrationFigure(const MilliTime& start, const MilliTime& end);

    // The thread's body; returns when stopRequested is set (or at once when the device needs
    // no scanning).
    virtual void Run() = 0;

    std::atomic<bool> stopRequested{false};

  private:
    std::mutex pauseMutex_;
    std::condition_variable wake_;
    std::thread thread_;
    std::atomic<std::thread::id> threadId_{};
};
