/*
 * Reads the real-time clock into a record of seconds, milliseconds and local zone, and compares or
 * subtracts such records.
 */
#include "platform/millitime.h"

#include <sys/time.h>

#include <ctime>

bool operator==(const MilliTime& a, const MilliTime& b) {
    return a.seconds == b.seconds && a.millis == b.millis && a.timezone == b.timezone &&
           a.dstflag == b.dstflag;
}

MilliTime NowMilliTime() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    MilliTime result;
    result.seconds = now.tv_sec;
    // Rounds down, so 999999999 ns gives 999 and never 1000.
    result.millis = static_cast<uint16_t>(now.tv_nsec / 1000000);
    time_t seconds = now.tv_sec;
    struct tm local;
    if (localtime_r(&seconds, &local) != nullptr) {
        result.dstflag = local.tm_isdst > 0 ? 1 : 0;
        // tm_gmtoff includes daylight saving; the record holds the standard offset.
        long westMinutes = -local.tm_gmtoff / 60 + (result.dstflag ? 60 : 0);
        // In summer at UTC+2, tm_gmtoff is 7200: -120 + 60 gives -60, the standard offset of
        // UTC+1.
        result.timezone = static_cast<int16_t>(westMinutes);
    }
    return result;
}

int64_t ElapsedMillis(const MilliTime& from, const MilliTime& to) {
    return (to.seconds - from.seconds) * 1000 + (static_cast<int64_t>(to.millis) - from.millis);
}
