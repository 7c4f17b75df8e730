#pragma once

// Shortens the job and HTTP waits (support/jobtiming.h) for the scope of a test and restores
// them afterwards. Header only: for the test binaries that link the data layer.

#include "support/jobtiming.h"

class ScopedShortWaits {
  public:
    explicit ScopedShortWaits(int receiveWaitMs = 300) : saved_(GetJobTiming()) {
        JobTiming timing = saved_;
        timing.receiveWaitMs = receiveWaitMs;
        timing.connectWaitMs = 2000;
        SetJobTiming(timing);
    }
    ~ScopedShortWaits() { SetJobTiming(saved_); }
    ScopedShortWaits(const ScopedShortWaits&) = delete;
    ScopedShortWaits& operator=(const ScopedShortWaits&) = delete;

  private:
    JobTiming saved_;
};
