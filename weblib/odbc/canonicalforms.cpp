/*
 * Reads UUID, IPv4 and IPv6 texts into digits or numbers and prints them again in one fixed form,
 * so different spellings of a value give the same text. The readers in the unnamed namespace hand
 * back octets or 16-bit words, and the public functions write from those alone. Nothing is written
 * to the caller's canonical string until the whole input has been accepted, so a refused text
 * leaves it as it was.
 */
#include "weblib/odbc/canonicalforms.h"

#include <cstdint>
#include <cstdio>

#include "weblib/odbc/columnhelpers.h"

namespace {

const size_t kUuidDigits = 32;
const size_t kUuidGroups[] = {8, 4, 4, 4, 12};
const int kInet6Words = 8;
const size_t kHexDigitsPerWord = 4;
const unsigned kLargestOctet = 255;

// Four dotted numbers of one to three digits, each at most 255.
bool ReadInet4(std::string_view text, unsigned (&octets)[4]) {
    // Stopping after three digits keeps value at 999 or less, so it cannot overflow; a fourth
    // digit then stands where a dot or the end is due and fails. Leading zeros are read as
    // decimal: "010" gives 10.
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != '.') return false;
            ++at;
        }
        size_t start = at;
        unsigned value = 0;
        while (at < text.size() && at - start < 3 && text[at] >= '0' && text[at] <= '9') {
            value = value * 10 + static_cast<unsigned>(text[at++] - '0');
        }
        if (at == start || value > kLargestOctet) return false;
        octets[i] = value;
    }
    return at == text.size();
}

std::string Inet4Text(unsigned a, unsigned b, unsigned c, unsigned d) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a, b, c, d);
    return text;
}

// Groups of one to four hex digits separated by ":" (the last two groups perhaps one dotted
// address), appended to words; false for anything else or more than room words.
bool ReadGroups(std::string_view text, uint16_t* words, int& count, int room) {
    // An empty side of "::" has no groups and is no error. A whole address that is empty still
    // fails, as its count stays 0.
    if (text.empty()) return true;
    size_t at = 0;
    for (;;) {
        size_t end = text.find(':', at);
        std::string_view group =
            text.substr(at, end == std::string_view::npos ? text.npos : end - at);
        if (end == std::string_view::npos && group.find('.') != std::string_view::npos) {
            unsigned octets[4];
            if (count + 2 > room || !ReadInet4(group, octets)) return false;
            words[count++] = static_cast<uint16_t>(octets[0] << 8 | octets[1]);
            words[count++] = static_cast<uint16_t>(octets[2] << 8 | octets[3]);
            return true;
        }
        // An empty group comes from a leading, trailing or doubled colon. Testing room before the
        // store below keeps count inside the caller's array.
        if (group.empty() || group.size() > kHexDigitsPerWord || count >= room) return false;
        unsigned value = 0;
        for (char c : group) {
            int digit = HexDigit(c);
            if (digit < 0) return false;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        words[count++] = static_cast<uint16_t>(value);
        if (end == std::string_view::npos) return true;
        at = end + 1;
    }
}

}  // namespace

bool CanonicalUuid(std::string_view text, std::string& canonical) {
    std::string digits;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '-') {
            // Only between two digits.
            if (i == 0 || i + 1 == text.size() || text[i + 1] == '-') return false;
            continue;
        }
        int value = HexDigit(text[i]);
        if (value < 0) return false;
        digits += "0123456789abcdef"[value];
    }
    // Hyphens may stand between any two digits, so only the number of digits is left to check; the
    // groups are laid out afresh below.
    if (digits.size() != kUuidDigits) return false;
    canonical.clear();
    size_t at = 0;
    for (size_t group : kUuidGroups) {
        if (at > 0) canonical += '-';
        canonical += digits.substr(at, group);
        at += group;
    }
    return true;
}

bool CanonicalInet4(std::string_view text, std::string& canonical) {
    unsigned octets[4];
    if (!ReadInet4(text, octets)) return false;
    canonical = Inet4Text(octets[0], octets[1], octets[2], octets[3]);
    return true;
}

bool CanonicalInet6(std::string_view text, std::string& canonical) {
    uint16_t words[kInet6Words] = {};
    size_t gap = text.find("::");
    if (gap == std::string_view::npos) {
        int count = 0;
        if (!ReadGroups(text, words, count, kInet6Words) || count != kInet6Words) return false;
    } else {
        std::string_view head = text.substr(0, gap);
        std::string_view tail = text.substr(gap + 2);
        if (tail.find("::") != std::string_view::npos) return false;
        uint16_t tailWords[kInet6Words] = {};
        int headCount = 0;
        int tailCount = 0;
        // The gap stands for one zero group at least.
        if (!ReadGroups(head, words, headCount, kInet6Words - 1) ||
            head.find('.') != std::string_view::npos ||
            !ReadGroups(tail, tailWords, tailCount, kInet6Words - 1 - headCount)) {
            return false;
        }
        // The tail is set against the right end and the words between stay zero: "1::2" gives
        // words[0] = 1 and words[7] = 2. Both sides together hold at most seven words, so they
        // cannot overlap.
        for (int i = 0; i < tailCount; ++i) words[kInet6Words - tailCount + i] = tailWords[i];
    }

    // The longest run of zero groups; the first of runs as long.
    int gapAt = -1;
    int gapLength = 0;
    for (int i = 0; i < kInet6Words;) {
        if (words[i] != 0) {
            ++i;
            continue;
        }
        int start = i;
        while (i < kInet6Words && words[i] == 0) ++i;
        if (i - start > gapLength) {
            gapAt = start;
            gapLength = i - start;
        }
    }
    canonical.clear();
    for (int i = 0; i < kInet6Words; ++i) {
        if (i == gapAt) {
            // A group before the gap has already written its own colon, so one more makes "1::".
            // At the very start both are needed.
            canonical += i == 0 ? "::" : ":";
            i += gapLength - 1;
            continue;
        }
        bool compatible = gapAt == 0 && gapLength == 6;
        bool mapped = gapAt == 0 && gapLength == 5 && words[5] == 0xffff;
        if (i == 6 && (compatible || mapped)) {
            canonical += Inet4Text(words[6] >> 8, words[6] & 0xff, words[7] >> 8, words[7] & 0xff);
            return true;
        }
        char group[8];
        std::snprintf(group, sizeof group, "%x", static_cast<unsigned>(words[i]));
        canonical += group;
        if (i + 1 < kInet6Words) canonical += ':';
    }
    return true;
}
