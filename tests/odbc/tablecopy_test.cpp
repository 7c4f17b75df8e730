// The table copier, the data comparison and the structure converter against real drivers:
// SQLite through its ODBC driver, and a MariaDB server the test starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "odbc/odbctestsupport.h"
#include "testlib/testfiles.h"
#include "weblib/odbc/comparetabledata.h"
#include "weblib/odbc/converttable.h"
#include "weblib/odbc/copytable.h"
#include "weblib/odbc/sqlexception.h"
#include "weblib/odbc/tabledata.h"

namespace {

// Runs body with standard output captured and returns what it printed. The tools under test throw
// SQLexception by pointer, so the object is copied from and deleted here. GoogleTest allows one
// capture of stdout at a time, so both ways out must end it, or the next call would abort the test
// program. An exception of another type is not caught here. Keep Printed calls from nesting for
// the same reason.
std::string Printed(const std::function<void()>& body) {
    testing::internal::CaptureStdout();
    try {
        body();
    } catch (SQLexception* e) {
        // Ends the capture before anything else on the failure path and keeps the partial output,
        // which the caller still gets for its own expectations.
        std::string out = testing::internal::GetCapturedStdout();
        // The message is copied into a string while the exception still exists; the delete on the
        // next line ends its life.
        std::string message = e->getMessage();
        delete e;
        // ADD_FAILURE marks the test as failed without leaving the function, so the partial output
        // can still be returned. A test therefore goes on after an unexpected exception, and its
        // later expectations may fail as well.
        ADD_FAILURE() << "SQLexception: " << message;
        return out;
    }
    return testing::internal::GetCapturedStdout();
}

// A plain byte search: letter case, blanks and line ends all count, so an expected text ending in
// "\n" also pins the end of the printed line. An empty part is found in any text.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Gives each test two SQLite data sources of its own, from_ as the source and to_ as the
// destination. The names carry a running number, so tables left by one test do not meet those of
// the next. The MariaDB fixtures further down build on this one and share its counter.
class TableCopy : public testing::Test {
  protected:
    void SetUp() override {
        // Counted up before the names are made, so the first test works on "from1" and "to1", the
        // second on "from2" and "to2".
        ++counter_;
        from_ = "from" + std::to_string(counter_);
        to_ = "to" + std::to_string(counter_);
        odbctest::AddSqliteSource(from_);
        odbctest::AddSqliteSource(to_);
    }

    // Runs the statements in the order given and shows the driver's error if one fails.
    // ASSERT_TRUE returns from this helper and not from the test that called it: the failure is
    // recorded and the test body carries on.
    void Exec(const std::string& dsn, const std::vector<std::string>& statements) {
        std::string error;
        ASSERT_TRUE(odbctest::Exec(dsn, statements, &error)) << error;
    }

    // Static because GoogleTest makes a new fixture object for each test; an ordinary member would
    // start at 0 each time and hand out the same names again.
    static inline int counter_ = 0;
    std::string from_;
    std::string to_;
};

// Three source rows meet a destination that already holds row 2 with the same values. The copier
// adds rows 1 and 3, leaves row 2 alone and reports that the copy fell short, while the comparison
// run after it sees two equal tables.
TEST_F(TableCopy, CopiesRowsAndCountsThoseWhoseKeyIsThereAlready) {
    Exec(from_, {"create table teams (id integer primary key, name varchar(20), rating double, "
                 "joined date)",
                 "insert into teams values (1, 'Lions', 1.5, '2009-03-07')",
                 "insert into teams values (2, 'Bears', 2.25, '2010-01-31')",
                 "insert into teams values (3, 'Owls', NULL, NULL)"});
    Exec(to_, {"create table teams (id integer primary key, name varchar(20), rating double, "
               "joined date)",
               "insert into teams values (2, 'Bears', 2.25, '2010-01-31')"});
    // LogMark and LogSince bracket the copy, so the log expectations below see the entries written
    // from here on and not those of earlier statements or tests.
    size_t mark = testenv::LogMark();
    // Starts at a value that neither outcome checked in this file uses (0 and -1), so the
    // expectation below can hold through the call's own result alone.
    int result = -2;
    std::string out =
        Printed([&] { result = CopyTable(from_, "teams", to_, "teams", true, false); });
    // The return value says that the copy ran to its end, not that every row went over: it is 0
    // here although the printed result is a failure. The tests in which the copy has to stop early
    // expect -1.
    EXPECT_EQ(0, result);
    EXPECT_TRUE(Contains(out, "Progress: 0% (0 of 3) records Copied")) << out;
    // The row that was there is not known to be the source's: no success, but the comparison
    // finds the tables equal.
    EXPECT_TRUE(Contains(out, "Copy: 1 rows passed over: key already present\n")) << out;
    EXPECT_TRUE(Contains(out, "Copy: Failure: Only copied 2 of 3 Records              \n")) << out;
    EXPECT_TRUE(Contains(out, "Validating Table Duplication\n")) << out;
    EXPECT_TRUE(Contains(out, "Success: 3 of 3 Records Validated")) << out;
    // A row passed over is no ERROR entry. The log counts rows from 0, so "row (1)" is the second
    // source row, Bears, whose id is 2.
    std::string log = testenv::LogSince(mark);
    EXPECT_EQ(std::string::npos, log.find("ERROR")) << log;
    EXPECT_TRUE(Contains(log, "CopyTable: row (1) passed over: key already present")) << log;
    // Query gives one string for each row, with the columns joined by '|' and a null written as
    // NULL. The NULL rating of Owls must arrive as a null and not as 0 or an empty text.
    EXPECT_EQ((std::vector<std::string>{"1|Lions|1.5", "2|Bears|2.25", "3|Owls|NULL"}),
              odbctest::Query(to_, "select id, name, rating from teams order by id"));

    // An empty source into an empty table.
    Exec(from_, {"create table empty (id integer)"});
    Exec(to_, {"create table empty (id integer)"});
    // The short form without flags. No rows is a success with counts of 0 of 0, so the progress
    // and result lines have to cope with a total of zero.
    out = Printed([&] { result = CopyTable(from_, "empty", to_, "empty"); });
    EXPECT_EQ(0, result);
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 0 of 0 Records")) << out;
}

// The destination's CHECK refuses the row with -3 points. The rows before and after it still go
// over, the database's own message reaches the log, and the printed result is a failure.
TEST_F(TableCopy, ARefusedRowIsLoggedAndTheCopyFails) {
    Exec(from_, {"create table scores (id integer primary key, points integer)",
                 "insert into scores values (1, 5)", "insert into scores values (2, -3)",
                 "insert into scores values (3, 7)"});
    // One row there already, so that the destination's count matches the source's.
    Exec(to_, {"create table scores (id integer primary key, points integer check (points >= 0))",
               "insert into scores values (9, 1)"});
    size_t mark = testenv::LogMark();
    std::string out = Printed([&] { CopyTable(from_, "scores", to_, "scores"); });
    EXPECT_TRUE(Contains(out, "Copy: 1 rows refused by the destination\n")) << out;
    // The result has to come from the rows this copy inserted. A total of the destination would
    // mislead: the row with id 9 plus the two copied ones make 3, as many as the source has.
    EXPECT_TRUE(Contains(out, "Copy: Failure: Only copied 2 of 3 Records")) << out;
    EXPECT_FALSE(Contains(out, "Copy: Success")) << out;
    // Rows are counted from 0 in the log: (1) is the second source row, the one with id 2 and -3
    // points.
    EXPECT_TRUE(Contains(testenv::LogSince(mark), "CopyTable Error in Append: (1)"))
        << testenv::LogSince(mark);
    EXPECT_TRUE(Contains(testenv::LogSince(mark), "CHECK constraint failed"))
        << testenv::LogSince(mark);
    // Row 3 follows the refused row 2 and must still be there: one refusal does not end the copy.
    EXPECT_EQ((std::vector<std::string>{"1|5", "3|7", "9|1"}),
              odbctest::Query(to_, "select * from scores order by id"));
}

// A batch with one bad row must not cost its good rows. With SQLite's batches of 50, row 70 spoils
// the second batch and row 110 the third; rows 151 to 160 are the rest. Their rows are then tried
// singly, so just the two bad ones stay behind.
TEST_F(TableCopy, RowsOfAFailedBatchGoOneByOne) {
    // 160 rows: whole batches and a rest. Row 70 is there already, row 110 breaks a CHECK,
    // the even rows' notes are NULL.
    std::vector<std::string> rows = {
        "create table scores (id integer primary key, points integer, note varchar(8))", "begin"};
    // Builds one insert for each row, all inside the begin and commit around the loop so that
    // SQLite writes one transaction. Row 3 becomes (3, 3, 'n3') and row 4 becomes (4, 4, NULL).
    // The source has no CHECK, so it takes the -1 of row 110 which the destination refuses.
    for (int i = 1; i <= 160; ++i) {
        rows.push_back("insert into scores values (" + std::to_string(i) + ", " +
                       std::to_string(i == 110 ? -1 : i) + ", " +
                       (i % 2 ? "'n" + std::to_string(i) + "'" : std::string("NULL")) + ")");
    }
    rows.push_back("commit");
    Exec(from_, rows);
    // The destination starts with two rows: 70, whose key clashes and whose note 'there' shows
    // whether it was overwritten, and 999, which has no partner in the source. With them it ends
    // at 160 rows, the source's number, although two source rows did not go over.
    Exec(to_, {"create table scores (id integer primary key, points integer check (points >= 0), "
               "note varchar(8))",
               "insert into scores values (70, 70, 'there')",
               "insert into scores values (999, 1, 'x')"});
    size_t mark = testenv::LogMark();
    std::string out = Printed([&] { CopyTable(from_, "scores", to_, "scores"); });
    // One search text for three lines, so they must stand directly below one another in this
    // order. 160 rows less one passed over and one refused leaves 158.
    EXPECT_TRUE(Contains(out,
                         "Copy: 1 rows passed over: key already present\n"
                         "Copy: 1 rows refused by the destination\n"
                         "Copy: Failure: Only copied 158 of 160 Records"))
        << out;
    std::string log = testenv::LogSince(mark);
    // A failed batch must leave no error of its own in the log: the count is one for the whole
    // copy, from the single retry of the row that the CHECK refuses.
    EXPECT_EQ(1, testenv::CountOf(log, "CopyTable Error in Append:")) << log;
    // 109 is row 110 counted from 0. Native error 19 is SQLite's code for a broken constraint and
    // HY000 the general ODBC state, so the text of the message is what tells a CHECK from a key
    // clash.
    EXPECT_TRUE(Contains(log,
                         "CopyTable Error in Append: (109)Native Error = 19 State: HY000 Msg: "
                         "[SQLite]CHECK constraint failed"))
        << log;
    // The clash on row 70 is also a broken constraint for SQLite. It is reported as a row passed
    // over, and the database's UNIQUE message for it stays out of the log.
    EXPECT_FALSE(Contains(log, "UNIQUE")) << log;
    EXPECT_TRUE(Contains(log, "CopyTable: row (69) passed over: key already present")) << log;
    // The ids 1 to 160 add up to 12880. Without row 110 and with row 999's single point that is
    // 12771; the stale row 70 has 70 points like its source row. Of the 80 even rows, 70 and 110
    // did not bring their NULL note, which leaves 78.
    EXPECT_EQ((std::vector<std::string>{"160|12771|78"}),
              odbctest::Query(to_, "select count(*), sum(points), sum(note is null) from scores"));
    // The neighbours of the clashing row, all from the same failed batch, are there once and
    // unchanged, and row 70 has kept its old note.
    EXPECT_EQ((std::vector<std::string>{"69|69|n69", "70|70|there", "71|71|n71", "72|72|NULL"}),
              odbctest::Query(to_, "select * from scores where id between 69 and 72 order by id"));
    EXPECT_TRUE(odbctest::Query(to_, "select * from scores where id = 110").empty());
}

// Source and destination are the same SQLite file, first under one data source name and then under
// two. The copy has to be done reading before it commits, since a commit cannot go through while a
// read on another connection holds its lock.
TEST_F(TableCopy, ACopyIntoTheFileItReadsWaitsOnNothing) {
    // The same file under its own name and under a second one: a source that read as it went
    // would hold the file's read lock, and every commit of the copy would wait out the busy
    // timeout and fail.
    std::string file = odbctest::AddSqliteSource(from_);
    std::string alias = from_ + "alias";
    odbctest::AddSqliteAlias(alias, file);
    std::vector<std::string> rows = {"create table a (id integer primary key, label text)",
                                     "create table b (id integer primary key, label text)",
                                     "create table c (id integer primary key, label text)",
                                     "begin"};
    // 2100 rows reach past two commits, as the copy commits every 1,000 rows. Commits thus fall in
    // the middle of the copy, where an open read of the source would be in their way.
    for (int i = 1; i <= 2100; ++i) {
        rows.push_back("insert into a values (" + std::to_string(i) + ", 'row " +
                       std::to_string(i) + "')");
    }
    rows.push_back("commit");
    Exec(from_, rows);
    size_t mark = testenv::LogMark();
    std::string out = Printed([&] { CopyTable(from_, "a", from_, "b"); });
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 2100 of 2100 Records")) << out;
    // With a different name for the destination, comparing the names of the data sources would not
    // reveal that both lead to one file. Table c keeps this copy apart from the first one in b.
    out = Printed([&] { CopyTable(from_, "a", alias, "c"); });
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 2100 of 2100 Records")) << out;
    EXPECT_FALSE(Contains(testenv::LogSince(mark), "ERROR")) << testenv::LogSince(mark);
    // A natural join pairs rows on all columns of the same name, here id and label. 2100 in each
    // count therefore shows that each label arrived with its own id, which a plain row count would
    // not.
    EXPECT_EQ((std::vector<std::string>{"2100|2100"}),
              odbctest::Query(from_,
                              "select (select count(*) from a natural join b), (select "
                              "count(*) from a natural join c)"));
}

// The filter must apply to the count as well as to the rows read, or the copy would report 1250 of
// 2500. The same tables serve to count the pauses and the rewritings of the progress line.
TEST_F(TableCopy, FilterCountAndRowsAgreeAndPausesAreCounted) {
    std::vector<std::string> rows = {"create table big (id integer primary key, half integer)",
                                     "begin"};
    // Column half is 1 for odd ids and 0 for even ones, so the filter picks 1250 of the 2500 rows.
    for (int i = 1; i <= 2500; ++i) {
        rows.push_back("insert into big values (" + std::to_string(i) + ", " +
                       std::to_string(i % 2) + ")");
    }
    rows.push_back("commit");
    Exec(from_, rows);
    Exec(to_, {"create table big (id integer primary key, half integer)"});
    std::vector<int> pauses;
    // Puts a recorder in the place of the real waiting, so the test does not sleep and can count
    // the pauses. The hook stays in force across calls and the lambda refers to the local vector,
    // so it has to be taken out again before the test ends.
    SetCopyTablePause([&](int ms) { pauses.push_back(ms); });
    std::string out = Printed(
        [&] { CopyTable(1000, from_, "big", to_, "big", " where half = 1", false, false); });
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 1250 of 1250 Records")) << out;
    // The first argument of the call sets after how many rows a pause falls. 1250 rows pass the
    // 1000th once; the 2500 rows copied below pass 1000 and 2000 and so give two pauses. The
    // numbers in the vector are what the hook was handed, the length of each pause in
    // milliseconds.
    EXPECT_EQ(std::vector<int>{1000}, pauses);
    // The recorder adds to the same vector for the next copy, so it is emptied first, as is the
    // destination, whose rows would otherwise clash by key.
    pauses.clear();
    Exec(to_, {"delete from big"});
    out = Printed([&] { CopyTable(1000, from_, "big", to_, "big"); });
    EXPECT_EQ((std::vector<int>{1000, 1000}), pauses);
    // Takes the hook out while the vector it refers to still exists; later copies, in this test
    // and others, must not call it.
    SetCopyTablePause(nullptr);
    // The progress line is rewritten in place about twenty times.
    EXPECT_GE(testenv::CountOf(out, "records Copied"), 20);
    EXPECT_LE(testenv::CountOf(out, "records Copied"), 23);
    // The last progress line may be left as it stands or be replaced by the result line; either
    // shows that the count reached 2500.
    EXPECT_TRUE(Contains(out, "Progress: 100% (2500 of 2500) records Copied") ||
                Contains(out, "Copy: Success: Copied 2500 of 2500"))
        << out;
    // Backspaces take the cursor back, so the next progress text lands on top of the old one
    // without a new line.
    EXPECT_TRUE(Contains(out, "\b\b\b")) << out;

    // The quoted table name ends before a filter written without its leading blank.
    Exec(to_, {"delete from big"});
    out = Printed([&] { CopyTable(0, from_, "big", to_, "big", "where half = 1", false, false); });
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 1250 of 1250 Records")) << out;
}

// A column of a type the copier has no way to carry stops the whole copy before the first row.
// Copying just the id would leave rows that look complete and are not.
TEST_F(TableCopy, UnknownDestinationTypeEndsTheCopy) {
    Exec(from_,
         {"create table files (id integer, body blob)", "insert into files values (1, x'00')"});
    Exec(to_, {"create table files (id integer, body blob)"});
    size_t mark = testenv::LogMark();
    // Starts at 0, the value of a copy that ran to its end, so that -1 must come from the call.
    int result = 0;
    std::string out = Printed([&] { result = CopyTable(from_, "files", to_, "files"); });
    EXPECT_EQ(-1, result);
    // -2 is ODBC's SQL_BINARY, the type the driver reports for a blob. The printed line names the
    // column and the log gives its position, counted from 1.
    EXPECT_TRUE(Contains(out,
                         "Copy: Failure: column body cannot be copied: no value of its type (-2) "
                         "is carried\n"))
        << out;
    // One line and no more: a copy that stops this early prints no row counts and no second result
    // after the reason.
    EXPECT_EQ(1, testenv::CountOf(out, "Copy: "));
    EXPECT_TRUE(Contains(testenv::LogSince(mark),
                         "Error trying to bind in copytable: \"Unknown type\" -2 on col (2)"))
        << testenv::LogSince(mark);
    // The integer column could have been copied, yet no row was made with it alone.
    EXPECT_TRUE(odbctest::Query(to_, "select * from files").empty());
}

// Starts each round from two equal tables, makes one change in the destination and expects the
// line that names record, kind and column. Records and columns are counted from 1 here, unlike the
// rows in the copier's log.
TEST_F(TableCopy, ComparisonFindsDifferences) {
    std::string create =
        "create table vals (id integer primary key, label char(8), amount "
        "numeric(6,2), stamp timestamp, kept)";
    Exec(from_, {create, "insert into vals values (1, 'ab', 1.5, '2009-03-07 14:05:09', 5)",
                 "insert into vals values (2, 'cd', 2.0, '2009-03-07 14:05:09', 5)"});
    // The destination gets its rows in the opposite order and 'ab' with trailing blanks. The first
    // case still expects success, so the comparison has to read both sides by key and to take
    // blanks at the end of a char(8) for padding.
    Exec(to_, {create, "insert into vals values (2, 'cd', 2.0, '2009-03-07 14:05:09', 5)",
               "insert into vals values (1, 'ab  ', 1.5, '2009-03-07 14:05:09', 5)"});
    struct Case {
        std::vector<std::string> change;  // statements on the destination before comparing
        std::string expected;
    } cases[] = {
        {{}, "Success: 2 of 2 Records Validated"},
        {{"update vals set amount = 2.5 where id = 1"},
         "Found Invalid record[1](doub) Column amount(3), valFrom=1.500000, valTo=2.500000\n"},
        {{"update vals set stamp = '2009-03-07 14:05:10' where id = 2"},
         "Found Invalid record[2](stamp) Column stamp(4), TS: y=2009"},
        {{"update vals set label = 'x' where id = 1"},
         "Found Invalid record[1](char) Column label(2), valFrom=(ab), valTo=(x)\n"},
        // A column without a declared type keeps the kind of each value.
        {{"update vals set kept = '5' where id = 2"},
         "Found Invalid record[2](char) Column kept(5), valFrom=(5), valTo=('5')\n"},
        {{"insert into vals values (3, 'ef', 3, NULL, NULL)"},
         "Validation Failed: Count of Records Different (2,3)\n"},
    };
    // Each round puts the same two rows back before it applies its own change, so no case sees the
    // change of the one before it. The source stays as it is throughout.
    for (const Case& c : cases) {
        Exec(to_, {"delete from vals",
                   "insert into vals values (2, 'cd', 2.0, '2009-03-07 14:05:09', 5)",
                   "insert into vals values (1, 'ab  ', 1.5, '2009-03-07 14:05:09', 5)"});
        Exec(to_, c.change);
        // The blank in the place of the filter means all rows of the source. The last flag asks
        // for more talk; the messages checked here must come without it.
        std::string out =
            Printed([&] { compareTableData(from_, "vals", to_, "vals", " ", false); });
        EXPECT_TRUE(Contains(out, c.expected)) << out;
    }
    // The filter narrows the source only; the destination is always counted whole.
    std::string out =
        Printed([&] { compareTableData(from_, "vals", to_, "vals", " where id = 1", false); });
    EXPECT_TRUE(Contains(out, "Validation Failed: Count of Records Different (1,3)\n")) << out;
}

// The number of compared records must include the one that differs and must not run past the
// total. The same two tables then show that trailing blanks count by column type, and that tables
// of different structure are turned down with a reason.
TEST_F(TableCopy, ComparisonCountsTheRecordsItComparedAndSaysWhyItFailed) {
    // Eight records; the last differs.
    std::vector<std::string> create = {
        "create table words (id integer primary key, word varchar(8), padded char(8))"};
    std::vector<std::string> rows;
    for (int i = 1; i <= 8; ++i) {
        rows.push_back("insert into words values (" + std::to_string(i) + ", 'w" +
                       std::to_string(i) + "', 'p')");
    }
    Exec(from_, create);
    Exec(from_, rows);
    Exec(to_, create);
    Exec(to_, rows);
    // Just the last of the eight records differs, so a counter that moved on once too often, at
    // the difference or at the end of the rows, would show as 9.
    Exec(to_, {"update words set word = 'w8 ' where id = 8"});
    std::string out = Printed([&] { compareTableData(from_, "words", to_, "words", " ", false); });
    // A trailing blank is part of a variable-length text.
    EXPECT_TRUE(Contains(out,
                         "Found Invalid record[8](char) Column word(2), valFrom=(w8), "
                         "valTo=(w8 )\n"))
        << out;
    // The number tells how many records were looked at, with the differing one among them; the
    // word Failure carries the verdict.
    EXPECT_TRUE(Contains(out, "Failure: 8 of 8 Records Validated")) << out;
    EXPECT_FALSE(Contains(out, "9 of 8")) << out;
    // 9 of 8 would be 112.5 percent, rounded to 113; this catches the same miscount in the
    // percentage.
    EXPECT_FALSE(Contains(out, "113%")) << out;

    // In a fixed-length column it is padding.
    Exec(to_, {"update words set word = 'w8', padded = 'p  ' where id = 8"});
    out = Printed([&] { compareTableData(from_, "words", to_, "words", " ", false); });
    EXPECT_TRUE(Contains(out, "Success: 8 of 8 Records Validated")) << out;
    EXPECT_FALSE(Contains(out, "9 of 8")) << out;

    // Descriptions that differ say why, verbose or not.
    Exec(to_, {"drop table words",
               "create table words (id integer primary key, word integer, "
               "padded char(8))"});
    out = Printed([&] { compareTableData(from_, "words", to_, "words", " ", false); });
    // 12 and 4 are ODBC's SQL_VARCHAR and SQL_INTEGER. The column number in this message counts
    // from 0, so (1) is word, the second column.
    EXPECT_TRUE(Contains(out,
                         "Validation Failed: Error in compareTableData\nsqltype's do not Match "
                         "(12,4)\nColumns (1) don;t match\n"))
        << out;
}

// A text that does not fit the read buffer must neither be compared by its beginning nor be
// written cut. The comparison reports it as a difference and the copier leaves out its row and
// counts it.
TEST_F(TableCopy, TextsLongerThanTheirBufferAreNeverCut) {
    // 140000 characters: more than the 131072 bytes a long text is read into.
    std::string create = "create table notes (id integer primary key, body text)";
    // zeroblob(70000) is 70000 zero bytes, hex makes two '0' characters of each and replace turns
    // them into x, which gives the 140000 characters. Row 2 is short and shows that ordinary rows
    // of the same column still work.
    std::string fill =
        "insert into notes values (1, replace(hex(zeroblob(70000)), '0', 'x')), (2, 'short')";
    Exec(from_, {create, fill});
    Exec(to_, {create, fill});
    // Both tables hold the same long text, and the record is reported all the same: beyond the
    // buffer the comparison cannot see whether the texts agree, so it does not call them equal.
    std::string out = Printed([&] { compareTableData(from_, "notes", to_, "notes", " ", false); });
    EXPECT_TRUE(Contains(out,
                         "Found Invalid record[1](char) Column body(2), value longer than its "
                         "buffer\n"))
        << out;
    // The comparison ends at the first record it cannot confirm, so row 2 is not reached: 1 of 2.
    EXPECT_TRUE(Contains(out, "Failure: 1 of 2 Records Validated")) << out;

    Exec(to_, {"delete from notes"});
    size_t mark = testenv::LogMark();
    out = Printed([&] { CopyTable(from_, "notes", to_, "notes"); });
    EXPECT_TRUE(Contains(out, "Copy: 1 rows not copied: a value would not arrive unchanged\n"))
        << out;
    EXPECT_TRUE(Contains(out, "Copy: Failure: Only copied 1 of 2 Records")) << out;
    // The row is counted from 0, so (0) is the row with id 1. The log names the column, while the
    // printed line just counts such rows.
    EXPECT_TRUE(Contains(testenv::LogSince(mark),
                         "CopyTable Error in Append: (0)the value of column body is longer "
                         "than its buffer"))
        << testenv::LogSince(mark);
    // The short row arrives and there is no shortened version of the long one.
    EXPECT_EQ(std::vector<std::string>{"2|short"}, odbctest::Query(to_, "select * from notes"));
}

// Loses the connection in the middle of a copy on purpose. The copier has to notice, stop at once
// and say how many rows are sure to be in the destination, in place of an error for each row still
// to come.
TEST_F(TableCopy, AServerGoneMidCopyEndsItWithOneLineAndTheRowsCommitted) {
    // A server of its own, stopped in the pause after the 1,500th row: the copy commits every
    // 1,000 rows.
    testenv::MariaDbServer server;
    // The server runs in a folder of its own with one database. It is not the one the other tests
    // share, since this test stops it.
    std::string failure = server.Start(odbctest::Folder() + "/mariagone", {"gone"});
    ASSERT_EQ("", failure);
    odbctest::AddMariaDbSource("rhmariagone", server, "gone");
    std::string create = "create table moves (id integer primary key, label varchar(20))";
    std::vector<std::string> rows = {create, "begin"};
    for (int i = 1; i <= 3000; ++i) {
        rows.push_back("insert into moves values (" + std::to_string(i) + ", 'move " +
                       std::to_string(i) + "')");
    }
    rows.push_back("commit");
    // The list starts with the create statement that also goes to the server below, so the two
    // tables cannot drift apart.
    Exec(from_, rows);
    std::string error;
    ASSERT_TRUE(odbctest::Exec("rhmariagone", {create}, &error, server.user(), server.password()))
        << error;
    int pauses = 0;
    // The hook is the way into the middle of the copy: the first pause stops the server, later
    // ones would just be counted. It refers to the local server and counter, so it must be gone
    // before they are.
    SetCopyTablePause([&](int) {
        if (pauses++ == 0) server.Stop();
    });
    size_t mark = testenv::LogMark();
    int result = 0;
    std::string out = Printed([&] {
        // The first flag asks for a comparison after the copy, which has to be dropped once the
        // connection is lost.
        result = CopyTable(1500, from_, "moves", "rhmariagone", "moves", " ", true, false);
    });
    // Reset before the expectations, none of which leaves the test early up to here, so the hook
    // cannot outlive the variables it uses.
    SetCopyTablePause(nullptr);
    EXPECT_EQ(-1, result);
    // 3000 rows at 1500 to a pause would reach a second pause at the end; the count of 1 shows
    // that the copy stopped before it got there.
    EXPECT_EQ(1, pauses);
    EXPECT_EQ(1, testenv::CountOf(out, "Copy: "));
    // 1500 rows had been taken by the time of the pause, but the last commit was at row 1000. The
    // 500 after it were in an open transaction, which the server drops, so they must not be
    // reported as copied.
    EXPECT_TRUE(Contains(out, "Copy: Failure: connection lost; 1000 rows committed\n")) << out;
    // The comparison was asked for, but there is nothing left to compare with.
    EXPECT_FALSE(Contains(out, "Validating")) << out;
    // A bound on the output and, below, on the log lines: half of the 3000 rows were still to
    // come, and an error for each of them would go far beyond both limits.
    EXPECT_LT(out.size(), 2000u) << out;
    std::string log = testenv::LogSince(mark);
    EXPECT_LT(testenv::CountOf(log, "\n"), 30) << log;

    // The server, back, holds the rows committed.
    ASSERT_EQ("", server.Resume());
    // With 1000 rows and a highest id of 1000 the table holds just the ids 1 to 1000, which is
    // what the printed line promised.
    EXPECT_EQ((std::vector<std::string>{"1000|1000"}),
              odbctest::Query("rhmariagone", "select count(*), max(id) from moves", server.user(),
                              server.password()));
}

// Adds a running MariaDB server to the two SQLite sources. The SQLite files are new for each test,
// but the server's tables stay from test to test, which is why the tests drop a table before they
// make it.
class TableConvert : public TableCopy {
  protected:
    void SetUp() override {
        // The base class must go first: it names and adds from_ and to_, which the tests of this
        // fixture use as well.
        TableCopy::SetUp();
        std::string reason;
        // The pointer stays with the test support, and nothing here frees it. A null means no
        // server; the fatal failure in SetUp then keeps GoogleTest from running the test body, so
        // the bodies may use server_ without a check.
        server_ = odbctest::StartMariaDb(&reason);
        ASSERT_NE(nullptr, server_) << "MariaDB could not be started: " << reason;
    }

    // Works on server_->dsn only. Statements for the server's other data sources have to name
    // theirs through odbctest::Exec. As in Exec above, a failed statement ends this helper and not
    // the test.
    void ExecMaria(const std::vector<std::string>& statements) {
        std::string error;
        ASSERT_TRUE(
            odbctest::Exec(server_->dsn, statements, &error, server_->user, server_->password))
            << error;
    }

    // Asks the same data source that ExecMaria writes to, under the same user, and gives rows in
    // the form of odbctest::Query.
    std::vector<std::string> QueryMaria(const std::string& sql) {
        return odbctest::Query(server_->dsn, sql, server_->user, server_->password);
    }

    const odbctest::MariaDb* server_ = nullptr;
};

// Sends two real tables from SQLite to MariaDB and back into an empty SQLite file, then compares
// the last copy with the first original. A value changed on the way out and not restored on the
// way back shows up there.
TEST_F(TableConvert, TournamentTablesGoToMariaDbAndBackUnchanged) {
    // The tournament database's own blank file, with its sample game.
    std::string file = odbctest::AddSqliteSource("tourney");
    // Adding the source gives the path of its file, and the file is then overwritten with a copy
    // of the blank database. The original in the build folder is read and not touched.
    ASSERT_TRUE(testenv::WriteFile(
        file, testenv::ReadFile(std::string(RH_BINARY_DIR) + "/data/RallyHallBlank3.sdb")));
    ExecMaria({"drop table if exists quiz", "drop table if exists games"});
    size_t quizRows = odbctest::Query("tourney", "select * from quiz").size();
    // Guards the test against proving nothing: with an empty quiz table all comparisons below
    // would hold.
    ASSERT_GE(quizRows, 24u);

    for (const char* table : {"quiz", "games"}) {
        // Of the five flags, the third asks for a comparison after the copy and the fourth for an
        // existing table to be dropped first. The fourth is off here, so the tables must be gone
        // from the server before the loop, as they are dropped above.
        std::string out = Printed([&] {
            convertTable("tourney", table, server_->dsn, false, false, true, false, false);
        });
        EXPECT_TRUE(Contains(
            out, "Duplicating SQLite:" + std::string(table) + " and Copying to MariaDB:" + table))
            << out;
        EXPECT_TRUE(Contains(out, "Copy: Success")) << out;
        EXPECT_TRUE(Contains(out, "Success: ")) << out;
        EXPECT_FALSE(Contains(out, "Found Invalid")) << out;

        // The way back needs no preparation: to_ is a new file without these tables, so the
        // converter can create them.
        out = Printed(
            [&] { convertTable(server_->dsn, table, to_, false, false, true, false, false); });
        EXPECT_TRUE(Contains(out, "Copy: Success")) << out;
        EXPECT_FALSE(Contains(out, "Found Invalid")) << out;
    }
    // Neither database promises an order of rows by itself, so both queries sort by the same
    // columns before their rows are compared one to one.
    EXPECT_EQ(odbctest::Query("tourney", "select * from quiz order by tdrri, question, eventnum"),
              odbctest::Query(to_, "select * from quiz order by tdrri, question, eventnum"));
    EXPECT_EQ(odbctest::Query("tourney", "select * from games order by tdrri"),
              odbctest::Query(to_, "select * from games order by tdrri"));
    EXPECT_EQ(quizRows, QueryMaria("select * from quiz").size());
    std::string out =
        Printed([&] { compareTableData("tourney", "quiz", to_, "quiz", " ", false); });
    EXPECT_TRUE(Contains(out, "Success: " + std::to_string(quizRows) + " of " +
                                  std::to_string(quizRows) + " Records Validated"))
        << out;
}

// A table of every value kind that loses digits on a careless way, on SQLite and MariaDB.
struct Driver {
    const char* name;
    const char* stamp;    // the column type of a time stamp with microseconds
    const char* nul;      // 'a', NUL, 'b' as a text
    const char* umlauts;  // four two-byte characters as a text
    const char* text;     // the column type of a UTF-8 text of four characters
};
// The tests tell the two databases apart by the address of these objects, as in &d == &kMaria.
// Pass a Driver on by reference or pointer: a copy of kMaria would be treated as SQLite. The casts
// are needed because a string literal cannot be relied on to carry a NUL byte; x'610062' is 'a',
// NUL, 'b'.
const Driver kSqlite = {"SQLite", "timestamp", "cast(x'610062' as text)",
                        "cast(x'C3A4C3A4C3A4C3A4' as text)", "varchar(4)"};
const Driver kMaria = {"MariaDB", "datetime(6)", "convert(x'610062' using utf8mb4)",
                       "convert(x'C3A4C3A4C3A4C3A4' using utf8mb4)",
                       "varchar(4) character set utf8mb4"};

// Gives the drop and the create statement, in this order, for one table on either database. Only
// the types of the time stamp and the text differ between them. The text column is four characters
// wide and row 2 fills it with eight bytes, so a width taken for bytes would be too small.
std::vector<std::string> KindsTable(const Driver& d) {
    return {"drop table if exists kinds",
            std::string("create table kinds (id integer primary key, d30 decimal(30,10), d20 "
                        "decimal(20,0), dbl double, ts ") +
                d.stamp + ", dt date, big bigint, flag boolean, tiny tinyint, txt " + d.text + ")"};
}

// Rows 1 and 2 go to the edges of the types: 0.30000000000000004 needs all 17 digits of a double,
// and the last digit of the microseconds is in use. The lowest BIGINT is written as
// -9223372036854775807 - 1 because 9223372036854775808 by itself is out of range. Row 3 is NULL
// but for 1e-300, which a number written with a fixed count of decimals would turn into 0.
std::vector<std::string> KindsRows(const Driver& d) {
    return {std::string("insert into kinds values (1, 12345678901234567890.0123456789, "
                        "99999999999999999999, 0.30000000000000004, '2020-01-02 03:04:05.123456', "
                        "'2008-02-02', 9223372036854775807, 1, 127, ") +
                d.nul + ")",
            std::string("insert into kinds values (2, -1234567.0123456789, -12345678901234567, "
                        "0.3333333333333333, '1999-12-31 23:59:59.000001', '1970-01-01', "
                        "-9223372036854775807 - 1, 0, -128, ") +
                d.umlauts + ")",
            "insert into kinds (id, dbl) values (3, 1e-300)"};
}

// What each row must hold, checked by the database itself.
const char* const kKindsChecks[] = {
    "id = 1 and d30 = 12345678901234567890.0123456789 and d20 = 99999999999999999999 and dbl = "
    "0.30000000000000004 and ts = '2020-01-02 03:04:05.123456' and dt = '2008-02-02' and big = "
    "9223372036854775807 and flag = 1 and tiny = 127 and hex(txt) = '610062'",
    "id = 2 and d30 = -1234567.0123456789 and d20 = -12345678901234567 and dbl = "
    "0.3333333333333333 and ts = '1999-12-31 23:59:59.000001' and dt = '1970-01-01' and big = "
    "-9223372036854775807 - 1 and flag = 0 and tiny = -128 and hex(txt) = 'C3A4C3A4C3A4C3A4'",
    "id = 3 and dbl = 1e-300 and d30 is null and ts is null and dt is null and txt is null",
};

// On SQLite the storage class of each value too: a comparison with a literal is true for a
// double that lost digits as well. A SQLite source holds its decimals as doubles already.
const char* const kKindsStoredBySqlite[] = {
    "typeof(d30) = 'real' and typeof(d20) = 'real' and typeof(dbl) = 'real' and typeof(ts) = "
    "'text' and typeof(big) = 'integer' and typeof(txt) = 'text'",
    "typeof(d30) = 'real' and quote(d30) = '-1.23456701234567887146e+06' and typeof(d20) = "
    "'integer' and quote(d20) = '-12345678901234567' and typeof(dbl) = 'real' and typeof(big) = "
    "'integer' and typeof(flag) = 'integer' and typeof(tiny) = 'integer'",
    "typeof(dbl) = 'real' and quote(dbl) = '1.0e-300'",
};

// Lets one test body run against either database: Source picks the data source, while Run and Ask
// supply the user and password that MariaDB needs and SQLite does not.
class ValueKinds : public TableConvert {
  protected:
    // The data source of a driver: a fresh SQLite file, or the MariaDB server.
    std::string Source(const Driver& d, const std::string& sqliteDsn) {
        // Compares addresses and not contents, so d must be kSqlite or kMaria itself. For MariaDB
        // the given SQLite name is ignored.
        return &d == &kMaria ? server_->dsn : sqliteDsn;
    }
    // The counterpart of Exec for either driver. The flag is taken from the address of d, and a
    // wrong pairing of d and dsn would send the wrong login.
    void Run(const Driver& d, const std::string& dsn, const std::vector<std::string>& sql) {
        std::string error;
        bool maria = &d == &kMaria;
        ASSERT_TRUE(odbctest::Exec(dsn, sql, &error, maria ? server_->user : "",
                                   maria ? server_->password : ""))
            << error;
    }
    // Query for either driver, with rows in the same form, so one expected list can serve both
    // databases wherever they write a value alike.
    std::vector<std::string> Ask(const Driver& d, const std::string& dsn, const std::string& sql) {
        bool maria = &d == &kMaria;
        return odbctest::Query(dsn, sql, maria ? server_->user : "",
                               maria ? server_->password : "");
    }
};

// Copies the three rows in all four directions and lets the destination judge each value in its
// own SQL. A row either passes the whole check or counts as not arrived, and the printed result
// must agree with that.
TEST_F(ValueKinds, EveryValueArrivesExactlyOrTheCopySaysItFailed) {
    struct Case {
        const Driver* from;
        const Driver* to;
        std::vector<int> arriving;  // rows that must arrive (others refused)
    } cases[] = {
        {&kSqlite, &kSqlite, {1, 2, 3}},
        {&kMaria, &kMaria, {1, 2, 3}},
        // The 30 digits of d30 in row 1 are more than SQLite's double keeps.
        {&kMaria, &kSqlite, {2, 3}},
        // SQLite keeps 99999999999999999999 as the double 1e20: 21 digits, too many for
        // DECIMAL(20,0).
        {&kSqlite, &kMaria, {2, 3}},
    };
    // Numbers the second tables across the cases, beginning with kinds_copy1.
    int n = 0;
    for (const Case& c : cases) {
        std::string label = std::string(c.from->name) + " -> " + c.to->name;
        std::string fromDsn = Source(*c.from, from_);
        std::string toDsn = &c.to == &c.from ? fromDsn : Source(*c.to, to_);
        std::string table = "kinds";
        // Both on MariaDB: the copy goes to a second table of the same server.
        std::vector<std::string> create = KindsTable(*c.to);
        std::string toTable = "kinds";
        // Happens for MariaDB to MariaDB, where Source gives the same name for both sides; from_
        // and to_ differ, so two SQLite files keep the one table name.
        if (fromDsn == toDsn) {
            toTable = "kinds_copy" + std::to_string(++n);
            // Renames the table in both the drop and the create statement. Each of them holds
            // "kinds" once, as the table's name, and 5 is the length of that word. Without the new
            // name the create step below would drop the source that has just been filled.
            for (std::string& sql : create) {
                size_t at = sql.find("kinds");
                sql.replace(at, 5, toTable);
            }
        }
        std::vector<std::string> source = KindsTable(*c.from);
        for (const std::string& row : KindsRows(*c.from)) source.push_back(row);
        // The source is complete before the destination is made, and each list begins with its own
        // drop, so leftovers of an earlier case on the same data source do no harm.
        Run(*c.from, fromDsn, source);
        Run(*c.to, toDsn, create);
        std::string out = Printed([&] { CopyTable(fromDsn, table, toDsn, toTable); });
        // With all three rows expected the copy must report success, otherwise failure. The two
        // expectations below together rule out that both lines appear, or neither.
        bool all = c.arriving.size() == 3;
        EXPECT_EQ(all, Contains(out, "Copy: Success: Copied 3 of 3 Records")) << label << out;
        EXPECT_EQ(!all, Contains(out, "Copy: Failure")) << label << out;
        for (int id = 1; id <= 3; ++id) {
            bool arrives = std::find(c.arriving.begin(), c.arriving.end(), id) != c.arriving.end();
            std::string check = kKindsChecks[id - 1];
            // A comparison in SQL can hold although the value is kept as another kind, so for
            // SQLite the storage class must match as well. The arrays are in the order of the ids,
            // hence id - 1.
            if (c.to == &kSqlite) check += std::string(" and ") + kKindsStoredBySqlite[id - 1];
            std::vector<std::string> found =
                Ask(*c.to, toDsn, "select id from " + toTable + " where " + check);
            // The query finds the id just when the row is there and each of its values is exact,
            // so an empty answer stands for a missing or an altered row. The full row is printed
            // with a failure to show which of the two it was.
            EXPECT_EQ(
                arrives ? std::vector<std::string>{std::to_string(id)} : std::vector<std::string>{},
                found)
                << label << " row " << id << "\n"
                << testing::PrintToString(
                       Ask(*c.to, toDsn,
                           "select * from " + toTable + " where id = " + std::to_string(id)));
        }
    }
}

// Works within one driver at a time: two equal tables, one value changed in the copy, and the
// comparison has to name the record and column. The changes are as small as the type allows for
// several kinds, such as one microsecond or the last digit of a BIGINT.
TEST_F(ValueKinds, TheComparisonFindsOneChangedValueOfEachKind) {
    // Takes the addresses of the two constants, since Source, Run and Ask go by identity.
    for (const Driver* d : {&kSqlite, &kMaria}) {
        // The table and its copy under one name in two data sources of one driver.
        std::string dsn = Source(*d, from_);
        // On MariaDB the copy is in the server's second database, so both sides can use the table
        // name kinds without one replacing the other.
        std::string copy = d == &kMaria ? server_->dsn2 : to_;
        std::vector<std::string> source = KindsTable(*d);
        for (const std::string& row : KindsRows(*d)) source.push_back(row);
        Run(*d, dsn, source);
        Run(*d, copy, KindsTable(*d));
        // 'a', NUL, 'c' against the 'a', NUL, 'b' of row 1. The texts differ behind the NUL, so a
        // comparison that stopped at it would call them equal.
        std::string nul2 =
            d == &kMaria ? "convert(x'610063' using utf8mb4)" : "cast(x'610063' as text)";
        // A '|' in found stands for a stretch of output that depends on the driver; the text
        // before it and the text after it are looked for separately. The first case makes no
        // change and shows that the two tables start out equal.
        struct Case {
            std::string change;
            std::string found;
            const Driver* only = nullptr;  // a change only this driver's table can hold
        } cases[] = {
            {"", "Success: 3 of 3 Records Validated"},
            // SQLite's driver describes its decimal columns as texts, hence no kind here.
            {"update kinds set d30 = -1234567.0123 where id = 2",
             "Found Invalid record[2](|) Column d30(2)"},
            {"update kinds set d20 = -12345678901234566 where id = 2",
             "Found Invalid record[2](|) Column d20(3)"},
            {"update kinds set dbl = 0.3 where id = 1",
             "Found Invalid record[1](doub) Column dbl(4), valFrom=0.30000000000000004, "
             "valTo=0.29999999999999999"},
            {"update kinds set ts = '1999-12-31 23:59:59.000002' where id = 2",
             "Found Invalid record[2](stamp) Column ts(5)"},
            {"update kinds set dt = '1970-01-02' where id = 2",
             "Found Invalid record[2](stamp) Column dt(6)"},
            {"update kinds set big = 9223372036854775806 where id = 1",
             "Found Invalid record[1](int) Column big(7), valFrom=9223372036854775807, "
             "valTo=9223372036854775806"},
            {"update kinds set flag = 0 where id = 1",
             "Found Invalid record[1](int) Column flag(8)"},
            {"update kinds set tiny = 126 where id = 1",
             "Found Invalid record[1](int) Column tiny(9)"},
            {"update kinds set txt = " + nul2 + " where id = 1",
             "Found Invalid record[1](char) Column txt(10), valFrom=(a\\0b), valTo=(a\\0c)"},
            // A zero date is no NULL, though MariaDB's driver hands it out as one in a time
            // stamp record.
            {"update kinds set dt = '0000-00-00' where id = 3",
             "Found Invalid record[3](stamp) Column dt(6), From Stamp (NULL), To Stamp:\n|"
             "0000-00-00"},
            {"update kinds set ts = '0000-00-00 00:00:00' where id = 3",
             "Found Invalid record[3](stamp) Column ts(5), From Stamp (NULL), To Stamp:\n|"
             "0000-00-00 00:00:00"},
            // The same bytes stored as a blob instead of a text.
            {"update kinds set txt = cast(txt as blob) where id = 2",
             "Found Invalid record[2](char) Column txt(10), valFrom=('|valTo=(X'C3A4C3A4C3A4C3A4')",
             &kSqlite},
        };
        for (const Case& c : cases) {
            // Leaves out a change that the other driver's table cannot take, such as a blob in a
            // text column, which SQLite allows.
            if (c.only && c.only != d) continue;
            // Empties and refills the copy for each case, so that exactly one value differs. The
            // source is filled once, before the loop.
            Run(*d, copy, {"delete from kinds"});
            Run(*d, copy, KindsRows(*d));
            if (!c.change.empty()) Run(*d, copy, {c.change});
            std::string out =
                Printed([&] { compareTableData(dsn, "kinds", copy, "kinds", " ", false); });
            // Without a bar the position is npos, substr(0, npos) is the whole text and the second
            // search is skipped. With "record[2](|) Column d30(2)" the line must hold both
            // "record[2](" and ") Column d30(2)", whatever kind the driver gives in between.
            size_t bar = c.found.find('|');
            EXPECT_TRUE(Contains(out, c.found.substr(0, bar)) &&
                        (bar == std::string::npos || Contains(out, c.found.substr(bar + 1))))
                << d->name << " " << c.change << "\n"
                << out;
        }
    }
}

// One value of a source column and the narrower column it is copied into. Row i of the
// source holds the case's value in column c<i> and NULL in every other, so that each case
// arrives or is refused on its own.
struct Narrowing {
    const char* sqliteType;  // the source column on SQLite
    const char* mariaType;   // ... and on MariaDB
    const char* literal;     // "x'..'": UTF-8 bytes
    const char* into;        // the destination column
    const char* fromSqlite;  // what the destination then holds; nullptr: refused and counted
    const char* fromMaria;   // "-": a value no MariaDB column holds (its row is NULL there)
};

// The table of narrowing cases and its rows on a driver.
std::vector<std::string> NarrowTable(const Driver& d, const std::vector<Narrowing>& cases,
                                     bool source) {
    // Builds a table narrow with one column for each case, c1 for the first, and picks the column
    // types by side: the source takes the type for its own driver, the destination the type in
    // into.
    std::string columns = "id integer primary key";
    for (size_t i = 0; i < cases.size(); ++i) {
        const char* type =
            source ? (&d == &kMaria ? cases[i].mariaType : cases[i].sqliteType) : cases[i].into;
        columns += ", c" + std::to_string(i + 1) + " " + type;
    }
    std::vector<std::string> sql = {"drop table if exists narrow",
                                    "create table narrow (" + columns + ")"};
    // Fills the source alone; with source false the loop ends at once and the list is just drop
    // and create, which leaves the destination empty.
    for (size_t i = 0; source && i < cases.size(); ++i) {
        std::string literal = cases[i].literal;
        // A null fromMaria means that the row is refused, and no std::string may be made from a
        // null pointer, so it is replaced by an empty text for the comparison. For "-" the source
        // row holds NULL in its column, as MariaDB cannot store the value itself.
        if (&d == &kMaria && std::string(cases[i].fromMaria ? cases[i].fromMaria : "") == "-") {
            literal = "NULL";
        }
        // rfind with position 0 looks at the beginning only, so this picks literals that start
        // with x'. Bytes alone would be a binary value; each database needs its own call to make a
        // UTF-8 text of them.
        if (literal.rfind("x'", 0) == 0) {
            literal = &d == &kMaria ? "convert(" + literal + " using utf8mb4)"
                                    : "cast(" + literal + " as text)";
        }
        // Case i gets the row with id i + 1 and writes one column, for example (id, c3) values (3,
        // 12345.5). The other columns stay NULL, so a refusal is due to that one value and costs
        // no other case its row.
        sql.push_back("insert into narrow (id, c" + std::to_string(i + 1) + ") values (" +
                      std::to_string(i + 1) + ", " + literal + ")");
    }
    return sql;
}

// Feeds single values into columns that are too small or too particular for them, first on MariaDB
// and then on SQLite. Each value must be found exactly as listed, or its row must be missing and
// counted in the result. Change the tables of cases and all totals follow, since they are computed
// from the lists.
TEST_F(ValueKinds, ANarrowerColumnGetsTheExactValueOrTheRowIsCounted) {
    // Into MariaDB: whatever the server's sql_mode, a value it would round, cut or clamp is
    // refused before it is sent. "-" marks a value a MariaDB column cannot hold to begin with.
    const std::vector<Narrowing> intoMaria = {
        {"decimal(10,3)", "decimal(10,3)", "1.555", "decimal(5,2)", nullptr, nullptr},
        {"decimal(10,3)", "decimal(10,3)", "1.5", "decimal(5,2)", "1.50", "1.50"},
        {"decimal(10,1)", "decimal(10,1)", "12345.5", "decimal(5,2)", nullptr, nullptr},
        {"decimal(10,2)", "decimal(10,2)", "-999.99", "decimal(5,2)", "-999.99", "-999.99"},
        {"decimal(10,2)", "decimal(10,2)", "-5", "decimal(5,2) unsigned", nullptr, nullptr},
        {"timestamp", "datetime(6)", "'2024-01-02 10:00:00.123456'", "datetime", nullptr, nullptr},
        {"timestamp", "datetime(6)", "'2024-01-02 10:00:00'", "datetime", "2024-01-02 10:00:00",
         "2024-01-02 10:00:00"},
        {"timestamp", "datetime(6)", "'2024-01-02 10:00:00.5'", "datetime(1)",
         "2024-01-02 10:00:00.5", "2024-01-02 10:00:00.5"},
        {"timestamp", "datetime(6)", "'2024-01-02 10:00:00'", "date", nullptr, nullptr},
        {"timestamp", "datetime(6)", "'2024-01-02 00:00:00'", "date", "2024-01-02", "2024-01-02"},
        {"timestamp", "datetime(6)", "'2024-01-02 10:00:00.1234567'", "datetime(6)", nullptr, "-"},
        {"date", "date", "'2024-02-30'", "date", nullptr, "-"},
        {"double", "double", "0.1", "float", nullptr, nullptr},
        {"double", "double", "0.5", "float", "0.5", "0.5"},
        {"double", "double", "0.1", "double", "0.1", "0.1"},
        {"integer", "integer", "300", "tinyint", nullptr, nullptr},
        {"integer", "integer", "127", "tinyint", "127", "127"},
        {"integer", "integer", "200", "tinyint unsigned", "200", "200"},
        {"integer", "integer", "-1", "tinyint unsigned", nullptr, nullptr},
        {"bigint", "bigint", "2147483648", "int", nullptr, nullptr},
        {"varchar(10)", "varchar(10)", "'abcdefgh'", "varchar(5)", nullptr, nullptr},
        {"varchar(10)", "varchar(10) character set utf8mb4", "x'C3A4C3B6C3BCC39FC3A9'",
         "varchar(5) character set utf8mb4", "äöüßé", "äöüßé"},
        {"time", "time(6)", "'-12:30:00.5'", "time(6)", "-12:30:00.500000", "-12:30:00.500000"},
        {"time", "time(6)", "'12:30:00.25'", "time", nullptr, nullptr},
        {"time", "time(6)", "'10:00:00.000001'", "time(6)", "10:00:00.000001", "10:00:00.000001"},
        {"time", "time(6)", "'-01:00:00'", "time", "-01:00:00", "-01:00:00"},
        // A FLOAT keeps 24 bits, which its driver's text shows in six digits only.
        {"float", "float", "16777216", "bigint", "16777216", "16777216"},
        {"float", "float", "16777216", "varchar(20)", "16777216", "16777216"},
        {"float", "float", "16777216", "decimal(20,2)", "16777216.00", "16777216.00"},
        // 2^64-1: only an unsigned BIGINT or a text holds it; SQLite keeps it as the double
        // 2^64.
        {"bigint unsigned", "bigint unsigned", "18446744073709551615", "bigint unsigned", nullptr,
         "18446744073709551615"},
        {"bigint unsigned", "bigint unsigned", "18446744073709551615", "bigint", nullptr, nullptr},
        {"bigint unsigned", "bigint unsigned", "18446744073709551615", "varchar(20)",
         "18446744073709551616", "18446744073709551615"},
        // Columns the server converts: YEAR reads 1 as 2001 and '12' as 2012, ENUM and SET
        // take a number for the index of a member and a member in any letter case, and
        // DOUBLE(M,D) and FLOAT(M,D) round to D digits.
        {"integer", "integer", "1", "year", nullptr, nullptr},
        {"varchar(10)", "varchar(10)", "'12'", "year", nullptr, nullptr},
        {"integer", "integer", "2001", "year", "2001", "2001"},
        {"integer", "integer", "0", "year", "0000", "0000"},
        {"integer", "integer", "1", "enum('a','b')", nullptr, nullptr},
        {"varchar(10)", "varchar(10)", "'1'", "enum('a','b')", nullptr, nullptr},
        {"varchar(10)", "varchar(10)", "'A'", "enum('a','b')", nullptr, nullptr},
        {"varchar(10)", "varchar(10)", "'c'", "enum('a','b')", nullptr, nullptr},
        {"varchar(10)", "varchar(10)", "'b'", "enum('a','b')", "b", "b"},
        {"varchar(10)", "varchar(10)", "'y,x'", "set('x','y')", nullptr, nullptr},
        {"varchar(10)", "varchar(10)", "'x,y'", "set('x','y')", "x,y", "x,y"},
        {"double", "double", "1.555", "double(10,2)", nullptr, nullptr},
        {"double", "double", "1.5", "double(10,2)", "1.50", "1.50"},
        {"double", "double", "123456789", "double(10,2)", nullptr, nullptr},
        {"double", "double", "1.25", "float(10,2)", "1.25", "1.25"},
        // UUID, INET6 and INET4 write back their own form of what they are given.
        {"varchar(40)", "varchar(40)", "'6CCD780C-BABA-1026-9564-5B8C656024DB'", "uuid", nullptr,
         nullptr},
        {"varchar(40)", "varchar(40)", "'6ccd780cbaba102695645b8c656024db'", "uuid", nullptr,
         nullptr},
        {"varchar(40)", "varchar(40)", "'6ccd780c-baba-1026-9564-5b8c656024db'", "uuid",
         "6ccd780c-baba-1026-9564-5b8c656024db", "6ccd780c-baba-1026-9564-5b8c656024db"},
        {"varchar(40)", "varchar(40)", "'0:0:0:0:0:0:0:1'", "inet6", nullptr, nullptr},
        {"varchar(40)", "varchar(40)", "'::2:3:4:5:6:7:8'", "inet6", "::2:3:4:5:6:7:8",
         "::2:3:4:5:6:7:8"},
        {"varchar(40)", "varchar(40)", "'::ffff:1.2.3.4'", "inet6", "::ffff:1.2.3.4",
         "::ffff:1.2.3.4"},
        {"varchar(40)", "varchar(40)", "'01.2.3.4'", "inet4", nullptr, nullptr},
        {"varchar(40)", "varchar(40)", "'1.2.3.4'", "inet4", "1.2.3.4", "1.2.3.4"},
    };
    // Makes sure that laxDsn really opens its sessions with an empty sql_mode. In that mode
    // MariaDB rounds, cuts or clamps with a warning, so the copies through it show that the copier
    // itself turns such values down.
    ASSERT_EQ(std::vector<std::string>{""},
              odbctest::Query(server_->laxDsn, "select @@session.sql_mode", server_->user,
                              server_->password));
    for (const Driver* from : {&kSqlite, &kMaria}) {
        // The source is in the second database when it is MariaDB, because the destination has the
        // same table name in the first.
        std::string fromDsn = from == &kMaria ? server_->dsn2 : from_;
        Run(*from, fromDsn, NarrowTable(*from, intoMaria, true));
        // Both names lead to the same database and differ in the mode of the session. That is why
        // the table can be made and questioned through server_->dsn even when the copy goes
        // through laxDsn.
        for (const std::string& into : {server_->dsn, server_->laxDsn}) {
            std::string label = std::string(from->name) + " -> " + into;
            // A new, empty destination for each copy; rows left from the copy before would clash
            // by key and be passed over.
            Run(kMaria, server_->dsn, NarrowTable(kMaria, intoMaria, false));
            std::string out = Printed([&] { CopyTable(fromDsn, "narrow", into, "narrow"); });
            int refused = 0;
            for (const Narrowing& c : intoMaria) {
                const char* held = from == &kMaria ? c.fromMaria : c.fromSqlite;
                // Only a null pointer counts as refused. The "-" cases are rows with a NULL, which
                // any of these columns takes, so they belong to the copied ones.
                refused += held ? 0 : 1;
            }
            EXPECT_TRUE(Contains(out, "Copy: " + std::to_string(refused) +
                                          " rows not copied: a value would not arrive "
                                          "unchanged\n"))
                << label << out;
            EXPECT_TRUE(Contains(out, "Copy: Failure: Only copied " +
                                          std::to_string(intoMaria.size() - refused) + " of " +
                                          std::to_string(intoMaria.size()) + " Records"))
                << label << out;
            for (size_t i = 0; i < intoMaria.size(); ++i) {
                const char* held =
                    from == &kMaria ? intoMaria[i].fromMaria : intoMaria[i].fromSqlite;
                std::string column = "c" + std::to_string(i + 1);
                std::vector<std::string> expected;
                // A refused value leaves no row at all, hence the empty list. A "-" leaves a row
                // whose column is NULL, which the query below writes as the word NULL.
                if (held) expected = {std::string(held) == "-" ? "NULL" : held};
                // concat gives the value as the server itself writes it, so the scale of the
                // column shows: 1.5 in a decimal(5,2) must read 1.50. coalesce turns a null into a
                // word, so a row with NULL can be told from no row.
                EXPECT_EQ(expected,
                          Ask(kMaria, server_->dsn,
                              "select coalesce(concat(" + column +
                                  "), 'NULL') from narrow where id = " + std::to_string(i + 1)))
                    << label << " " << column << " " << intoMaria[i].into;
            }
        }
    }

    // Into SQLite, which keeps any value but turns a text that reads as a number into a number
    // in a column of numeric affinity (decimal): checked by typeof() and quote().
    const std::vector<Narrowing> intoSqlite = {
        {"decimal(18,6)", "decimal(18,6)", "999999999999.999999", "decimal(18,6)",
         "integer:1000000000000", nullptr},
        {"decimal(38,10)", "decimal(38,10)", "9999999999999999999999999999.9999999999",
         "decimal(38,10)", "real:1.0e+28", nullptr},
        {"decimal(10,2)", "decimal(10,2)", "1.5", "decimal(10,2)", "real:1.5", "real:1.5"},
        {"decimal(20,0)", "decimal(20,0)", "12345678901234567", "decimal(20,0)",
         "integer:12345678901234567", "integer:12345678901234567"},
        {"varchar(10)", "varchar(10)", "'007'", "decimal(5,2)", nullptr, nullptr},
        {"varchar(10)", "varchar(10)", "'abc'", "decimal(5,2)", "text:'abc'", "text:'abc'"},
        {"varchar(10)", "varchar(10)", "'abcdefgh'", "varchar(5)", "text:'abcdefgh'",
         "text:'abcdefgh'"},
        {"integer", "integer", "300", "tinyint", "integer:300", "integer:300"},
        {"timestamp", "datetime(6)", "'2024-01-02 10:00:00.123456'", "timestamp",
         "text:'2024-01-02 10:00:00.123456'", "text:'2024-01-02 10:00:00.123456'"},
        {"double", "double", "0.30000000000000004", "numeric", "real:3.00000000000000044408e-01",
         "real:3.00000000000000044408e-01"},
        {"float", "float", "16777216", "integer", "integer:16777216", "integer:16777216"},
        {"float", "float", "16777216", "varchar(20)", "text:'16777216'", "text:'16777216'"},
        {"bigint unsigned", "bigint unsigned", "18446744073709551615", "integer", nullptr, nullptr},
        {"bigint unsigned", "bigint unsigned", "18446744073709551615", "varchar(20)",
         "text:'18446744073709551616'", "text:'18446744073709551615'"},
        {"time", "time(6)", "'-01:00:00.000001'", "time", "text:'-01:00:00.000001'",
         "text:'-01:00:00.000001'"},
    };
    // The second half takes the same route into SQLite. Its columns have an affinity and no limit,
    // so 300 in a tinyint and eight characters in a varchar(5) must go through unchanged.
    for (const Driver* from : {&kSqlite, &kMaria}) {
        std::string label = std::string(from->name) + " -> SQLite";
        std::string fromDsn = from == &kMaria ? server_->dsn2 : from_;
        Run(*from, fromDsn, NarrowTable(*from, intoSqlite, true));
        Run(kSqlite, to_, NarrowTable(kSqlite, intoSqlite, false));
        std::string out = Printed([&] { CopyTable(fromDsn, "narrow", to_, "narrow"); });
        int refused = 0;
        for (size_t i = 0; i < intoSqlite.size(); ++i) {
            // Here a null alone means refused; no case in this list uses "-".
            const char* held = from == &kMaria ? intoSqlite[i].fromMaria : intoSqlite[i].fromSqlite;
            refused += held ? 0 : 1;
            std::string column = "c" + std::to_string(i + 1);
            std::vector<std::string> expected;
            if (held) expected = {held};
            // The answer joins storage class and literal, as in integer:300 or text:'abc', so a
            // text that was turned into a number is seen even where both would print alike.
            EXPECT_EQ(expected, Ask(kSqlite, to_,
                                    "select typeof(" + column + ") || ':' || quote(" + column +
                                        ") from narrow where id = " + std::to_string(i + 1)))
                << label << " " << column << " " << intoSqlite[i].into;
        }
        std::string all = std::to_string(intoSqlite.size());
        // Chooses the result line by the number refused. Of the 15 cases SQLite's own values lose
        // two ('007' and the unsigned BIGINT), which gives 13 of 15; from MariaDB the two long
        // decimals are refused too, which gives 11 of 15.
        std::string result = refused == 0
                                 ? "Copy: Success: Copied " + all + " of " + all + " Records"
                                 : "Copy: Failure: Only copied " +
                                       std::to_string(intoSqlite.size() - refused) + " of " + all +
                                       " Records";
        EXPECT_TRUE(Contains(out, result)) << label << out;
    }
}

// A table created by statement create, filled with rows 1 to n made by row(i) ("(1, 'a')"),
// several to a statement.
std::vector<std::string> FilledTable(const std::string& table, const std::string& create, int n,
                                     const std::function<std::string(int)>& row) {
    // Gives the drop, the create and then inserts of up to 50 rows. n = 120 makes three of them,
    // for rows 1 to 50, 51 to 100 and 101 to 120. The table name must be the one in create, as it
    // is not taken from there.
    std::vector<std::string> sql = {"drop table if exists " + table, create};
    for (int i = 1; i <= n; i += 50) {
        std::string values;
        // The second condition ends the last group at n. A comma goes before each row but the
        // first of its statement.
        for (int r = i; r < i + 50 && r <= n; ++r) values += (r == i ? "" : ", ") + row(r);
        sql.push_back("insert into " + table + " values " + values);
    }
    return sql;
}

// Whole tables whose column names, keys or columns a driver or server treats in its own way,
// one case a row: each ends in the exact values, checked by the destination's own query, or
// in rows counted on the result line, and no crash.
TEST_F(ValueKinds, EveryTableArrivesExactlyOrItsRowsAreCounted) {
    const std::string longName = "name_of_the_quizzer_who_answered_the_question";  // 45
    const std::string one = "points_scored_in_the_final_round_by_team_one";        // 44
    const std::string two = "points_scored_in_the_final_round_by_team_two";
    // Row maker for FilledTable: named(3) gives (3, 'n3'), so a query can check a name against its
    // own id.
    auto named = [](int i) { return "(" + std::to_string(i) + ", 'n" + std::to_string(i) + "')"; };
    // The hour repeated at the end of summer time, written in UTC: each instant of it, and of
    // its last half second, reads alike in a session in Europe/Berlin.
    auto repeatedHour = [](const std::string& table) -> std::vector<std::string> {
        // The zone is set before the insert and must hold for it, so the statements rely on
        // running in one session. 00:30 UTC is 02:30 summer time and 01:30 UTC is 02:30 standard
        // time: one reading for two instants, which a copy through local wall-clock texts could
        // not keep apart.
        return {"drop table if exists " + table, "set time_zone = '+00:00'",
                "create table " + table + " (id integer primary key, ts timestamp(6) null)",
                "insert into " + table +
                    " values (1, '2024-10-27 00:30:00'), (2, '2024-10-27 01:30:00'), (3, "
                    "'2024-10-27 00:59:59.5'), (4, '2024-10-27 01:59:59.5')"};
    };
    // Seconds since 1970 do not depend on a session's zone. Rows 1 and 2 are 3600 apart, as are
    // rows 3 and 4, so a copy that folded the repeated hour would show the same number twice.
    const std::vector<std::string> repeatedInstants = {
        "1|1729989000.000000", "2|1729992600.000000", "3|1729990799.500000", "4|1729994399.500000"};
    // One whole copy with its preparation, its printed lines and a query for the result. The cases
    // run from top to bottom on shared data sources, and each uses a table name of its own or
    // drops the table first.
    struct Case {
        const char* what;
        const Driver* from;
        // Kept beside the driver because MariaDB has several data sources here, differing in
        // database, sql_mode or session zone, while the driver just decides the login.
        std::string fromDsn;
        const Driver* to;
        std::string toDsn;
        // The name is the same on both sides, so source and destination must be different files or
        // databases.
        std::string table;
        // May be empty: the case that copies ln within MariaDB has no statements of its own and
        // reads the table which the case before it made in the second database. Those two must
        // stay together and in this order.
        std::vector<std::string> source;       // on the source
        std::vector<std::string> destination;  // on the destination before the copy
        bool convert;                          // convertTable, else CopyTable; both validate
        std::vector<std::string> printed;      // lines the copy prints, in this order
        std::string check;                     // asked of the destination afterwards
        std::vector<std::string> rows;         // its answer
    } cases[] = {
        {"a 45-character name, converted into MariaDB",
         &kSqlite,
         from_,
         &kMaria,
         server_->dsn,
         "lnt",
         {"create table lnt (id integer primary key, " + longName + " text)",
          "insert into lnt values (1, 'Ann'), (2, 'Bo')"},
         {"drop table if exists lnt"},
         true,
         {"Copy: Success: Copied 2 of 2 Records", "Success: 2 of 2 Records Validated"},
         "select id, " + longName + " from lnt order by id",
         {"1|Ann", "2|Bo"}},
        {"a 45-character name, copied into SQLite",
         &kMaria,
         server_->dsn2,
         &kSqlite,
         to_,
         "lnm",
         {"drop table if exists lnm",
          "create table lnm (id integer primary key, " + longName + " varchar(8))",
          "insert into lnm values (1, 'Ann'), (2, 'Bo')"},
         {"create table lnm (id integer primary key, " + longName + " varchar(8))"},
         false,
         {"Copy: Success: Copied 2 of 2 Records", "Success: 2 of 2 Records Validated"},
         "select id, " + longName + " from lnm order by id",
         {"1|Ann", "2|Bo"}},
        {"two names that share their first 39 characters, into SQLite",
         &kMaria,
         server_->dsn2,
         &kSqlite,
         to_,
         "ln",
         {"drop table if exists ln",
          "create table ln (id integer primary key, " + one + " integer, " + two + " integer)",
          "insert into ln values (1, 10, 20), (2, 30, 40)"},
         {"create table ln (id integer primary key, " + one + " integer, " + two + " integer)"},
         false,
         {"Copy: Success: Copied 2 of 2 Records", "Success: 2 of 2 Records Validated"},
         "select id, " + one + ", " + two + " from ln order by id",
         {"1|10|20", "2|30|40"}},
        {"two names that share their first 39 characters, into MariaDB",
         &kMaria,
         server_->dsn2,
         &kMaria,
         server_->dsn,
         "ln",
         {},
         {"drop table if exists ln",
          "create table ln (id integer primary key, " + one + " integer, " + two + " integer)"},
         false,
         {"Copy: Success: Copied 2 of 2 Records", "Success: 2 of 2 Records Validated"},
         "select id, " + one + ", " + two + " from ln order by id",
         {"1|10|20", "2|30|40"}},
        // Rows 1 (in the first 50-row batch) and 110 (in the rest, row by row) are there.
        {"a key declared ON CONFLICT IGNORE",
         &kSqlite,
         from_,
         &kSqlite,
         to_,
         "ik",
         FilledTable("ik", "create table ik (id integer primary key, name text)", 120, named),
         {"create table ik (id integer primary key on conflict ignore, name text)",
          "insert into ik values (1, 'STALE'), (110, 'STALE')"},
         false,
         {"Copy: 2 rows refused by the destination",
          "Copy: Failure: Only copied 118 of 120 Records",
          "Found Invalid record[1](char) Column name(2), valFrom=(n1), valTo=(STALE)"},
         "select count(*), sum(name = 'STALE'), sum(name = 'n' || id) from ik",
         {"120|2|118"}},
        {"0 into an AUTO_INCREMENT key",
         &kSqlite,
         from_,
         &kMaria,
         server_->dsn,
         "ai",
         {"create table ai (id integer primary key, name varchar(8))",
          "insert into ai values (0, 'zero'), (1, 'one')"},
         {"drop table if exists ai",
          "create table ai (id integer auto_increment primary key, name varchar(8))"},
         false,
         {"Copy: Success: Copied 2 of 2 Records", "Success: 2 of 2 Records Validated"},
         "select id, name from ai order by id",
         {"0|zero", "1|one"}},
        // Whatever the session's sql_mode; in a strict one the server drops the whole array
        // and says nothing.
        {"an invalid ENUM value in the first 100-row array",
         &kSqlite,
         from_,
         &kMaria,
         server_->laxDsn,
         "en",
         FilledTable("en", "create table en (id integer primary key, pick varchar(1))", 250,
                     [](int i) {
                         // Row 50 gets the value the ENUM does not know, the other rows 'a' for
                         // odd and 'b' for even ids. Of 250 rows that makes 125 times 'a' and,
                         // without row 50, 124 times 'b', the numbers in the expected answer.
                         return "(" + std::to_string(i) + ", '" +
                                (i == 50 ? "c"
                                 : i % 2 ? "a"
                                         : "b") +
                                "')";
                     }),
         {"drop table if exists en",
          "create table en (id integer primary key, pick enum('a','b'))"},
         false,
         {"Copy: 1 rows not copied: a value would not arrive unchanged",
          "Copy: Failure: Only copied 249 of 250 Records"},
         "select count(*), sum(pick = 'a'), sum(pick = 'b'), sum(id = 50) from en",
         {"249|125|124|0"}},
        {"the repeated hour's instants through sessions in Europe/Berlin, copied",
         &kMaria,
         server_->berlinDsn,
         &kMaria,
         server_->berlinDsn2,
         "rhc",
         repeatedHour("rhc"),
         {"drop table if exists rhc",
          "create table rhc (id integer primary key, ts timestamp(6) null)"},
         false,
         {"Copy: Success: Copied 4 of 4 Records", "Success: 4 of 4 Records Validated"},
         "select id, unix_timestamp(ts) from rhc order by id",
         repeatedInstants},
        {"the repeated hour's instants through sessions in Europe/Berlin, converted",
         &kMaria,
         server_->berlinDsn,
         &kMaria,
         server_->berlinDsn2,
         "rhv",
         repeatedHour("rhv"),
         {"drop table if exists rhv"},
         true,
         {"Copy: Success: Copied 4 of 4 Records", "Success: 4 of 4 Records Validated"},
         "select concat(id, '|', unix_timestamp(ts)) from rhv union all select column_type from "
         "information_schema.columns where table_schema = database() and table_name = 'rhv' "
         "and column_name = 'ts'",
         {"1|1729989000.000000", "2|1729992600.000000", "3|1729990799.500000",
          "4|1729994399.500000", "timestamp(6)"}},
        // SQLite keeps wall-clock texts without a zone: the instant's UTC time.
        {"the repeated hour's instants from a session in Europe/Berlin into SQLite",
         &kMaria,
         server_->berlinDsn,
         &kSqlite,
         to_,
         "rhs",
         repeatedHour("rhs"),
         {"create table rhs (id integer primary key, ts timestamp)"},
         false,
         {"Copy: Success: Copied 4 of 4 Records"},
         "select id, ts from rhs order by id",
         {"1|2024-10-27 00:30:00.000000", "2|2024-10-27 01:30:00.000000",
          "3|2024-10-27 00:59:59.500000", "4|2024-10-27 01:59:59.500000"}},
        {"a typeless column of SQLite, fed every kind of value",
         &kSqlite,
         from_,
         &kSqlite,
         to_,
         "mx",
         {"create table mx (id integer primary key, u)",
          "insert into mx values (1, 5), (2, 1.5), (3, '5'), (4, 'abc'), (5, NULL), (6, "
          "x'00ff'), (7, '007'), (8, 1e300), (9, -0.0), (10, ' 5')"},
         {"create table mx (id integer primary key, u)"},
         false,
         {"Copy: Success: Copied 10 of 10 Records", "Success: 10 of 10 Records Validated"},
         "select id, typeof(u), quote(u) from mx order by id",
         {"1|integer|5", "2|real|1.5", "3|text|'5'", "4|text|'abc'", "5|null|NULL",
          "6|blob|X'00FF'", "7|text|'007'", "8|real|1.0e+300", "9|real|0.0", "10|text|' 5'"}},
        // Whole 50-row batches and a rest, the kinds changing from row to row.
        {"a typeless column of SQLite, fed 130 rows of changing kinds",
         &kSqlite,
         from_,
         &kSqlite,
         to_,
         "mxb",
         FilledTable("mxb", "create table mxb (id integer primary key, u)", 130,
                     [](int i) {
                         std::string n = std::to_string(i);
                         // The remainder of i by 4 picks the kind: 0 an integer, 1 a double such
                         // as 5.5, 2 a text, 3 a blob. Among 130 rows the remainders 1 and 2 come
                         // 33 times and 3 and 0 come 32 times. Each value is made from its id, so
                         // the check query can tell whether it stayed in its row.
                         const std::string values[] = {n, n + ".5", "'" + n + "'",
                                                       "cast('" + n + "' as blob)"};
                         return "(" + n + ", " + values[i % 4] + ")";
                     }),
         {"create table mxb (id integer primary key, u)"},
         false,
         {"Copy: Success: Copied 130 of 130 Records", "Success: 130 of 130 Records Validated"},
         "select typeof(u), count(*), sum(cast(u as text) = cast(id as text) or u = id + 0.5) "
         "from mxb group by 1 order by 1",
         {"blob|32|32", "integer|32|32", "real|33|33", "text|33|33"}},
        // Its driver describes a column of no type, or of a type that names no size, as 255
        // characters wide; SQLite keeps texts of any length there.
        {"long texts and blobs in SQLite columns that name no size",
         &kSqlite,
         from_,
         &kSqlite,
         to_,
         "mxl",
         {"create table mxl (id integer primary key, u, lv long varchar)",
          "insert into mxl values (1, printf('%.*c', 3000, 'x') || 'y', printf('%.*c', 2000, "
          "'x') || 'y'), (2, zeroblob(5000), NULL), (3, printf('%.*c', 100000, 'z'), "
          "printf('%.*c', 100000, 'z'))"},
         {"create table mxl (id integer primary key, u, lv long varchar)"},
         false,
         {"Copy: Success: Copied 3 of 3 Records", "Success: 3 of 3 Records Validated"},
         "select id, typeof(u), length(u), substr(u, -2), typeof(lv), length(lv), substr(lv, -2) "
         "from mxl order by id",
         {"1|text|3001|xy|text|2001|xy", "2|blob|5000|X'0000'|null|NULL|NULL",
          "3|text|100000|zz|text|100000|zz"}},
        // Two texts that differ in their last byte only.
        {"a long text in a SQLite column of no type, the destination's differing at its end",
         &kSqlite,
         from_,
         &kSqlite,
         to_,
         "mxd",
         {"create table mxd (id integer primary key, u)",
          "insert into mxd values (1, printf('%.*c', 3000, 'x') || 'y')"},
         {"create table mxd (id integer primary key on conflict ignore, u)",
          "insert into mxd values (1, printf('%.*c', 3000, 'x') || 'z')"},
         false,
         {"Copy: 1 rows refused by the destination", "Copy: Failure: Only copied 0 of 1 Records",
          "Found Invalid record[1](char) Column u(2)", "Failure: 1 of 1 Records Validated"},
         "select id, length(u), substr(u, -2) from mxd",
         {"1|3001|xz"}},
        {"numbers of MariaDB into typeless columns of SQLite",
         &kMaria,
         server_->dsn2,
         &kSqlite,
         to_,
         "mxm",
         {"drop table if exists mxm",
          "create table mxm (id integer primary key, i integer, d double, n decimal(5,2), t "
          "varchar(5))",
          "insert into mxm values (1, 5, 1.5, 2.50, 'ab')"},
         {"create table mxm (id integer primary key, i, d, n, t)"},
         false,
         {"Copy: Success: Copied 1 of 1 Records"},
         "select typeof(i), quote(i), typeof(d), quote(d), typeof(n), quote(n), typeof(t), "
         "quote(t) from mxm",
         {"integer|5|real|1.5|real|2.5|text|'ab'"}},
        {"infinities, SQLite to SQLite",
         &kSqlite,
         from_,
         &kSqlite,
         to_,
         "inf",
         {"create table inf (id integer primary key, x double)",
          "insert into inf values (1, 9e999), (2, -9e999), (3, 1.5)"},
         {"create table inf (id integer primary key, x double)"},
         false,
         {"Copy: Success: Copied 3 of 3 Records", "Success: 3 of 3 Records Validated"},
         "select id, typeof(x), quote(x) from inf order by id",
         {"1|real|Inf", "2|real|-Inf", "3|real|1.5"}},
        {"BIT(1) and FLOAT, converted within MariaDB",
         &kMaria,
         server_->dsn2,
         &kMaria,
         server_->dsn,
         "bf",
         {"drop table if exists bf", "create table bf (id integer primary key, b bit(1), f float)",
          "insert into bf values (1, 1, 0.5), (2, 0, 0.25), (3, NULL, NULL)"},
         {"drop table if exists bf"},
         true,
         {"Copy: Success: Copied 3 of 3 Records", "Success: 3 of 3 Records Validated"},
         "select concat_ws('|', id, b + 0, f) from bf union all select "
         "group_concat(column_type order by ordinal_position) from information_schema.columns "
         "where table_schema = database() and table_name = 'bf'",
         {"1|1|0.5", "2|0|0.25", "3", "int(11),bit(1),float"}},
        // The destination's driver describes the columns it was given otherwise than the
        // source's (SQLite a FLOAT as a DOUBLE, its SMALLINT and TINYINT a digit wider, a
        // DECIMAL as a text; MariaDB SQLite's doubles with 15 digits, its times and time
        // stamps with 6 fraction digits): every value arrives all the same. Without a key:
        // SQLite adds none to a table it has made.
        {"every kind of MariaDB, converted into SQLite",
         &kMaria,
         server_->dsn2,
         &kSqlite,
         to_,
         "ek",
         {"drop table if exists ek",
          "create table ek (id integer, b bit(1), f float, d double, n decimal(7,2), "
          "big bigint, ti tinyint, si smallint, mi mediumint, bo boolean, dt date, tm time, dtm "
          "datetime(6), c char(4), v varchar(8), tx text)",
          "insert into ek values (1, 1, 0.5, 0.1, -12345.67, 9223372036854775807, -128, -32768, "
          "-8388608, 1, '2024-02-29', '23:59:59', '2024-02-29 12:34:56.789012', 'ab', 'cd', "
          "'ef'), (2, 0, -0.25, 1e300, 0.05, -1, 127, 32767, 8388607, 0, '1970-01-01', "
          "'00:00:00', '1999-12-31 23:59:59.000001', 'abcd', '', 'g'), (3, NULL, NULL, NULL, "
          "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"},
         {},
         true,
         {"Copy: Success: Copied 3 of 3 Records", "Success: 3 of 3 Records Validated"},
         "select id, quote(b), quote(f), quote(d), quote(n), quote(big), quote(ti), quote(si), "
         "quote(mi), quote(bo), quote(dt), quote(tm), quote(dtm), quote(c), quote(v), quote(tx) "
         "from ek order by id",
         {"1|1|0.5|0.1|-12345.67|9223372036854775807|-128|-32768|-8388608|1|'2024-02-29'|'23:59:"
          "59'|'2024-02-29 12:34:56.789012'|'ab'|'cd'|'ef'",
          "2|0|-0.25|1.0e+300|0.05|-1|127|32767|8388607|0|'1970-01-01'|'00:00:00'|'1999-12-31 "
          "23:59:59.000001'|'abcd'|''|'g'",
          "3|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL"}},
        {"every kind of SQLite, converted into MariaDB",
         &kSqlite,
         from_,
         &kMaria,
         server_->dsn,
         "es",
         {"create table es (id integer primary key, r real, f float, d double, n numeric(7,2), "
          "big bigint, ti tinyint, si smallint, bo boolean, bi bit, dt date, tm time, ts "
          "timestamp, c char(4), v varchar(8), tx text)",
          "insert into es values (1, 0.5, 0.1, 1e300, -12345.67, 9223372036854775807, -128, "
          "-32768, 1, 1, '2024-02-29', '23:59:59', '2024-02-29 12:34:56.789012', 'ab', 'cd', "
          "'ef'), (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
          "NULL, NULL, NULL)"},
         {"drop table if exists es"},
         true,
         {"Copy: Success: Copied 2 of 2 Records", "Success: 2 of 2 Records Validated"},
         "select concat_ws('|', id, r, f, d, n, big, ti, si, bo + 0, bi + 0, dt, tm, ts, c, v, "
         "tx) from es union all select group_concat(column_type order by ordinal_position) from "
         "information_schema.columns where table_schema = database() and table_name = 'es'",
         {"1|0.5|0.1|1e300|-12345.67|9223372036854775807|-128|-32768|1|1|2024-02-29|23:59:59."
          "000000|2024-02-29 12:34:56.789012|ab|cd|ef",
          "2",
          "int(11),double,double,double,double,bigint(20),tinyint(4),smallint(6),bit(1),bit(1),"
          "date,time(6),datetime(6),varchar(4),varchar(8),mediumtext"}},
        // Its driver describes a SQLite DECIMAL as a text, which the converter then creates: a
        // number arrives as its text, and the check says so.
        {"a SQLite decimal, converted into MariaDB",
         &kSqlite,
         from_,
         &kMaria,
         server_->dsn,
         "esd",
         {"create table esd (id integer primary key, de decimal(7,2))",
          "insert into esd values (1, 0.05)"},
         {"drop table if exists esd"},
         true,
         {"Copy: Success: Copied 1 of 1 Records",
          "Found Invalid record[1](char) Column de(2), valFrom=(0.05), valTo=('0.05')",
          "Failure: 1 of 1 Records Validated"},
         "select concat_ws('|', id, de) from esd",
         {"1|0.05"}},
        {"a second copy into a table without a key",
         &kSqlite,
         from_,
         &kSqlite,
         to_,
         "kl",
         {"create table kl (n integer)", "insert into kl values (1), (2), (3), (4), (5)"},
         {"create table kl (n integer)", "insert into kl values (1), (2), (3), (4), (5)"},
         false,
         {"Copy: the destination holds 10 rows, 5 more than this copy inserted",
          "Copy: Failure: Only copied 5 of 5 Records",
          "Validation Failed: Count of Records Different (5,10)"},
         "select count(*), count(distinct n) from kl",
         {"10|5"}},
    };
    // Source first, then destination, then the copy, whose output is captured for both ways of
    // running it.
    for (const Case& c : cases) {
        Run(*c.from, c.fromDsn, c.source);
        Run(*c.to, c.toDsn, c.destination);
        std::string out = Printed([&] {
            // The converter makes the destination table itself, so those cases do no more than
            // drop an old one. Its third flag and the copier's first ask for the comparison whose
            // lines are among the expected ones.
            if (c.convert) {
                convertTable(c.fromDsn, c.table, c.toDsn, false, false, true, false, false);
            } else {
                CopyTable(c.fromDsn, c.table, c.toDsn, c.table, true, false);
            }
        });
        // Looks for each line behind the one found before it, so the lines must come in the listed
        // order, with anything in between. A missing line leaves the position alone, and the ones
        // after it are still looked for from there.
        size_t at = 0;
        for (const std::string& line : c.printed) {
            size_t found = out.find(line, at);
            EXPECT_NE(std::string::npos, found) << c.what << ": " << line << "\n" << out;
            if (found != std::string::npos) at = found + line.size();
        }
        // The printed lines are the tool's own account; this question goes to the database and
        // checks the stored values apart from it.
        EXPECT_EQ(c.rows, Ask(*c.to, c.toDsn, c.check)) << c.what;
    }
}

// The name of a column is known to be unusable before any row is read, so the copy has to stop
// there with one message and leave the destination empty.
TEST_F(ValueKinds, ANameThatCannotBeWrittenStopsTheCopyBeforeAnyRow) {
    // A blank in a column name: both databases take it between grave accents, the tools
    // write plain names only. 2,000 rows: one line says why, not two a row.
    const std::string create =
        "create table spaced (id integer primary key, `first name` varchar(8))";
    for (const Driver* from : {&kSqlite, &kMaria}) {
        std::string fromDsn = Source(*from, from_);
        // FilledTable puts the 2000 rows into 40 inserts. The drop at the head of its list is
        // needed on the server, where the table may be left from before.
        Run(*from, fromDsn, FilledTable("spaced", create, 2000, [](int i) {
            return "(" + std::to_string(i) + ", 'x')";
        }));
        // The destination is on the second database, so a MariaDB source on the first can use the
        // same table name.
        Run(kMaria, server_->dsn2, {"drop table if exists spaced", create});
        size_t mark = testenv::LogMark();
        int result = 0;
        std::string out =
            Printed([&] { result = CopyTable(fromDsn, "spaced", server_->dsn2, "spaced"); });
        std::string log = testenv::LogSince(mark);
        EXPECT_EQ(-1, result) << from->name;
        EXPECT_TRUE(Contains(out,
                             "Copy: Failure: column first name cannot be copied: its name "
                             "cannot be written into a statement\n"))
            << from->name << out;
        EXPECT_EQ(1, testenv::CountOf(out, "Copy: ")) << from->name << out;
        // One ERROR among the few entries (each headed by its source file) of any copy.
        EXPECT_EQ(1, testenv::CountOf(log, "ERROR")) << from->name << log;
        EXPECT_LT(testenv::CountOf(log, ".cpp "), 8) << from->name << log;
        // Counting rows also shows that the table itself is still there, just without contents.
        EXPECT_EQ(std::vector<std::string>{"0"},
                  Ask(kMaria, server_->dsn2, "select count(*) from spaced"));
    }
}

// A time stored with a fraction or a sign must be compared with both. Pairs that differ in one of
// them have to be reported, and .5 against .500 must pass, since it is the same time written in
// two ways.
TEST_F(ValueKinds, TheComparisonReadsTimesWithTheirFractionAndSign) {
    struct Case {
        const Driver* driver;
        const char* type;
        const char* source;
        const char* copy;
        // The outcome decides two expectations: the success line must appear exactly when this is
        // true and the line about the difference exactly when it is false.
        bool equal;
    } cases[] = {
        {&kSqlite, "time", "'10:00:00.5'", "'10:00:00.000001'", false},
        {&kSqlite, "time", "'01:00:00'", "'-01:00:00'", false},
        {&kSqlite, "time", "'10:00:00.5'", "'10:00:00.500'", true},
        {&kMaria, "time(6)", "'10:00:00.5'", "'10:00:00.000001'", false},
        {&kMaria, "time(6)", "'01:00:00'", "'-01:00:00'", false},
        {&kMaria, "time(6)", "'-838:59:59.999999'", "'-838:59:59.999998'", false},
        {&kMaria, "time(6)", "'-838:59:59.999999'", "'-838:59:59.999999'", true},
    };
    // All cases of a driver use the same two data sources, so the table is dropped and made again
    // for each, with the column type that the case asks for.
    for (const Case& c : cases) {
        std::string dsn = Source(*c.driver, from_);
        // The second database on MariaDB, the second file on SQLite; the table is called spans on
        // both sides.
        std::string copy = c.driver == &kMaria ? server_->dsn2 : to_;
        std::string create =
            std::string("create table spans (id integer primary key, span ") + c.type + ")";
        Run(*c.driver, dsn,
            {"drop table if exists spans", create,
             std::string("insert into spans values (1, ") + c.source + ")"});
        Run(*c.driver, copy,
            {"drop table if exists spans", create,
             std::string("insert into spans values (1, ") + c.copy + ")"});
        std::string out =
            Printed([&] { compareTableData(dsn, "spans", copy, "spans", " ", false); });
        std::string label = std::string(c.driver->name) + " " + c.source + " " + c.copy;
        EXPECT_EQ(c.equal, Contains(out, "Success: 1 of 1 Records Validated")) << label << out;
        EXPECT_EQ(!c.equal, Contains(out, "Found Invalid record[1](stamp) Column span(2)"))
            << label << out;
    }
}

// TIMESTAMP columns hold instants, and what a session reads depends on its zone. The comparison
// has to tell apart two instants that read alike and accept one instant that reads in two ways:
// 12:00 UTC on 1 July is 14:00 in Europe/Berlin.
TEST_F(ValueKinds, TheComparisonComparesTheInstantsOfTimeStamps) {
    // Written in UTC, read in each side's session zone: the two instants of the hour repeated
    // at the end of summer time read alike in Europe/Berlin, and one instant reads otherwise
    // in another zone.
    struct Case {
        std::string fromDsn;
        std::string toDsn;
        const char* source;
        const char* copy;
        bool equal;
    } cases[] = {
        {server_->berlinDsn, server_->berlinDsn2, "2024-10-27 00:30:00", "2024-10-27 01:30:00",
         false},
        {server_->berlinDsn, server_->berlinDsn2, "2024-10-27 00:59:59.5", "2024-10-27 01:59:59.5",
         false},
        {server_->berlinDsn, server_->berlinDsn2, "2024-10-27 01:59:59.5", "2024-10-27 01:59:59.5",
         true},
        // The server's own zone (the machine's) against Europe/Berlin.
        {server_->dsn, server_->berlinDsn2, "2024-07-01 12:00:00", "2024-07-01 12:00:00", true},
    };
    for (const Case& c : cases) {
        // Pairs each data source with its value so that one loop can fill both. The two must lead
        // to different databases, or the drop for the second side would remove the table of the
        // first.
        const std::pair<std::string, const char*> sides[] = {{c.fromDsn, c.source},
                                                             {c.toDsn, c.copy}};
        for (const auto& [dsn, value] : sides) {
            // The session's zone is set to UTC before the insert, so the literal names the same
            // instant whatever zone the data source normally uses. The column has to be a
            // TIMESTAMP; a DATETIME would keep the reading and not the instant.
            Run(kMaria, dsn,
                {"drop table if exists instants", "set time_zone = '+00:00'",
                 "create table instants (id integer primary key, ts timestamp(6) null)",
                 std::string("insert into instants values (1, '") + value + "')"});
        }
        std::string out = Printed(
            [&] { compareTableData(c.fromDsn, "instants", c.toDsn, "instants", " ", false); });
        std::string label = c.fromDsn + " " + c.source + " " + c.toDsn + " " + c.copy;
        // Exactly one of the two lines must be there, as in the test of the times above.
        EXPECT_EQ(c.equal, Contains(out, "Success: 1 of 1 Records Validated")) << label << out;
        EXPECT_EQ(!c.equal, Contains(out, "Found Invalid record[1](stamp) Column ts(2)"))
            << label << out;
    }
}

// Whatever kind of unique value clashes, the old row wins and the copy owns up to it. The second
// half covers keys that are different for the source and the same for the destination.
TEST_F(ValueKinds, RowsWhoseKeyIsThereAlreadyAreCountedAndTheCopyIsNoSuccess) {
    // A re-copy over a stale row under the same key, and a row whose other unique value
    // clashes: both passed over, counted, and the stale row left as it was.
    Run(kSqlite, from_,
        {"create table teams (id integer primary key, name varchar(10), code varchar(4) unique)",
         "insert into teams values (1, 'Lions', 'L'), (2, 'Bears', 'B'), (3, 'Owls', 'O')"});
    for (const Driver* to : {&kSqlite, &kMaria}) {
        std::string toDsn = to == &kMaria ? server_->dsn : to_;
        // Source row 1 meets the same id, and source row 3 meets the code 'O' under another id, 9.
        // Only row 2 is free to go over, which gives 2 passed over and 1 of 3 copied.
        Run(*to, toDsn,
            {"drop table if exists teams",
             "create table teams (id integer primary key, name varchar(10), code varchar(4) "
             "unique)",
             "insert into teams values (1, 'STALE', 'L'), (9, 'Other', 'O')"});
        size_t mark = testenv::LogMark();
        std::string out = Printed([&] { CopyTable(from_, "teams", toDsn, "teams"); });
        EXPECT_TRUE(Contains(out, "Copy: 2 rows passed over: key already present\n")) << out;
        EXPECT_TRUE(Contains(out, "Copy: Failure: Only copied 1 of 3 Records")) << out;
        // One entry for each row passed over, so the log tells which rows they were and the
        // printed line how many.
        EXPECT_EQ(2, testenv::CountOf(testenv::LogSince(mark), "passed over: key already present"))
            << testenv::LogSince(mark);
        EXPECT_EQ((std::vector<std::string>{"1|STALE|L", "2|Bears|B", "9|Other|O"}),
                  Ask(*to, toDsn, "select * from teams order by id"))
            << to->name;
    }

    // Keys that differ in SQLite but are one key under MariaDB's collation (letter case,
    // accents and trailing blanks ignored).
    Run(kSqlite, from_,
        {"create table names (name varchar(8) primary key, n integer)",
         "insert into names values ('a', 1), (cast(x'C3A4' as text), 2), ('A ', 3)"});
    // The collation is named in the column, so the test does not depend on the server's default.
    Run(kMaria, server_->dsn,
        {"drop table if exists names",
         "create table names (name varchar(8) character set utf8mb4 collate utf8mb4_general_ci "
         "primary key, n integer)"});
    std::string out = Printed([&] { CopyTable(from_, "names", server_->dsn, "names"); });
    EXPECT_TRUE(Contains(out, "Copy: 2 rows passed over: key already present\n")) << out;
    EXPECT_TRUE(Contains(out, "Copy: Failure: Only copied 1 of 3 Records")) << out;
    // One of the three names is stored and the others clash with it. The count alone is checked,
    // so the test does not rest on which one came first.
    EXPECT_EQ(std::vector<std::string>{"1"},
              Ask(kMaria, server_->dsn, "select count(*) from names"));
}

// Names such as order, select and from are plain in form but reserved in SQL, so each statement
// the tools write has to quote them, in the copy and the comparison as well as in the create and
// key statements of the converter.
TEST_F(ValueKinds, ReservedWordsAreNamesToo) {
    // Both databases take grave accents around names.
    const std::vector<std::string> create = {
        "drop table if exists `order`",
        "create table `order` (`select` integer primary key, `from` varchar(10), `where` integer)"};
    const std::vector<std::string> rows = {"insert into `order` values (1, 'one', 5)",
                                           "insert into `order` values (2, NULL, -2)"};
    struct Case {
        const Driver* from;
        const Driver* to;
    } cases[] = {
        {&kSqlite, &kSqlite}, {&kSqlite, &kMaria}, {&kMaria, &kSqlite}, {&kMaria, &kMaria}};
    for (const Case& c : cases) {
        std::string label = std::string(c.from->name) + " -> " + c.to->name;
        std::string fromDsn = Source(*c.from, from_);
        std::string toDsn = c.to == &kMaria ? server_->dsn2 : to_;
        if (c.from == &kMaria && c.to == &kSqlite) toDsn = to_;
        std::vector<std::string> source = create;
        // The source gets table and rows, the destination just the same empty table.
        source.insert(source.end(), rows.begin(), rows.end());
        Run(*c.from, fromDsn, source);
        Run(*c.to, toDsn, create);
        std::string out =
            Printed([&] { CopyTable(fromDsn, "order", toDsn, "order", true, false); });
        EXPECT_TRUE(Contains(out, "Copy: Success: Copied 2 of 2 Records")) << label << out;
        EXPECT_TRUE(Contains(out, "Success: 2 of 2 Records Validated")) << label << out;
        EXPECT_EQ((std::vector<std::string>{"1|one|5", "2|NULL|-2"}),
                  Ask(*c.to, toDsn, "select * from `order` order by `select`"))
            << label;
    }
    // The converter writes the same names into its create and key statements.
    Run(kMaria, server_->dsn2, {"drop table if exists `order`"});
    // Reads the table that the cases with a SQLite source have left in from_.
    std::string out = Printed(
        [&] { convertTable(from_, "order", server_->dsn2, false, false, true, false, false); });
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 2 of 2 Records")) << out;
    EXPECT_TRUE(Contains(out, "Success: 2 of 2 Records Validated")) << out;
    // Asks the server which columns carry the key: `select` must be there, so the statement that
    // adds the key has also coped with the reserved names.
    EXPECT_EQ((std::vector<std::string>{"select"}),
              Ask(kMaria, server_->dsn2,
                  "select column_name from information_schema.key_column_usage where "
                  "table_schema = 'rhtest2' and table_name = 'order'"));
}

// The comparison walks both tables in key order, and the two databases do not sort alike: by bytes
// the names come as A2, B, a, c, under the collation as a, A2, B, c. Equal tables must still be
// found equal.
TEST_F(ValueKinds, TextKeysMeetWhateverEachDatabaseSortsBy) {
    // MariaDB's collation ignores case and accents: "a" < "B" < "c"; SQLite sorts bytes.
    Run(kSqlite, from_,
        {"create table names (name varchar(8) primary key, n integer)",
         "insert into names values ('B', 1), ('a', 2), ('c', 3), ('A2', 4)"});
    Run(kMaria, server_->dsn,
        {"drop table if exists names",
         "create table names (name varchar(8) character set utf8mb4 primary key, n integer)"});
    std::string out = Printed([&] { CopyTable(from_, "names", server_->dsn, "names"); });
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 4 of 4 Records")) << out;
    out = Printed([&] { compareTableData(from_, "names", server_->dsn, "names", " ", false); });
    EXPECT_TRUE(Contains(out, "Success: 4 of 4 Records Validated")) << out;
    // Changes the row with 'c', which comes last in either order, so it is record 4 whichever side
    // sets the order.
    Run(kMaria, server_->dsn, {"update names set n = 5 where name = 'c'"});
    out = Printed([&] { compareTableData(from_, "names", server_->dsn, "names", " ", false); });
    EXPECT_TRUE(Contains(out, "Found Invalid record[4](int) Column n(2), valFrom=3, valTo=5"))
        << out;
}

// Follows a table with a key of two columns through the converter: the statements it prints, the
// key the server then has, and what happens when the table is already there, with and without
// leave to drop it.
TEST_F(TableConvert, PrimaryKeyAndNotNullSurviveTheConversion) {
    Exec(from_, {"create table standings (tdrri integer, team varchar(32), points numeric(10,2), "
                 "note char(10), primary key (tdrri, team))",
                 "insert into standings values (1, 'Lions', 12.5, 'ok')",
                 "insert into standings values (1, 'Bears', 7, NULL)"});
    ExecMaria({"drop table if exists standings"});
    // The last flag makes the converter print its statements, which the expectations below read
    // word for word.
    std::string out = Printed(
        [&] { convertTable(from_, "standings", server_->dsn, true, false, true, false, true); });
    // The key columns become not null although the source declares them without it, as a primary
    // key needs that. The other two stay nullable. The char(10) is created as Varchar and the
    // numeric as Double, and the texts get utf8mb4 whatever the database's default is.
    EXPECT_TRUE(Contains(out,
                         "Create SQL stmt = create table `standings` ( `tdrri` Integer not "
                         "null, `team` Varchar(32) character set utf8mb4 not null, `points` "
                         "Double, `note` Varchar(10) character set utf8mb4 );"))
        << out;
    EXPECT_TRUE(Contains(out,
                         "SqlBuf for Keys = alter table `standings` ADD PRIMARY KEY ( `tdrri`, "
                         "`team` );"))
        << out;
    EXPECT_TRUE(Contains(out, "Keys Added Successfully")) << out;
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 2 of 2 Records")) << out;
    // The order of the columns within the key counts as well: tdrri first, team second, as in the
    // source.
    EXPECT_EQ((std::vector<std::string>{"tdrri|1", "team|2"}),
              QueryMaria("select column_name, ordinal_position from "
                         "information_schema.key_column_usage where table_schema = 'rhtest' and "
                         "table_name = 'standings' and constraint_name = 'PRIMARY' order by "
                         "ordinal_position"));
    // Reads the new table's description back through the driver, to show that the tools themselves
    // recognize the key and the not null columns they have made.
    TableData converted;
    ASSERT_EQ(0, converted.init(server_->dsn, "standings"));
    ASSERT_EQ(2u, converted.keys.size());
    EXPECT_EQ("team", converted.keys[1].ColumnName);
    EXPECT_EQ(SQL_NO_NULLS, converted.columns[0].nullable);

    // The table exists now: without dropExisting the conversion stops and keeps the rows.
    size_t mark = testenv::LogMark();
    out = Printed(
        [&] { convertTable(from_, "standings", server_->dsn, true, false, false, false, false); });
    // The create fails on the existing table and the conversion ends there, before any row is
    // copied: the count below is still 2.
    EXPECT_TRUE(Contains(out, "Error Creating Duplicate Table Structure")) << out;
    EXPECT_TRUE(Contains(testenv::LogSince(mark), "Unable to Convert Table\n"))
        << testenv::LogSince(mark);
    EXPECT_EQ(2u, QueryMaria("select * from standings").size());

    // With dropExisting it is made anew and filled once.
    ExecMaria({"insert into standings values (9, 'Extra', 1, 'x')"});
    // The fourth flag, the permission to drop, is now set. 2 rows afterwards mean that the old
    // ones went with the old table and that the copy ran once.
    out = Printed(
        [&] { convertTable(from_, "standings", server_->dsn, true, false, false, true, false); });
    EXPECT_TRUE(Contains(out, "Warning: Deleting Already Existing Table")) << out;
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 2 of 2 Records")) << out;
    EXPECT_EQ(2u, QueryMaria("select * from standings").size());
}

// With the copier's last flag set, a NULL bound for a NOT NULL column is replaced by a default of
// the column's type. The replacements are counted in the result line, and warnings about them are
// limited.
TEST_F(TableConvert, NullsForNotNullColumnsGetDefaults) {
    std::vector<std::string> rows = {
        "create table events (id integer, name varchar(10), "
        "score integer, played date)"};
    // 21 rows with three NULLs each make the 63 replacements in the result line and are enough to
    // go past the limit of twenty warnings.
    for (int i = 1; i <= 21; ++i) {
        rows.push_back("insert into events values (" + std::to_string(i) + ", NULL, NULL, NULL)");
    }
    Exec(from_, rows);
    ExecMaria({"drop table if exists events",
               "create table events (id integer, name varchar(10) not null, score integer not "
               "null, played date not null)"});
    std::string out =
        Printed([&] { CopyTable(from_, "events", server_->dsn, "events", false, true); });
    // 21 rows of three NULLs each: twenty warnings, then the closing one.
    EXPECT_EQ(20, testenv::CountOf(out, "Warninig, Cannot Place Null in Not-Null column"));
    EXPECT_EQ(1,
              testenv::CountOf(out, "Warning: Not printing out anymore Not-null column warnings"));
    EXPECT_TRUE(
        Contains(out, "Copy: Success: Copied 21 of 21 Records; 63 NULLs replaced by defaults"))
        << out;
    // The defaults by type: a blank for the text, 0 for the number and 1792-01-01 for the date.
    // They are ordinary values in the destination, where nothing marks them as replaced.
    EXPECT_EQ(std::vector<std::string>{"1| |0|1792-01-01"},
              QueryMaria("select * from events where id = 1"));

    // Comparing them: the blank texts count as equal, the numbers do not.
    out = Printed([&] { compareTableData(from_, "events", server_->dsn, "events", " ", true); });
    EXPECT_TRUE(Contains(out, "Warning: Changed col type to not null for prim key\n")) << out;
    // In record 1 the name is NULL on one side and a blank on the other and is let through, so the
    // first difference reported is the NULL score against 0 in column 3.
    EXPECT_TRUE(Contains(out,
                         "Found Invalid record[1](char) Column score(3), valFrom=(NULL), "
                         "valTo=(0)\n"))
        << out;
    // The comparison stops at this first record, hence 1 of 21.
    EXPECT_TRUE(Contains(out, "Failure: 1 of 21 Records Validated")) << out;
}

// The converter has to write the character set into each text column it creates, since the default
// of this database, latin1, has no place for the emoji or the Japanese characters. The numbers are
// the largest of their unsigned types.
TEST_F(TableConvert, UnsignedNumbersAndEveryCharacterArriveInALatin1Database) {
    // The server's databases store texts in latin1 unless a column says otherwise.
    ASSERT_EQ(std::vector<std::string>{"latin1"},
              QueryMaria("select default_character_set_name from information_schema.schemata "
                         "where schema_name = 'rhtest'"));
    std::string error;
    // The source is in the second database and its columns name their character set. Its numbers
    // are 2^32-1, 2^64-1 and 255, which lose their value or their sign when read as signed numbers
    // of the same width. The code fills a char(2) with two characters of three bytes each.
    ASSERT_TRUE(odbctest::Exec(
        server_->dsn2,
        {"drop table if exists wide",
         "create table wide (id integer unsigned primary key, big bigint unsigned, small "
         "tinyint unsigned, name varchar(12) character set utf8mb4, code char(2) character "
         "set utf8mb4, memo text character set utf8mb4)",
         // 'Ñandú 🦁', '日本'
         "insert into wide values (4294967295, 18446744073709551615, 255, convert(x'C391616E64C3BA"
         "20F09FA681' using utf8mb4), convert(x'E697A5E69CAC' using utf8mb4), convert(x'F09FA681' "
         "using utf8mb4)), (0, 0, 0, 'plain', 'ab', NULL)"},
        &error, server_->user, server_->password))
        << error;
    ExecMaria({"drop table if exists wide"});
    std::string out = Printed([&] {
        convertTable(server_->dsn2, "wide", server_->dsn, false, false, true, false, false);
    });
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 2 of 2 Records")) << out;
    EXPECT_TRUE(Contains(out, "Success: 2 of 2 Records Validated")) << out;
    // hex shows the stored bytes, so a conversion between the server and the client's character
    // set cannot hide a changed text.
    std::string rows =
        "select id, big, small, hex(name), hex(code), hex(memo) from wide order by id";
    EXPECT_EQ((std::vector<std::string>{"0|0|0|706C61696E|6162|NULL",
                                        "4294967295|18446744073709551615|255|"
                                        "C391616E64C3BA20F09FA681|E697A5E69CAC|F09FA681"}),
              QueryMaria(rows));

    // The same texts from SQLite, whose texts are UTF-8 in any column.
    Exec(from_, {"create table names (id integer primary key, name varchar(12))",
                 "insert into names values (1, cast(x'C391616E64C3BA20F09FA681' as text)), (2, "
                 "cast(x'E697A5E69CAC' as text))"});
    ExecMaria({"drop table if exists names"});
    out = Printed(
        [&] { convertTable(from_, "names", server_->dsn, false, false, true, false, false); });
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 2 of 2 Records")) << out;
    EXPECT_TRUE(Contains(out, "Success: 2 of 2 Records Validated")) << out;
    EXPECT_EQ((std::vector<std::string>{"1|C391616E64C3BA20F09FA681", "2|E697A5E69CAC"}),
              QueryMaria("select id, hex(name) from names order by id"));
}

// Time stamps and times go through the converter with all six fraction digits, a sign and hours
// beyond a day. The new column has to be a DATETIME: MariaDB's TIMESTAMP would not hold three of
// these five rows.
TEST_F(TableConvert, ConvertedTimeStampsKeepTheirFractionAndRange) {
    // Outside the 1970-2038 of MariaDB's TIMESTAMP, and with microseconds.
    const std::vector<std::string> values = {
        "(1, '2024-05-06 09:30:15.250000', '-12:30:00.500000')",
        "(2, '2024-05-06 09:30:15.999999', '838:59:59.000000')",
        "(3, '1999-12-31 23:59:59.000001', '00:00:00.000001')",
        "(4, '2038-01-19 03:14:08.123456', '10:00:00.000000')",
        "(5, '1000-01-01 00:00:00.000000', NULL)"};
    std::vector<std::string> source = {
        "drop table if exists stamps",
        "create table stamps (id integer primary key, at datetime(6), span time(6))"};
    for (const std::string& v : values) source.push_back("insert into stamps values " + v);
    ExecMaria(source);
    std::string error;
    ASSERT_TRUE(odbctest::Exec(server_->dsn2, {"drop table if exists stamps"}, &error,
                               server_->user, server_->password))
        << error;
    std::string out = Printed([&] {
        convertTable(server_->dsn, "stamps", server_->dsn2, false, false, true, false, true);
    });
    // Both columns must be created with (6); without it MariaDB keeps whole seconds.
    EXPECT_TRUE(Contains(out, "`at` datetime(6), `span` time(6)")) << out;
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 5 of 5 Records")) << out;
    EXPECT_TRUE(Contains(out, "Success: 5 of 5 Records Validated")) << out;
    std::string rows = "select id, at, span from stamps order by id";
    // Puts the same question to both databases. The expectation after it pins one row to its
    // literal text, so the test does not rest on the two sides agreeing with each other alone.
    EXPECT_EQ(QueryMaria(rows),
              odbctest::Query(server_->dsn2, rows, server_->user, server_->password));
    EXPECT_EQ((std::vector<std::string>{"1|2024-05-06 09:30:15.250000|-12:30:00.500000"}),
              QueryMaria("select id, at, span from stamps where id = 1"));

    // SQLite says nothing of fraction digits and keeps any: six, the most MariaDB keeps.
    Exec(from_, {"create table stamps (id integer primary key, at timestamp)",
                 "insert into stamps values (1, '2024-05-06 09:30:15.25')",
                 "insert into stamps values (2, '1999-12-31 23:59:59.000001')"});
    // The name stamps is still taken in this database by the source of the first half, and the
    // converter may not drop it, as its fourth flag is off.
    ExecMaria({"drop table if exists stamps"});
    out = Printed(
        [&] { convertTable(from_, "stamps", server_->dsn, false, false, false, false, false); });
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 2 of 2 Records")) << out;
    // '.25' reads back as .250000 because a column with six digits writes all of them; the value
    // is the same.
    EXPECT_EQ(
        (std::vector<std::string>{"1|2024-05-06 09:30:15.250000", "2|1999-12-31 23:59:59.000001"}),
        QueryMaria("select id, at from stamps order by id"));
}

// The same idea as the SQLite test of failed batches, but with MariaDB's arrays of parameters:
// rows 1 to 100 fail because of row 70, rows 101 to 200 because of row 110, and the last 50 go
// through.
TEST_F(TableConvert, ParameterArraysThatFailGoAgainRowByRow) {
    // MariaDB takes rows 100 at a time: two whole arrays and a rest. Row 70 is there already,
    // row 110 breaks a CHECK; each fails its array, whose rows then go one by one.
    std::vector<std::string> rows = {
        "create table scores (id integer primary key, points integer, note varchar(8))", "begin"};
    // The points are the row's own number, except -1 in row 110, which the CHECK of the
    // destination refuses.
    for (int i = 1; i <= 250; ++i) {
        rows.push_back("insert into scores values (" + std::to_string(i) + ", " +
                       std::to_string(i == 110 ? -1 : i) + ", 'n" + std::to_string(i) + "')");
    }
    rows.push_back("commit");
    Exec(from_, rows);
    ExecMaria({"drop table if exists scores",
               "create table scores (id integer primary key, points integer check (points >= 0), "
               "note varchar(8))",
               "insert into scores values (70, 70, 'there')"});
    size_t mark = testenv::LogMark();
    std::string out = Printed([&] { CopyTable(from_, "scores", server_->dsn, "scores"); });
    EXPECT_TRUE(Contains(out,
                         "Copy: 1 rows passed over: key already present\n"
                         "Copy: 1 rows refused by the destination\n"
                         "Copy: Failure: Only copied 248 of 250 Records"))
        << out;
    // One error entry for the whole copy, for row 110 counted from 0. The failure of an array as a
    // whole must not add one.
    EXPECT_EQ(1, testenv::CountOf(testenv::LogSince(mark), "CopyTable Error in Append: (109)"))
        << testenv::LogSince(mark);
    // 248 copied rows and the old row 70 make 249. The ids 1 to 250 add up to 31375, and without
    // row 110 that is 31265. The note of row 70 is still the old one.
    EXPECT_EQ((std::vector<std::string>{"249|31265|there"}),
              QueryMaria("select count(*), sum(points), (select note from scores where id = 70) "
                         "from scores"));
}

// The create can fail for reasons other than an existing table. The permission to drop must then
// not lead to a drop, or to the warning that announces one.
TEST_F(TableConvert, FailedCreateOfAMissingTableDropsNothing) {
    // A column type without a word leaves the create with no columns: it fails, and no table
    // of that name exists, so nothing is dropped and the error is reported.
    Exec(from_, {"create table onlyblob (body blob)"});
    size_t mark = testenv::LogMark();
    // The fourth flag allows dropping, so it is the missing table and not the flag that must keep
    // the converter from it.
    std::string out = Printed(
        [&] { convertTable(from_, "onlyblob", server_->dsn, false, false, false, true, false); });
    EXPECT_TRUE(Contains(out, "Invalid Column (1)-- Skipping")) << out;
    EXPECT_TRUE(Contains(out, "Error Creating Duplicate Table Structure")) << out;
    EXPECT_FALSE(Contains(out, "Deleting Already Existing Table")) << out;
    EXPECT_TRUE(Contains(testenv::LogSince(mark), "Unable to Convert Table"))
        << testenv::LogSince(mark);
}

// Checks createDuplicate by itself, with a table description made by hand. The table name has to
// get a letter in front, and the schema has to come from the directory's entry for the data
// source.
TEST_F(TableConvert, SchemaOfTheDirectoryPrefixesNamesThatStartWithADigit) {
    // Makes mariaschema another name for the test server and gives it a schema; the second line is
    // where the name checked in copy.Schema comes from.
    odbctest::AddDirectoryLine("dsn.name.mariaschema = " + server_->dsn);
    odbctest::AddDirectoryLine("dsn.schema.mariaschema = rhtest");
    ExecMaria({"drop table if exists t1990"});
    // Filled in without a database behind it: a name that starts with a digit, one column and no
    // keys. The column count is kept beside the list and has to agree with it.
    TableData source;
    source.TableN = "1990";
    source.columns = {odbctest::Column("id", 1, SQL_INTEGER, 10, 0, SQL_NO_NULLS)};
    source.maxCol = 1;
    TableData copy;
    int result = -2;
    std::string out = Printed(
        [&] { result = source.createDuplicate(copy, "mariaschema", false, false, false, false); });
    EXPECT_EQ(0, result);
    EXPECT_TRUE(Contains(out,
                         "Warning: Converting Tablename from 1990 to t1990 (must start with "
                         "alpha char)\n"))
        << out;
    // Follows from the empty key list of the description. The missing key is a warning, and the
    // call still returns 0.
    EXPECT_TRUE(Contains(out, "Warning: No Primary Key Data\n")) << out;
    // The object for the copy is filled in as well, with the changed name and the schema, so a
    // later step can work with it.
    EXPECT_EQ("t1990", copy.TableN);
    EXPECT_EQ("rhtest", copy.Schema);
    ASSERT_EQ(1u, copy.columns.size());
    // The table can be asked under its new name and is empty: createDuplicate makes the structure
    // and moves no rows.
    EXPECT_EQ(std::vector<std::string>{"0"}, QueryMaria("select count(*) from t1990"));
}

}  // namespace
