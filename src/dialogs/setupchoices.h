#pragma once

// What the set-up dialog shows when it opens, worked out from the settings, and the texts of
// its fixed lists. Pure functions; any thread.

#include <ctime>
#include <string>

// The organizations of the Organization list, in order; only the Nazarene one is built.
inline constexpr int kOrganizationCount = 10;
extern const char* const kOrganizations[kOrganizationCount];
inline constexpr int kNazareneOrganization = 6;

// The seat types of the seat-type list: "Type 1 Seats" is seat type 1, "Type 2 Seats" type 2.
inline constexpr char kSeatTypeLabel1[] = "Type 1 Seats";
inline constexpr char kSeatTypeLabel2[] = "Type 2 Seats";

// The organization whose name equals the "MainView" setting without regard to case;
// "Nazarene" for any other value.
std::string OrganizationForMainView(const std::string& mainView);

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
