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

std::string Printed(const std::function<void()>& body) {
    testing::internal::CaptureStdout();
    try {
        body();
    } catch (SQLexception* e) {
        std::string out = testing::internal::GetCapturedStdout();
        std::string message = e->getMessage();
        delete e;
        ADD_FAILURE() << "SQLexception: " << message;
        return out;
    }
    return testing::internal::GetCapturedStdout();
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class TableCopy : public testing::Test {
  protected:
    void SetUp() override {
        ++counter_;
        from_ = "from" + std::to_string(counter_);
        to_ = "to" + std::to_string(counter_);
        odbctest::AddSqliteSource(from_);
        odbctest::AddSqliteSource(to_);
    }

    void Exec(const std::string& dsn, const std::vector<std::string>& statements) {
        std::string error;
        ASSERT_TRUE(odbctest::Exec(dsn, statements, &error)) << error;
    }

    static inline int counter_ = 0;
    std::string from_;
    std::string to_;
};

TEST_F(TableCopy, CopiesRowsAndPassesOverExistingKeys) {
    Exec(from_, {"create table teams (id integer primary key, name varchar(20), rating double, "
                 "joined date)",
                 "insert into teams values (1, 'Lions', 1.5, '2009-03-07')",
                 "insert into teams values (2, 'Bears', 2.25, '2010-01-31')",
                 "insert into teams values (3, 'Owls', NULL, NULL)"});
    Exec(to_, {"create table teams (id integer primary key, name varchar(20), rating double, "
               "joined date)",
               "insert into teams values (2, 'Bears', 2.25, '2010-01-31')"});
    size_t mark = testenv::LogMark();
    int result = -2;
    std::string out =
        Printed([&] { result = CopyTable(from_, "teams", to_, "teams", true, false); });
    EXPECT_EQ(0, result);
    EXPECT_TRUE(Contains(out, "Progress: 0% (0 of 3) records Copied")) << out;
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 3 of 3 Records                   \n")) << out;
    EXPECT_TRUE(Contains(out, "Validating Table Duplication\n")) << out;
    EXPECT_TRUE(Contains(out, "Success: 3 of 3 Records Validated")) << out;
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find("ERROR")) << testenv::LogSince(mark);
    EXPECT_EQ((std::vector<std::string>{"1|Lions|1.5", "2|Bears|2.25", "3|Owls|NULL"}),
              odbctest::Query(to_, "select id, name, rating from teams order by id"));

    // An empty source into an empty table.
    Exec(from_, {"create table empty (id integer)"});
    Exec(to_, {"create table empty (id integer)"});
    out = Printed([&] { result = CopyTable(from_, "empty", to_, "empty"); });
    EXPECT_EQ(0, result);
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 0 of 0 Records")) << out;
}

TEST_F(TableCopy, ARefusedRowIsLoggedAndTheCopyFails) {
    Exec(from_, {"create table scores (id integer primary key, points integer)",
                 "insert into scores values (1, 5)", "insert into scores values (2, -3)",
                 "insert into scores values (3, 7)"});
    // One row there already, so that the destination's count matches the source's.
    Exec(to_, {"create table scores (id integer primary key, points integer check (points >= 0))",
               "insert into scores values (9, 1)"});
    size_t mark = testenv::LogMark();
    std::string out = Printed([&] { CopyTable(from_, "scores", to_, "scores"); });
    EXPECT_TRUE(Contains(out, "Copy: Failure: Only copied 3 of 3 Records")) << out;
    EXPECT_FALSE(Contains(out, "Copy: Success")) << out;
    EXPECT_TRUE(Contains(testenv::LogSince(mark), "CopyTable Error in Append: (1)"))
        << testenv::LogSince(mark);
    EXPECT_TRUE(Contains(testenv::LogSince(mark), "CHECK constraint failed"))
        << testenv::LogSince(mark);
    EXPECT_EQ((std::vector<std::string>{"1|5", "3|7", "9|1"}),
              odbctest::Query(to_, "select * from scores order by id"));
}

TEST_F(TableCopy, RowsOfAFailedBatchGoOneByOne) {
    // 160 rows: whole batches and a rest. Row 70 is there already, row 110 breaks a CHECK,
    // the even rows' notes are NULL.
    std::vector<std::string> rows = {
        "create table scores (id integer primary key, points integer, note varchar(8))", "begin"};
    for (int i = 1; i <= 160; ++i) {
        rows.push_back("insert into scores values (" + std::to_string(i) + ", " +
                       std::to_string(i == 110 ? -1 : i) + ", " +
                       (i % 2 ? "'n" + std::to_string(i) + "'" : std::string("NULL")) + ")");
    }
    rows.push_back("commit");
    Exec(from_, rows);
    Exec(to_, {"create table scores (id integer primary key, points integer check (points >= 0), "
               "note varchar(8))",
               "insert into scores values (70, 70, 'there')",
               "insert into scores values (999, 1, 'x')"});
    size_t mark = testenv::LogMark();
    std::string out = Printed([&] { CopyTable(from_, "scores", to_, "scores"); });
    EXPECT_TRUE(Contains(out, "Copy: 1 rows refused, 0 rows with a value cut, 0 columns left out"))
        << out;
    EXPECT_TRUE(Contains(out, "Copy: Failure: Only copied 160 of 160 Records")) << out;
    std::string log = testenv::LogSince(mark);
    EXPECT_EQ(1, testenv::CountOf(log, "CopyTable Error in Append:")) << log;
    EXPECT_TRUE(Contains(log,
                         "CopyTable Error in Append: (109)Native Error = 19 State: HY000 Msg: "
                         "[SQLite]CHECK constraint failed"))
        << log;
    EXPECT_FALSE(Contains(log, "UNIQUE")) << log;
    EXPECT_EQ((std::vector<std::string>{"160|12771|78"}),
              odbctest::Query(to_, "select count(*), sum(points), sum(note is null) from scores"));
    EXPECT_EQ((std::vector<std::string>{"69|69|n69", "70|70|there", "71|71|n71", "72|72|NULL"}),
              odbctest::Query(to_, "select * from scores where id between 69 and 72 order by id"));
    EXPECT_TRUE(odbctest::Query(to_, "select * from scores where id = 110").empty());
}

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
    for (int i = 1; i <= 2100; ++i) {
        rows.push_back("insert into a values (" + std::to_string(i) + ", 'row " +
                       std::to_string(i) + "')");
    }
    rows.push_back("commit");
    Exec(from_, rows);
    size_t mark = testenv::LogMark();
    std::string out = Printed([&] { CopyTable(from_, "a", from_, "b"); });
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 2100 of 2100 Records")) << out;
    out = Printed([&] { CopyTable(from_, "a", alias, "c"); });
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 2100 of 2100 Records")) << out;
    EXPECT_FALSE(Contains(testenv::LogSince(mark), "ERROR")) << testenv::LogSince(mark);
    EXPECT_EQ((std::vector<std::string>{"2100|2100"}),
              odbctest::Query(from_,
                              "select (select count(*) from a natural join b), (select "
                              "count(*) from a natural join c)"));
}

TEST_F(TableCopy, FilterCountAndRowsAgreeAndPausesAreCounted) {
    std::vector<std::string> rows = {"create table big (id integer primary key, half integer)",
                                     "begin"};
    for (int i = 1; i <= 2500; ++i) {
        rows.push_back("insert into big values (" + std::to_string(i) + ", " +
                       std::to_string(i % 2) + ")");
    }
    rows.push_back("commit");
    Exec(from_, rows);
    Exec(to_, {"create table big (id integer primary key, half integer)"});
    std::vector<int> pauses;
    SetCopyTablePause([&](int ms) { pauses.push_back(ms); });
    std::string out = Printed(
        [&] { CopyTable(1000, from_, "big", to_, "big", " where half = 1", false, false); });
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 1250 of 1250 Records")) << out;
    EXPECT_EQ(std::vector<int>{1000}, pauses);
    pauses.clear();
    Exec(to_, {"delete from big"});
    out = Printed([&] { CopyTable(1000, from_, "big", to_, "big"); });
    EXPECT_EQ((std::vector<int>{1000, 1000}), pauses);
    SetCopyTablePause(nullptr);
    // The progress line is rewritten in place about twenty times.
    EXPECT_GE(testenv::CountOf(out, "records Copied"), 20);
    EXPECT_LE(testenv::CountOf(out, "records Copied"), 23);
    EXPECT_TRUE(Contains(out, "Progress: 100% (2500 of 2500) records Copied") ||
                Contains(out, "Copy: Success: Copied 2500 of 2500"))
        << out;
    EXPECT_TRUE(Contains(out, "\b\b\b")) << out;

    // A filter without its leading blank runs into the table name: the rows cannot be read.
    bool thrown = false;
    testing::internal::CaptureStdout();
    try {
        CopyTable(0, from_, "big", to_, "big", "where half = 1", false, false);
    } catch (SQLexception* e) {
        thrown = true;
        delete e;
    }
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(thrown);
}

TEST_F(TableCopy, UnknownDestinationTypeEndsTheCopy) {
    Exec(from_,
         {"create table files (id integer, body blob)", "insert into files values (1, x'00')"});
    Exec(to_, {"create table files (id integer, body blob)"});
    size_t mark = testenv::LogMark();
    int result = 0;
    Printed([&] { result = CopyTable(from_, "files", to_, "files"); });
    EXPECT_EQ(-1, result);
    EXPECT_TRUE(Contains(testenv::LogSince(mark),
                         "Error trying to bind in copytable: \"Unknown type\" -2 on col (2)"))
        << testenv::LogSince(mark);
    EXPECT_TRUE(odbctest::Query(to_, "select * from files").empty());
}

TEST_F(TableCopy, ComparisonFindsDifferences) {
    std::string create =
        "create table vals (id integer primary key, label char(8), amount "
        "numeric(6,2), stamp timestamp)";
    Exec(from_, {create, "insert into vals values (1, 'ab', 1.5, '2009-03-07 14:05:09')",
                 "insert into vals values (2, 'cd', 2.0, '2009-03-07 14:05:09')"});
    Exec(to_, {create, "insert into vals values (2, 'cd', 2.0, '2009-03-07 14:05:09')",
               "insert into vals values (1, 'ab  ', 1.5, '2009-03-07 14:05:09')"});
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
        {{"insert into vals values (3, 'ef', 3, NULL)"},
         "Validation Failed: Count of Records Different (2,3)\n"},
    };
    for (const Case& c : cases) {
        Exec(to_,
             {"delete from vals", "insert into vals values (2, 'cd', 2.0, '2009-03-07 14:05:09')",
              "insert into vals values (1, 'ab  ', 1.5, '2009-03-07 14:05:09')"});
        Exec(to_, c.change);
        std::string out =
            Printed([&] { compareTableData(from_, "vals", to_, "vals", " ", false); });
        EXPECT_TRUE(Contains(out, c.expected)) << out;
    }
    // The filter narrows the source only; the destination is always counted whole.
    std::string out =
        Printed([&] { compareTableData(from_, "vals", to_, "vals", " where id = 1", false); });
    EXPECT_TRUE(Contains(out, "Validation Failed: Count of Records Different (1,3)\n")) << out;
}

TEST_F(TableCopy, TextsLongerThanTheirBufferAreNeverCut) {
    // 140000 characters: more than the 131072 bytes a long text is read into.
    std::string create = "create table notes (id integer primary key, body text)";
    std::string fill =
        "insert into notes values (1, replace(hex(zeroblob(70000)), '0', 'x')), (2, 'short')";
    Exec(from_, {create, fill});
    Exec(to_, {create, fill});
    std::string out = Printed([&] { compareTableData(from_, "notes", to_, "notes", " ", false); });
    EXPECT_TRUE(Contains(out,
                         "Found Invalid record[1](char) Column body(2), value longer than its "
                         "buffer\n"))
        << out;
    EXPECT_TRUE(Contains(out, "Failure: 2 of 2 Records Validated")) << out;

    Exec(to_, {"delete from notes"});
    size_t mark = testenv::LogMark();
    out = Printed([&] { CopyTable(from_, "notes", to_, "notes"); });
    EXPECT_TRUE(Contains(out, "Copy: Failure: Only copied 2 of 2 Records")) << out;
    EXPECT_TRUE(Contains(testenv::LogSince(mark),
                         "CopyTable Error in Append: (0)the value of column body is longer "
                         "than its buffer"))
        << testenv::LogSince(mark);
    EXPECT_EQ(std::vector<std::string>{"2|short"}, odbctest::Query(to_, "select * from notes"));
}

class TableConvert : public TableCopy {
  protected:
    void SetUp() override {
        TableCopy::SetUp();
        std::string reason;
        server_ = odbctest::StartMariaDb(&reason);
        ASSERT_NE(nullptr, server_) << "MariaDB could not be started: " << reason;
    }

    void ExecMaria(const std::vector<std::string>& statements) {
        std::string error;
        ASSERT_TRUE(
            odbctest::Exec(server_->dsn, statements, &error, server_->user, server_->password))
            << error;
    }

    std::vector<std::string> QueryMaria(const std::string& sql) {
        return odbctest::Query(server_->dsn, sql, server_->user, server_->password);
    }

    const odbctest::MariaDb* server_ = nullptr;
};

TEST_F(TableConvert, TournamentTablesGoToMariaDbAndBackUnchanged) {
    // The tournament database's own blank file, with its sample game.
    std::string file = odbctest::AddSqliteSource("tourney");
    ASSERT_TRUE(testenv::WriteFile(
        file, testenv::ReadFile(std::string(RH_BINARY_DIR) + "/data/RallyHallBlank3.sdb")));
    ExecMaria({"drop table if exists quiz", "drop table if exists games"});
    size_t quizRows = odbctest::Query("tourney", "select * from quiz").size();
    ASSERT_GE(quizRows, 24u);

    for (const char* table : {"quiz", "games"}) {
        std::string out = Printed([&] {
            convertTable("tourney", table, server_->dsn, false, false, true, false, false);
        });
        EXPECT_TRUE(Contains(
            out, "Duplicating SQLite:" + std::string(table) + " and Copying to MariaDB:" + table))
            << out;
        EXPECT_TRUE(Contains(out, "Copy: Success")) << out;
        EXPECT_TRUE(Contains(out, "Success: ")) << out;
        EXPECT_FALSE(Contains(out, "Found Invalid")) << out;

        out = Printed(
            [&] { convertTable(server_->dsn, table, to_, false, false, true, false, false); });
        EXPECT_TRUE(Contains(out, "Copy: Success")) << out;
        EXPECT_FALSE(Contains(out, "Found Invalid")) << out;
    }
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
const Driver kSqlite = {"SQLite", "timestamp", "cast(x'610062' as text)",
                        "cast(x'C3A4C3A4C3A4C3A4' as text)", "varchar(4)"};
const Driver kMaria = {"MariaDB", "datetime(6)", "convert(x'610062' using utf8mb4)",
                       "convert(x'C3A4C3A4C3A4C3A4' using utf8mb4)",
                       "varchar(4) character set utf8mb4"};

std::vector<std::string> KindsTable(const Driver& d) {
    return {"drop table if exists kinds",
            std::string("create table kinds (id integer primary key, d30 decimal(30,10), d20 "
                        "decimal(20,0), dbl double, ts ") +
                d.stamp + ", dt date, big bigint, flag boolean, tiny tinyint, txt " + d.text + ")"};
}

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

class ValueKinds : public TableConvert {
  protected:
    // The data source of a driver: a fresh SQLite file, or the MariaDB server.
    std::string Source(const Driver& d, const std::string& sqliteDsn) {
        return &d == &kMaria ? server_->dsn : sqliteDsn;
    }
    void Run(const Driver& d, const std::string& dsn, const std::vector<std::string>& sql) {
        std::string error;
        bool maria = &d == &kMaria;
        ASSERT_TRUE(odbctest::Exec(dsn, sql, &error, maria ? server_->user : "",
                                   maria ? server_->password : ""))
            << error;
    }
    std::vector<std::string> Ask(const Driver& d, const std::string& dsn, const std::string& sql) {
        bool maria = &d == &kMaria;
        return odbctest::Query(dsn, sql, maria ? server_->user : "",
                               maria ? server_->password : "");
    }
};

TEST_F(ValueKinds, EveryValueArrivesExactlyOrTheCopySaysItFailed) {
    struct Case {
        const Driver* from;
        const Driver* to;
        std::vector<int> arriving;  // rows that must arrive (others refused)
    } cases[] = {
        {&kSqlite, &kSqlite, {1, 2, 3}},
        {&kMaria, &kMaria, {1, 2, 3}},
        {&kMaria, &kSqlite, {1, 2, 3}},
        // SQLite keeps 99999999999999999999 as the double 1e20: 21 digits, too many for
        // DECIMAL(20,0).
        {&kSqlite, &kMaria, {2, 3}},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string label = std::string(c.from->name) + " -> " + c.to->name;
        std::string fromDsn = Source(*c.from, from_);
        std::string toDsn = &c.to == &c.from ? fromDsn : Source(*c.to, to_);
        std::string table = "kinds";
        // Both on MariaDB: the copy goes to a second table of the same server.
        std::vector<std::string> create = KindsTable(*c.to);
        std::string toTable = "kinds";
        if (fromDsn == toDsn) {
            toTable = "kinds_copy" + std::to_string(++n);
            for (std::string& sql : create) {
                size_t at = sql.find("kinds");
                sql.replace(at, 5, toTable);
            }
        }
        std::vector<std::string> source = KindsTable(*c.from);
        for (const std::string& row : KindsRows(*c.from)) source.push_back(row);
        Run(*c.from, fromDsn, source);
        Run(*c.to, toDsn, create);
        std::string out = Printed([&] { CopyTable(fromDsn, table, toDsn, toTable); });
        bool all = c.arriving.size() == 3;
        EXPECT_EQ(all, Contains(out, "Copy: Success: Copied 3 of 3 Records")) << label << out;
        EXPECT_EQ(!all, Contains(out, "Copy: Failure")) << label << out;
        for (int id = 1; id <= 3; ++id) {
            bool arrives = std::find(c.arriving.begin(), c.arriving.end(), id) != c.arriving.end();
            std::vector<std::string> found =
                Ask(*c.to, toDsn, "select id from " + toTable + " where " + kKindsChecks[id - 1]);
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

TEST_F(ValueKinds, TheComparisonFindsOneChangedValueOfEachKind) {
    for (const Driver* d : {&kSqlite, &kMaria}) {
        // The table and its copy under one name in two data sources of one driver.
        std::string dsn = Source(*d, from_);
        std::string copy = d == &kMaria ? server_->dsn2 : to_;
        std::vector<std::string> source = KindsTable(*d);
        for (const std::string& row : KindsRows(*d)) source.push_back(row);
        Run(*d, dsn, source);
        Run(*d, copy, KindsTable(*d));
        std::string nul2 =
            d == &kMaria ? "convert(x'610063' using utf8mb4)" : "cast(x'610063' as text)";
        struct Case {
            std::string change;
            std::string found;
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
        };
        for (const Case& c : cases) {
            Run(*d, copy, {"delete from kinds"});
            Run(*d, copy, KindsRows(*d));
            if (!c.change.empty()) Run(*d, copy, {c.change});
            std::string out =
                Printed([&] { compareTableData(dsn, "kinds", copy, "kinds", " ", false); });
            size_t bar = c.found.find('|');
            EXPECT_TRUE(Contains(out, c.found.substr(0, bar)) &&
                        (bar == std::string::npos || Contains(out, c.found.substr(bar + 1))))
                << d->name << " " << c.change << "\n"
                << out;
        }
    }
}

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
    Run(kMaria, server_->dsn, {"update names set n = 5 where name = 'c'"});
    out = Printed([&] { compareTableData(from_, "names", server_->dsn, "names", " ", false); });
    EXPECT_TRUE(Contains(out, "Found Invalid record[4](int) Column n(2), valFrom=3, valTo=5"))
        << out;
}

TEST_F(TableConvert, PrimaryKeyAndNotNullSurviveTheConversion) {
    Exec(from_, {"create table standings (tdrri integer, team varchar(32), points numeric(10,2), "
                 "note char(10), primary key (tdrri, team))",
                 "insert into standings values (1, 'Lions', 12.5, 'ok')",
                 "insert into standings values (1, 'Bears', 7, NULL)"});
    ExecMaria({"drop table if exists standings"});
    std::string out = Printed(
        [&] { convertTable(from_, "standings", server_->dsn, true, false, true, false, true); });
    EXPECT_TRUE(Contains(out,
                         "Create SQL stmt = create table standings ( tdrri Integer not null, "
                         "team Varchar(32) not null, points Double, note Varchar(10) );"))
        << out;
    EXPECT_TRUE(Contains(out,
                         "SqlBuf for Keys = alter table standings ADD PRIMARY KEY ( tdrri, "
                         "team );"))
        << out;
    EXPECT_TRUE(Contains(out, "Keys Added Successfully")) << out;
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 2 of 2 Records")) << out;
    EXPECT_EQ((std::vector<std::string>{"tdrri|1", "team|2"}),
              QueryMaria("select column_name, ordinal_position from "
                         "information_schema.key_column_usage where table_schema = 'rhtest' and "
                         "table_name = 'standings' and constraint_name = 'PRIMARY' order by "
                         "ordinal_position"));
    TableData converted;
    ASSERT_EQ(0, converted.init(server_->dsn, "standings"));
    ASSERT_EQ(2u, converted.keys.size());
    EXPECT_EQ("team", converted.keys[1].ColumnName);
    EXPECT_EQ(SQL_NO_NULLS, converted.columns[0].nullable);

    // The table exists now: without dropExisting the conversion stops and keeps the rows.
    size_t mark = testenv::LogMark();
    out = Printed(
        [&] { convertTable(from_, "standings", server_->dsn, true, false, false, false, false); });
    EXPECT_TRUE(Contains(out, "Error Creating Duplicate Table Structure")) << out;
    EXPECT_TRUE(Contains(testenv::LogSince(mark), "Unable to Convert Table\n"))
        << testenv::LogSince(mark);
    EXPECT_EQ(2u, QueryMaria("select * from standings").size());

    // With dropExisting it is made anew and filled once.
    ExecMaria({"insert into standings values (9, 'Extra', 1, 'x')"});
    out = Printed(
        [&] { convertTable(from_, "standings", server_->dsn, true, false, false, true, false); });
    EXPECT_TRUE(Contains(out, "Warning: Deleting Already Existing Table")) << out;
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 2 of 2 Records")) << out;
    EXPECT_EQ(2u, QueryMaria("select * from standings").size());
}

TEST_F(TableConvert, NullsForNotNullColumnsGetDefaults) {
    std::vector<std::string> rows = {
        "create table events (id integer, name varchar(10), "
        "score integer, played date)"};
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
    EXPECT_TRUE(Contains(out, "Copy: Success: Copied 21 of 21 Records")) << out;
    EXPECT_EQ(std::vector<std::string>{"1| |0|1792-01-01"},
              QueryMaria("select * from events where id = 1"));

    // Comparing them: the blank texts count as equal, the numbers do not.
    out = Printed([&] { compareTableData(from_, "events", server_->dsn, "events", " ", true); });
    EXPECT_TRUE(Contains(out, "Warning: Changed col type to not null for prim key\n")) << out;
    EXPECT_TRUE(Contains(out,
                         "Found Invalid record[1](char) Column score(3), valFrom=(NULL), "
                         "valTo=(0)\n"))
        << out;
    EXPECT_TRUE(Contains(out, "Failure: 2 of 21 Records Validated")) << out;
}

TEST_F(TableConvert, FailedCreateOfAMissingTableDropsNothing) {
    // A column type without a word leaves the create with no columns: it fails, and no table
    // of that name exists, so nothing is dropped and the error is reported.
    Exec(from_, {"create table onlyblob (body blob)"});
    size_t mark = testenv::LogMark();
    std::string out = Printed(
        [&] { convertTable(from_, "onlyblob", server_->dsn, false, false, false, true, false); });
    EXPECT_TRUE(Contains(out, "Invalid Column (1)-- Skipping")) << out;
    EXPECT_TRUE(Contains(out, "Error Creating Duplicate Table Structure")) << out;
    EXPECT_FALSE(Contains(out, "Deleting Already Existing Table")) << out;
    EXPECT_TRUE(Contains(testenv::LogSince(mark), "Unable to Convert Table"))
        << testenv::LogSince(mark);
}

TEST_F(TableConvert, SchemaOfTheDirectoryPrefixesNamesThatStartWithADigit) {
    odbctest::AddDirectoryLine("dsn.name.mariaschema = " + server_->dsn);
    odbctest::AddDirectoryLine("dsn.schema.mariaschema = rhtest");
    ExecMaria({"drop table if exists t1990"});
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
    EXPECT_TRUE(Contains(out, "Warning: No Primary Key Data\n")) << out;
    EXPECT_EQ("t1990", copy.TableN);
    EXPECT_EQ("rhtest", copy.Schema);
    ASSERT_EQ(1u, copy.columns.size());
    EXPECT_EQ(std::vector<std::string>{"0"}, QueryMaria("select count(*) from t1990"));
}

}  // namespace
