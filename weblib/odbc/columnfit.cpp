/*
 * Decides whether a column would give a value back as it was sent, and says why when it would not.
 * The constructor turns the column's ODBC description and declared type into settings;
 * readDeclared adds what only the declared type tells, such as ENUM members or a UUID form. fits
 * then picks one check: sqliteKeeps for SQLite, which stores by affinity, and otherwise one for
 * the kind of value. The checks fill reason only when they return false. The helpers in the
 * unnamed namespace parse dates, times, integers and member lists for them.
 */
#include "weblib/odbc/columnfit.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "weblib/misc.h"
#include "weblib/odbc/canonicalforms.h"
#include "weblib/odbc/fielddata.h"

namespace {

// The longest time a MySQL-family TIME column holds, in hours (838:59:59).
const unsigned long kMySqlTimeHours = 838;
// Every kind of time stamp keeps at most nanoseconds.
const int kFractionDigits = 9;
// The years a MySQL-family YEAR column holds besides 0.
const int64_t kFirstYear = 1901;
const int64_t kLastYear = 2155;
// The width SQLite's driver describes a text column with when its declared type gives none.
const SQLULEN kSqliteDefaultWidth = 255;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A date, a time of day or a time span, and a date and time, as texts carry them:
// "YYYY-MM-DD", "[-]H:MM:SS[.fraction]" (hours of any length) and "YYYY-MM-DD HH:MM:SS[.f]"
// (or with "T"). Blanks around are allowed.
struct Moment {
    bool hasDate = false;
    bool hasTime = false;
    bool negative = false;
    unsigned year = 0;
    unsigned month = 0;
    unsigned day = 0;
    unsigned long hours = 0;
    unsigned minute = 0;
    unsigned second = 0;
    std::string fraction;  // the second's fraction without trailing zeros; "" for none or 0
};

// Leaves at behind the digits read. A count of 0 takes as many as there are, but at least one; any
// other count must be met exactly. Further digits stay unread: with a count of 2, "123" gives 12.
bool ReadDigits(const std::string& text, size_t& at, size_t count, unsigned long& out) {
    size_t start = at;
    out = 0;
    while (at < text.size() && IsDigit(text[at]) && (count == 0 || at - start < count)) {
        // Tested before each new digit: at most 100000000 goes into the step, so out ends at
        // 1000000009 or less and fits even a 32-bit unsigned long.
        if (out > 100000000UL) return false;
        out = out * 10 + static_cast<unsigned long>(text[at] - '0');
        ++at;
    }
    return count == 0 ? at > start : at - start == count;
}

bool Expect(const std::string& text, size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

// Leaves at behind the time; the caller decides whether more text may follow. Minutes and seconds
// are not held to 59 here, so "10:75:00" passes and is refused later by CanonicalTime or
// stampFits.
bool ReadTime(const std::string& text, size_t& at, Moment& moment) {
    moment.hasTime = true;
    if (at < text.size() && text[at] == '-') {
        moment.negative = true;
        ++at;
    }
    unsigned long hours = 0;
    unsigned long minute = 0;
    unsigned long second = 0;
    if (!ReadDigits(text, at, 0, hours) || !Expect(text, at, ':') ||
        !ReadDigits(text, at, 2, minute) || !Expect(text, at, ':') ||
        !ReadDigits(text, at, 2, second)) {
        return false;
    }
    moment.hours = hours;
    moment.minute = static_cast<unsigned>(minute);
    moment.second = static_cast<unsigned>(second);
    if (at < text.size() && text[at] == '.') {
        ++at;
        size_t start = at;
        // Counts the digits up to the last one that is not 0: ".1200" gives "12" and ".000" gives
        // "". The length of fraction is thus the number of digits a column must keep.
        size_t last = 0;
        while (at < text.size() && IsDigit(text[at])) {
            if (text[at] != '0') last = at - start + 1;
            ++at;
        }
        if (at == start) return false;
        moment.fraction = text.substr(start, last);
    }
    return true;
}

bool ParseMoment(const std::string& original, Moment& moment) {
    size_t first = original.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    std::string text = original.substr(first, original.find_last_not_of(' ') - first + 1);
    size_t at = 0;
    // The search starts at 1 to pass over the sign of a negative time. A dash before the first
    // colon marks a date: in "2024-01-02 10:00:00" they stand at 4 and 13.
    size_t dash = text.find('-', 1);
    size_t colon = text.find(':');
    if (dash != std::string::npos && (colon == std::string::npos || dash < colon)) {
        unsigned long year = 0;
        unsigned long month = 0;
        unsigned long day = 0;
        if (!ReadDigits(text, at, 4, year) || !Expect(text, at, '-') ||
            !ReadDigits(text, at, 2, month) || !Expect(text, at, '-') ||
            !ReadDigits(text, at, 2, day)) {
            return false;
        }
        moment.hasDate = true;
        moment.year = static_cast<unsigned>(year);
        moment.month = static_cast<unsigned>(month);
        moment.day = static_cast<unsigned>(day);
        if (at == text.size()) return true;
        if (text[at] != ' ' && text[at] != 'T') return false;
        ++at;
        if (at < text.size() && text[at] == '-') return false;
    }
    return ReadTime(text, at, moment) && at == text.size();
}

bool IsLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month is tested before it indexes kDays. Year 0 is refused, and with it "0000-00-00".
bool IsCalendarDate(const Moment& m) {
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m.year < 1 || m.month < 1 || m.month > 12 || m.day < 1) return false;
    unsigned days = kDays[m.month - 1] + (m.month == 2 && IsLeapYear(m.year) ? 1 : 0);
    return m.day <= days;
}

// Whether text is an integer exactly as a database writes one back: optional "-", no
// leading zero, no blank, within 64 bits.
bool IsWrittenInteger(const std::string& text) {
    // Counts the characters after a sign. Nineteen digits are enough for 9223372036854775807;
    // whether a number of that length is within 64 bits is left to toWhole. "0" passes, "-0" and
    // "007" do not.
    size_t digits = text.size() - (!text.empty() && text[0] == '-' ? 1 : 0);
    if (digits == 0 || digits > 19) return false;
    const char* start = text.c_str() + text.size() - digits;
    if (start[0] == '0' && (digits > 1 || text[0] == '-')) return false;
    for (size_t i = 0; i < digits; ++i) {
        if (!IsDigit(start[i])) return false;
    }
    int64_t whole = 0;
    return ExactValue::Text(text).toWhole(whole);
}

// The members of an ENUM or SET as its declared type writes them, from just after its "(":
// quoted, a quote inside doubled, separated by commas. false for any other text (a backslash
// escape among them, whose reading depends on the server's modes, included).
bool ReadMembers(const std::string& text, size_t at, std::vector<std::string>& members) {
    // Each turn reads one quoted member: 'it''s' gives it's. Text after the closing ")" is not
    // looked at. On false, members may already hold the first few, so the caller has to drop them.
    for (;;) {
        if (!Expect(text, at, '\'')) return false;
        std::string member;
        for (;;) {
            if (at >= text.size() || text[at] == '\\') return false;
            if (text[at] == '\'') {
                if (at + 1 < text.size() && text[at + 1] == '\'') {
                    member += '\'';
                    at += 2;
                    continue;
                }
                ++at;
                break;
            }
            member += text[at++];
        }
        members.push_back(member);
        if (Expect(text, at, ')')) return true;
        if (!Expect(text, at, ',')) return false;
    }
}

// The shortest text that reads back as the same 4-byte float.
std::string ShortestFloatText(float value) {
    // digitsFit counts these digits: 0.1f gives "0.1", with one fraction digit, where the same
    // value widened to a double would show 0.10000000149011612.
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace

// Hours are not padded and the fraction loses its trailing zeros: "08:05:00.50" becomes
// "8:05:00.5". A text with a date is refused, and canonical is left alone on false. Zero drops its
// sign, so "-0:00:00" gives "0:00:00".
bool CanonicalTime(const std::string& text, std::string& canonical) {
    Moment moment;
    if (!ParseMoment(text, moment) || moment.hasDate || moment.minute > 59 || moment.second > 59) {
        return false;
    }
    bool zero =
        moment.hours == 0 && moment.minute == 0 && moment.second == 0 && moment.fraction.empty();
    canonical = FormatText("%s%lu:%02u:%02u", moment.negative && !zero ? "-" : "", moment.hours,
                           moment.minute, moment.second);
    if (!moment.fraction.empty()) canonical += "." + moment.fraction;
    return true;
}

bool IsMySqlFamily(const std::string& dbms) {
    return strcasecmp(dbms.c_str(), "MySQL") == 0 || strcasecmp(dbms.c_str(), "MariaDB") == 0;
}

bool IsSqlite(const std::string& dbms) { return strcasecmp(dbms.c_str(), "SQLite") == 0; }

// A width equal to the driver's default is taken as no width, since it says nothing about how long
// the texts are. A column really declared with 255 looks the same here and is treated alike.
size_t TextBufferBytes(const FieldData& column, const std::string& dbms) {
    if (IsSqlite(dbms) && KindOfSqlType(column.sqltype) == ValueKind::kText &&
        column.precision == kSqliteDefaultWidth) {
        FieldData unsized = column;
        unsized.precision = 0;
        return TextBufferBytes(unsized);
    }
    return TextBufferBytes(column);
}

// affinity_ is worked out from sqlite_, so sqlite_ has to be declared before it in the class:
// members are initialised in that order, not in the order of this list.
ColumnFit::ColumnFit(const FieldData& destination, const std::string& dbms,
                     const std::optional<std::string>& declared)
    : kind_(KindOfSqlType(destination.sqltype)),
      sqlite_(IsSqlite(dbms)),
      mysqlFamily_(IsMySqlFamily(dbms)),
      // SQLite's driver names the type of a column without one "varchar".
      affinity_(AffinityOf(sqlite_ && declared ? *declared : destination.typeName)),
      sqltype_(destination.sqltype),
      precision_(destination.precision),
      scale_(destination.scale),
      unsigned_(destination.unsignedNumber),
      wholeCType_(WholeCType(destination)) {
    if (!sqlite_ && declared) readDeclared(*declared);
}

void ColumnFit::readDeclared(const std::string& declared) {
    size_t start = declared.find_first_not_of(' ');
    if (start == std::string::npos) return;
    // type begins at the first character that is not blank, so a position in it is start less than
    // in declared: for " ENUM('A')" start is 1, open is 4, and the members begin at 6.
    std::string type = ToLowerCopy(declared.substr(start));
    auto startsWith = [&](const char* word) { return type.rfind(word, 0) == 0; };
    size_t open = type.find('(');
    if (kind_ == ValueKind::kWhole && startsWith("year")) {
        year_ = true;
    } else if (kind_ == ValueKind::kText && (startsWith("enum(") || startsWith("set("))) {
        members_ = startsWith("enum(") ? Members::kEnum : Members::kSet;
        // The members keep their letter case: a value must be one of them byte for byte.
        if (!ReadMembers(declared, start + open + 1, memberList_)) {
            // An unreadable list makes memberFits refuse every value, rather than compare with a
            // list that may be cut short.
            members_ = Members::kUnknown;
            memberList_.clear();
        }
    } else if (kind_ == ValueKind::kText && startsWith("uuid")) {
        form_ = Form::kUuid;
    } else if (kind_ == ValueKind::kText && startsWith("inet6")) {
        form_ = Form::kInet6;
    } else if (kind_ == ValueKind::kText && startsWith("inet4")) {
        form_ = Form::kInet4;
    } else if (kind_ == ValueKind::kReal && open != std::string::npos &&
               (startsWith("double") || startsWith("float") || startsWith("real"))) {
        // "(M,D)" rounds to D digits; "float(p)" only chooses the width.
        size_t at = open + 1;
        // "double(10,2)" gives 10 and 2. "float(24)" fails at the missing comma and sets no limit,
        // so realFits makes no digit check.
        unsigned long precision = 0;
        unsigned long scale = 0;
        if (ReadDigits(type, at, 0, precision) && Expect(type, at, ',') &&
            ReadDigits(type, at, 0, scale) && Expect(type, at, ')') && scale <= precision) {
            realPrecision_ = precision;
            realScale_ = static_cast<int>(scale);
        }
    }
}

// The first match wins, whatever else the name holds: "FLOATING POINT" has "INT" in it and gets
// integer affinity. "DECIMAL(10,2)" matches nothing and ends as numeric.
ColumnFit::Affinity ColumnFit::AffinityOf(const std::string& declaredType) {
    // SQLite's own rules, in its order.
    std::string type = declaredType;
    ToUpper(type);
    auto has = [&](const char* part) { return type.find(part) != std::string::npos; };
    if (has("INT")) return Affinity::kInteger;
    if (has("CHAR") || has("CLOB") || has("TEXT")) return Affinity::kText;
    if (has("BLOB") || type.empty()) return Affinity::kBlob;
    if (has("REAL") || has("FLOA") || has("DOUB")) return Affinity::kReal;
    return Affinity::kNumeric;
}

// data must be laid out for the column's kind: eight bytes of integer or double, or length bytes
// of text. length has to be a real byte count, as a negative indicator would turn into a huge
// size. Only the SQLite check uses number.
bool ColumnFit::fits(const void* data, SQLLEN length, bool number, std::string& reason) const {
    if (sqlite_) return sqliteKeeps(data, length, number, reason);
    switch (kind_) {
        case ValueKind::kWhole: {
            // An unsigned BIGINT holds every value its carrier can.
            if (wholeCType_ == SQL_C_UBIGINT) return true;
            // Copied, because reading through a cast pointer would need data to be aligned. The
            // carrier is 64 bits wide even for a TINYINT; wholeFits applies the column's own
            // range.
            int64_t whole = 0;
            std::memcpy(&whole, data, sizeof whole);
            return wholeFits(whole, reason);
        }
        case ValueKind::kReal: {
            double real = 0;
            std::memcpy(&real, data, sizeof real);
            return realFits(real, reason);
        }
        case ValueKind::kDecimal:
            return decimalFits(std::string(static_cast<const char*>(data), length), reason);
        case ValueKind::kStamp:
            return stampFits(std::string(static_cast<const char*>(data), length), reason);
        case ValueKind::kText:
            if (members_ != Members::kNone) {
                return memberFits(
                    std::string_view(static_cast<const char*>(data), static_cast<size_t>(length)),
                    reason);
            }
            if (form_ != Form::kNone) {
                return formFits(
                    std::string_view(static_cast<const char*>(data), static_cast<size_t>(length)),
                    reason);
            }
            return textFits(static_cast<const char*>(data), static_cast<size_t>(length), reason);
        default:
            return true;
    }
}

bool ColumnFit::memberFits(std::string_view text, std::string& reason) const {
    if (members_ == Members::kUnknown) {
        reason = "the column's members could not be read";
        return false;
    }
    // Views into the value: this runs for every value of the column.
    auto index = [&](std::string_view item) {
        auto found = std::find(memberList_.begin(), memberList_.end(), item);
        return found == memberList_.end() ? -1 : static_cast<long>(found - memberList_.begin());
    };
    if (members_ == Members::kEnum) {
        if (index(text) >= 0) return true;
        reason = "is not one of the column's members";
        return false;
    }
    // A SET stores its members once each, in their declared order: only such a list comes
    // back as it was sent.
    long last = -1;
    // An empty text is the empty set and passes. With members a, b, c the text "a,c" gives 0 and 2
    // and passes, while "c,a" and "a,a" fail because the place does not rise. An unknown item
    // gives -1 and fails even as the first, since last starts there. After a trailing comma one
    // more turn runs and looks up an empty item.
    for (size_t at = 0; !text.empty() && at <= text.size();) {
        size_t comma = text.find(',', at);
        if (comma == std::string_view::npos) comma = text.size();
        long i = index(text.substr(at, comma - at));
        if (i <= last) {
            reason = "is not a list of the column's members in their order";
            return false;
        }
        last = i;
        at = comma + 1;
    }
    return true;
}

// Called only with a form set, so the last branch stands for INET4. A valid text can still be
// refused: "0:0:0:0:0:0:0:1" would come back as "::1".
bool ColumnFit::formFits(std::string_view text, std::string& reason) const {
    std::string canonical;
    bool read = form_ == Form::kUuid    ? CanonicalUuid(text, canonical)
                : form_ == Form::kInet6 ? CanonicalInet6(text, canonical)
                                        : CanonicalInet4(text, canonical);
    if (!read) {
        reason = "is not a value of the column's type";
        return false;
    }
    if (canonical == text) return true;
    reason = "would read back as " + canonical;
    return false;
}

bool ColumnFit::sqliteKeeps(const void* data, SQLLEN length, bool number,
                            std::string& reason) const {
    // Whole numbers and doubles are bound as such and kept as such (a whole double of a
    // numeric column becomes the same integer).
    if (kind_ == ValueKind::kWhole || kind_ == ValueKind::kReal) return true;
    if (affinity_ == Affinity::kText || affinity_ == Affinity::kBlob) return true;
    // Numeric affinity: a text that reads as a number is stored as that number.
    std::string text(static_cast<const char*>(data), length);
    std::string canonical;
    // A text such as "abc" is no number and stays text even in a numeric column.
    if (!CanonicalDecimal(text, canonical)) return true;
    // Sent as text, "12" is stored as an integer and reads back the same, but "012" would come
    // back as "12" and "1.50" as "1.5". Under real affinity even "12" becomes 12.0, so no numeric
    // text passes there.
    if (!number) {
        // A text must come back as the same text.
        if (affinity_ != Affinity::kReal && IsWrittenInteger(text)) return true;
        reason = "would be stored as a number, not as this text";
        return false;
    }
    ExactValue value = ExactValue::Text(text);
    int64_t whole = 0;
    double real = 0;
    // For a number only the value has to survive, not its spelling. The integer is tried first
    // because it holds values no double does, such as 9007199254740993; real affinity stores
    // doubles and skips it.
    if (affinity_ != Affinity::kReal && value.toWhole(whole)) return true;
    if (value.toReal(real)) return true;
    reason = "would lose digits: the column keeps it as a double";
    return false;
}

bool ColumnFit::wholeFits(int64_t value, std::string& reason) const {
    int64_t low = INT64_MIN;
    int64_t high = INT64_MAX;
    switch (sqltype_) {
        case SQL_BIT:
            low = 0;
            high = 1;
            break;
        case SQL_TINYINT:
            low = unsigned_ ? 0 : INT8_MIN;
            high = unsigned_ ? UINT8_MAX : INT8_MAX;
            break;
        case SQL_SMALLINT:
            low = unsigned_ ? 0 : INT16_MIN;
            high = unsigned_ ? UINT16_MAX : INT16_MAX;
            break;
        case SQL_INTEGER:
            low = unsigned_ ? 0 : INT32_MIN;
            high = unsigned_ ? static_cast<int64_t>(UINT32_MAX) : INT32_MAX;
            break;
        // BIGINT and types not named above keep the 64-bit limits; when unsigned, only negatives
        // are shut out.
        default:
            if (unsigned_) low = 0;
            break;
    }
    if (value < low || value > high) {
        reason = FormatText("is outside the column's range %lld to %lld",
                            static_cast<long long>(low), static_cast<long long>(high));
        return false;
    }
    // YEAR reads 1 to 99 as years of this century or the last and refuses the rest.
    if (year_ && value != 0 && (value < kFirstYear || value > kLastYear)) {
        // A two-digit year passes the range check but changes when stored: 70 would come back as
        // 1970.
        reason = "is not a year the column keeps as it is (0, or 1901 to 2155)";
        return false;
    }
    return true;
}

bool ColumnFit::realFits(double value, std::string& reason) const {
    // A REAL, or a FLOAT of at most 24 bits, is a 4-byte float.
    bool single =
        sqltype_ == SQL_REAL || (sqltype_ == SQL_FLOAT && precision_ > 0 && precision_ <= 24);
    // isfinite is false for NaN too, so that is refused here as well.
    if (!std::isfinite(value)) {
        reason = "is an infinity, which the column does not hold";
        return false;
    }
    float narrow = static_cast<float>(value);
    // Narrowing and widening again must give the same value: 0.5 passes, but the double 0.1 comes
    // back as 0.10000000149011612.
    if (single && (!std::isfinite(narrow) || static_cast<double>(narrow) != value)) {
        reason = "cannot be held exactly by the column's 4-byte float";
        return false;
    }
    // 0 means that no "(M,D)" was declared. Otherwise 1.25 passes for (5,2) and 1.255 does not. A
    // 4-byte column uses the float's shortest text, as the widened value's extra digits would
    // count against D.
    if (realPrecision_ == 0) return true;
    // Rounded to D digits, a value with no more of them is itself again.
    return digitsFit(single ? ShortestFloatText(narrow) : ShortestText(value), realPrecision_,
                     realScale_, reason);
}

bool ColumnFit::decimalFits(const std::string& text, std::string& reason) const {
    return digitsFit(text, precision_, scale_, reason);
}

// Shared by DECIMAL columns and reals declared with "(M,D)". The counting relies on canonical
// being an optional "-", digits without a point and perhaps an exponent. "125e-1" has 3 digits and
// exponent -1, so 1 fraction digit and 2 before the point; "5e-3" has 3 and 0, "12e3" has 0 and 5.
bool ColumnFit::digitsFit(const std::string& text, size_t precision, int scale,
                          std::string& reason) const {
    std::string canonical;
    if (!CanonicalDecimal(text, canonical)) {
        reason = "is not a number";
        return false;
    }
    bool negative = canonical[0] == '-';
    if (negative && unsigned_) {
        reason = "is negative; the column keeps no sign";
        return false;
    }
    // A precision of 0 sets no limit on digits; only the number form and the sign are checked
    // then.
    if (precision == 0) return true;
    size_t e = canonical.find('e');
    long exponent = e == std::string::npos ? 0 : std::atol(canonical.c_str() + e + 1);
    long digits =
        static_cast<long>((e == std::string::npos ? canonical.size() : e) - (negative ? 1 : 0));
    // Zero needs no digit before the point; counted as one, it would be refused by a DECIMAL(2,2).
    if (canonical == "0") digits = 0;
    long fraction = exponent < 0 ? -exponent : 0;
    long whole = digits + exponent > 0 ? digits + exponent : 0;
    if (fraction > scale) {
        reason = FormatText("has %ld fraction digits; the column keeps %d", fraction, scale);
        return false;
    }
    // DECIMAL(5,2) leaves 3 digits before the point: 999.99 fits and 1000 does not, although it
    // has fewer than 5 digits.
    long wholeRoom = static_cast<long>(precision) - scale;
    if (whole > wholeRoom) {
        reason =
            FormatText("has %ld digits before the point; the column keeps %ld", whole, wholeRoom);
        return false;
    }
    return true;
}

bool ColumnFit::stampFits(const std::string& text, std::string& reason) const {
    Moment moment;
    if (!ParseMoment(text, moment)) {
        reason = "is not a date or time";
        return false;
    }
    // Skipped for a bare time, whose year, month and day are still 0 and would be refused.
    if (moment.hasDate && !IsCalendarDate(moment)) {
        reason = "is not a date of the calendar";
        return false;
    }
    bool time = IsTimeType(sqltype_);
    bool date = sqltype_ == SQL_DATE || sqltype_ == SQL_TYPE_DATE;
    if (time) {
        // A MySQL-family TIME is a span that can be negative and reach 838 hours; elsewhere it is
        // a time of day without a sign, up to hour 23.
        unsigned long hours = mysqlFamily_ ? kMySqlTimeHours : 23;
        if (moment.hasDate || (moment.negative && !mysqlFamily_) || moment.hours > hours ||
            moment.minute > 59 || moment.second > 59) {
            reason = "is not a time the column holds";
            return false;
        }
    } else {
        if (!moment.hasDate || moment.negative || moment.hours > 23 || moment.minute > 59 ||
            moment.second > 59) {
            reason = "is not a date and time the column holds";
            return false;
        }
        // A DATE column takes "2024-01-02 00:00:00", since dropping midnight loses nothing.
        if (date && (moment.hours != 0 || moment.minute != 0 || moment.second != 0 ||
                     !moment.fraction.empty())) {
            reason = "has a time of day; the column keeps the date";
            return false;
        }
    }
    int keeps = scale_ < 0 ? 0 : (scale_ > kFractionDigits ? kFractionDigits : scale_);
    int digits = static_cast<int>(moment.fraction.size());
    // Trailing zeros are already gone from fraction, so ".500000" needs one digit, not six. A DATE
    // column is left out, as the check above has refused any fraction.
    if (!date && digits > keeps) {
        reason =
            FormatText("has %d fraction digits of a second; the column keeps %d", digits, keeps);
        return false;
    }
    return true;
}

bool ColumnFit::textFits(const char* text, size_t length, std::string& reason) const {
    // A UTF-8 character takes at least one byte: only a longer text needs counting.
    if (precision_ == 0 || length <= precision_) return true;
    // Counts the bytes that begin a character; those of the form 10xxxxxx continue one. With a
    // width of 3, "été" has 5 bytes, so it is counted, gives 3 and fits.
    size_t characters = 0;
    for (size_t i = 0; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++characters;
    }
    if (characters <= precision_) return true;
    reason = FormatText("is %zu characters long; the column keeps %zu", characters, precision_);
    return false;
}
