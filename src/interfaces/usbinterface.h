#pragma once

// The seat interface of the type "USB Corvane": built like the other hardware interfaces but
// reading no pads. Its thread ends at once, so it never reports a jump; arming always
// succeeds (lineMask stays 0) and every other question gets the plain interface's answer. It
// measures a speed figure by timing a one-second pause.

#include <atomic>

#include "interfaces/hardwareseatinterface.h"

class USBInterface : public HardwareSeatInterface {
  public:
    // Calibrates (one second on the calling thread) and starts the thread.
    USBInterface();
    ~USBInterface() override;

    // Sets the stop flag; -1.
    int RequestStop(int unused) override;
    // Sleeps 1000 ms on the calling thread and stores 12,500,000 / elapsed milliseconds
    // (close to 12,500) in bogoLoops ("BogoLoops %d").
    int Calibrate() override;
    bool IsSeatActive(int set, int seat) override;
    std::string GetInterfaceType() const override;

  private:
    void Run() override;

    std::atomic<bool> calibrating{false};
};
