/*
 * Checks the column helpers for name folding, null defaults, timestamps, identifier quoting, and
 * the comparison and printing of FieldData. Several tests loop over a local array of cases and
 * stream something from the case into the failure message, so that a failing row can be found.
 * Output that a helper prints is captured around the call, while output that it logs is read back
 * from a mark taken just before. The tests themselves open no connection: columns are filled in by
 * hand or built with the Column function of the test support.
 */
#include "weblib/odbc/columnhelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "odbc/odbctestsupport.h"
#include "testlib/testfiles.h"
#include "weblib/misc.h"
#include "weblib/odbc/fielddata.h"

namespace {

TEST(NormalizeName, LowersAndOptionallyRemovesBlanks) {
    EXPECT_EQ("orderdate", NormalizeName("Order Date", true));
    EXPECT_EQ("order date", NormalizeName("Order Date", false));
    EXPECT_EQ("", NormalizeName("", true));
    // The folded name is the return value; the string passed in must keep its capitals.
    std::string original = "KeepMe";
    NormalizeName(original, true);
    EXPECT_EQ("KeepMe", original);
}

// The C type of the buffer decides the form of the default, not the SQL type alone: SQL_NUMERIC
// must give a 32-bit zero for SQL_C_LONG and a 64-bit zero for SQL_C_SBIGINT.
TEST(InsertDefDataonNull, WritesTheTypeDefaultInTheBufferType) {
    // One piece of storage serves all the C types, so every case passes the same address and reads
    // the result through the member that fits its ctype.
    union {
        char text[8];
        double real;
        int32_t whole;
        int64_t wide;
        TIMESTAMP_STRUCT stamp;
    } buffer;
    struct Case {
        int sqltype;
        int ctype;
        int maxlen;
        const char* expected;  // what the buffer then reads as
    } cases[] = {
        {SQL_VARCHAR, SQL_C_CHAR, 8, "text: "},
        {SQL_LONGVARCHAR, SQL_C_CHAR, 8, "text: "},
        {SQL_INTEGER, SQL_C_LONG, 4, "int: 0"},
        {SQL_DECIMAL, SQL_C_DOUBLE, 8, "double: 0"},
        {SQL_NUMERIC, SQL_C_LONG, 4, "int: 0"},
        {SQL_NUMERIC, SQL_C_SBIGINT, 8, "wide: 0"},
        {SQL_TYPE_DATE, SQL_C_TIMESTAMP, 16, "stamp: 1792-01-01-00.00.00.000000"},
        {SQL_TIMESTAMP, SQL_C_TIMESTAMP, 16, "stamp: 1792-01-01-00.00.00.000000"},
    };
    for (const Case& c : cases) {
        // The fill makes an unwritten byte visible. Without it, a zero left by the case before
        // could pass for a default written by this one.
        std::memset(&buffer, 0x5a, sizeof buffer);
        FieldData column;
        column.sqltype = c.sqltype;
        column.ctype = c.ctype;
        column.maxlen = c.maxlen;
        column.data = &buffer;
        insertDefDataonNull(column);
        std::string got;
        switch (c.ctype) {
            case SQL_C_CHAR:
                // Reading up to the terminator works only if the default wrote one, as the fill
                // contains no zero byte.
                got = "text: " + std::string(buffer.text);
                break;
            case SQL_C_LONG:
                got = "int: " + std::to_string(buffer.whole);
                break;
            case SQL_C_SBIGINT:
                got = "wide: " + std::to_string(buffer.wide);
                break;
            case SQL_C_DOUBLE:
                got = "double: " + FormatDouble(buffer.real, 1, 0);
                break;
            default:
                got = "stamp: " + TimestampToText(buffer.stamp);
                break;
        }
        // The default of a text column is a single blank, so the expected text gets one more blank
        // here before it is compared.
        EXPECT_EQ(std::string(c.expected) + (c.ctype == SQL_C_CHAR ? " " : ""), got) << c.sqltype;
    }

    // A binary column and a buffer too small for the value: logged, buffer unchanged.
    for (auto [sqltype, maxlen] : {std::pair{SQL_BINARY, 8}, std::pair{SQL_TYPE_TIMESTAMP, 8}}) {
        // The pattern is set again because the check below looks at the first byte: 0x5a there
        // means that nothing was written. A TIMESTAMP_STRUCT takes 16 bytes, so a maxlen of 8 has
        // to stop the write.
        std::memset(&buffer, 0x5a, sizeof buffer);
        FieldData column;
        column.sqltype = sqltype;
        column.ctype = SQL_C_TIMESTAMP;
        column.maxlen = maxlen;
        column.data = &buffer;
        size_t mark = testenv::LogMark();
        insertDefDataonNull(column);
        EXPECT_NE(testenv::LogSince(mark).find("insertDefDataonNull:"), std::string::npos);
        EXPECT_EQ(0x5a, static_cast<unsigned char>(buffer.text[0]));
    }
    // No buffer is set for this column, so the type has to be turned down before any write. The
    // number in the message, -2, is the value of SQL_BINARY.
    FieldData binary;
    binary.sqltype = SQL_BINARY;
    size_t mark = testenv::LogMark();
    insertDefDataonNull(binary);
    EXPECT_NE(testenv::LogSince(mark).find("insertDefDataonNull: Unknown type -2"),
              std::string::npos);
}

TEST(Timestamps, TextClearAndPrint) {
    // The fields run from year to second, then the fraction in billionths of a second, of which
    // the text form shows six digits.
    TIMESTAMP_STRUCT stamp = {2009, 3, 7, 14, 5, 9, 0};
    EXPECT_EQ("2009-03-07-14.05.09.000000", TimestampToText(stamp));
    testing::internal::CaptureStdout();
    PrintTimestamp(stamp);
    EXPECT_EQ("TS: y=2009, m=3, d=7, h=14, m=5, s=9, f=0\n",
              testing::internal::GetCapturedStdout());
    // Comparing addresses shows that the function works in place and returns its own argument.
    // Month and day become zero too, so the result is not a calendar date.
    EXPECT_EQ(&stamp, &ClearTimestamp(stamp));
    EXPECT_EQ("0000-00-00-00.00.00.000000", TimestampToText(stamp));
    // By now stamp is all zeros, so the year already makes it the earlier of the two, and the
    // comparison gives -1.
    TIMESTAMP_STRUCT later = {2009, 3, 7, 14, 5, 9, 1};
    EXPECT_EQ(-1, CompareTimestamps(ToTimestampRecord(stamp), ToTimestampRecord(later)));
}

// The second argument allows dots, but only between parts that are not empty: a.b.c passes, while
// .quiz, quiz. and a..b fail either way.
TEST(IsSafeIdentifier, AcceptsPlainAndQualifiedNamesOnly) {
    struct Case {
        const char* name;
        bool plain;
        bool qualified;
    } cases[] = {
        {"quiz", true, true},        {"Team_2$", true, true},  {"1990", true, true},
        {"tourn.quiz", false, true}, {"a.b.c", false, true},   {"", false, false},
        {"a b", false, false},       {"a;drop", false, false}, {"a--", false, false},
        {"x'y", false, false},       {".quiz", false, false},  {"quiz.", false, false},
        {"a..b", false, false},      {"`a`", false, false},    {"a\"b", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.plain, IsSafeIdentifier(c.name, false)) << c.name;
        EXPECT_EQ(c.qualified, IsSafeIdentifier(c.name, true)) << c.name;
    }
}

// A qualified name is split at its dots and each part is quoted alone, since quotes around the
// whole would name a single object with a dot in its name. With an empty quote the name is
// returned bare, so victim# is refused there although it passes between quotes. A name that
// contains the quote character itself is refused as well.
TEST(QuoteIdentifier, QuotesEveryPartWhereTheDriverHasQuotes) {
    struct Case {
        const char* name;
        const char* quote;
        bool qualified;
        const char* text;  // "" refused
        // Rows that leave this out expect their letters unchanged, as in Team_2.
        NameCase fold = NameCase::kKept;
    } cases[] = {
        {"quiz", "`", true, "`quiz`"},
        {"order", "\"", false, "\"order\""},
        {"Team_2", "\"", false, "\"Team_2\""},
        {"victim#", "`", false, "`victim#`"},
        {"victim#", "\"", false, "\"victim#\""},
        {"rhtest.victim#", "`", true, "`rhtest`.`victim#`"},
        {"1990", "`", false, "`1990`"},
        {"a$b.c@d", "\"", true, "\"a$b\".\"c@d\""},
        {"_x.y", "`", true, "`_x`.`y`"},
        // Where unquoted names are folded, the quoted name is the folded one.
        {"rhtest.Order", "\"", true, "\"RHTEST\".\"ORDER\"", NameCase::kUpper},
        {"Select", "\"", false, "\"select\"", NameCase::kLower},
        {"victim#", "", false, ""},
        {"quiz", "", false, "quiz"},
        {"rhtest.quiz", "", true, "rhtest.quiz"},
        {"rhtest.quiz", "`", false, ""},
        {"a`b", "`", false, ""},
        {"a b", "`", false, ""},
        {"a--", "\"", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, QuoteIdentifier(c.name, c.quote, c.qualified, c.fold)) << c.name;
    }
}

using odbctest::Column;

// The result says whether two columns count as equal, and the second argument asks for the reason
// in print. A timestamp of 26,6 against 19,0 passes with warnings, but 23,0 against 19,0 does not.
// Names are compared in normalized form, so Order Date equals orderdate.
TEST(FieldData, CompareAllowsKnownDifferencesOnly) {
    struct Case {
        FieldData mine;
        FieldData theirs;
        bool match;
        const char* printed;
    } cases[] = {
        {Column("Order Date", 1, SQL_CHAR, 10, 0), Column("orderdate", 1, SQL_VARCHAR, 10, 0), true,
         "Warning Converted char to varchar\n"},
        {Column("a", 1, SQL_CHAR, 10, 0), Column("b", 1, SQL_CHAR, 10, 0), false,
         "Column Names do not Match  (a,b)\n"},
        {Column("a", 1, SQL_CHAR, 10, 0), Column("", 1, SQL_CHAR, 10, 0), false,
         "Column Names do not Match \n"},
        {Column("a", 1, SQL_CHAR, 10, 0), Column("a", 2, SQL_CHAR, 10, 0), false,
         "ColNum's do not Match (1,2)\n"},
        {Column("a", 1, SQL_INTEGER, 10, 0), Column("a", 1, SQL_DOUBLE, 10, 0), false,
         "sqltype's do not Match (4,8)\n"},
        {Column("t", 1, SQL_TYPE_TIMESTAMP, 26, 6), Column("t", 1, SQL_TYPE_TIMESTAMP, 19, 0), true,
         "Warning TimeStamp Precisions Don't Match\nWarning TimeStamp Scales Don't Match\n"},
        {Column("t", 1, SQL_TYPE_TIMESTAMP, 23, 0), Column("t", 1, SQL_TYPE_TIMESTAMP, 19, 0),
         false, "Timestamp precision's do not Match (23,19)\n"},
        {Column("t", 1, SQL_TYPE_TIMESTAMP, 19, 3), Column("t", 1, SQL_TYPE_TIMESTAMP, 19, 0),
         false, "Timestamp Scales's do not Match (3,0)\n"},
        {Column("m", 1, SQL_LONGVARCHAR, 65536, 0), Column("m", 1, SQL_LONGVARCHAR, 65535, 0), true,
         "Ignoring LongVarchar Precisions Don't Match\n"},
        {Column("v", 1, SQL_VARCHAR, 30, 0), Column("v", 1, SQL_VARCHAR, 32, 0), false,
         "precision's do not Match (30,32)\n"},
        {Column("n", 1, SQL_NUMERIC, 10, 2), Column("n", 1, SQL_NUMERIC, 10, 0), false,
         "scale's do not Match (2,0)\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.match, c.mine.compare(c.theirs, true)) << c.printed;
        EXPECT_EQ(c.printed, testing::internal::GetCapturedStdout());
        // The same pair once more without the flag: neither a warning nor a mismatch may print
        // anything.
        testing::internal::CaptureStdout();
        c.mine.compare(c.theirs, false);
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
    }
}

TEST(FieldData, PrintsEveryFieldAndComparesAsValues) {
    FieldData column = Column("score", 3, SQL_INTEGER, 10, 0);
    column.maxlen = 4;
    column.nullable = 1;
    column.updateable = 1;
    // SQL_NULL_DATA is -1, the number expected in the printed text.
    column.strlen_ind = SQL_NULL_DATA;
    testing::internal::CaptureStdout();
    column.print();
    EXPECT_EQ(
        "Name = score, Type = SQL_INTEGER, Prec = 10, Scale = 0, Null = 1\nMaxlen = 4\n"
        "actualen = 0\nupdateable = 1\nstrlen_ind = -1\n",
        testing::internal::GetCapturedStdout());
    FieldData copy = column;
    EXPECT_TRUE(copy == column);
    copy.scale = 1;
    EXPECT_FALSE(copy == column);
    EXPECT_FALSE(column < copy);  // only one field is less
    FieldData unknown;
    unknown.sqltype = SQL_BINARY;
    testing::internal::CaptureStdout();
    unknown.print();
    // Position 0 means that the output begins with the type: a column without a name prints no
    // name part.
    EXPECT_EQ(0u, testing::internal::GetCapturedStdout().find("Type = UNKNOWN, "));
}

}  // namespace
