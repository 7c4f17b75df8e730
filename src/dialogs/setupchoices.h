#pragma once

// What the set-up dialog shows when it opens, worked out from the settings and the rule set,
// and the texts of its fixed lists. Pure functions; any thread.

#include <ctime>
#include <functional>
#include <string>
#include <vector>

// The organizations of the Organization list, in order; only the Nazarene one is built.
inline constexpr int kOrganizationCount = 10;
extern const char* const kOrganizations[kOrganizationCount];
inline constexpr int kNazareneOrganization = 6;

// The seat types of the seat-type list: "Type 1 Seats" is seat type 1, "Type 2 Seats" type 2.
inline constexpr char kSeatTypeLabel1[] = "Type 1 Seats";
inline constexpr char kSeatTypeLabel2[] = "Type 2 Seats";

// At most this many rules methods are offered.
inline constexpr int kMaxRulesMethods = 24;

// The organization whose name equals the "MainView" setting without regard to case;
// "Nazarene" for any other value.
std::string OrganizationForMainView(const std::string& mainView);

// The rules methods offered and the one shown. nameOf gives the rule set's method names by
// index; the offer holds the names before the first empty one (at most kMaxRulesMethods).
// The one shown is the last offered name equal to the "/RuleMethod" setting without regard
// to case, the first when none is equal, and none (-1) when the setting is empty.
struct RulesMethodChoices {
    std::vector<std::string> names;
    int shown = -1;
};
RulesMethodChoices RulesMethodChoicesFor(const std::function<std::string(int)>& nameOf,
                                         const std::string& ruleMethodSetting);

// The interface type shown for the "/InterfaceType" setting: one of the three type names
// when the setting equals it without regard to case, else "Benchwick USB Kivo".
std::string InterfaceTypeForSetting(const std::string& setting);

// The seat-type list's entry for seat type 1 or 2; "" for any other type.
std::string SeatTypeLabel(int seatType);
// The seat type of an entry (compared without regard to case); 0 for any other text.
int SeatTypeFromLabel(const std::string& label);

// A time of the software update as the Updates page shows it: the setting read as decimal
// seconds since 1970, in the C library's ctime form (local time, ending in a line break).
// An empty setting gives emptyText, or the form of now when emptyText is null.
std::string UpdateTimeText(const std::string& setting, const char* emptyText, std::time_t now);

// When this program was built, in the ctime form without the line break.
std::string BuildTimeText();
