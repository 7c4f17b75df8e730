#pragma once

// The date windows of the export and import wizard, in the machine's local time.
//
// Each local day is found through the C library's calendar (localtime_r, mktime with the
// daylight-saving flag left to mktime), never by adding 86400 seconds, so a window holds on
// the 23- and 25-hour days of a daylight-saving change.
//
// What the wizard shows (GetStartTime / GetEndTime):
//   Today's      today 00:00:00 .. today 23:59:59
//   Yesterday's  yesterday 00:00:00 .. yesterday 23:59:59
//   All          0 .. now
//   Date Range   the start day's 00:00:00 .. the end day's 00:00:00
// The quiz export (ExportQuizzes) widens its end by 86400 seconds; ExportEndDay gives the end
// to hand it so that the export stops at the local midnight after the window's last day
// (Today's and Yesterday's take in no later day; a range takes in its whole end day), and
// "now" for All.
//
// Pure; any thread (the process's time zone must not change meanwhile).

#include <ctime>

struct ExportDateWindow {
    enum Choice { kToday = 0, kYesterday = 1, kAll = 2, kRange = 3 };

    time_t start = 0;
    time_t end = 0;
    // The end handed to the quiz export.
    time_t exportEndDay = 0;

    // The window of the choice at the time now; rangeStart and rangeEnd are the calendars'
    // days (any time within the day; their local 00:00:00 is taken).
    static ExportDateWindow Make(Choice choice, time_t now, time_t rangeStart, time_t rangeEnd);

    // Local 00:00:00 of the day `days` days after the day of t (negative: before).
    static time_t DayStart(time_t t, int days = 0);
    // Local 00:00:00 of the calendar day (month 1..12).
    static time_t DayStart(int year, int month, int day);
};
