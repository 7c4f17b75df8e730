#include "support/quiztimestamp.h"

#include <cstdio>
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

namespace {

// The digits at position, up to the first other character; 0 when there are none.
int NumberAt(const std::string& text, size_t position) {
    int value = 0;
    for (size_t i = position; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value > 100000000) break;  // no field of a time stamp is that long
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

int64_t ParseQuizTimestamp(const std::string& text) {
    struct tm local;
    std::memset(&local, 0, sizeof local);
    local.tm_year = NumberAt(text, 0) - 1900;
    local.tm_mon = NumberAt(text, 5) - 1;
    local.tm_mday = NumberAt(text, 8);
    local.tm_hour = NumberAt(text, 11);
    local.tm_min = NumberAt(text, 14);
    local.tm_sec = NumberAt(text, 17);
    local.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&local));
}
