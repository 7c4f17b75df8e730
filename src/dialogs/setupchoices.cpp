/*
 * Turns stored settings into the texts and list entries of the set-up dialog, and list entries
 * back into values. Unknown settings fall back to a fixed choice, and times pass through one
 * ctime-style formatter.
 */
#include "dialogs/setupchoices.h"

#include <cstdlib>
#include <cstring>

#include "interfaces/interfacetype.h"
#include "support/textcompare.h"

const char* const kOrganizations[kOrganizationCount] = {
    "Assembly of God",   "Bible Quiz Fellowship",
    "Missionary Church", "Christian & Missionary Alliance",
    "Churches of God",   "Free Methodist",
    "Nazarene",          "Scholastic Bowl",
    "Wesleyan",          "WBQA"};

namespace {

// Uses the reentrant C calls and gives an empty text when the time cannot be converted.
std::string CtimeText(std::time_t when) {
    std::tm local{};
    char text[64];
    if (localtime_r(&when, &local) == nullptr || asctime_r(&local, text) == nullptr) return "";
    return text;
}

}  // namespace

std::string OrganizationForMainView(const std::string& mainView) {
    for (const char* organization : kOrganizations) {
        // Returns the list's spelling, not the setting's, so that an exact search in the list
        // finds it.
        if (EqualsNoCase(mainView, organization)) return organization;
    }
    return kOrganizations[kNazareneOrganization];
}

std::string InterfaceTypeForSetting(const std::string& setting) {
    std::string type = CanonicalInterfaceType(setting);
    return type.empty() ? kInterfaceTypeKivo : type;
}

std::string SeatTypeLabel(int seatType) {
    if (seatType == 1) return kSeatTypeLabel1;
    if (seatType == 2) return kSeatTypeLabel2;
    return std::string();
}

int SeatTypeFromLabel(const std::string& label) {
    if (EqualsNoCase(label, kSeatTypeLabel1)) return 1;
    if (EqualsNoCase(label, kSeatTypeLabel2)) return 2;
    return 0;
}

std::string UpdateTimeText(const std::string& setting, const char* emptyText, std::time_t now) {
    if (setting.empty()) return emptyText != nullptr ? emptyText : CtimeText(now);
    // Text that does not start with a number reads as 0 and so shows the start of 1970.
    return CtimeText(static_cast<std::time_t>(std::strtoll(setting.c_str(), nullptr, 10)));
}

std::string BuildTimeText() {
    // __DATE__ is "Mmm dd yyyy" and __TIME__ "hh:mm:ss", in the local time of the build.
    static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char* date = __DATE__;
    std::tm built{};
    const char* month = std::strstr(kMonths, std::string(date, 3).c_str());
    // "Mar" is found at offset 6, and 6 / 3 gives month 2, counted from 0.
    built.tm_mon = month != nullptr ? static_cast<int>(month - kMonths) / 3 : 0;
    // A one-digit day is padded with a blank, which atoi skips.
    built.tm_mday = std::atoi(date + 4);
    built.tm_year = std::atoi(date + 7) - 1900;
    const char* time = __TIME__;
    built.tm_hour = std::atoi(time);
    built.tm_min = std::atoi(time + 3);
    built.tm_sec = std::atoi(time + 6);
    // Lets mktime work out whether daylight saving time applied.
    built.tm_isdst = -1;
    std::string text = CtimeText(std::mktime(&built));
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}
