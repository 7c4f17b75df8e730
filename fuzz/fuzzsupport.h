#pragma once

// What every fuzz target shares: a log that stays small while millions of inputs run.
//
// The targets run with LOGDIR pointing at a folder of their own (scripts/run-fuzz); the log
// keeps its two generations, moved on whenever the current file passes a small size.

#include "weblib/logger.h"

namespace fuzzsupport {

// Call once per input.
inline void KeepLogSmall() {
    constexpr int kLogBytes = 1 << 20;
    constexpr int kRunsBetweenChecks = 256;
    static int runs = 0;
    if (runs == 0) gLogger.SetMaxSize(kLogBytes);
    if (++runs % kRunsBetweenChecks == 0) gLogger.Rotate();
}

}  // namespace fuzzsupport
