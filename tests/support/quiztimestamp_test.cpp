#include "support/quiztimestamp.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

namespace {

// Pins the process's time zone for one test and restores it afterwards.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        const char* old = getenv("TZ");
        hadOld_ = old != nullptr;
        if (hadOld_) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (hadOld_) {
            setenv("TZ", old_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    bool hadOld_ = false;
    std::string old_;
};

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
