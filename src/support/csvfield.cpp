#include "support/csvfield.h"

namespace {

constexpr unsigned char kNoBreak = 0xa0;
constexpr unsigned char kNoBreakLead = 0xc2;

unsigned char At(const std::string& text, size_t i) { return static_cast<unsigned char>(text[i]); }

// The length of the no-break space that starts at i, 0 when there is none.
size_t NoBreakAt(const std::string& text, size_t i) {
    if (i >= text.size()) return 0;
    if (At(text, i) == kNoBreakLead && i + 1 < text.size() && At(text, i + 1) == kNoBreak) {
        return 2;
    }
    return At(text, i) == kNoBreak ? 1 : 0;
}

// The length of the no-break space that ends just before end, 0 when there is none.
size_t NoBreakBefore(const std::string& text, size_t end) {
    if (end == 0 || At(text, end - 1) != kNoBreak) return 0;
    if (end >= 2 && At(text, end - 2) == kNoBreakLead) return 2;
    // A0 behind another byte above 127 finishes some other UTF-8 character ("à" is C3 A0).
    if (end >= 2 && At(text, end - 2) >= 0x80) return 0;
    return 1;
}

std::string TrimField(const std::string& field) {
    size_t begin = 0;
    size_t end = field.size();
    for (;;) {
        if (begin < end && field[begin] == ' ') {
            ++begin;
        } else if (size_t n = NoBreakAt(field, begin); n > 0 && begin + n <= end) {
            begin += n;
        } else {
            break;
        }
    }
    for (;;) {
        if (end > begin && field[end - 1] == ' ') {
            --end;
        } else if (size_t n = NoBreakBefore(field, end); n > 0 && end - n >= begin) {
            end -= n;
        } else {
            break;
        }
    }
    return field.substr(begin, end - begin);
}

void Keep(std::string& field, char c) {
    if (field.size() < kMaxCsvFieldLength) field.push_back(c);
}

// Reads the field that starts at pos (the skipped blanks before it included) into field and
// moves pos past it and its separator. True when the line goes on after it.
bool ReadField(const std::string& line, size_t& pos, char separator, char quote,
               std::string& field) {
    const size_t length = line.size();
    for (;;) {
        if (pos < length && (line[pos] == ' ' || line[pos] == '\r' || line[pos] == '\n')) {
            ++pos;
        } else if (size_t n = NoBreakAt(line, pos)) {
            pos += n;
        } else {
            break;
        }
    }
    field.clear();
    if (pos < length && line[pos] == quote) {
        ++pos;
        while (pos < length) {
            if (line[pos] == quote) {
                if (pos + 1 < length && line[pos + 1] == quote) {
                    Keep(field, quote);
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            Keep(field, line[pos++]);
        }
        for (;;) {
            if (pos < length && line[pos] == ' ') {
                ++pos;
            } else if (size_t n = NoBreakAt(line, pos)) {
                pos += n;
            } else {
                break;
            }
        }
        if (pos < length && line[pos] == separator) ++pos;
        return pos < length;
    }
    while (pos < length && line[pos] != separator) Keep(field, line[pos++]);
    if (pos < length) ++pos;
    return pos < length;
}

}  // namespace

std::string GetCsvField(const std::string& line, int index, char separator, char quote) {
    if (index < 0) return std::string();
    size_t pos = 0;
    std::string field;
    for (int number = 0;; ++number) {
        const bool more = ReadField(line, pos, separator, quote, field);
        if (number == index) return TrimField(field);
        if (!more) return std::string();
    }
}

int CountCsvFields(const std::string& line, char separator, char quote) {
    size_t pos = 0;
    std::string field;
    int count = 1;
    while (ReadField(line, pos, separator, quote, field)) ++count;
    return count;
}
