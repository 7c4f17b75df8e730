// The record cursor against a MariaDB server that the test starts itself: positioned update
// and delete, which SQLite's driver lacks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "odbc/odbctestsupport.h"
#include "testlib/testfiles.h"
#include "weblib/odbc/sqlexception.h"
#include "weblib/odbc/sqlrecord.h"

namespace {

class MariaDbRecord : public testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        server_ = odbctest::StartMariaDb(&reason);
        ASSERT_NE(nullptr, server_) << "MariaDB could not be started: " << reason;
        std::string error;
        ASSERT_TRUE(odbctest::Exec(server_->dsn,
                                   {"drop table if exists teams",
                                    "create table teams (id integer primary key, name "
                                    "varchar(30), wins integer)",
                                    "insert into teams values (1, 'Lions', 3), (2, 'Bears', 5), "
                                    "(3, 'Owls', 0)"},
                                   &error, server_->user, server_->password))
            << error;
    }

    std::vector<std::string> Rows() {
        return odbctest::Query(server_->dsn, "select * from teams order by id", server_->user,
                               server_->password);
    }

    const odbctest::MariaDb* server_ = nullptr;
};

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
        record.absolute(2);
        ASSERT_STREQ("Bears", static_cast<char*>(record.getFieldBuffer("name")));
        record.getField("id")->updateable = 0;
        ASSERT_EQ(0, record.setField("name", "Grizzlies", 10));
        int32_t wins = 6;
        ASSERT_EQ(0, record.setField("wins", &wins, sizeof wins, sizeof wins));
        EXPECT_EQ(1, record.update());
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
        record.insert();
        FAIL() << "insert of an existing key succeeded";
    } catch (SQLexception* e) {
        EXPECT_TRUE(e->isDuplicate()) << e->getMessage();
        EXPECT_NE(e->getMessage().find("Duplicate entry"), std::string::npos);
        delete e;
    }
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find("SQL error"));
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find(server_->password));
}

}  // namespace
