// The record cursor against a MariaDB server that the test starts itself: positioned update
// and delete, which SQLite's driver lacks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "odbc/odbctestsupport.h"
#include "testlib/testfiles.h"
#include "weblib/odbc/copytable.h"
#include "weblib/odbc/sqlexception.h"
#include "weblib/odbc/sqlrecord.h"

namespace {

// The teams table is rebuilt before each test, so each starts from the same three rows, while the
// server is shared by the whole process. The table checked must be dropped first: its foreign key
// refers to teams, and the server would refuse to drop teams while it exists.
class MariaDbRecord : public testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        server_ = odbctest::StartMariaDb(&reason);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use server_
        // without a check of their own.
        ASSERT_NE(nullptr, server_) << "MariaDB could not be started: " << reason;
        std::string error;
        ASSERT_TRUE(odbctest::Exec(server_->dsn,
                                   {"drop table if exists checked", "drop table if exists teams",
                                    "create table teams (id integer primary key, name "
                                    "varchar(30), wins integer)",
                                    "insert into teams values (1, 'Lions', 3), (2, 'Bears', 5), "
                                    "(3, 'Owls', 0)"},
                                   &error, server_->user, server_->password))
            << error;
    }

    // Reads the table over a separate connection, past the record class. The order by id makes the
    // result comparable with a fixed list.
    std::vector<std::string> Rows() {
        return odbctest::Query(server_->dsn, "select * from teams order by id", server_->user,
                               server_->password);
    }

    // Points into the server object of the process; the fixture does not own it.
    const odbctest::MariaDb* server_ = nullptr;
};

// The exception is thrown as a pointer, so whoever catches it must delete it. The message is
// copied first, and the pointer is dead after this call.
std::string Failure(SQLexception* e) {
    std::string text = e->getMessage();
    delete e;
    return text;
}

TEST_F(MariaDbRecord, PositionedUpdateChangesTheCurrentRowOnly) {
    try {
        SQLrecord record(server_->dsn);  // credentials from the data-source directory
        EXPECT_EQ("MariaDB", record.getDbmsName());
        record.select("teams", "select id, name, wins from teams order by id");
        record.bindAll();
        // Its driver takes parameter arrays: rows go 100 at a time.
        EXPECT_EQ(100, record.batchRows());
        record.absolute(2);
        ASSERT_STREQ("Bears", static_cast<char*>(record.getFieldBuffer("name")));
        record.getField("id")->updateable = 0;
        // The length counts the terminator: nine letters of Grizzlies and one zero byte.
        ASSERT_EQ(0, record.setField("name", "Grizzlies", 10));
        int32_t wins = 6;
        ASSERT_EQ(0, record.setField("wins", &wins, sizeof wins, sizeof wins));
        EXPECT_EQ(1, record.update());
        // Moving on shows that the update left the cursor in its place: after row 2 comes the row
        // with id 3.
        record.next();
        ASSERT_FALSE(record.isEof());
        EXPECT_EQ(3, *static_cast<int32_t*>(record.getFieldBuffer("id")));
    } catch (SQLexception* e) {
        FAIL() << Failure(e);
    }
    EXPECT_EQ((std::vector<std::string>{"1|Lions|3", "2|Grizzlies|6", "3|Owls|0"}), Rows());
}

TEST_F(MariaDbRecord, PositionedAndSearchedDeleteOfTheCurrentRow) {
    try {
        SQLrecord record(server_->dsn);
        record.select("teams", "select id, name, wins from teams order by id");
        record.bindAll();
        record.first();
        EXPECT_EQ(1, record.deleteRecord("CURRENT OF "));
        // Lions is gone from the table, yet the cursor must still reach its last row, Owls.
        // Deleting that too leaves only Bears.
        record.last();
        // Without positioned delete the row is found by the values of its buffers.
        record.noPosDelete = true;
        EXPECT_EQ(1, record.deleteRecord("CURRENT OF "));
    } catch (SQLexception* e) {
        FAIL() << Failure(e);
    }
    EXPECT_EQ(std::vector<std::string>{"2|Bears|5"}, Rows());
}

TEST_F(MariaDbRecord, DuplicateEntryIsReportedAsDuplicate) {
    SQLrecord record(server_->dsn);
    record.select("teams", "select * from teams where id = 1");
    record.bindAll();
    record.first();
    size_t mark = testenv::LogMark();
    try {
        // The buffers still hold the row just fetched, so the insert sends key 1 a second time.
        record.insert();
        FAIL() << "insert of an existing key succeeded";
    } catch (SQLexception* e) {
        EXPECT_TRUE(e->isDuplicate()) << e->getMessage();
        EXPECT_NE(e->getMessage().find("Duplicate entry"), std::string::npos);
        delete e;
    }
    // The caller learns of a duplicate from the exception alone: it is not logged as an SQL error,
    // and the password must not show up in the log.
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find("SQL error"));
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find(server_->password));
}

// The rows build on each other: the first stores id 1 and the second repeats that key. The last
// two use fresh keys, so that only the check on wins or the reference to team 99, which does not
// exist, can fail.
TEST_F(MariaDbRecord, OnlyAUniqueKeyViolationIsADuplicate) {
    std::string error;
    ASSERT_TRUE(odbctest::Exec(server_->dsn,
                               {"drop table if exists checked",
                                "create table checked (id integer primary key, wins integer "
                                "check (wins >= 0), team integer references teams (id))"},
                               &error, server_->user, server_->password))
        << error;
    struct Case {
        int id;
        int wins;
        int team;
        bool duplicate;
        const char* logged;  // "" nothing
    } cases[] = {
        {1, 1, 1, false, ""},
        {1, 2, 1, true, ""},
        {2, -1, 1, false, "CONSTRAINT `checked.wins` failed"},
        {3, 1, 99, false, "foreign key constraint fails"},
    };
    SQLrecord record(server_->dsn);
    // The condition matches no row. The query serves to describe the columns, so that there are
    // buffers to fill for the inserts.
    record.select("checked", "select * from checked where 1=0");
    record.bindAll();
    for (const Case& c : cases) {
        record.setField("id", &c.id, sizeof c.id, sizeof c.id);
        record.setField("wins", &c.wins, sizeof c.wins, sizeof c.wins);
        record.setField("team", &c.team, sizeof c.team, sizeof c.team);
        size_t mark = testenv::LogMark();
        // This stays false after a successful insert as well as after an ordinary failure; the log
        // check below tells the two apart.
        bool duplicate = false;
        std::string text;
        try {
            record.insert();
        } catch (SQLexception* e) {
            // Has to be read before Failure, which deletes the exception.
            duplicate = e->isDuplicate();
            text = Failure(e);
        }
        EXPECT_EQ(c.duplicate, duplicate) << c.id << " " << text;
        if (*c.logged) {
            EXPECT_NE(std::string::npos, testenv::LogSince(mark).find(c.logged))
                << testenv::LogSince(mark);
        } else {
            EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find("SQL error"))
                << testenv::LogSince(mark);
        }
    }
}

TEST_F(MariaDbRecord, ARowTheServerDidNotTakeIsNotCountedAsInserted) {
    // In a strict session an ENUM value that is no member is refused with a warning only:
    // the row, or the whole parameter array that holds it, is not stored, and the statement
    // still succeeds. Its row count says so.
    std::string error;
    ASSERT_TRUE(odbctest::Exec(server_->dsn,
                               {"drop table if exists picks",
                                "create table picks (id integer primary key, pick enum('a','b'))"},
                               &error, server_->user, server_->password))
        << error;
    // Counts over a connection of its own, so the number is what the server has stored and not
    // what the record believes.
    auto count = [&] {
        return odbctest::Query(server_->dsn, "select count(*) from picks", server_->user,
                               server_->password);
    };
    try {
        SQLrecord record(server_->dsn, SQLrecord::Connection::kOwn);
        record.select("picks", "select id, pick from picks where 1=0");
        record.bindAll();
        const int rows = record.batchRows();
        // The row numbers and counts below assume one full parameter array of exactly this size.
        ASSERT_EQ(100, rows);
        auto put = [&](int32_t id, const char* pick) {
            ASSERT_EQ(0, record.setField("id", &id, sizeof id, sizeof id));
            // The buffer length includes the terminator and the length indicator does not: for a
            // one-letter pick they are 2 and 1.
            ASSERT_EQ(0, record.setField("pick", pick, static_cast<int>(std::strlen(pick)) + 1,
                                         static_cast<SQLLEN>(std::strlen(pick))));
        };
        // Only id 50 gets a value outside the enum, and it costs all 100 rows. The count of 0
        // comes without an exception, and the rows stay staged until they are cleared.
        for (int r = 1; r <= rows; ++r) {
            put(r, r == 50 ? "c" : "a");
            record.stageRow();
        }
        EXPECT_EQ(0, record.insertStaged());
        EXPECT_EQ(rows, record.stagedRows());
        EXPECT_EQ(std::vector<std::string>{"0"}, count());
        record.clearStaged();
        for (int r = 1; r <= rows; ++r) {
            put(r, r == 50 ? "x" : "b");
            record.stageRow();
        }
        // Staged rows are counted from 0, so 49 is id 50 with the bad value. Inserted alone it is
        // again not stored, whereas row 48, which is id 49, goes in.
        record.unstageRow(49);
        EXPECT_EQ(0, record.insert());
        record.unstageRow(48);
        EXPECT_EQ(1, record.insert());
        record.clearStaged();
        for (int r = 101; r <= 100 + rows; ++r) {
            put(r, "b");
            record.stageRow();
        }
        // With 100 valid rows under new ids the whole array is taken, and this time the staged
        // rows are gone afterwards.
        EXPECT_EQ(rows, record.insertStaged());
        EXPECT_EQ(0, record.stagedRows());
    } catch (SQLexception* e) {
        FAIL() << Failure(e);
    }
    // One row came from the single insert of id 49 and 100 from the last array.
    EXPECT_EQ(std::vector<std::string>{"101"}, count());
}

TEST_F(MariaDbRecord, ACommentCharacterInANameNeverCutsTheStatement) {
    std::string error;
    ASSERT_TRUE(odbctest::Exec(server_->dsn,
                               {"drop table if exists `victim#`", "drop table if exists `copy#`",
                                "create table `victim#` (id integer primary key, `note#` "
                                "varchar(10))",
                                "insert into `victim#` values (1, 'a'), (2, 'b'), (3, 'c')",
                                "create table `copy#` (id integer primary key, `note#` "
                                "varchar(10))"},
                               &error, server_->user, server_->password))
        << error;
    auto rows = [&](const char* table) {
        return odbctest::Query(server_->dsn,
                               std::string("select * from `") + table + "` order by id",
                               server_->user, server_->password);
    };
    try {
        SQLrecord record(server_->dsn);
        EXPECT_EQ("`", record.getIdentifierQuote());
        EXPECT_EQ("select * from `victim#` where 1=0",
                  record.statementText("victim#", "select * from `victim#` where 1=0"));
        record.select("victim#", "");
        // The table name is passed bare and must be quoted on its way into the statement. MariaDB
        // reads an unquoted # as the start of a comment, so the condition after the name would be
        // lost.
        EXPECT_EQ(1, record.deleteRecord("id = 2"));
        record.close();

        // Rows written through the bound buffers name the table and the column quoted.
        record.select("victim#", "select * from `victim#` where id = 3");
        record.bindAll();
        record.first();
        // The other buffers were filled from the row with id 3; a new key and a new note turn it
        // into a fourth row.
        int32_t id = 4;
        ASSERT_EQ(0, record.setField("id", &id, sizeof id, sizeof id));
        ASSERT_EQ(0, record.setField("note#", "d", 2));
        EXPECT_EQ(1, record.insert());
    } catch (SQLexception* e) {
        FAIL() << Failure(e);
    }
    EXPECT_EQ((std::vector<std::string>{"1|a", "3|c", "4|d"}), rows("victim#"));

    testing::internal::CaptureStdout();
    try {
        // Source and target are the same data source and differ only in the table. The result 0
        // stands for success, and the summary goes to the captured output.
        EXPECT_EQ(0, CopyTable(server_->dsn, "victim#", server_->dsn, "copy#"));
    } catch (SQLexception* e) {
        // Unlike FAIL, this does not return from the test, so the capture started above is still
        // ended below.
        ADD_FAILURE() << Failure(e);
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("Copy: Success: Copied 3 of 3 Records")) << out;
    EXPECT_EQ(rows("victim#"), rows("copy#"));
}

}  // namespace
