/*
 * Carries single column values between ODBC drivers and refuses a conversion that would change
 * one. KindOfSqlType sorts a column by its SQL type, which decides the C type that carries it. A
 * driver's buffer then enters an ExactValue through assign, or through FromTagged when the query
 * was built with TaggedSelectItem. The value leaves as a whole number, a double or text, and false
 * reports that it does not fit. The type member says which of integer, real and bytes counts; the
 * others may hold leftovers of an earlier row.
 */
#include "weblib/odbc/exactvalue.h"

#include <strings.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>

#include "weblib/odbc/columnhelpers.h"
#include "weblib/odbc/fielddata.h"
#include "weblib/odbc/sqlrecord.h"

namespace {

const char kTaggedDbms[] = "SQLite";
const size_t kLongTextBuffer = 131072;
const size_t kBytesPerCharacter = 4;

std::string Trimmed(const std::string& text) {
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return "";
    size_t end = text.find_last_not_of(' ');
    return text.substr(start, end - start + 1);
}

// A double from the whole of text (no blanks, no hex floats, nothing left over).
bool ParseDouble(const std::string& text, double& out) {
    if (text.empty() || text.find_first_of("xXpP") != std::string::npos) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The end check also fails a text with a NUL inside, where strtod stops early. isfinite turns
    // away "inf", "nan" and numbers too large for a double. One too small, such as "1e-400", can
    // pass as 0 and is caught by the comparison in toReal.
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// Reads digits into a number below limit; false when there are none or too many.
bool ReadNumber(const std::string& text, size_t& at, size_t digits, unsigned& out,
                bool exact = true) {
    // at moves past the digits read even when the result is false. The callers ask for at most 9
    // digits, so out stays below 10^9 and cannot overflow.
    size_t start = at;
    out = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < digits) {
        out = out * 10 + (text[at] - '0');
        ++at;
    }
    return exact ? at - start == digits : at > start;
}

bool Expect(const std::string& text, size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

bool ParseTime(const std::string& text, size_t& at, TIMESTAMP_STRUCT& stamp) {
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
    if (!ReadNumber(text, at, 2, hour) || !Expect(text, at, ':') ||
        !ReadNumber(text, at, 2, minute) || !Expect(text, at, ':') ||
        !ReadNumber(text, at, 2, second) || hour > 23 || minute > 59 || second > 60) {
        return false;
    }
    stamp.hour = hour;
    stamp.minute = minute;
    stamp.second = second;
    if (at < text.size() && text[at] == '.') {
        ++at;
        size_t start = at;
        unsigned fraction = 0;
        // One to nine digits will do here, hence exact is false. A tenth digit stays unread and
        // makes ParseTimestamp fail, because at is then short of the end.
        if (!ReadNumber(text, at, 9, fraction, false)) return false;
        // Scales to nanoseconds: ".5" reads as 5 with one digit, and eight more factors of ten
        // make it 500000000.
        for (size_t digits = at - start; digits < 9; ++digits) fraction *= 10;
        stamp.fraction = fraction;
    }
    return true;
}

// The digits of a decimal text that is a whole number ("-12", "15e1" -> "150"), at most 20
// of them; false for a fraction, a text that is no number and longer numbers.
bool WholeDigits(const std::string& text, std::string& digits) {
    std::string canonical;
    if (!CanonicalDecimal(text, canonical)) return false;
    size_t e = canonical.find('e');
    digits = canonical.substr(0, e);
    if (e != std::string::npos) {
        int exponent = std::atoi(canonical.c_str() + e + 1);
        // Canonical digits end in no zero, so a negative exponent means a real fraction. More than
        // 20 zeros after a nonzero digit is beyond 2^64 in any case, and the limit keeps a text
        // such as "1e999999999" from growing a huge string.
        if (exponent < 0 || exponent > 20) return false;
        digits.append(exponent, '0');
    }
    return true;
}

// The value as a whole number of type T (int64_t or uint64_t): integers, reals without
// fraction and decimal texts without fraction, in T's range.
template <typename T>
bool WholeOf(const ExactValue& value, T& out) {
    // 2^63 or 2^64, the first double beyond T's range; every whole double below it converts.
    const double beyond = std::ldexp(1.0, std::numeric_limits<T>::digits);
    const double lowest = static_cast<double>(std::numeric_limits<T>::min());
    switch (value.type) {
        case ExactValue::kInteger:
            if (std::is_unsigned_v<T> && value.integer < 0) return false;
            out = static_cast<T>(value.integer);
            return true;
        case ExactValue::kReal:
            // Casting a double outside T's range is undefined, so the range is checked first. The
            // upper test is >= because 2^63 is a double but no int64_t, while -2^63 is both.
            if (!std::isfinite(value.real) || std::trunc(value.real) != value.real ||
                value.real < lowest || value.real >= beyond) {
                return false;
            }
            out = static_cast<T>(value.real);
            return true;
        case ExactValue::kText: {
            std::string digits;
            if (!WholeDigits(value.bytes, digits)) return false;
            // from_chars reports overflow and takes no minus sign for an unsigned type, so "-1"
            // and "18446744073709551616" both fail for uint64_t.
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
            return error == std::errc() && end == digits.data() + digits.size();
        }
        default:
            return false;
    }
}

}  // namespace

ValueKind KindOfSqlType(int sqltype) {
    switch (sqltype) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
            return ValueKind::kText;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            return ValueKind::kDecimal;
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
        case SQL_BIT:
            return ValueKind::kWhole;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return ValueKind::kReal;
        case SQL_DATE:
        case SQL_TIME:
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TYPE_TIMESTAMP:
            return ValueKind::kStamp;
        default:
            return ValueKind::kNone;
    }
}

bool IsTimeType(int sqltype) { return sqltype == SQL_TIME || sqltype == SQL_TYPE_TIME; }

size_t TextBufferBytes(const FieldData& column) {
    // A size of 50 gives 202 bytes. The largest size taken as it stands is 32768, which gives
    // 131074 bytes. Testing against the quotient also keeps the multiplication below from
    // overflowing.
    if (column.sqltype == SQL_LONGVARCHAR || column.sqltype == SQL_WLONGVARCHAR ||
        column.precision == 0 || column.precision > kLongTextBuffer / kBytesPerCharacter) {
        return kLongTextBuffer;
    }
    return column.precision * kBytesPerCharacter + 2;
}

int WholeCType(const FieldData& column) {
    // The smaller unsigned types fit into a signed 64-bit integer, so only BIGINT needs the
    // unsigned C type.
    return column.sqltype == SQL_BIGINT && column.unsignedNumber ? SQL_C_UBIGINT : SQL_C_SBIGINT;
}

int CarrierCType(const FieldData& column) {
    switch (KindOfSqlType(column.sqltype)) {
        case ValueKind::kWhole:
            return WholeCType(column);
        case ValueKind::kReal:
            return SQL_C_DOUBLE;
        // Decimals and time stamps go as text, and so does kind kNone, so a caller that must not
        // carry such a column has to check KindOfSqlType itself.
        default:
            return SQL_C_CHAR;
    }
}

bool IsFixedLengthText(const FieldData& column) {
    if (column.sqltype == SQL_CHAR || column.sqltype == SQL_WCHAR) return true;
    if (KindOfSqlType(column.sqltype) != ValueKind::kText) return false;
    for (const char* word : {"char", "character", "nchar"}) {
        if (strcasecmp(column.typeName.c_str(), word) == 0) return true;
    }
    return false;
}

bool ReadsTagged(const SQLrecord& cursor) {
    return strcasecmp(cursor.getDbmsName().c_str(), kTaggedDbms) == 0;
}

// quotedName goes into the SQL as it is, several times over, so it must already be a quoted
// identifier. An integer 12 arrives as "i12", a real 0.5 as "r0.5". For NULL, typeof gives 'null',
// which no branch names, and a CASE without ELSE yields NULL.
std::string TaggedSelectItem(const std::string& quotedName) {
    const std::string& c = quotedName;
    // quote() writes a real with as many digits as reading it back needs. A text goes as it is
    // unless it holds a NUL (found byte by byte in its blob form): then hex() keeps every byte.
    // NULL stays NULL.
    return "CASE typeof(" + c + ") WHEN 'real' THEN 'r' || quote(" + c +
           ") WHEN 'integer' THEN 'i' || " + c + " WHEN 'text' THEN CASE instr(CAST(" + c +
           " AS BLOB), x'00') WHEN 0 THEN 't' || " + c + " ELSE 'h' || hex(" + c +
           ") END WHEN 'blob' THEN 'b' || hex(" + c + ") END AS " + c;
}

// value may be half changed when the result is false, since type is set before the body is
// checked. The negative length that marks NULL also gives false, so a caller has to tell NULL
// apart beforehand.
bool ExactValue::FromTagged(const char* raw, SQLLEN length, ExactValue& value) {
    if (!raw || length < 1) return false;
    // Read in place: a copy lives on as the value's text only, whose memory a caller that
    // reuses the value keeps from row to row.
    const char* body = raw + 1;
    const char* end = raw + length;
    switch (raw[0]) {
        case 'r': {
            value.type = kReal;
            // SQLite writes an infinity as "Inf" or, in later versions, as "9.0e+999", which is
            // beyond a double's range.
            std::string_view digits(body, static_cast<size_t>(end - body));
            if (digits == "Inf" || digits == "-Inf") {
                value.real = digits[0] == '-' ? -HUGE_VAL : HUGE_VAL;
                return true;
            }
            auto [stop, error] = std::from_chars(body, end, value.real);
            if (stop != end) return false;
            if (error == std::errc::result_out_of_range) {
                // Out of range can mean too large or too small. "9.0e+999" has a plus after the e
                // and becomes infinity; a number with "e-" or with no exponent is refused.
                size_t e = digits.find_first_of("eE");
                if (e == std::string_view::npos || digits.compare(e + 1, 1, "-") == 0) {
                    return false;
                }
                value.real = digits[0] == '-' ? -HUGE_VAL : HUGE_VAL;
                return true;
            }
            return error == std::errc() && std::isfinite(value.real);
        }
        case 'i': {
            value.type = kInteger;
            auto [stop, error] = std::from_chars(body, end, value.integer);
            return error == std::errc() && stop == end;
        }
        case 't':
            value.type = kText;
            value.bytes.assign(body, end);
            return true;
        case 'h':
        case 'b': {
            value.type = raw[0] == 'h' ? kText : kBlob;
            // Two hex digits make a byte: "h4100" gives the two bytes 0x41 and 0x00, and "h" alone
            // an empty text.
            size_t digits = static_cast<size_t>(end - body);
            if (digits % 2 != 0) return false;
            value.bytes.resize(digits / 2);
            for (size_t i = 0; i < digits; i += 2) {
                int high = HexDigit(body[i]);
                int low = HexDigit(body[i + 1]);
                if (high < 0 || low < 0) return false;
                value.bytes[i / 2] = static_cast<char>(high * 16 + low);
            }
            return true;
        }
        default:
            return false;
    }
}

ExactValue ExactValue::Null() { return ExactValue(); }

ExactValue ExactValue::Integer(int64_t value) {
    ExactValue v;
    v.type = kInteger;
    v.integer = value;
    return v;
}

ExactValue ExactValue::Real(double value) {
    ExactValue v;
    v.type = kReal;
    v.real = value;
    return v;
}

ExactValue ExactValue::Text(std::string bytes) {
    ExactValue v;
    v.type = kText;
    v.bytes = std::move(bytes);
    return v;
}

ExactValue ExactValue::Unsigned(uint64_t value) {
    // integer is signed, so 2^63 and above go as digits, which toUnsigned reads back in full and
    // toWhole refuses.
    if (value <= static_cast<uint64_t>(INT64_MAX)) return Integer(static_cast<int64_t>(value));
    return Text(std::to_string(value));
}

// length counts only in the text case, where it must be the real byte count: it is turned into
// size_t, so the caller has to resolve an indicator such as SQL_NULL_DATA or SQL_NTS first. The
// numeric cases read eight bytes from data whatever length says.
void ExactValue::assign(int ctype, const void* data, SQLLEN length) {
    switch (ctype) {
        case SQL_C_SBIGINT:
            type = kInteger;
            std::memcpy(&integer, data, sizeof integer);
            return;
        case SQL_C_UBIGINT: {
            uint64_t value = 0;
            std::memcpy(&value, data, sizeof value);
            *this = Unsigned(value);
            return;
        }
        case SQL_C_DOUBLE:
            type = kReal;
            std::memcpy(&real, data, sizeof real);
            return;
        default:
            type = kText;
            bytes.assign(static_cast<const char*>(data), static_cast<size_t>(length));
            return;
    }
}

bool ExactValue::toUnsigned(uint64_t& out) const { return WholeOf(*this, out); }

bool ExactValue::toWhole(int64_t& out) const { return WholeOf(*this, out); }

// A real is handed out unchecked, infinities included. An integer or text is turned into a double,
// whose shortest text must then equal the input in canonical form. "0.10" gives 0.1, and both
// sides are "1e-1"; the integer 9007199254740993 (2^53+1) becomes 9007199254740992 and fails. out
// may be written even when the answer is false.
bool ExactValue::toReal(double& out) const {
    std::string text;
    switch (type) {
        case kReal:
            out = real;
            return true;
        case kInteger:
            out = static_cast<double>(integer);
            text = std::to_string(integer);
            break;
        case kText:
            text = Trimmed(bytes);
            if (!ParseDouble(text, out)) return false;
            break;
        default:
            return false;
    }
    std::string wanted;
    std::string held;
    return CanonicalDecimal(text, wanted) && CanonicalDecimal(ShortestText(out), held) &&
           wanted == held;
}

bool ExactValue::toText(std::string& out) const {
    switch (type) {
        case kInteger:
            out = std::to_string(integer);
            return true;
        case kReal:
            out = ShortestText(real);
            return true;
        case kText:
        case kBlob:
            out = bytes;
            return true;
        default:
            return false;
    }
}

std::string ShortestText(double value) {
    // The shortest form of a double takes at most 24 characters, as in "-1.7976931348623157e+308",
    // so the buffer is ample.
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// Collects the digits as one whole number and keeps the place of the point in exponent. "1.50"
// gives digits 150 and exponent -2; dropping the last zero gives 15 and -1, hence "15e-1". Equal
// numbers end in equal strings, so callers compare the strings.
bool CanonicalDecimal(const std::string& original, std::string& canonical) {
    std::string text = Trimmed(original);
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    std::string digits;
    long exponent = 0;
    bool point = false;
    size_t count = 0;
    for (; at < text.size(); ++at) {
        char c = text[at];
        if (c >= '0' && c <= '9') {
            digits += c;
            if (point) --exponent;
            ++count;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (count == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        bool minus = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) minus = text[at++] == '-';
        size_t start = at;
        long power = 0;
        // Nine digits at most keep power within a long; a longer exponent leaves digits unread and
        // fails at the end check.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 9) {
            power = power * 10 + (text[at++] - '0');
        }
        if (at == start) return false;
        exponent += minus ? -power : power;
    }
    if (at != text.size()) return false;
    size_t first = digits.find_first_not_of('0');
    // Zero loses its sign and exponent here, so "-0.00" equals "0". Past this point a nonzero
    // digit exists, which the loop below needs in order to stop.
    if (first == std::string::npos) {
        canonical = "0";
        return true;
    }
    digits.erase(0, first);
    while (digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    canonical = (negative ? "-" : "") + digits;
    if (exponent != 0) canonical += "e" + std::to_string(exponent);
    return true;
}

bool ParseTimestamp(const std::string& original, TIMESTAMP_STRUCT& stamp) {
    std::string text = Trimmed(original);
    // Parts the text lacks stay zero: the date for a time alone, the time for a date alone. A
    // failed parse may leave the stamp partly filled.
    std::memset(&stamp, 0, sizeof stamp);
    size_t at = 0;
    if (text.size() >= 3 && text[2] == ':') {
        return ParseTime(text, at, stamp) && at == text.size();
    }
    unsigned year = 0;
    unsigned month = 0;
    unsigned day = 0;
    if (!ReadNumber(text, at, 4, year) || !Expect(text, at, '-') ||
        !ReadNumber(text, at, 2, month) || !Expect(text, at, '-') ||
        !ReadNumber(text, at, 2, day) || month < 1 || month > 12 || day < 1 || day > 31) {
        return false;
    }
    stamp.year = year;
    stamp.month = month;
    stamp.day = day;
    if (at == text.size()) return true;
    if (text[at] != ' ' && text[at] != 'T') return false;
    ++at;
    return ParseTime(text, at, stamp) && at == text.size();
}
