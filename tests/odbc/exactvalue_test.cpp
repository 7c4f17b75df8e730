// The checked conversions of the table tools' values: a value either keeps every digit or
// the conversion fails.
#include "weblib/odbc/exactvalue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Each row holds the expected answers of toWhole and toReal; the number after a false is only a
// filler. INT64_MAX and 9007199254740993, which is 2 to the power of 53 plus 1, have no exact
// double, so toReal must fail. 1e20 is a whole number but too large for int64_t, so toWhole must
// fail. The text 0.30000000000000004 converts because the double prints back with the same digits,
// while 1.23456789012345678901 has more digits than a double can return.
TEST(ExactValue, ConversionsKeepTheValueOrFail) {
    struct Case {
        ExactValue value;
        bool whole;
        int64_t wholeValue;
        bool real;
        double realValue;
    } cases[] = {
        {ExactValue::Integer(INT64_MAX), true, INT64_MAX, false, 0},
        {ExactValue::Integer(9007199254740993), true, 9007199254740993, false, 0},
        {ExactValue::Integer(-42), true, -42, true, -42.0},
        {ExactValue::Real(0.1 + 0.2), false, 0, true, 0.1 + 0.2},
        {ExactValue::Real(1e20), false, 0, true, 1e20},
        {ExactValue::Real(-3.0), true, -3, true, -3.0},
        {ExactValue::Text(" 5.000 "), true, 5, true, 5.0},
        {ExactValue::Text("1.5"), false, 0, true, 1.5},
        {ExactValue::Text("0.30000000000000004"), false, 0, true, 0.1 + 0.2},
        {ExactValue::Text("1.23456789012345678901"), false, 0, false, 0},
        {ExactValue::Text("99999999999999999999"), false, 0, false, 0},
        {ExactValue::Text("abc"), false, 0, false, 0},
        {ExactValue::Null(), false, 0, false, 0},
    };
    for (const Case& c : cases) {
        int64_t whole = 0;
        double real = 0;
        std::string label = c.value.bytes + "/" + std::to_string(c.value.integer);
        EXPECT_EQ(c.whole, c.value.toWhole(whole)) << label;
        // After a failure the output variable is not looked at, so the test sets no rule for its
        // content.
        if (c.whole) {
            EXPECT_EQ(c.wholeValue, whole) << label;
        }
        EXPECT_EQ(c.real, c.value.toReal(real)) << label;
        if (c.real) {
            EXPECT_EQ(c.realValue, real) << label;
        }
    }
}

// The rows sit on the edges of the two ranges. 9223372036854775808 is one more than INT64_MAX, so
// it fits only the unsigned type; 18446744073709551616 is one more than UINT64_MAX and fits
// neither. The text -0 converts to zero but keeps its sign when written out.
TEST(ExactValue, UnsignedWholeNumbersKeepEveryDigit) {
    struct Case {
        ExactValue value;
        bool fits;  // toUnsigned
        uint64_t unsignedValue;
        bool whole;  // toWhole
        const char* text;
    } cases[] = {
        {ExactValue::Unsigned(UINT64_MAX), true, UINT64_MAX, false, "18446744073709551615"},
        {ExactValue::Unsigned(9223372036854775808ULL), true, 9223372036854775808ULL, false,
         "9223372036854775808"},
        {ExactValue::Unsigned(42), true, 42, true, "42"},
        {ExactValue::Integer(-1), false, 0, true, "-1"},
        {ExactValue::Real(9223372036854775808.0), true, 9223372036854775808ULL, false,
         "9223372036854775808"},
        {ExactValue::Real(18446744073709551616.0), false, 0, false, "18446744073709551616"},
        {ExactValue::Real(1.5), false, 0, false, "1.5"},
        {ExactValue::Text("18446744073709551615"), true, UINT64_MAX, false, "18446744073709551615"},
        {ExactValue::Text("18446744073709551616"), false, 0, false, "18446744073709551616"},
        {ExactValue::Text("-0"), true, 0, true, "-0"},
    };
    for (const Case& c : cases) {
        uint64_t value = 0;
        int64_t whole = 0;
        std::string text;
        // The text is fetched first because it labels the later checks. A value has a text even
        // where it fits neither integer type.
        ASSERT_TRUE(c.value.toText(text));
        EXPECT_EQ(c.text, text);
        EXPECT_EQ(c.fits, c.value.toUnsigned(value)) << c.text;
        if (c.fits) {
            EXPECT_EQ(c.unsignedValue, value) << c.text;
        }
        EXPECT_EQ(c.whole, c.value.toWhole(whole)) << c.text;
    }
}

// The first character selects the type: r a real, i an integer, h a text in hex digits, t a text
// taken as it stands, b a blob in hex digits. Hex digits must come in pairs, so h6 fails. A real
// too large becomes infinity, but one too small, such as 1.0e-999, is refused instead of turning
// into zero.
TEST(ExactValue, TaggedTextsFromSqliteDecodeInFull) {
    struct Case {
        std::string raw;
        bool ok;
        ExactValue::Type type;
        // Some rows build this with an explicit length, because a decoded value may contain a zero
        // byte at which a C string would end: h610062 gives three bytes.
        std::string text;
    } cases[] = {
        {"r3.00000000000000044408e-01", true, ExactValue::kReal, "0.30000000000000004"},
        {"r1.0e-300", true, ExactValue::kReal, "1e-300"},
        {"i-9223372036854775808", true, ExactValue::kInteger, "-9223372036854775808"},
        {std::string("h610062"), true, ExactValue::kText, std::string("a\0b", 3)},
        {"hC3A4", true, ExactValue::kText, "\xC3\xA4"},
        {"h6", false, ExactValue::kText, ""},
        {"hZZ", false, ExactValue::kText, ""},
        {"t\xC3\xA4 '610062'", true, ExactValue::kText, "\xC3\xA4 '610062'"},
        {"t", true, ExactValue::kText, ""},
        {"b00FF", true, ExactValue::kBlob, std::string("\0\xFF", 2)},
        {"i12x", false, ExactValue::kInteger, ""},
        {"rinf", false, ExactValue::kReal, ""},
        // SQLite's infinities, in its older and newer spelling.
        {"rInf", true, ExactValue::kReal, "inf"},
        {"r-Inf", true, ExactValue::kReal, "-inf"},
        {"r9.0e+999", true, ExactValue::kReal, "inf"},
        {"r-9.0e+999", true, ExactValue::kReal, "-inf"},
        {"r1.0e-999", false, ExactValue::kReal, ""},
        {"rnan", false, ExactValue::kReal, ""},
        {"rabc", false, ExactValue::kReal, ""},
        {"x12", false, ExactValue::kNull, ""},
    };
    for (const Case& c : cases) {
        ExactValue value;
        bool ok = ExactValue::FromTagged(c.raw.data(), c.raw.size(), value);
        EXPECT_EQ(c.ok, ok) << c.raw;
        // For a refused input, the type and text of the row are fillers.
        if (!c.ok) continue;
        EXPECT_EQ(c.type, value.type) << c.raw;
        std::string text;
        ASSERT_TRUE(value.toText(text)) << c.raw;
        EXPECT_EQ(c.text, text) << c.raw;
    }
}

TEST(ExactValue, DecimalsAndTimeStampsReadInEveryWrittenForm) {
    std::string a;
    std::string b;
    for (auto [x, y] : {std::pair{"1.50", "15e-1"}, std::pair{"-0.0000000001", "-1e-10"},
                        std::pair{"1e+20", "100000000000000000000"}, std::pair{"0.000", "-0"}}) {
        // Only the equality of both results matters, not how they are spelled: 1.50 and 15e-1 must
        // come out alike, and so must 0.000 and -0.
        ASSERT_TRUE(CanonicalDecimal(x, a)) << x;
        ASSERT_TRUE(CanonicalDecimal(y, b)) << y;
        EXPECT_EQ(a, b) << x << " " << y;
    }
    EXPECT_FALSE(CanonicalDecimal("1.2.3", a));
    EXPECT_FALSE(CanonicalDecimal("", a));

    TIMESTAMP_STRUCT stamp;
    ASSERT_TRUE(ParseTimestamp("2020-01-02 03:04:05.123456", stamp));
    // The fraction counts billionths of a second, so .123456 becomes 123456000 and .5 further down
    // becomes 500000000.
    EXPECT_EQ(123456000u, stamp.fraction);
    ASSERT_TRUE(ParseTimestamp("2008-02-02", stamp));
    EXPECT_EQ(2, stamp.day);
    // The stamp is reused and held hour 3 from the parse before, so a zero shows that a date alone
    // resets the time.
    EXPECT_EQ(0, stamp.hour);
    ASSERT_TRUE(ParseTimestamp("23:59:59.5", stamp));
    EXPECT_EQ(500000000u, stamp.fraction);
    EXPECT_FALSE(ParseTimestamp("2008-13-02", stamp));
    EXPECT_FALSE(ParseTimestamp("yesterday", stamp));
}

}  // namespace
