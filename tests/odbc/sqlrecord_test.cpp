// The record cursor against Debian's SQLite ODBC driver.
#include "weblib/odbc/sqlrecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "odbc/odbctestsupport.h"
#include "testlib/testfiles.h"
#include "weblib/config.h"
#include "weblib/odbc/sqlconnect.h"
#include "weblib/odbc/sqlconnectionpool.h"
#include "weblib/odbc/sqlexception.h"

namespace {

// Runs body and returns the text of the SQLexception it throws ("" when none).
template <typename Body>
std::string ThrownText(Body body, bool* duplicate = nullptr) {
    // SQLexception is thrown by pointer, so the handler owns the object and copies its text before
    // deleting it. Other exceptions pass through. When nothing is thrown *duplicate keeps its old
    // value, so callers set it beforehand.
    try {
        body();
    } catch (SQLexception* e) {
        std::string text = e->getMessage();
        if (duplicate) *duplicate = e->isDuplicate();
        delete e;
        return text;
    }
    return "";
}

// The statement runs inside a lambda that captures by reference, so an assignment such as count =
// record.insert() reaches the test's own variable. Both macros expand to EXPECT_EQ, so a failure
// lets the test go on and more text can be streamed after them.
#define EXPECT_NO_SQL_EXCEPTION(statement) EXPECT_EQ("", ThrownText([&] { statement; }))
#define EXPECT_THROW_SQL_TEXT(statement, text) EXPECT_EQ(text, ThrownText([&] { statement; }))

// Gives each test a fresh SQLite database with three rows in events, of which row 2 has NULL in
// score, played and note. The counts and values expected below build on these rows. A new
// data-source name for each test (rec1, rec2 and so on) keeps it away from the tables and the
// pooled connection of the one before.
class SqliteRecord : public testing::Test {
  protected:
    void SetUp() override {
        dsn_ = "rec" + std::to_string(++counter_);
        odbctest::AddSqliteSource(dsn_);
        std::string error;
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs on a
        // half-built table.
        ASSERT_TRUE(odbctest::Exec(
            dsn_,
            {"create table events (id integer primary key, name varchar(30), score integer, "
             "played date, note text)",
             "insert into events values (1, 'alpha', 10, '2009-03-07', 'first')",
             "insert into events values (2, 'beta', NULL, NULL, NULL)",
             "insert into events values (3, 'gamma', 30, '2010-12-31', 'third')"},
            &error))
            << error;
    }

    // Reads through raw ODBC instead of SQLrecord, so the result shows what reached the database
    // and not what the record holds in its buffers.
    std::vector<std::string> Rows(const std::string& sql) { return odbctest::Query(dsn_, sql); }

    // GoogleTest builds a new fixture object for each test, so the counter has to be static to go
    // on counting.
    static inline int counter_ = 0;
    std::string dsn_;
};

TEST_F(SqliteRecord, ScrollsThroughTheRows) {
    SQLrecord record(dsn_);
    EXPECT_EQ("SQLite", record.getDbmsName());
    EXPECT_TRUE(record.isEof());
    EXPECT_FALSE(record.isOpen());
    record.select("events", "select id, name from events order by id");
    EXPECT_TRUE(record.isOpen());
    record.bindAll();
    // Each move refills the same bound buffer, so the value has to be read again after every step.
    // The ids equal the row numbers here because the query sorts by id.
    auto id = [&] { return *static_cast<int32_t*>(record.getFieldBuffer("id")); };
    // The steps share one cursor, and each starts where the one before ended: from row 3,
    // relative(-2) lands on row 1. Adding or moving a step changes what the relative ones after it
    // should find.
    struct Step {
        const char* what;
        void (*move)(SQLrecord&);
        int expectedId;  // 0: end of data
    } steps[] = {
        {"first", [](SQLrecord& r) { r.first(); }, 1},
        {"next", [](SQLrecord& r) { r.next(); }, 2},
        {"last", [](SQLrecord& r) { r.last(); }, 3},
        {"prior", [](SQLrecord& r) { r.prior(); }, 2},
        {"absolute 3", [](SQLrecord& r) { r.absolute(3); }, 3},
        {"relative -2", [](SQLrecord& r) { r.relative(-2); }, 1},
        {"absolute 2", [](SQLrecord& r) { r.absolute(2); }, 2},
        {"next", [](SQLrecord& r) { r.next(); }, 3},
        {"next past the end", [](SQLrecord& r) { r.next(); }, 0},
    };
    for (const Step& step : steps) {
        EXPECT_NO_SQL_EXCEPTION(step.move(record)) << step.what;
        EXPECT_EQ(step.expectedId == 0, record.isEof()) << step.what;
        // Past the last row there is no current row to compare, so neither the id nor the deleted
        // state is checked there.
        if (step.expectedId != 0) {
            EXPECT_EQ(step.expectedId, id()) << step.what;
        }
        EXPECT_FALSE(step.expectedId != 0 && record.isDeleted()) << step.what;
    }
    // Closing also drops the column descriptions, so a record that is selected again must be bound
    // again.
    record.close();
    EXPECT_FALSE(record.isOpen());
    EXPECT_TRUE(record.columns().empty());
}

TEST_F(SqliteRecord, BindsBuffersByTypeAndSkipsTheDefaultKey) {
    ASSERT_TRUE(odbctest::Exec(dsn_, {"create table shapes (DefPrimKey integer, label "
                                      "varchar(30), amount numeric(10,2), stamp timestamp, "
                                      "memo text)"}));
    SQLrecord record(dsn_);
    // With an empty statement text the record builds a select of all columns from the table name.
    record.select("shapes", "");
    record.bindAll();
    // bindAll leaves this column out although it comes first in the table, and hasColumn then
    // knows nothing of it.
    EXPECT_FALSE(record.hasColumn("defprimkey"));
    struct Case {
        const char* name;
        int ctype;
        int maxlen;
    } cases[] = {{"label", SQL_C_CHAR, 30 * 4 + 2},  // UTF-8: up to four bytes a character
                 {"amount", SQL_C_DOUBLE, 8},
                 {"stamp", SQL_C_TIMESTAMP, 16},
                 {"memo", SQL_C_CHAR, 131072}};
    for (const Case& c : cases) {
        FieldData* column = record.getField(c.name);
        ASSERT_NE(nullptr, column) << c.name;
        EXPECT_EQ(c.ctype, column->ctype) << c.name;
        EXPECT_EQ(c.maxlen, column->maxlen) << c.name;
        EXPECT_EQ(1, column->ownsBuffer) << c.name;
        EXPECT_TRUE(record.hasColumn(std::string(c.name)));
    }
    // Column numbers are those of the result set, not positions among the bound columns: label
    // stays number 2 although column 1 was skipped.
    EXPECT_EQ(2, record.getField("label")->colNum);
}

TEST_F(SqliteRecord, NamesAndTypesAreReadAtTheirFullLength) {
    // A name cut to a buffer would be another column's, or none: the first two share their
    // first 39 characters, the third is longer than the first buffer the record tries.
    const std::string shared(39, 'p');
    // The names are 43, 43 and 200 characters long.
    const std::string names[] = {shared + "_one", shared + "_two", std::string(200, 'q')};
    // The driver gives a declared type without its size.
    const std::string type =
        "national character varying text of a declared type longer than "
        "the buffer";
    ASSERT_TRUE(odbctest::Exec(dsn_, {"create table wide (" + names[0] + " integer, " + names[1] +
                                          " integer, " + names[2] + " " + type + "(10))",
                                      "insert into wide values (1, 2, 'x')"}));
    SQLrecord record(dsn_);
    record.select("wide", "");
    // describeColumn works before anything is bound and hands a new object to the caller, which
    // the unique_ptr frees.
    for (int number = 1; number <= 3; ++number) {
        std::unique_ptr<FieldData> column(record.describeColumn(number));
        ASSERT_NE(nullptr, column) << number;
        EXPECT_EQ(names[number - 1], column->name);
        if (number == 3) {
            EXPECT_EQ(type, column->typeName);
        }
    }
    record.bindAll();
    record.first();
    for (const std::string& name : names) EXPECT_TRUE(record.hasColumn(name)) << name;
    // The value tells the two similar names apart: a lookup that stopped at the shared 39
    // characters could find the first column and read 1.
    EXPECT_EQ(2, *static_cast<int32_t*>(record.getFieldBuffer(names[1])));
    EXPECT_STREQ("x", static_cast<char*>(record.getFieldBuffer(names[2])));
}

TEST_F(SqliteRecord, NullValuesReadAsDefaultsWithTheirIndicator) {
    SQLrecord record(dsn_);
    record.select("events", "select * from events where id = 2");
    record.bindAll();
    record.first();
    SQLLEN indicator = 0;
    // This overload also fills in the length indicator. Since a NULL integer reads as 0, the
    // indicator or isNull is the only way to tell it from a stored 0.
    int32_t* score = static_cast<int32_t*>(record.getFieldBuffer("score", indicator));
    ASSERT_NE(nullptr, score);
    EXPECT_EQ(0, *score);
    EXPECT_EQ(SQL_NULL_DATA, indicator);
    EXPECT_TRUE(record.isNull("Score"));
    EXPECT_TRUE(record.isNull(3));
    // NULL dates and texts have defaults of their own: 1 January 1792 and a single blank, not an
    // empty string.
    TIMESTAMP_STRUCT* played = static_cast<TIMESTAMP_STRUCT*>(record.getFieldBuffer("played"));
    ASSERT_NE(nullptr, played);
    EXPECT_EQ(1792, played->year);
    EXPECT_EQ(1, played->month);
    EXPECT_EQ(1, played->day);
    EXPECT_STREQ(" ", static_cast<char*>(record.getFieldBuffer("note", indicator)));
    EXPECT_EQ(SQL_NULL_DATA, indicator);
    // For a value that is not NULL the indicator is its length in bytes without the terminator, 4
    // for "beta".
    EXPECT_STREQ("beta", static_cast<char*>(record.getColumnBuffer(2, indicator)));
    EXPECT_EQ(4, indicator);
    EXPECT_FALSE(record.isNull("name"));

    // Asking for the buffer of an unknown column gives a null pointer and no exception, so callers
    // have to check the result.
    size_t mark = testenv::LogMark();
    EXPECT_EQ(nullptr, record.getFieldBuffer("nosuch"));
    EXPECT_NE(testenv::LogSince(mark).find("Invalid fieldname nosuch"), std::string::npos);
    EXPECT_EQ(nullptr, record.getColumnBuffer(42));
}

TEST_F(SqliteRecord, LengthIndicatorsOfUnboundColumnsThrow) {
    SQLrecord record(dsn_);
    record.select("events", "select id, name from events");
    record.bindAll();
    // Unlike the buffer getters, the indicator calls throw for a column that is not bound. The
    // select has two columns, so the numbers 7 and 9 match nothing. The exception text is compared
    // whole.
    struct Case {
        std::function<void()> call;
        std::string text;
    } cases[] = {
        {[&] { record.isNull("nosuch"); }, "SQLrecord::isNull() Column nosuch not found"},
        {[&] { record.isNull(9); }, "SQLrecord::isNull() Column 9 not found"},
        {[&] { record.writeNull("nosuch"); }, "SQLrecord::writeNull() Column nosuch not found"},
        {[&] { record.writeNull(9); }, "SQLrecord::isNull() Column 9 not found"},
        {[&] { record.getStrlenInd("x"); }, "SQLrecord::getStrlenInd () Column x not found"},
        {[&] { record.setStrlenIndex(7, 0); }, "SQLrecord::getStrlenIndex() Column 7 not found"},
        {[&] {
             // A caller's buffer can be bound only to a column of the current result set; any
             // other name throws.
             record.bindField({"nosuch", nullptr, SQL_C_CHAR, 1, 0});
         },
         "Unknown field name nosuch"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, ThrownText(c.call));
    // Written by number and read back by name in another case: both ways reach the same indicator.
    EXPECT_TRUE(record.writeNull(2));
    EXPECT_EQ(SQL_NULL_DATA, record.getStrlenInd("NAME"));
}

TEST_F(SqliteRecord, InsertsDeletesAndReportsDuplicates) {
    SQLrecord record(dsn_);
    // The condition 1=0 yields no rows but still describes the columns, so bindAll can make the
    // buffers that insert later takes its values from.
    record.select("events", "select * from events where 1=0");
    record.bindAll();
    int32_t id = 4;
    const char* name = "delta";
    int32_t score = 40;
    ASSERT_EQ(0, record.setField("id", &id, sizeof id));
    // The length includes the terminator, yet the stored text is plain "delta", as the raw query
    // below shows.
    ASSERT_EQ(0, record.setField("Name", name, std::strlen(name) + 1));
    ASSERT_EQ(0, record.setField("score", &score, sizeof score, sizeof score));
    // A NULL goes in through the indicator; there is no value to copy into the buffer.
    record.writeNull("played");
    record.writeNull("note");
    SQLLEN count = 0;
    EXPECT_NO_SQL_EXCEPTION(count = record.insert());
    EXPECT_EQ(1, count);
    EXPECT_EQ(std::vector<std::string>{"4|delta|40|NULL|NULL"},
              Rows("select * from events where id = 4"));

    size_t mark = testenv::LogMark();
    bool duplicate = false;
    // The buffers still hold id 4, so the second insert breaks the primary key. The exception
    // marks itself as a duplicate, and no ERROR goes to the log, which leaves the handling to the
    // caller.
    std::string text = ThrownText([&] { record.insert(); }, &duplicate);
    EXPECT_TRUE(duplicate) << text;
    EXPECT_NE(text.find("UNIQUE constraint failed"), std::string::npos) << text;
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find("ERROR")) << testenv::LogSince(mark);

    // The failed statement is kept and runs again with the buffers' new contents.
    id = 5;
    // Only the id changes. Name, score and the NULL indicators stay from the first insert, so row
    // 5 is a copy of row 4 under a new key.
    ASSERT_EQ(0, record.setField("id", &id, sizeof id));
    EXPECT_NO_SQL_EXCEPTION(record.insert());
    EXPECT_EQ(5u, Rows("select id from events").size());

    EXPECT_NO_SQL_EXCEPTION(count = record.deleteRecord("id >= 4"));
    EXPECT_EQ(2, count);
    // An empty condition deletes all rows that are left, here the three from SetUp. A caller that
    // builds its condition must not let it become empty by accident.
    EXPECT_NO_SQL_EXCEPTION(count = record.deleteRecord(""));
    EXPECT_EQ(3, count);
    EXPECT_TRUE(Rows("select id from events").empty());
}

TEST_F(SqliteRecord, StagedRowsGoInOneStatementOrNotAtAll) {
    // The test turns auto-commit off, a setting of the whole connection. On a pooled connection it
    // would also affect every other record sharing it.
    SQLrecord record(dsn_, SQLrecord::Connection::kOwn);
    record.select("events", "select id, name, note from events where 1=0");
    record.bindAll();
    // The batch size is the record's own choice, so the test computes its expectations from it.
    // More than one row is needed so that the duplicate has good rows beside it. At most 100 keep
    // the keys 100 + r and 200 + r apart.
    const int rows = record.batchRows();
    ASSERT_GT(rows, 1);
    int32_t id = 0;
    // Fills the record's buffers and has stageRow copy them into the batch; stageRow returns the
    // new number of staged rows. The buffers are reused for the next row, so nothing of a row may
    // be left unset.
    auto stage = [&](int32_t key, const std::string& name) {
        id = key;
        ASSERT_EQ(0, record.setField("id", &id, sizeof id, sizeof id));
        ASSERT_EQ(0, record.setField("name", name.c_str(), name.size() + 1,
                                     static_cast<SQLLEN>(name.size())));
        record.writeNull("note");
        int before = record.stagedRows();
        EXPECT_EQ(before + 1, record.stageRow());
    };
    // In a transaction, as a copy runs them: a full batch, then one that holds a key the
    // table has already.
    record.setAutoCommit(false);
    for (int r = 0; r < rows; ++r) stage(100 + r, "row " + std::to_string(r));
    EXPECT_THROW_SQL_TEXT(record.stageRow(), "The batch of staged rows is full");
    SQLLEN inserted = -1;
    EXPECT_NO_SQL_EXCEPTION(inserted = record.insertStaged());
    EXPECT_EQ(rows, inserted);
    // Success empties the batch, so staging can begin again at once.
    EXPECT_EQ(0, record.stagedRows());

    size_t mark = testenv::LogMark();
    // One row in the middle takes key 2, which the table has already. With 10 rows, r = 5 gets key
    // 2 and the others get 200 to 209 without 205.
    for (int r = 0; r < rows; ++r) stage(r == rows / 2 ? 2 : 200 + r, "again " + std::to_string(r));
    EXPECT_NO_SQL_EXCEPTION(inserted = record.insertStaged());
    // A refused batch is reported as 0 inserted rows, without an exception. The rows stay staged
    // so that the caller can go through them singly.
    EXPECT_EQ(0, inserted);
    EXPECT_EQ(rows, record.stagedRows());
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find("ERROR")) << testenv::LogSince(mark);

    // Put back one by one, each row is itself again: the duplicate alone is refused.
    int duplicates = 0;
    for (int r = 0; r < rows; ++r) {
        // unstageRow copies row r back into the record's buffers, from which insert sends it. The
        // staged rows keep their places meanwhile, so r can simply count up, and the batch is
        // cleared only after the loop.
        record.unstageRow(r);
        bool duplicate = false;
        ThrownText([&] { record.insert(); }, &duplicate);
        if (duplicate) ++duplicates;
    }
    record.clearStaged();
    // Rows reads over raw ODBC, apart from this record's own connection, so the inserts have to be
    // committed before the checks below.
    EXPECT_NO_SQL_EXCEPTION(record.commit());
    record.setAutoCommit(true);
    EXPECT_EQ(1, duplicates);
    // Three rows from SetUp, one full batch, and the second batch without its duplicate: for 10
    // rows 3 + 20 - 1 = 22. The first batch has survived the failure of the second in the same
    // transaction.
    EXPECT_EQ(std::vector<std::string>{std::to_string(3 + 2 * rows - 1)},
              Rows("select count(*) from events"));
    EXPECT_EQ((std::vector<std::string>{"100|row 0|NULL", "200|again 0|NULL"}),
              Rows("select id, name, note from events where id in (100, 200) order by id"));
    EXPECT_EQ(std::vector<std::string>{"2|beta"}, Rows("select id, name from events where id = 2"));

    // A text whose indicator claims more than its buffer holds is never staged.
    record.close();
    record.select("events", "select id, name from events where 1=0");
    record.bindAll();
    ASSERT_EQ(0, record.setField("id", &id, sizeof id, sizeof id));
    // The indicator is raised past the column's 122-byte buffer without touching the text.
    // stageRow finds this before it copies and leaves the batch empty.
    record.setStrlenInd("name", 4096);
    EXPECT_THROW_SQL_TEXT(record.stageRow(), "Data longer than its buffer in column name");
    EXPECT_EQ(0, record.stagedRows());
}

TEST_F(SqliteRecord, SetFieldCutsLongDataToTheBuffer) {
    SQLrecord record(dsn_);
    record.select("events", "select * from events where id = 1");
    record.bindAll();
    std::string text(200, 'x');
    size_t mark = testenv::LogMark();
    // The buffer of a varchar(30) holds 30 * 4 + 2 = 122 bytes, so 78 of the 200 are cut. The call
    // still returns 0, and only the log tells of the loss.
    EXPECT_EQ(0, record.setField("name", text.data(), 200, 122));
    // The cut text fills the buffer to its last byte and leaves no terminator, so the length has
    // to be given.
    EXPECT_EQ(std::string(122, 'x'),
              std::string(static_cast<char*>(record.getField("name")->data), 122));
    EXPECT_NE(testenv::LogSince(mark).find("Truncated data name"), std::string::npos);
    // An unknown name gives -1, while an unknown column number gives 0, so the result of setColumn
    // does not show that nothing was set.
    EXPECT_EQ(-1, record.setField("nosuch", "x", 1));
    EXPECT_EQ(0, record.setColumn(99, "x", 1));

    // A text whose indicator claims more than its buffer is never sent.
    EXPECT_EQ("Data longer than its buffer in column name", ThrownText([&] { record.insert(); }));

    // For this table name the record makes the same cut but writes no message about it.
    record.setTableName("the_log");
    mark = testenv::LogMark();
    EXPECT_EQ(0, record.setField("name", text.data(), 200));
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find("Truncated"));
}

TEST_F(SqliteRecord, FailuresOfTheLogTableAreSilentAndNeverDuplicates) {
    ASSERT_TRUE(odbctest::Exec(
        dsn_, {"create table the_log (id integer primary key)", "insert into the_log values (1)"}));
    SQLrecord record(dsn_);
    record.select("the_log", "");
    record.bindAll();
    // Reading the row puts id 1 into the buffer, so the insert below sends a key the table already
    // has.
    record.first();
    size_t mark = testenv::LogMark();
    // Starts as true, so that the false expected below can only come from the exception.
    bool duplicate = true;
    std::string text = ThrownText([&] { record.insert(); }, &duplicate);
    EXPECT_FALSE(duplicate);
    EXPECT_NE(text.find("UNIQUE constraint failed"), std::string::npos);
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find("SQL error"));
}

TEST_F(SqliteRecord, FailedSelectLogsTheStatementAndBindsCallerBuffers) {
    SQLrecord record(dsn_);
    size_t mark = testenv::LogMark();
    // The table name is quoted in the statement the record builds, and the log shows that
    // statement in full. The failed select leaves the record closed but usable: the next select
    // runs on the same object.
    std::string text = ThrownText([&] { record.select("nosuch", ""); });
    EXPECT_NE(text.find("no such table"), std::string::npos) << text;
    EXPECT_NE(testenv::LogSince(mark).find("SQLStr = select * from \"nosuch\""), std::string::npos);
    EXPECT_FALSE(record.isOpen());

    char name[8] = {0};
    record.select("events", "select `name`, id from events where id = 3");
    // The record writes each fetched row straight into the caller's array, which must live as long
    // as rows are fetched. ownsBuffer is 0 for it, against 1 for the buffers bindAll makes.
    record.bindField({"NAME", name, SQL_C_CHAR, 1, sizeof name});
    record.first();
    EXPECT_STREQ("gamma", name);
    EXPECT_EQ(0, record.getField("name")->ownsBuffer);
    // Without bindAll only the columns bound by hand are known, although the statement also
    // selects id.
    EXPECT_EQ(nullptr, record.getField("id"));
}

TEST_F(SqliteRecord, NamesThatCouldChangeStatementsAreRefused) {
    SQLrecord record(dsn_);
    // With no statement text the name itself becomes part of the statement, so it must be one or
    // more plain parts joined by single dots. An empty part, a blank or a punctuation mark such as
    // a semicolon is refused before anything is sent.
    for (const char* table : {"events; drop table events", "events --", "a..b", "", "x y"}) {
        EXPECT_EQ("Invalid identifier " + std::string(table),
                  ThrownText([&] { record.select(table, ""); }));
    }
    record.select("events", "select * from events where 1=0");
    record.bindAll();
    // setTableName accepts the text as it is; the check comes when insert or deleteRecord uses the
    // name. The row count at the end shows that neither changed the table.
    record.setTableName("events where 1=1");
    EXPECT_NE("", ThrownText([&] { record.insert(); }));
    EXPECT_EQ("Invalid identifier events where 1=1", ThrownText([&] { record.deleteRecord(""); }));
    EXPECT_EQ(3u, Rows("select id from events").size());
}

TEST_F(SqliteRecord, RewritesStatementTextForTheDriver) {
    // The entry maps a second name to the same database and gives it a schema. SQLite calls the
    // main database file "main", so statements qualified with it can run.
    odbctest::AddDirectoryLine("dsn.name.withschema = " + dsn_);
    odbctest::AddDirectoryLine("dsn.schema.withschema = main");
    SQLrecord record("WithSchema");
    EXPECT_EQ(dsn_, record.getDataSourceName());
    EXPECT_EQ("main", record.getSchema());
    // The schema is put before a table name that has none, and an unquoted name is turned to lower
    // case. A name that is already qualified stays as written. In a comma list the rewriting stops
    // at a blank: "Events,Other" changes both names, "events, Other" only the first. The column
    // list after "for update of" is dropped, and create table passes unchanged.
    struct Case {
        const char* table;
        const char* text;
        const char* expected;
        const char* tableName;
    } cases[] = {
        {"main.events", "", "select * from \"main\".\"events\"", "events"},
        {"events", "select * from Events,Other where 1=1",
         "select * from main.events,main.other where 1=1", "events"},
        {"events", "select * from events, Other", "select * from main.events, Other", "events"},
        {"events", "insert into Events (id) values (1)", "insert into main.events (id) values (1)",
         "events"},
        {"events", "update events set id = 1", "update main.events set id = 1", "events"},
        {"events", "delete from events", "delete from main.events", "events"},
        {"events", "select * from x.events", "select * from x.events", "events"},
        // A quoted name keeps its letters.
        {"events", "select * from \"Events\"", "select * from main.\"Events\"", "events"},
        {"events", "select `a b` from events for update of a",
         "select  a b  from main.events for update", "events"},
        {"events", "create table t (a integer)", "create table t (a integer)", "events"},
    };
    for (const Case& c : cases) {
        // statementText also sets the record's table name, without the schema, so the check of
        // getTableName has to follow it.
        EXPECT_EQ(c.expected, record.statementText(c.table, c.text)) << c.text;
        EXPECT_EQ(c.tableName, record.getTableName()) << c.text;
    }
    // Blanks between accents go only where names may hold none.
    record.fixFieldNames = true;
    EXPECT_EQ("select  ab  from main.events",
              record.statementText("events", "select `a b` from events"));
    // With usegrave on, the accents and the blank between them reach the driver unchanged. Both
    // flags stay set on the record until changed, which is why usegrave is turned off before the
    // last select.
    record.usegrave = true;
    record.fixFieldNames = false;
    EXPECT_EQ("select `a b` from main.events",
              record.statementText("events", "select `a b` from events"));

    // The schema-qualified text runs.
    record.usegrave = false;
    record.select("events", "select id from events where id = 1");
    record.bindAll();
    record.first();
    EXPECT_EQ(1, *static_cast<int32_t*>(record.getFieldBuffer("id")));
}

TEST_F(SqliteRecord, ListsTablesAndPrimaryKeys) {
    SQLrecord record(dsn_);
    // The catalog calls open a result set like a select does, so the same steps follow: bindAll,
    // then first, then next until isEof.
    record.GetTableNames();
    record.bindAll();
    std::vector<std::string> tables;
    for (record.first(); !record.isEof(); record.next()) {
        tables.push_back(static_cast<char*>(record.getFieldBuffer("table_name")));
    }
    EXPECT_EQ(std::vector<std::string>{"events"}, tables);
    record.close();
    // A qualified name is split here too, and the record keeps only the table part as its table
    // name.
    record.GetPrimaryKeys("main.events");
    EXPECT_EQ("events", record.getTableName());
    record.bindAll();
    record.first();
    ASSERT_FALSE(record.isEof());
    EXPECT_STREQ("id", static_cast<char*>(record.getFieldBuffer("column_name")));
}

TEST(SQLconnect, OnlyNamesThatEndNoValueGoIntoAConnectionString) {
    // In an ODBC connection string a semicolon ends a value, an equals sign divides keyword and
    // value, and braces quote. Names holding these are refused, as are empty names and those with
    // a blank at either end. Blanks, dots and hyphens inside a name are fine.
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {
        {"rec1", true}, {"my scores.db-2", true}, {"", false},   {"a;StepAPI=0", false},
        {"{a}", false}, {"a=b", false},           {" a", false}, {"a ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.plain, IsPlainDataSourceName(c.name)) << c.name;
    EXPECT_EQ("Data source name not usable in a connection string",
              ThrownText([] { SQLconnect("x;DRIVER=other", "StepAPI=1"); }));
}

TEST(SQLconnect, UnknownDataSourceThrowsWithoutThePassword) {
    size_t mark = testenv::LogMark();
    // The name is turned to lower case for the message and for the pool. The user name appears in
    // the message, but the password must reach neither the exception nor the log, and the failed
    // attempt must leave no connection in the pool.
    std::string text = ThrownText([] { SQLrecord record("NoSuchSource", "someone", "Secret99"); });
    EXPECT_EQ("Bad/Unknown data set name nosuchsource U: someone", text);
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(log.find("Bad/Unknown data set name nosuchsource U: someone"), std::string::npos);
    EXPECT_EQ(std::string::npos, log.find("Secret99"));
    EXPECT_FALSE(SQLconnectionPool::entry("nosuchsource"));
}

TEST(SQLconnect, PooledRecordsShareOneConnection) {
    odbctest::AddSqliteSource("pooled");
    // Held by unique_ptr so that the test can end each record at a chosen point and watch the use
    // count fall. The two spellings meet in one pool entry because names ignore case.
    auto first = std::make_unique<SQLrecord>("POOLED");
    auto second = std::make_unique<SQLrecord>("pooled");
    EXPECT_FALSE(first->isOwnConnection());
    SQLconnect* shared = first->connection();
    EXPECT_EQ(shared, second->connection());
    EXPECT_EQ(shared, SQLconnectionPool::entry("pooled"));
    EXPECT_EQ(2, shared->useCount);
    // Both keep statements of their own on the shared connection.
    first->select("", "select 1");
    // An empty table name is accepted when the statement text is given, as nothing has to be built
    // from it.
    second->select("", "select 2");
    first.reset();
    EXPECT_EQ(1, shared->useCount);
    second.reset();
    // When the last record goes, the pool keeps the name but no connection. The next record under
    // that name gets a connection again and counts from 1, so contains alone does not mean that
    // one is open.
    EXPECT_TRUE(SQLconnectionPool::contains("pooled"));
    EXPECT_EQ(nullptr, SQLconnectionPool::entry("pooled"));
    SQLrecord third("pooled");
    EXPECT_NE(nullptr, SQLconnectionPool::entry("pooled"));
    EXPECT_EQ(1, third.connection()->useCount);
}

TEST(SQLconnect, OwnConnectionsStayOutOfThePool) {
    odbctest::AddSqliteSource("ownexact");
    odbctest::AddSqliteSource("ownprefix1");
    odbctest::AddSqliteSource("ownershipless");
    // The list is split at commas, ignores blanks and case, and takes a trailing * as a prefix.
    // "ownpre*" matches ownprefix1 but not ownershipless, which shares only "own" with it.
    gConfig->Set(kConfigOdbcOwnConnections, "OwnExact, ownpre*");
    struct Case {
        const char* dsn;
        bool own;
    } cases[] = {{"ownexact", true}, {"ownprefix1", true}, {"ownershipless", false}};
    for (const Case& c : cases) {
        SQLrecord record(c.dsn);
        EXPECT_EQ(c.own, record.isOwnConnection()) << c.dsn;
        // The pool remembers names after use, so this check needs data-source names that no other
        // test opens through the pool.
        EXPECT_EQ(!c.own, SQLconnectionPool::contains(c.dsn)) << c.dsn;
        EXPECT_EQ(1, record.connection()->useCount);
    }
    // The configuration is shared by the whole process, so the list is emptied for later tests.
    // The loop uses EXPECT and not ASSERT, so a failed check does not skip this line.
    gConfig->Set(kConfigOdbcOwnConnections, "");
}

}  // namespace
