/*
 * Checks that a second InitHelpInfo keeps the first mutex, since a replacement would leave earlier
 * holders locking a different one.
 */
#include "support/helpinfo.h"

#include <gtest/gtest.h>

#include "testlib/testfiles.h"

namespace {

TEST(HelpInfo, InitCreatesTheLockOnce) {
    size_t mark = testenv::LogMark();
    InitHelpInfo();
    RHMutex* first = GetHelpInfoMutex();
    ASSERT_NE(nullptr, first);
    InitHelpInfo();
    EXPECT_EQ(first, GetHelpInfoMutex());
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find("Mutex Creation failed"));
}

}  // namespace
