/*
 * Checks the signed difference of two times kept as seconds and milliseconds, and that the current
 * time agrees with time().
 */
#include "platform/millitime.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TEST(MilliTime, ElapsedBorrowsASecondWhenTheMillisecondsGoDown) {
    struct Case {
        int64_t fromSeconds;
        uint16_t fromMillis;
        int64_t toSeconds;
        uint16_t toMillis;
        int64_t elapsed;
    };
    // From 100.900 to 101.100 is 1000 + (100 - 900) = 200 ms. The last case runs backwards, -1000
    // + (900 - 100) = -200, so the result must be signed.
    const Case cases[] = {
        {100, 0, 100, 0, 0},     {100, 900, 101, 100, 200},  {100, 250, 102, 750, 2500},
        {100, 999, 100, 999, 0}, {101, 100, 100, 900, -200},
    };
    for (const Case& c : cases) {
        MilliTime from, to;
        from.seconds = c.fromSeconds;
        from.millis = c.fromMillis;
        to.seconds = c.toSeconds;
        to.millis = c.toMillis;
        EXPECT_EQ(c.elapsed, ElapsedMillis(from, to)) << c.fromSeconds << "." << c.fromMillis;
    }
}

TEST(MilliTime, NowIsTheWallClock) {
    // The two readings bracket the call, so a second that turns over meanwhile does no harm.
    time_t before = time(nullptr);
    MilliTime now = NowMilliTime();
    time_t after = time(nullptr);
    EXPECT_GE(now.seconds, before);
    EXPECT_LE(now.seconds, after);
    EXPECT_LT(now.millis, 1000);
    EXPECT_TRUE(now.dstflag == 0 || now.dstflag == 1);
}

}  // namespace
