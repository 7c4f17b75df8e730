// Table descriptions, key comparison and column definitions.
#include "weblib/odbc/tabledata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "odbc/odbctestsupport.h"
#include "testlib/testfiles.h"

namespace {

// Runs the body while GoogleTest redirects stdout and returns the text it wrote. GoogleTest
// permits one stdout capture at a time, so a body passed here must not call Printed itself. If the
// body threw, the capture would stay open and the next use would fail.
std::string Printed(const std::function<void()>& body) {
    testing::internal::CaptureStdout();
    body();
    return testing::internal::GetCapturedStdout();
}

using odbctest::Column;

// Builds a key entry in memory, so comparison tests need no data source. The sequence number is
// 1-based, as in the keys read from the driver in the first test.
KeyDataObj Key(const char* table, const char* column, int16_t seq) {
    KeyDataObj key;
    key.TableName = table;
    key.ColumnName = column;
    key.keySeq = seq;
    return key;
}

// Builds a description by hand instead of through init, leaving DBMS, Dsn and the login fields at
// their defaults. The column count is taken from the member after the move, because the moved-from
// parameter can no longer be relied on for its size.
TableData Table(std::vector<FieldData> columns, std::vector<KeyDataObj> keys) {
    TableData table;
    table.columns = std::move(columns);
    table.keys = std::move(keys);
    table.maxCol = static_cast<int>(table.columns.size());
    return table;
}

TEST(TableData, DescribesATableWithItsKeyFromTheDriver) {
    odbctest::AddSqliteSource("describe");
    // Everything below depends on these two tables, so a failure here ends the test. The mixed
    // case in the SQL is deliberate input: the column TDRRI is expected back as tdrri.
    ASSERT_TRUE(odbctest::Exec(
        "describe", {"create table Rounds (TDRRI integer, Round varchar(32), Started timestamp, "
                     "primary key (tdrri, round))",
                     "create table loose (a integer)"}));
    TableData table;
    ASSERT_EQ(0, table.init("describe", "Rounds"));
    EXPECT_EQ("SQLite", table.DBMS);
    EXPECT_EQ("describe", table.Dsn);
    // TableN keeps the spelling passed to init, while the key entries checked further down carry
    // the lower-case table name.
    EXPECT_EQ("Rounds", table.TableN);
    EXPECT_EQ(3, table.maxCol);
    ASSERT_EQ(3u, table.columns.size());
    EXPECT_EQ("tdrri", table.columns[0].name);
    EXPECT_EQ(SQL_VARCHAR, table.columns[1].sqltype);
    // For a varchar column the precision is the declared length, here 32.
    EXPECT_EQ(32u, table.columns[1].precision);
    ASSERT_EQ(2u, table.keys.size());
    EXPECT_EQ("tdrri", table.keys[0].ColumnName);
    EXPECT_EQ(1, table.keys[0].keySeq);
    EXPECT_EQ("round", table.keys[1].ColumnName);
    EXPECT_EQ(2, table.keys[1].keySeq);
    EXPECT_EQ("rounds", table.keys[1].TableName);

    TableData copy = table;
    EXPECT_TRUE(copy.compare(table, false));

    // A table without a primary key is still a successful init; it just leaves the key list empty.
    TableData loose;
    EXPECT_EQ(0, loose.init("describe", "loose"));
    EXPECT_TRUE(loose.keys.empty());

    // The mark is taken before the failing init so that LogSince looks at later log text and
    // cannot match an older message.
    size_t mark = testenv::LogMark();
    TableData missing;
    EXPECT_EQ(-1, missing.init("describe", "nosuch"));
    EXPECT_NE(testenv::LogSince(mark).find("Unable to init TableData\nNative Error"),
              std::string::npos);
    EXPECT_TRUE(missing.keys.empty());
    // A name carrying extra SQL is refused like an unknown table. The listing below still contains
    // rounds, which shows that the drop did not run.
    EXPECT_EQ(-1, missing.init("describe", "rounds; drop table rounds"));

    std::vector<std::string> names;
    EXPECT_EQ(0, ListTableNames("describe", names));
    // Sorting makes the comparison independent of the order in which the names are returned.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"loose", "rounds"}), names);
}

TEST(TableData, PrintsEverythingButThePassword) {
    TableData table = Table({Column("a", 1, SQL_INTEGER, 10)}, {Key("t", "a", 1)});
    table.DBMS = "SQLite";
    table.Dsn = "office";
    table.User = "clerk";
    table.Pass = "Zebra42Secret";
    std::string out = Printed([&] { table.print(); });
    // Finding the text at position 0 checks that the output starts with it, not merely that it
    // occurs somewhere.
    EXPECT_EQ(0u, out.find("DBMS = SQLite, Dsn = office, User = clerk, requireupd=0, ")) << out;
    EXPECT_NE(out.find("fixFieldNames=0\nmaxCol = 1\nName = a, Type = SQL_INTEGER"),
              std::string::npos);
    EXPECT_NE(out.find("TableName = t, ColumnName = a, keySeq = 1, \n"), std::string::npos);
    EXPECT_EQ(std::string::npos, out.find("Zebra42Secret"));
    // A default-constructed object can be printed too, with a placeholder line for each empty
    // list.
    EXPECT_NE(Printed([] { TableData().print(); }).find("No Column Data\nNo Key Data\n"),
              std::string::npos);
}

TEST(KeyDataObj, CompareMatchesPrefixedNamesAndPositions) {
    // A leading t is ignored when a nonalphabetic character follows, so t1990 equals 1990, but tx
    // does not equal ax. Column names match regardless of case and blanks, as Order Date against
    // orderdate shows. An empty table name gives a message without the pair of names.
    struct Case {
        KeyDataObj mine;
        KeyDataObj theirs;
        bool match;
        const char* printed;
    } cases[] = {
        {Key("t1990", "id", 1), Key("1990", "id", 1), true,
         "Ignoring Tablenames with 't' prepended to nonalpha char\n"},
        {Key("tx", "id", 1), Key("ax", "id", 1), false, "Key Table Names do not Match  (tx,ax)\n"},
        {Key("", "id", 1), Key("1990", "id", 1), false, "Key Table Names do not Match \n"},
        {Key("quiz", "Order Date", 1), Key("quiz", "orderdate", 1), true, ""},
        {Key("quiz", "a", 1), Key("quiz", "b", 1), false, "Key Column Names do not Match  (a,b)\n"},
        {Key("quiz", "a", 1), Key("quiz", "a", 2), false, "KeySeq's do not Match (1,2)\n"},
    };
    for (const Case& c : cases) {
        bool result = false;
        // One call supplies both the text and the result, which the lambda stores by reference, so
        // the result can be checked only after this line. The whole output must be equal here, so
        // an extra line fails the case.
        EXPECT_EQ(c.printed, Printed([&] { result = c.mine.compare(c.theirs, true); }));
        EXPECT_EQ(c.match, result) << c.printed;
    }
    EXPECT_TRUE(Key("a", "b", 1) == Key("a", "b", 1));
    EXPECT_FALSE(Key("a", "b", 1) == Key("a", "b", 2));
}

TEST(TableData, CompareColumnsThenKeys) {
    auto cols = [](std::vector<const char*> names) {
        std::vector<FieldData> list;
        for (const char* name : names) {
            // The position is computed before the push, so the first name gets 1, the second 2.
            list.push_back(Column(name, static_cast<int>(list.size()) + 1, SQL_INTEGER, 10));
        }
        return list;
    };
    // Keys missing on one side are tolerated, but one key against two is a mismatch, and two empty
    // column lists do not match either. An extra last column passes only when it is DefPrimKey in
    // any case: 2 columns against 3 match with it and fail with extra. The numbers in the mismatch
    // messages count from 0, so b against c is column 1. The check after the loop uses entry 4 by
    // index, so keep its place when adding cases.
    struct Case {
        TableData mine;
        TableData theirs;
        bool match;
        std::vector<const char*> printed;  // each must appear
    } cases[] = {
        {Table(cols({"a", "b"}), {Key("t", "a", 1)}),
         Table(cols({"a", "b", "DefPrimKey"}), {}),
         true,
         {"checkDefKey: obj is 1 bigger than this\n", "checkDefKey: extran col name = defprimkey\n",
          "Warning: Ignoring Default Prim Key in comaprisons\n",
          "Validation Success: TableData Matches.\n"}},
        {Table(cols({"a", "b"}), {}),
         Table(cols({"a", "b", "extra"}), {}),
         false,
         {"checkDefKey: Extra column is not defprimkey, something is seriously wrong\n",
          "Number of Columns Does not Match (2,3)\n"}},
        {Table(cols({"a"}), {Key("t", "a", 1)}),
         Table(cols({"a"}), {}),
         true,
         {"No Key Data (0,1)\n", "Validation Success"}},
        {Table(cols({"a", "b"}), {Key("t", "a", 1), Key("t", "b", 2)}),
         Table(cols({"a", "b"}), {Key("t", "a", 1)}),
         false,
         {"Keys (1) don;t match\n"}},
        {Table(cols({"a"}), {}),
         Table(cols({"a"}), {}),
         true,
         {"Warning: No key data for either table\n"}},
        {Table(cols({"a", "b"}), {}),
         Table(cols({"a", "c"}), {}),
         false,
         {"Column Names do not Match  (b,c)\n", "Columns (1) don;t match\n"}},
        {Table({}, {}), Table({}, {}), false, {"No Column Data (1,1)\n"}},
    };
    for (const Case& c : cases) {
        bool result = false;
        std::string out = Printed([&] { result = c.mine.compare(c.theirs, true); });
        EXPECT_EQ(c.match, result) << out;
        // This is a substring search, so other verbose lines may appear around the expected ones.
        for (const char* line : c.printed) EXPECT_NE(out.find(line), std::string::npos) << out;
    }
    // Without verbose only the lines printed always remain.
    EXPECT_EQ("Warning: No key data for either table\n",
              Printed([&] { cases[4].mine.compare(cases[4].theirs, false); }));
}

TEST(TableData, ColumnDefinitionsFollowTheDescription) {
    // Column positions here start at 1 while columnDef takes an index from 0, so index 3 means id
    // at position 4. That column is also the key, which matters for its nullability.
    TableData table =
        Table({Column("Code", 1, SQL_CHAR, 10), Column("wide", 2, SQL_CHAR, 254),
               Column("amount", 3, SQL_NUMERIC, 10, 2), Column("id", 4, SQL_INTEGER, 10),
               Column("note", 5, SQL_VARCHAR, 40), Column("blob", 6, SQL_BINARY, 16),
               Column("must", 7, SQL_INTEGER, 10, 0, SQL_NO_NULLS),
               Column("Order Date", 8, SQL_TYPE_DATE, 10), Column("id;drop", 9, SQL_INTEGER, 10)},
              {Key("t", "id", 1)});
    // A 10-wide char becomes Varchar on request, but the 254-wide one stays Char. Both id, through
    // the key, and must, through SQL_NO_NULLS, get not null. Order Date is refused unless blanks
    // are removed, and a name with a semicolon is refused as well.
    struct Case {
        int index;
        bool charToVarchar;
        bool removeBlanks;
        int result;
        const char* text;
    } cases[] = {
        {0, true, false, 0, "code Varchar(10)"},
        {0, false, false, 0, "code Char(10)"},
        {1, true, false, 0, "wide Char(254)"},
        {2, true, false, 0, "amount Numeric(10,2)"},
        {3, true, false, 0, "id Integer not null"},
        {4, true, false, 0, "note Varchar(40)"},
        {5, true, false, -1, ""},
        {6, true, false, 0, "must Integer not null"},
        {7, true, true, 0, "orderdate Date"},
        {7, true, false, -1, ""},
        {8, true, false, -1, ""},
    };
    for (const Case& c : cases) {
        // A fresh string for each case lets the check show that a failed call leaves no partial
        // definition behind.
        std::string text;
        EXPECT_EQ(c.result, table.columnDef(c.index, text, c.charToVarchar, false, c.removeBlanks))
            << c.index;
        EXPECT_EQ(c.text, text) << c.index;
    }
    std::string text;
    EXPECT_EQ("Warning: Converting Field (0) from Char to Varchar\n",
              Printed([&] { table.columnDef(0, text, true, true, false); }));
    // SQL_BINARY is -2 in ODBC, the number the message reports for the unmapped type.
    EXPECT_EQ("Type (-2) Not Found in SqlText2Type Map\n",
              Printed([&] { table.columnDef(5, text, true, true, false); }));
    EXPECT_EQ(19u, TableData().SqlText2Type.size());

    // A MySQL-family destination gets DATETIME and TIME with the source's fraction digits, and
    // every name in its quotes.
    TableData stamps = Table(
        {Column("ts", 1, SQL_TYPE_TIMESTAMP, 26, 6), Column("whole", 2, SQL_TYPE_TIMESTAMP, 19, 0),
         Column("span", 3, SQL_TYPE_TIME, 15, 6), Column("select", 4, SQL_TYPE_DATE, 10)},
        {});
    // A fraction of 0 is believed from a MariaDB source, giving plain datetime, but the same
    // column from SQLite becomes datetime(6). With SQLite as destination the type stays TimeStamp,
    // whatever the digits of the source column.
    struct Stamp {
        int index;
        const char* sourceDbms;
        const char* destinationDbms;
        const char* text;
    } stampCases[] = {
        {0, "MariaDB", "MariaDB", "`ts` datetime(6)"},
        {1, "MariaDB", "MySQL", "`whole` datetime"},
        {2, "MariaDB", "MariaDB", "`span` time(6)"},
        {3, "MariaDB", "MariaDB", "`select` Date"},
        {1, "SQLite", "MariaDB", "`whole` datetime(6)"},
        {0, "MariaDB", "SQLite", "`ts` TimeStamp"},
    };
    for (const Stamp& c : stampCases) {
        // The source product is read from the table itself and the destination is passed as an
        // argument, so DBMS must be set before each call.
        stamps.DBMS = c.sourceDbms;
        std::string definition;
        EXPECT_EQ(0, stamps.columnDef(c.index, definition, false, false, false, "`",
                                      NameCase::kKept, c.destinationDbms));
        EXPECT_EQ(c.text, definition) << c.index << " " << c.sourceDbms;
    }
}

}  // namespace
