// Linked into the test binaries whose layers log: each test starts with no counts of like log
// entries, so that a flood that one test makes does not keep the next test's entries out of the
// log.

#include <gtest/gtest.h>

#include "weblib/logger.h"

namespace {

class FreshLogRepeats : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { ResetLogRepeats(); }
};

[[maybe_unused]] const bool gRegistered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshLogRepeats);
    return true;
}();

}  // namespace
