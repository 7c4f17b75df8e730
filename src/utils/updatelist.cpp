/*
 * Parses version texts and picks the first list line that is newer than the program. Each line is
 * read by a cursor that the helpers move forward, and what the cursor has not consumed becomes the
 * entry text.
 */
#include "utils/updatelist.h"

#include <tuple>

#include "weblib/programglobals.h"

namespace {

// Numbers longer than this are held at their first digits, so no value overflows.
constexpr int kMaxDigits = 9;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

long ReadNumber(const std::string& text, size_t& at) {
    long value = 0;
    int digits = 0;
    while (at < text.size() && IsDigit(text[at])) {
        // Digits past the ninth are consumed but not added, so "1234567890" reads as 123456789 and
        // the cursor still ends after the number.
        if (digits++ < kMaxDigits) value = value * 10 + (text[at] - '0');
        ++at;
    }
    return value;
}

void Skip(const std::string& text, size_t& at, bool digits) {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || (digits && IsDigit(text[at]))))
        ++at;
}

}  // namespace

ProgramVersion ParseProgramVersion(const std::string& text, std::string* rest) {
    ProgramVersion version;
    size_t at = 0;
    version.major = ReadNumber(text, at);
    while (at < text.size() && text[at] == '.') ++at;
    version.minor = ReadNumber(text, at);
    Skip(text, at, true);
    if (at < text.size()) version.letter = text[at++];
    version.build = ReadNumber(text, at);
    Skip(text, at, true);
    if (rest != nullptr) *rest = text.substr(at);
    return version;
}

bool IsNewerVersion(const ProgramVersion& a, const ProgramVersion& b) {
    // The cast makes letters compare by codes 0 to 255, whether or not plain char is signed.
    return std::make_tuple(a.major, a.minor, static_cast<unsigned char>(a.letter), a.build) >
           std::make_tuple(b.major, b.minor, static_cast<unsigned char>(b.letter), b.build);
}

std::string ParseUpdateList(const std::string& text) {
    return ParseUpdateList(text, gVersionString);
}

std::string ParseUpdateList(const std::string& text, const std::string& ownVersion) {
    const ProgramVersion own = ParseProgramVersion(ownVersion);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line feed still counts; start then passes the end of the text and
        // stops the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::string entry;
        if (IsNewerVersion(ParseProgramVersion(line, &entry), own)) return entry;
    }
    return std::string();
}

// Without a blank, find gives npos and substr returns the whole entry.
std::string InstallerAddress(const std::string& entry) { return entry.substr(0, entry.find(' ')); }
