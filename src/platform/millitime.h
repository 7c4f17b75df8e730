#pragma once

// Wall-clock time with milliseconds, in the layout of the C library's time-with-milliseconds
// record: what the seat threads stamp their reports with and what the seat calibrations and
// the seat-box timings measure with. Safe on any thread.

#include <cstdint>

struct MilliTime {
    int64_t seconds = 0;   // since 1970-01-01 00:00 UTC
    uint16_t millis = 0;   // 0..999
    int16_t timezone = 0;  // the local standard time's offset, minutes west of UTC
    int16_t dstflag = 0;   // 1 while daylight saving is in effect, else 0
};

bool operator==(const MilliTime& a, const MilliTime& b);

// The current time.
MilliTime NowMilliTime();

// to - from in milliseconds: the seconds' difference times 1000 plus the milliseconds'
// difference (which borrows a second when it is negative). Negative when to is earlier.
int64_t ElapsedMillis(const MilliTime& from, const MilliTime& to);
