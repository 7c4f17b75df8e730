#pragma once

// Making the seat interface of a chosen type in place of the current one.

#include <string>

class SeatInterface;

// The interface types of the settings key "/InterfaceType".
inline constexpr char kInterfaceTypeLpt[] = "Lpt Interface";
inline constexpr char kInterfaceTypeKivo[] = "Benchwick USB Kivo";
inline constexpr char kInterfaceTypeCorvane[] = "USB Corvane";

// The type name as written above for one of the three types (compared without regard to
// case); "" for any other text.
std::string CanonicalInterfaceType(const std::string& interfaceType);

// For one of the three types (compared without regard to case): stops the current interface,
// waits for its thread and destroys it (StopSeatInterface), then makes the interface of that
// type and installs it as gSeatInterface, so the new interface never meets the old one on a
// device. Returns the new interface. Any other text changes nothing and returns null. Main
// thread only.
SeatInterface* InstallSeatInterface(const std::string& interfaceType);

// Like InstallSeatInterface, except that a current interface that is already of that type is
// kept and returned: its settings (seat type, dropped seats, the parallel port's address) are
// those an interface made now would read, since every dialog that changes one of them stores
// it and passes it to the current interface at once. So at most one interface and one seat
// thread exist, and a seat box keeps its link when nothing changed. Main thread only.
SeatInterface* SwitchSeatInterface(const std::string& interfaceType);

// Makes the interface of one of the three types, given its name as written above; owned by
// the caller. Tests install one that makes stand-ins; null restores the real classes.
using SeatInterfaceMaker = SeatInterface* (*)(const std::string& interfaceType);
void SetSeatInterfaceMaker(SeatInterfaceMaker maker);
