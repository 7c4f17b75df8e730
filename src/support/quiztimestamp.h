#pragma once

// The time-stamp text of the column ts of table quiz: local time written
// "YYYY-MM-DD-HH.MM.SS.000000" (for example 2009-03-14-15.09.26.000000).
//
// Functions of the process's time zone; any thread. Reading keeps, per thread, the start of the
// last local hour it read, so the zone is read again only for another hour or another TZ value
// (a changed zone file is seen from the next hour read on).

#include <cstdint>
#include <string>
#include <string_view>

// The text of a time in seconds since 1970, in local time; the fraction is always 0.
std::string QuizTimestampText(int64_t when);

// Whether the text of the time reads back as that time: its local year has four digits and is
// 1900 or later (the years that ParseQuizTimestamp and the column's other readers take as a
// calendar date), so 1901-12-13 (the earliest time of a 32-bit clock) to 9999-12-31.
bool QuizTimestampHolds(int64_t when);

// Reads the decimal numbers that begin at character positions 0 (year), 5 (month), 8 (day),
// 11 (hour), 14 (minute) and 17 (second), each up to its first character that is not a
// digit, as local time (daylight saving decided by the system) and returns seconds since
// 1970. So both the written form and one with blanks and colons as separators are read. A
// field that is missing or not a number reads as 0; a text whose fields make no calendar time
// gives -1.
int64_t ParseQuizTimestamp(std::string_view text);
