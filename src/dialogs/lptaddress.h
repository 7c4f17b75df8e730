#pragma once

// The parallel port's base address as the parallel-port options dialog reads, steps, checks
// and shows it. Pure functions; any thread.
//
// The settings file keeps the address in decimal ("/LptIOAddress"); the dialog shows and reads
// it in hexadecimal with a leading "0x".

#include <string>

// The address shown when the setting is missing or unusable (0x378).
inline constexpr long kDefaultLptAddress = 888;

// Reads a typed address: optional blanks, "0x", then hexadecimal digits in either case
// (" 0x3BC" is 956). False for any other form, such as a plain decimal number or an empty
// text.
bool ParseLptAddress(const std::string& text, long* value);

// The address the dialog opens with: the setting read as a decimal number, or
// kDefaultLptAddress when that is not a usable address (IsUsableLptAddress).
long LptAddressFromSetting(const std::string& setting);

// The up arrow: the typed address plus 8 (an unreadable text counts as 880, so it steps to
// 0x378); above 0xffff it wraps to 0.
long LptAddressStepUp(const std::string& text);
// The down arrow: the typed address less 8 (an unreadable text counts as 896, so it steps to
// 0x378); below 0 it wraps to 0xfff8.
long LptAddressStepDown(const std::string& text);

// Whether the parallel-port interface can use the address: from 1 up to the last base whose
// status and control registers (base + 1, base + 2) are ports too (0xfffd).
bool IsUsableLptAddress(long value);

// "0x" and the lower-case hexadecimal digits.
std::string FormatLptAddress(long value);
