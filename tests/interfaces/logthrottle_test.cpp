/*
 * Feeds one LogThrottle a fixed run of texts and times, checks each verdict, and then compares its
 * count of refusals with the throttle's own, which reading resets to zero.
 */
#include "interfaces/logthrottle.h"

#include <gtest/gtest.h>

namespace {

TEST(LogThrottle, RepeatsWaitAndBurstsAreCapped) {
    LogThrottle throttle(3, 60);
    struct Step {
        const char* text;
        int64_t second;
        bool passes;
    };
    // The wait restarts at each pass: text passed at 160 is held at 219, 59 seconds later, and
    // passes at 220.
    const Step steps[] = {
        {"o=7fff 0", 100, true},  {"o=7fff 0", 100, false}, {"o=7fff 0", 159, false},
        {"o=7ffe 0", 159, true},  {"o=7fff 0", 159, true},  {"o=7ffe 0", 159, true},
        {"o=7fff 0", 159, false},  // a fourth change within one second
        {"o=7fff 0", 160, true},  {"o=7fff 0", 219, false}, {"o=7fff 0", 220, true},
    };
    int heldBack = 0;
    for (const Step& step : steps) {
        bool passes = throttle.Allow(step.text, step.second);
        EXPECT_EQ(step.passes, passes) << step.text << " at " << step.second;
        heldBack += !passes;
    }
    EXPECT_EQ(heldBack, throttle.TakeHeldBack());
    EXPECT_EQ(0, throttle.TakeHeldBack());
}

}  // namespace
