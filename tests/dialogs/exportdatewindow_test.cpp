#include "dialogs/exportdatewindow.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "testlib/scopedtimezone.h"

namespace {

// "YYYY-MM-DD hh:mm:ss" in UTC as seconds since 1970.
time_t Utc(const char* text) {
    struct tm t = {};
    if (strptime(text, "%Y-%m-%d %H:%M:%S", &t) == nullptr) ADD_FAILURE() << text;
    return timegm(&t);
}

std::string UtcText(time_t t) {
    struct tm u = {};
    gmtime_r(&t, &u);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &u);
    return text;
}

// US Eastern time, written out so that no zone file is needed: standard time is UTC-5,
// daylight time UTC-4; in 2026 the clocks go forward on 8 March at 02:00 and back on
// 1 November at 02:00.
TEST(ExportDateWindow, LocalDaysHoldAcrossDaylightSavingChanges) {
    testenv::ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    struct Case {
        const char* name;
        ExportDateWindow::Choice choice;
        const char* now;  // UTC
        const char* rangeStart;
        const char* rangeEnd;
        const char* start;  // UTC
        const char* end;
        const char* exportEnd;  // the export's end: exportEndDay + 86400
    };
    const char* none = "2026-01-01 12:00:00";
    const Case cases[] = {
        {"today, ordinary day", ExportDateWindow::kToday, "2026-06-10 15:00:00", none, none,
         "2026-06-10 04:00:00", "2026-06-11 03:59:59", "2026-06-11 04:00:00"},
        // 8 March has 23 hours.
        {"today, spring forward", ExportDateWindow::kToday, "2026-03-08 18:00:00", none, none,
         "2026-03-08 05:00:00", "2026-03-09 03:59:59", "2026-03-09 04:00:00"},
        {"yesterday across spring forward", ExportDateWindow::kYesterday, "2026-03-09 14:00:00",
         none, none, "2026-03-08 05:00:00", "2026-03-09 03:59:59", "2026-03-09 04:00:00"},
        // 1 November has 25 hours.
        {"today, fall back", ExportDateWindow::kToday, "2026-11-01 20:00:00", none, none,
         "2026-11-01 04:00:00", "2026-11-02 04:59:59", "2026-11-02 05:00:00"},
        {"yesterday across fall back", ExportDateWindow::kYesterday, "2026-11-02 15:00:00", none,
         none, "2026-11-01 04:00:00", "2026-11-02 04:59:59", "2026-11-02 05:00:00"},
        // Just after local midnight, early in the day of a change.
        {"yesterday just after midnight", ExportDateWindow::kYesterday, "2026-03-09 04:00:30", none,
         none, "2026-03-08 05:00:00", "2026-03-09 03:59:59", "2026-03-09 04:00:00"},
        {"all", ExportDateWindow::kAll, "2026-03-08 18:00:00", none, none, "1970-01-01 00:00:00",
         "2026-03-08 18:00:00", "2026-03-09 18:00:00"},
        // A range from the 7th to the 8th of March, the calendars' days picked at noon.
        {"range over spring forward", ExportDateWindow::kRange, "2026-06-10 15:00:00",
         "2026-03-07 17:00:00", "2026-03-08 16:00:00", "2026-03-07 05:00:00", "2026-03-08 05:00:00",
         "2026-03-09 04:00:00"},
        {"range ending on fall back", ExportDateWindow::kRange, "2026-06-10 15:00:00",
         "2026-10-30 16:00:00", "2026-11-01 17:00:00", "2026-10-30 04:00:00", "2026-11-01 04:00:00",
         "2026-11-02 05:00:00"},
        // The 3rd to the 5th: the export runs to the 6th, 00:00.
        {"range 3rd to 5th", ExportDateWindow::kRange, "2026-06-10 15:00:00", "2026-06-03 16:00:00",
         "2026-06-05 16:00:00", "2026-06-03 04:00:00", "2026-06-05 04:00:00",
         "2026-06-06 04:00:00"},
    };
    for (const Case& c : cases) {
        const ExportDateWindow w =
            ExportDateWindow::Make(c.choice, Utc(c.now), Utc(c.rangeStart), Utc(c.rangeEnd));
        EXPECT_EQ(c.start, UtcText(w.start)) << c.name;
        EXPECT_EQ(c.end, UtcText(w.end)) << c.name;
        EXPECT_EQ(c.exportEnd, UtcText(w.exportEndDay + 86400)) << c.name;
    }
}

TEST(ExportDateWindow, CalendarDaysAreLocalMidnights) {
    testenv::ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ("2026-03-08 05:00:00", UtcText(ExportDateWindow::DayStart(2026, 3, 8)));
    EXPECT_EQ("2026-03-09 04:00:00", UtcText(ExportDateWindow::DayStart(2026, 3, 9)));
    EXPECT_EQ("2026-11-02 05:00:00", UtcText(ExportDateWindow::DayStart(2026, 11, 2)));
    // A day that does not exist in the month is carried into the next one.
    EXPECT_EQ("2026-03-01 05:00:00", UtcText(ExportDateWindow::DayStart(2026, 2, 29)));
}

}  // namespace
