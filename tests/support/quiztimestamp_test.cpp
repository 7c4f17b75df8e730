#include "support/quiztimestamp.h"

#include <gtest/gtest.h>

#include <string>

#include "testlib/scopedtimezone.h"

namespace {

using testenv::ScopedTimeZone;

TEST(QuizTimestamp, WritesLocalTimeInTheTableForm) {
    ScopedTimeZone zone("EST5EDT");
    // 2009-03-14 20:09:26 UTC is 16:09:26 in New York (daylight saving began on 8 March).
    EXPECT_EQ("2009-03-14-16.09.26.000000", QuizTimestampText(1237061366));
    EXPECT_EQ("2009-01-05-07.08.09.000000", QuizTimestampText(1231157289));
}

TEST(QuizTimestamp, ReadsBothSeparatorStyles) {
    ScopedTimeZone zone("EST5EDT");
    struct Case {
        const char* text;
        int64_t when;
    } cases[] = {
        {"2009-03-14-16.09.26.000000", 1237061366},
        {"2009-03-14 16:09:26", 1237061366},
        {"2009-01-05-07.08.09.000000", 1231157289},
        {"2009-01-05-07.08", 1231157280},
    };
    for (const Case& c : cases) EXPECT_EQ(c.when, ParseQuizTimestamp(c.text)) << c.text;
}

TEST(QuizTimestamp, RoundTripsThroughTheText) {
    ScopedTimeZone zone("Europe/Berlin");
    for (int64_t when : {int64_t{1237061366}, int64_t{1256432400}, int64_t{1700000000}}) {
        EXPECT_EQ(when, ParseQuizTimestamp(QuizTimestampText(when))) << when;
    }
}

}  // namespace
