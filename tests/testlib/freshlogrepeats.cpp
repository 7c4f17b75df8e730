// Linked into the test binaries whose layers log: each test starts with every source's share of
// the log full, the program's timing and the system's clock, so that a flood that one test
// makes does not keep the next test's entries out of the log.

#include <gtest/gtest.h>

#include "weblib/logger.h"
#include "weblib/logrepeats.h"

namespace {

class FreshLogRepeats : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        SetLogRepeatTiming(LogRepeatTiming());
        SetLogRepeatClock(nullptr);
        ResetLogRepeats();
    }
};

[[maybe_unused]] const bool gRegistered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshLogRepeats);
    return true;
}();

}  // namespace
