#pragma once

// Making the seat interface of a chosen type in place of the current one.

#include <string>

class SeatInterface;

// The interface types of the settings key "/InterfaceType".
inline constexpr char kInterfaceTypeLpt[] = "Lpt Interface";
inline constexpr char kInterfaceTypeKivo[] = "Benchwick USB Kivo";
inline constexpr char kInterfaceTypeCorvane[] = "USB Corvane";

// For one of the three types (compared without regard to case): stops the current interface,
// waits for its thread and destroys it (StopSeatInterface), then makes the interface of that
// type and installs it as gSeatInterface, so the new interface never meets the old one on a
// device. Returns the new interface. Any other text changes nothing and returns null. Main
// thread only.
SeatInterface* InstallSeatInterface(const std::string& interfaceType);
