#include "support/csvfield.h"

#include <gtest/gtest.h>

namespace {

struct FieldCase {
    const char* line;
    int index;
    char quote;
    const char* expected;
};

TEST(CsvField, FieldsOfSeparatedLines) {
    const FieldCase cases[] = {
        {"Red,Ann", 0, '"', "Red"},
        {"Red,Ann", 1, '"', "Ann"},
        {"Red,Ann", 2, '"', ""},
        {"Red,Ann,", 2, '"', ""},
        {"", 0, '"', ""},
        {"", 3, '"', ""},
        // A quoted field holding the separator and a doubled quote; later fields keep their
        // numbers.
        {"\"Smith, \"\"Jr\"\"\",Bo,Cy", 0, '"', "Smith, \"Jr\""},
        {"\"Smith, \"\"Jr\"\"\",Bo,Cy", 1, '"', "Bo"},
        {"\"Smith, \"\"Jr\"\"\",Bo,Cy", 2, '"', "Cy"},
        // Blanks after a closing quote are skipped before the separator.
        {"a,\"b\"   ,c", 2, '"', "c"},
        {"a,'O''Neil' ,c", 1, '\'', "O'Neil"},
        // Trimming of spaces and no-break spaces, quoted or not.
        {"  Red  ,\"  Ann  \"", 0, '"', "Red"},
        {"  Red  ,\"  Ann  \"", 1, '"', "Ann"},
        {"\xa0Red\xa0,x", 0, '"', "Red"},
        {"\xc2\xa0Red\xc2\xa0,x", 0, '"', "Red"},
        {"Vol\xc3\xa0,x", 0, '"', "Vol\xc3\xa0"},
        // Line ends before a field are skipped, after it they stay unless trimmed by caller.
        {"\r\n Red,Ann\r\n", 0, '"', "Red"},
        // An unterminated quoted field takes the rest of the line.
        {"\"Red,Ann", 0, '"', "Red,Ann"},
        {"\"Red,Ann", 1, '"', ""},
        {"x,y", -1, '"', ""},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(GetCsvField(c.line, c.index, ',', c.quote), c.expected)
            << "line \"" << c.line << "\" field " << c.index;
    }
}

// The count agrees with the fields GetCsvField finds, also where a separator sits inside quotes:
// nothing is read beyond the last field counted.
TEST(CsvField, FieldsAreCountedAsTheyAreRead) {
    const struct {
        const char* line;
        char quote;
        int count;
    } cases[] = {
        {"", '"', 1},
        {"Red", '"', 1},
        {"Red,Ann", '"', 2},
        {"Red,Ann,", '"', 2},
        {"Red,,Ann", '"', 3},
        {"\"Smith, \"\"Jr\"\"\",Bo,Cy", '"', 3},
        {"\"a,b\"  ,\"c\"", '"', 2},
        {"'O''Neil','x,y',z", '\'', 3},
        {"\"Red,Ann", '"', 1},
        {"\"2026-06-01 08:00\",\"T\",\"D\",\"Room 3\",\"Round 1\",\"A\",\"B\",\"\",\"QM\",\"CJ\","
         "\"SK\",\"Prelims\"",
         '"', 12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.count, CountCsvFields(c.line, ',', c.quote)) << c.line;
        EXPECT_EQ("", GetCsvField(c.line, c.count, ',', c.quote)) << c.line;
    }
}

TEST(CsvField, AVeryLongFieldIsCutAndTheNextFieldStillFound) {
    std::string line = std::string(40000, 'x') + ",next";
    EXPECT_EQ(GetCsvField(line, 0, ',', '"').size(), kMaxCsvFieldLength);
    EXPECT_EQ(GetCsvField(line, 1, ',', '"'), "next");
}

}  // namespace
