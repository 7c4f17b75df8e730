#include "dialogs/exportdatewindow.h"

namespace {

constexpr time_t kDaySeconds = 86400;

// Local hh:mm:ss of the day `days` days after the day of t.
time_t LocalTime(time_t t, int days, int hour, int minute, int second) {
    struct tm local = {};
    localtime_r(&t, &local);
    local.tm_mday += days;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // The day may lie on the other side of a daylight-saving change than t.
    local.tm_isdst = -1;
    return mktime(&local);
}

}  // namespace

time_t ExportDateWindow::DayStart(time_t t, int days) { return LocalTime(t, days, 0, 0, 0); }

time_t ExportDateWindow::DayStart(int year, int month, int day) {
    struct tm local = {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_isdst = -1;
    return mktime(&local);
}

ExportDateWindow ExportDateWindow::Make(Choice choice, time_t now, time_t rangeStart,
                                        time_t rangeEnd) {
    ExportDateWindow window;
    // The day after the window's last one: the export ends at its midnight.
    time_t nextDay = 0;
    switch (choice) {
        case kToday:
            window.start = DayStart(now);
            window.end = LocalTime(now, 0, 23, 59, 59);
            nextDay = DayStart(now, 1);
            break;
        case kYesterday:
            window.start = DayStart(now, -1);
            window.end = LocalTime(now, -1, 23, 59, 59);
            nextDay = DayStart(now);
            break;
        case kAll:
            window.start = 0;
            window.end = now;
            window.exportEndDay = now;
            return window;
        case kRange:
            window.start = DayStart(rangeStart);
            window.end = DayStart(rangeEnd);
            nextDay = DayStart(rangeEnd, 1);
            break;
    }
    window.exportEndDay = nextDay - kDaySeconds;
    return window;
}
