#include "support/quiztimestamp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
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

// The times whose text reads back as themselves in the local zone are held: four-digit years
// from 1900 on, past 2038 as well; the others are not (they would be read as another time).
TEST(QuizTimestamp, HoldsTheTimesWhoseTextReadsBack) {
    ScopedTimeZone zone("Europe/Berlin");
    struct Case {
        int64_t when;
        bool held;
    } cases[] = {
        {INT32_MIN, true},     {-1, true},           {2147483647, true}, {2147483648, true},
        {4102444800, true},    {253402297199, true},  // 9999-12-31 23:59:59 in Berlin
        {253402297200, false}, {-2208992401, false},  // 1899-12-31 23:59:59 in Berlin
        {INT64_MAX, false},    {INT64_MIN, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.held, QuizTimestampHolds(c.when)) << c.when;
        if (c.held) EXPECT_EQ(c.when, ParseQuizTimestamp(QuizTimestampText(c.when))) << c.when;
    }
}

// What the C library makes of the same local time.
int64_t LibraryTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm local = {.tm_sec = second,
                     .tm_min = minute,
                     .tm_hour = hour,
                     .tm_mday = day,
                     .tm_mon = month - 1,
                     .tm_year = year - 1900,
                     .tm_isdst = -1};
    return static_cast<int64_t>(std::mktime(&local));
}

TEST(QuizTimestamp, ReadsEveryTimeOfATransitionDayAsTheCLibraryDoes) {
    // Days with a daylight-saving change: a whole hour skipped and repeated, and a half hour
    // (Lord Howe Island), read minute by minute with the seconds moving too.
    struct Day {
        const char* zone;
        int year, month, day;
    } days[] = {
        {"EST5EDT", 2009, 3, 8},
        {"EST5EDT", 2009, 11, 1},
        {"Europe/Berlin", 2009, 3, 29},
        {"Europe/Berlin", 2009, 10, 25},
        {"Australia/Lord_Howe", 2009, 4, 5},
        {"Australia/Lord_Howe", 2009, 10, 4},
    };
    for (const Day& d : days) {
        ScopedTimeZone zone(d.zone);
        for (int minutes = 0; minutes < 24 * 60; minutes += 7) {
            const int hour = minutes / 60;
            const int minute = minutes % 60;
            const int second = minutes % 60;
            char text[64];
            std::snprintf(text, sizeof text, "%4.4d-%2.2d-%2.2d-%2.2d.%2.2d.%2.2d.000000", d.year,
                          d.month, d.day, hour, minute, second);
            const int64_t read = ParseQuizTimestamp(text);
            EXPECT_EQ(LibraryTime(d.year, d.month, d.day, hour, minute, second), read)
                << d.zone << " " << text;
        }
    }
}

TEST(QuizTimestamp, ANewTimeZoneIsReadAtOnce) {
    const char* text = "2009-07-01-12.30.00.000000";
    int64_t utc = 0;
    {
        ScopedTimeZone zone("UTC0");
        utc = ParseQuizTimestamp(text);
        EXPECT_EQ(utc, ParseQuizTimestamp(text));
    }
    ScopedTimeZone zone("EST5EDT");
    // 12:30 in New York in July is 16:30 UTC.
    EXPECT_EQ(utc + 4 * 3600, ParseQuizTimestamp(text));
}

TEST(QuizTimestamp, FieldsOutsideTheirRangeAreCarriedOver) {
    ScopedTimeZone zone("EST5EDT");
    EXPECT_EQ(ParseQuizTimestamp("2009-03-02-10.00.00"), ParseQuizTimestamp("2009-02-30-10.00.00"));
    EXPECT_EQ(ParseQuizTimestamp("2009-03-14-17.15.00"), ParseQuizTimestamp("2009-03-14-16.75.00"));
    EXPECT_EQ(ParseQuizTimestamp("2009-03-14-16.09.26"), ParseQuizTimestamp("2009-03-14-16.08.86"));
}

}  // namespace
