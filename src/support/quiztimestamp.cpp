#include "support/quiztimestamp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "weblib/misc.h"

std::string QuizTimestampText(int64_t when) {
    TimestampRecord stamp;
    TimeToTimestamp(stamp, static_cast<time_t>(when));
    char text[64];
    std::snprintf(text, sizeof text, "%4.4d-%2.2d-%2.2d-%2.2d.%2.2d.%2.2d.%6.6d", stamp.year,
                  stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second,
                  static_cast<int>(stamp.fraction));
    return text;
}

bool QuizTimestampHolds(int64_t when) {
    constexpr int kFirstYear = 1900;
    constexpr int kLastYear = 9999;
    const time_t time = static_cast<time_t>(when);
    if (static_cast<int64_t>(time) != when) return false;
    struct tm local;
    if (localtime_r(&time, &local) == nullptr) return false;
    const long long year = static_cast<long long>(local.tm_year) + 1900;
    return year >= kFirstYear && year <= kLastYear;
}

namespace {

// The digits at position, up to the first other character; 0 when there are none.
int NumberAt(std::string_view text, size_t position) {
    int value = 0;
    for (size_t i = position; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value > 100000000) break;  // no field of a time stamp is that long
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// mktime reads the time zone again on every call (with TZ unset glibc looks at /etc/localtime
// each time), which dominates reading a quiz's events. The start of the last local hour read is
// kept per thread and reused for the minutes and seconds of that hour, as long as TZ is the
// same text. Only hours that occur exactly once and run a full 3600 seconds in one offset are
// kept: the hour skipped and the hour repeated by a daylight-saving change, and out-of-range
// fields, go to mktime every time, so every result equals mktime's.
struct HourStart {
    bool valid = false;
    int year = 0, month = 0, day = 0, hour = 0;
    bool zoneSet = false;
    std::string zone;
    int64_t start = 0;
};

thread_local HourStart gLastHour;

bool SameZone(const HourStart& cached) {
    const char* zone = std::getenv("TZ");
    return zone == nullptr ? !cached.zoneSet : cached.zoneSet && cached.zone == zone;
}

void RememberZone(HourStart& cached) {
    const char* zone = std::getenv("TZ");
    cached.zoneSet = zone != nullptr;
    cached.zone = zone == nullptr ? "" : zone;
}

int64_t MakeLocal(int year, int month, int day, int hour, int minute, int second) {
    struct tm local;
    std::memset(&local, 0, sizeof local);
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&local));
}

// Whether the local hour that starts at start (year, month, day, hour read) is one that the
// clock passes through exactly once, without a change of offset inside it.
bool IsPlainHour(int64_t start, int hour) {
    if (start == -1) return false;
    const time_t first = static_cast<time_t>(start);
    const time_t last = first + 3599;
    const time_t before = first - 3600;
    const time_t after = first + 3600;
    struct tm atFirst, atLast, atBefore, atAfter;
    if (localtime_r(&first, &atFirst) == nullptr || localtime_r(&last, &atLast) == nullptr ||
        localtime_r(&before, &atBefore) == nullptr || localtime_r(&after, &atAfter) == nullptr) {
        return false;
    }
    return atFirst.tm_hour == hour && atFirst.tm_min == 0 && atFirst.tm_sec == 0 &&
           atLast.tm_hour == hour && atLast.tm_min == 59 && atLast.tm_sec == 59 &&
           atFirst.tm_gmtoff == atLast.tm_gmtoff && atBefore.tm_hour != hour &&
           atAfter.tm_hour != hour;
}

}  // namespace

int64_t ParseQuizTimestamp(std::string_view text) {
    const int year = NumberAt(text, 0);
    const int month = NumberAt(text, 5);
    const int day = NumberAt(text, 8);
    const int hour = NumberAt(text, 11);
    const int minute = NumberAt(text, 14);
    const int second = NumberAt(text, 17);
    const bool inRange = year >= 1900 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
                         hour <= 23 && minute <= 59 && second <= 59;
    if (!inRange) return MakeLocal(year, month, day, hour, minute, second);
    HourStart& last = gLastHour;
    if (!last.valid || last.year != year || last.month != month || last.day != day ||
        last.hour != hour || !SameZone(last)) {
        const int64_t start = MakeLocal(year, month, day, hour, 0, 0);
        if (!IsPlainHour(start, hour)) {
            last.valid = false;
            return MakeLocal(year, month, day, hour, minute, second);
        }
        last.valid = true;
        last.year = year;
        last.month = month;
        last.day = day;
        last.hour = hour;
        RememberZone(last);
        last.start = start;
    }
    return last.start + minute * 60 + second;
}
