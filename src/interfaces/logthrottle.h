#pragma once

// Keeps a stream of similar log lines at a bounded rate. A text passes when it differs from
// the last text that passed, or when repeatSeconds have gone by since that one; in any case at
// most perSecond texts pass within one second of the clock. Texts held back are counted, so
// the caller can say how many it left out. One object per thread (no lock).

#include <cstdint>
#include <string>

class LogThrottle {
  public:
    LogThrottle(int perSecond, int repeatSeconds);

    // True when text may be logged now (nowSeconds on any clock that counts seconds).
    bool Allow(const std::string& text, int64_t nowSeconds);
    // The number of texts held back since the last call.
    int TakeHeldBack();

  private:
    int perSecond_;
    int repeatSeconds_;
    std::string lastText_;
    int64_t lastPassed_ = INT64_MIN;
    int64_t second_ = INT64_MIN;
    int passedThisSecond_ = 0;
    int heldBack_ = 0;
};
