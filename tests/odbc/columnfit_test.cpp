// Whether a carried value arrives unchanged in a destination column, by the column's
// description (MariaDB) or by SQLite's affinity of its declared type.
#include "weblib/odbc/columnfit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "odbc/odbctestsupport.h"
#include "weblib/odbc/fielddata.h"

namespace {

// Precision and scale mean different things by type: total digits and fraction digits for a
// decimal, text width and fraction digits of a second for a timestamp, and the length in
// characters for a varchar.
FieldData Described(int sqltype, int precision, int scale, const char* typeName,
                    bool unsignedNumber = false) {
    FieldData column = odbctest::Column("c", 1, sqltype, precision, scale);
    column.typeName = typeName;
    column.unsignedNumber = unsignedNumber;
    return column;
}

// Passes the length in bytes, so a limit in characters has to be worked out by fits from the UTF-8
// text.
bool FitsText(const ColumnFit& fit, const std::string& text, bool number, std::string& reason) {
    return fit.fits(text.data(), static_cast<SQLLEN>(text.size()), number, reason);
}

TEST(ColumnFit, TextsFitTheDescribedLimitsOfAServerColumn) {
    // A decimal of precision 5 and scale 2 leaves 5 - 2 = 3 digits before the point. "1e3" stands
    // for 1000 and has four, so it is refused. Zeros at the end of a fraction do not count:
    // "1.550000" has two fraction digits.
    struct Case {
        // The varchar limit counts characters: the five accented letters take ten bytes and still
        // fit a column of 5. A time may be negative and run past 24 hours, as "-812:30:00.5" does.
        FieldData column;
        // Dates are checked against the calendar: February 29 fits in 2024 but not in 2023. A date
        // alone fits a datetime column, and a date column takes a time of day only if it is zero,
        // so that nothing is lost.
        const char* value;
        const char* reason;  // "" fits
    } cases[] = {
        {Described(SQL_DECIMAL, 5, 2, "decimal"), "1.5", ""},
        {Described(SQL_DECIMAL, 5, 2, "decimal"), "1.550000", ""},
        {Described(SQL_DECIMAL, 5, 2, "decimal"), "-999.99", ""},
        {Described(SQL_DECIMAL, 5, 2, "decimal"), "1.555",
         "has 3 fraction digits; the column keeps 2"},
        {Described(SQL_DECIMAL, 5, 2, "decimal"), "12345.5",
         "has 5 digits before the point; the column keeps 3"},
        {Described(SQL_DECIMAL, 5, 2, "decimal"), "1e3",
         "has 4 digits before the point; the column keeps 3"},
        {Described(SQL_DECIMAL, 5, 2, "decimal", true), "-1",
         "is negative; the column keeps no sign"},
        {Described(SQL_DECIMAL, 5, 2, "decimal"), "0.00", ""},
        {Described(SQL_DECIMAL, 5, 2, "decimal"), "x", "is not a number"},
        {Described(SQL_TYPE_TIMESTAMP, 19, 0, "datetime"), "2024-01-02 10:00:00", ""},
        {Described(SQL_TYPE_TIMESTAMP, 19, 0, "datetime"), "2024-01-02 10:00:00.000000", ""},
        {Described(SQL_TYPE_TIMESTAMP, 19, 0, "datetime"), "2024-01-02 10:00:00.123456",
         "has 6 fraction digits of a second; the column keeps 0"},
        {Described(SQL_TYPE_TIMESTAMP, 26, 6, "datetime"), "2024-01-02 10:00:00.1234560", ""},
        {Described(SQL_TYPE_TIMESTAMP, 26, 6, "datetime"), "2024-01-02 10:00:00.1234567",
         "has 7 fraction digits of a second; the column keeps 6"},
        {Described(SQL_TYPE_TIMESTAMP, 26, 6, "datetime"), "2024-02-30 10:00:00",
         "is not a date of the calendar"},
        {Described(SQL_TYPE_TIMESTAMP, 26, 6, "datetime"), "2024-02-29", ""},
        {Described(SQL_TYPE_TIMESTAMP, 26, 6, "datetime"), "2023-02-29",
         "is not a date of the calendar"},
        {Described(SQL_TYPE_TIMESTAMP, 26, 6, "datetime"), "0000-00-00 00:00:00",
         "is not a date of the calendar"},
        {Described(SQL_TYPE_TIMESTAMP, 26, 6, "datetime"), "10:00:00",
         "is not a date and time the column holds"},
        {Described(SQL_TYPE_DATE, 10, 0, "date"), "2024-01-02", ""},
        {Described(SQL_TYPE_DATE, 10, 0, "date"), "2024-01-02 00:00:00", ""},
        {Described(SQL_TYPE_DATE, 10, 0, "date"), "2024-01-02 00:00:01",
         "has a time of day; the column keeps the date"},
        {Described(SQL_TYPE_TIME, 15, 6, "time"), "-812:30:00.5", ""},
        {Described(SQL_TYPE_TIME, 8, 0, "time"), "12:30:00.25",
         "has 2 fraction digits of a second; the column keeps 0"},
        {Described(SQL_TYPE_TIME, 8, 0, "time"), "2024-01-02 12:30:00",
         "is not a time the column holds"},
        {Described(SQL_VARCHAR, 5, 0, "varchar"), "abcde", ""},
        {Described(SQL_VARCHAR, 5, 0, "varchar"), "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9", ""},
        {Described(SQL_VARCHAR, 5, 0, "varchar"), "abcdefgh",
         "is 8 characters long; the column keeps 5"},
    };
    for (const Case& c : cases) {
        ColumnFit fit(c.column, "MariaDB");
        std::string reason;
        // The expected reason drives both checks: an empty one means that the value fits and that
        // fits must leave the reason empty.
        EXPECT_EQ(*c.reason == '\0', FitsText(fit, c.value, true, reason)) << c.value;
        EXPECT_EQ(c.reason, reason) << c.value;
    }
}

// The values sit at or just past the limits. A signed tinyint ends at 127 and an unsigned one at
// 255, so 200 fits only the latter; 32768 is one more than a smallint holds, and 4294967295 is the
// largest unsigned integer.
TEST(ColumnFit, NumbersFitTheRangeAndWidthOfAServerColumn) {
    struct Case {
        FieldData column;
        int64_t whole;
        bool fits;
    } wholes[] = {
        {Described(SQL_TINYINT, 3, 0, "tinyint"), 127, true},
        {Described(SQL_TINYINT, 3, 0, "tinyint"), 300, false},
        {Described(SQL_TINYINT, 3, 0, "tinyint"), -129, false},
        {Described(SQL_TINYINT, 3, 0, "tinyint", true), 200, true},
        {Described(SQL_TINYINT, 3, 0, "tinyint", true), -1, false},
        {Described(SQL_SMALLINT, 5, 0, "smallint"), 32768, false},
        {Described(SQL_INTEGER, 10, 0, "integer"), 2147483648LL, false},
        {Described(SQL_INTEGER, 10, 0, "integer", true), 4294967295LL, true},
        {Described(SQL_BIGINT, 19, 0, "bigint"), INT64_MIN, true},
        {Described(SQL_BIT, 1, 0, "bit"), 2, false},
    };
    for (const Case& c : wholes) {
        std::string reason;
        // The number goes in as the eight raw bytes of an int64_t, not as text, so the length has
        // to match that type.
        EXPECT_EQ(c.fits, ColumnFit(c.column, "MariaDB").fits(&c.whole, 8, true, reason))
            << c.whole;
    }
    struct Real {
        FieldData column;
        // A single-precision column keeps only doubles that survive rounding to float. 0.5 is a
        // power of two and does; 0.1 becomes a slightly different number, while a double column
        // keeps it.
        double value;
        bool fits;
    } reals[] = {
        {Described(SQL_REAL, 7, 0, "float"), 0.5, true},
        {Described(SQL_REAL, 7, 0, "float"), 0.1, false},
        {Described(SQL_DOUBLE, 15, 0, "double"), 0.1, true},
    };
    for (const Real& c : reals) {
        std::string reason;
        EXPECT_EQ(c.fits, ColumnFit(c.column, "MariaDB").fits(&c.value, 8, true, reason))
            << c.value;
    }
}

// Gives the value's own bytes, so numbers and texts can share one string field in the table. The
// length follows T: Bytes<int64_t>(2001) gives eight bytes, whereas a plain 2001 would give only
// the size of an int.
template <typename T>
std::string Bytes(T value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

TEST(ColumnFit, ColumnsTheServerConvertsTakeOnlyWhatTheyKeepAsItIs) {
    // The description alone does not tell these columns from plain ones; their declared type
    // (SHOW COLUMNS) does.
    FieldData year = Described(SQL_SMALLINT, 5, 0, "year", true);
    // One description serves enum, set and plain char, which only the declared type tells apart:
    // "1" is refused by the enum but fits char(1). The described width of 1 does not limit the
    // members, as "it's" fits.
    FieldData member = Described(SQL_CHAR, 1, 0, "char");
    // Declared as double(10,2), the column has 10 - 2 = 8 digits before the point: 99999999.99
    // fits and 123456789 does not. Declared as plain double it has no such limit, so 1.555 fits.
    FieldData real = Described(SQL_DOUBLE, 15, 0, "double");
    // 0.1f widened to a double is about 0.1000000015, yet it fits float(10,2). Its digits
    // therefore have to be counted as a single-precision number, not as the double that carries
    // it.
    FieldData single = Described(SQL_REAL, 7, 0, "float");
    // Read as signed, the bytes of UINT64_MAX would be -1, which an unsigned column refuses; the
    // fit has to read them as unsigned.
    FieldData big = Described(SQL_BIGINT, 19, 0, "bigint", true);
    // A uuid fits only in the spelling the column gives back, lower case with hyphens. Other
    // spellings of the same value are refused with that form in the reason; braces or a missing
    // digit make it no uuid at all.
    FieldData uuid = Described(SQL_CHAR, 36, 0, "char");
    FieldData inet6 = Described(SQL_CHAR, 39, 0, "char");
    FieldData inet4 = Described(SQL_CHAR, 15, 0, "char");
    const char* notOfTheType = "is not a value of the column's type";
    // MariaDB takes the numbers 1 to 99 as short years, 1 as 2001 and 99 as 1999, so they would
    // not come back as sent.
    const char* notAYear = "is not a year the column keeps as it is (0, or 1901 to 2155)";
    // The server can take "1" as the index of a member, and "A" or "a " can match the member a and
    // come back as that. Only the exact text of a member fits.
    const char* notAMember = "is not one of the column's members";
    // A set comes back in the order of its declaration with each member once: "z,x" would return
    // as "x,z" and "x,x" as "x".
    const char* notAList = "is not a list of the column's members in their order";
    struct Case {
        const FieldData* column;
        // The member list is read with its quoting: the comma inside 'a,b' does not split it, and
        // a doubled quote stands for one, as in it's. With the closing bracket missing even "a" is
        // refused, since the list cannot be relied on.
        const char* declared;
        // A std::string because the bytes of a number can include zeros, which would end a C
        // string early; its size goes to fits as the length.
        std::string value;   // as the destination's kind carries it
        const char* reason;  // "" fits
    } cases[] = {
        {&year, "year(4)", Bytes<int64_t>(2001), ""},
        {&year, "year", Bytes<int64_t>(1901), ""},
        {&year, "year", Bytes<int64_t>(2155), ""},
        {&year, "year", Bytes<int64_t>(0), ""},
        {&year, "year", Bytes<int64_t>(1), notAYear},
        {&year, "year", Bytes<int64_t>(99), notAYear},
        {&year, "year", Bytes<int64_t>(1900), notAYear},
        {&year, "year", Bytes<int64_t>(2156), notAYear},
        {&member, "enum('a','b','it''s')", "a", ""},
        {&member, "enum('a','b','it''s')", "it's", ""},
        {&member, "enum('a','b','it''s')", "1", notAMember},
        {&member, "enum('a','b','it''s')", "A", notAMember},
        {&member, "enum('a','b','it''s')", "a ", notAMember},
        {&member, "enum('a','b','it''s')", "", notAMember},
        {&member, "enum('a,b','c')", "a,b", ""},
        {&member, "set('x','y','z')", "x,z", ""},
        {&member, "set('x','y','z')", "", ""},
        {&member, "set('x','y','z')", "z,x", notAList},
        {&member, "set('x','y','z')", "x,x", notAList},
        {&member, "set('x','y','z')", "w", notAList},
        {&member, "set('x','y','z')", "1", notAList},
        {&member, "enum('a','b'", "a", "the column's members could not be read"},
        {&member, "char(1)", "1", ""},
        {&real, "double(10,2)", Bytes(1.5), ""},
        {&real, "double(10,2)", Bytes(-99999999.99), ""},
        {&real, "double(10,2)", Bytes(1.555), "has 3 fraction digits; the column keeps 2"},
        {&real, "double(10,2)", Bytes(123456789.0),
         "has 9 digits before the point; the column keeps 8"},
        {&real, "double", Bytes(1.555), ""},
        {&single, "float(10,2)", Bytes(1.25), ""},
        {&single, "float(10,2)", Bytes(static_cast<double>(0.1f)), ""},
        {&single, "float(10,2)", Bytes(static_cast<double>(1.125f)),
         "has 3 fraction digits; the column keeps 2"},
        {&big, "bigint(20) unsigned", Bytes<uint64_t>(UINT64_MAX), ""},
        {&uuid, "uuid", "6ccd780c-baba-1026-9564-5b8c656024db", ""},
        {&uuid, "uuid", "6CCD780C-BABA-1026-9564-5B8C656024DB",
         "would read back as 6ccd780c-baba-1026-9564-5b8c656024db"},
        {&uuid, "uuid", "6ccd780cbaba102695645b8c656024db",
         "would read back as 6ccd780c-baba-1026-9564-5b8c656024db"},
        {&uuid, "uuid", "{6ccd780c-baba-1026-9564-5b8c656024db}", notOfTheType},
        {&uuid, "uuid", "6ccd780c-baba-1026-9564-5b8c656024d", notOfTheType},
        {&inet6, "inet6", "::1", ""},
        {&inet6, "inet6", "::", ""},
        {&inet6, "inet6", "0:0:0:0:0:0:0:1", "would read back as ::1"},
        {&inet6, "inet6", "2001:DB8::1", "would read back as 2001:db8::1"},
        {&inet6, "inet6", "2001:0db8::1", "would read back as 2001:db8::1"},
        // The longest run of zero groups, the first of two as long, also of one group.
        {&inet6, "inet6", "::2:3:4:5:6:7:8", ""},
        {&inet6, "inet6", "0:2:3:4:5:6:7:8", "would read back as ::2:3:4:5:6:7:8"},
        {&inet6, "inet6", "1:2:3:4:5:6:7::", ""},
        {&inet6, "inet6", "1:0:0:2:0:0:0:3", "would read back as 1:0:0:2::3"},
        {&inet6, "inet6", "1::2:0:0:3:4", ""},
        {&inet6, "inet6", "1:0:0:2::3:4", "would read back as 1::2:0:0:3:4"},
        // IPv4-mapped and -compatible addresses end in dotted form, others not.
        {&inet6, "inet6", "::ffff:1.2.3.4", ""},
        {&inet6, "inet6", "::ffff:102:304", "would read back as ::ffff:1.2.3.4"},
        {&inet6, "inet6", "::1.2.3.4", ""},
        {&inet6, "inet6", "::0.0.0.2", "would read back as ::2"},
        {&inet6, "inet6", "::ffff:0:102:304", ""},
        {&inet6, "inet6", "64:ff9b::1.2.3.4", "would read back as 64:ff9b::102:304"},
        {&inet6, "inet6", "1:2:3:4:5:6:7:8:9", notOfTheType},
        {&inet6, "inet6", "1::2::3", notOfTheType},
        {&inet6, "inet6", "12345::1", notOfTheType},
        {&inet4, "inet4", "1.2.3.4", ""},
        {&inet4, "inet4", "01.2.3.4", "would read back as 1.2.3.4"},
        {&inet4, "inet4", "256.1.1.1", notOfTheType},
        {&inet4, "inet4", "1.2.3", notOfTheType},
    };
    for (const Case& c : cases) {
        ColumnFit fit(*c.column, "MariaDB", c.declared);
        std::string reason;
        // PrintToString escapes unprintable bytes, which keeps the label readable for values made
        // by Bytes.
        std::string label = std::string(c.declared) + " " + testing::PrintToString(c.value);
        EXPECT_EQ(*c.reason == '\0',
                  fit.fits(c.value.data(), static_cast<SQLLEN>(c.value.size()), true, reason))
            << label;
        EXPECT_EQ(c.reason, reason) << label;
    }
}

TEST(ColumnFit, SqliteKeepsAnythingButWhatNumericAffinityTurnsIntoANumber) {
    // SQLite's driver describes decimal columns as VARCHAR; the declared type decides.
    FieldData decimal = Described(SQL_VARCHAR, 18, 0, "decimal");
    // SQLite does not enforce a declared length, so eight characters fit here although the MariaDB
    // column of the same description refuses them.
    FieldData varchar = Described(SQL_VARCHAR, 5, 0, "varchar");
    // A declared timestamp has numeric affinity too, but a date text is no number and stays text,
    // with all seven fraction digits.
    FieldData stamp = Described(SQL_TYPE_TIMESTAMP, 32, 0, "timestamp");
    struct Case {
        const FieldData* column;
        // SQLite keeps a number with a fraction as a double, so the 18 digits of
        // 999999999999.999999 are too many. 0.30000000000000004 is the exact shortest form of a
        // double and fits, and 12345678901234567 fits as a 64-bit integer.
        const char* value;
        // Tells whether the value was a number or a text at its source. The number 1.50 may come
        // back as 1.5, the same value. A text has to keep its characters: "42" does, but "007"
        // would turn into 7.
        bool number;
        bool fits;
    } cases[] = {
        {&decimal, "999999999999.999999", true, false},
        {&decimal, "9999999999999999999999999999.9999999999", true, false},
        {&decimal, "12345678901234567", true, true},
        {&decimal, "0.30000000000000004", true, true},
        {&decimal, "1.50", true, true},
        {&decimal, "abc", false, true},
        {&decimal, "42", false, true},
        {&decimal, "007", false, false},
        {&decimal, "1.5", false, false},
        {&varchar, "abcdefgh", false, true},
        {&varchar, "007", false, true},
        {&stamp, "2024-01-02 10:00:00.1234567", false, true},
    };
    for (const Case& c : cases) {
        std::string reason;
        // No declared type is passed here, so the affinity has to come from the typeName in the
        // description.
        EXPECT_EQ(c.fits, FitsText(ColumnFit(*c.column, "SQLite"), c.value, c.number, reason))
            << c.column->typeName << " " << c.value;
    }
}

}  // namespace
