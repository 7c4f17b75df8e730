#include "support/emailaddress.h"

#include <cstring>

namespace {

// Bytes that never belong to a stored address: they end, split or quote an address in a
// header or an SMTP command.
bool IsForbidden(unsigned char c) {
    if (c < 0x20 || c == 0x7f || c == ' ') return true;
    return c != '\0' && std::strchr("<>,;:\"()[]\\@", c) != nullptr;
}

bool IsDomainByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c >= 0x80;
}

bool IsValidDomain(const std::string& domain) {
    if (domain.empty()) return false;
    size_t labelLength = 0;
    for (unsigned char c : domain) {
        if (c == '.') {
            if (labelLength == 0) return false;
            labelLength = 0;
        } else if (IsDomainByte(c)) {
            ++labelLength;
        } else {
            return false;
        }
    }
    return labelLength > 0;
}

}  // namespace

bool IsValidEmailAddress(const std::string& address) {
    const size_t at = address.find('@');
    if (at == std::string::npos || at == 0) return false;
    const std::string local = address.substr(0, at);
    for (unsigned char c : local) {
        if (IsForbidden(c)) return false;
    }
    return IsValidDomain(address.substr(at + 1));
}
