// The table copier, the data comparison and the structure converter against real drivers:
// SQLite through its ODBC driver, and a MariaDB server the test starts.
#include <gtest/gtest.h>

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
    EXPECT_TRUE(
        Contains(testenv::LogSince(mark),
                 "CopyTable Error in Append: (0)Data longer than its buffer in column body"))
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
