/*
 * Converts the address between text and number and steps it by 8, wrapping at both ends of 0 to
 * 0xffff. The step functions preset their value and rely on ParseLptAddress leaving it alone when
 * the text cannot be read.
 */
#include "dialogs/lptaddress.h"

#include <cstdio>
#include <cstdlib>

#include "interfaces/lptinterface.h"

namespace {

constexpr long kStep = 8;
constexpr long kLastPort = 0xffff;
// What an unreadable text counts as before a step, so that either arrow shows the default.
constexpr long kUnreadableBeforeUp = kDefaultLptAddress - kStep;
constexpr long kUnreadableBeforeDown = kDefaultLptAddress + kStep;
// Typed numbers are kept within a range where stepping cannot overflow.
constexpr unsigned long kLargestKept = 0x7fffffff;

}  // namespace

// Reading stops at the first character that is no hexadecimal digit, so "0x378z" gives 888.
bool ParseLptAddress(const std::string& text, long* value) {
    unsigned long read = 0;
    if (std::sscanf(text.c_str(), " 0x%lx", &read) != 1) return false;
    *value = static_cast<long>(read > kLargestKept ? kLargestKept : read);
    return true;
}

// Text without leading digits reads as 0, which is not usable and so gives the default.
long LptAddressFromSetting(const std::string& setting) {
    long value = std::atol(setting.c_str());
    return IsUsableLptAddress(value) ? value : kDefaultLptAddress;
}

long LptAddressStepUp(const std::string& text) {
    long value = kUnreadableBeforeUp;
    ParseLptAddress(text, &value);
    value += kStep;
    return value > kLastPort ? 0 : value;
}

long LptAddressStepDown(const std::string& text) {
    long value = kUnreadableBeforeDown;
    ParseLptAddress(text, &value);
    value -= kStep;
    // Below 0 this gives 0xffff + 1 - 8 = 0xfff8, the last multiple of 8 in range.
    return value < 0 ? kLastPort + 1 - kStep : value;
}

bool IsUsableLptAddress(long value) { return value >= 1 && value <= LptInterface::kLastDataPort; }

std::string FormatLptAddress(long value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}
