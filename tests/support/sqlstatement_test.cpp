/*
 * Checks how SqlStatement binds values, steps through rows, finds columns and reports failures,
 * against a real SQLite file. The reading tests walk two rows in rowid order, one filled and one
 * all null. The failure tests take a log mark first and then look only at what was logged after
 * it.
 */
#include "support/sqlstatement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "support/sqlconnection.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

// Gives each test a database file named after the test, so tests do not see each other's rows. The
// connection is a member initializer, so it is already open when SetUp creates the table.
class SqlStatementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(db_.IsOpen());
        ASSERT_TRUE(SqlStatement(db_, "create table t (Name text, n integer, big integer)").Run());
        SqlStatement st(db_, "insert into t values (?, ?, ?)");
        // The explicit length 3 keeps the zero byte inside the text. Code that stopped at that
        // byte would give back "a" and fail the comparisons below.
        st.Bind(1, std::string("a\0b", 3));
        st.Bind(2, 7);
        // 1099511627776 needs more than 32 bits, so a value narrowed on its way in or out would
        // show.
        st.Bind(3, int64_t{1} << 40);
        ASSERT_TRUE(st.Run());
        SqlStatement nulls(db_, "insert into t values (?, ?, ?)");
        nulls.BindNull(1);
        nulls.BindNull(2);
        nulls.BindNull(3);
        ASSERT_TRUE(nulls.Run());
    }

    SqlConnection db_{testenv::Root() + "/" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".sdb"};
};

TEST_F(SqlStatementTest, ColumnsAreFoundByNameWithoutRegardToCase) {
    SqlStatement st(db_, "select big, n, name from t order by rowid");
    ASSERT_TRUE(st.Next());
    EXPECT_EQ(std::string("a\0b", 3), st.GetText("NAME"));
    EXPECT_EQ(7, st.GetInt("N"));
    EXPECT_EQ(int64_t{1} << 40, st.GetInt64("Big"));
    EXPECT_TRUE(st.HasColumn("name"));
    EXPECT_FALSE(st.HasColumn("other"));
    // Asking for a column the result lacks gives "" or 0 and does not count as a failure: Failed()
    // is still false at the end.
    EXPECT_EQ("", st.GetText("other"));
    EXPECT_EQ(0, st.GetInt("other"));
    ASSERT_TRUE(st.Next());
    // Nulls read as "" and 0 as well, so the value alone cannot tell a null from a missing column;
    // HasColumn can.
    EXPECT_EQ("", st.GetText("name"));
    EXPECT_EQ(0, st.GetInt("n"));
    EXPECT_FALSE(st.Next());
    // Next() returns false both after the last row and on an error, and this tells the two apart.
    EXPECT_FALSE(st.Failed());
}

TEST_F(SqlStatementTest, ColumnsFoundOnceReadEveryRow) {
    SqlStatement st(db_, "select big, n, name from t order by rowid");
    const int name = st.Column("NAME");
    const int n = st.Column("n");
    const int other = st.Column("other");
    // Indexes count from 0 in the order of the select list: big 0, n 1, name 2. An unknown name
    // gives -1, which the At getters accept and answer with "" or 0.
    EXPECT_EQ(2, name);
    EXPECT_EQ(1, n);
    EXPECT_EQ(-1, other);
    ASSERT_TRUE(st.Next());
    EXPECT_EQ(std::string("a\0b", 3), st.GetTextAt(name));
    EXPECT_EQ(std::string("a\0b", 3), std::string(st.GetTextViewAt(name)));
    EXPECT_EQ(7, st.GetIntAt(n));
    EXPECT_EQ("", st.GetTextAt(other));
    EXPECT_EQ(0, st.GetIntAt(other));
    ASSERT_TRUE(st.Next());
    EXPECT_EQ("", st.GetTextAt(name));
    EXPECT_EQ(0, st.GetIntAt(n));
}

TEST_F(SqlStatementTest, AReusedNameBufferFindsTheColumnItNowNames) {
    SqlStatement st(db_, "select big, n, name from t order by rowid");
    ASSERT_TRUE(st.Next());
    // The same address holds a different name on each pass. A lookup that remembered names by
    // pointer alone would answer "N" with the text of the name column.
    char name[8];
    const char* asked[] = {"name", "N", "other", "BIG", "n"};
    const std::string expected[] = {std::string("a\0b", 3), "7", "", "1099511627776", "7"};
    for (size_t i = 0; i < std::size(asked); ++i) {
        std::snprintf(name, sizeof name, "%s", asked[i]);
        EXPECT_EQ(expected[i], st.GetText(name)) << asked[i];
        // Only the unknown name "other" has an empty expected text, so emptiness stands for an
        // absent column here.
        EXPECT_EQ(expected[i].empty() ? false : true, st.HasColumn(name)) << asked[i];
    }
    // The statement's next row is read through the names resolved on the first.
    ASSERT_TRUE(st.Next());
    EXPECT_TRUE(st.HasColumn("big"));
    EXPECT_EQ(0, st.GetInt64("big"));
}

TEST_F(SqlStatementTest, FailureIsLoggedOnceWithStatementAndMessage) {
    struct Case {
        const char* sql;
        const char* level;
        const char* expected;
    } cases[] = {
        {"select * from nosuch", "ERROR",
         "\nUnable to read db select * from nosuch\n"
         "no such table: nosuch"},
        {"create table t (x)", "INFO",
         "\nUnable to create t create table t (x)\n"
         "table t already exists"},
    };
    for (const Case& c : cases) {
        size_t mark = testenv::LogMark();
        SqlStatement st(db_, c.sql, c.level[0] == 'E' ? "Unable to read db" : "Unable to create t",
                        c.level);
        EXPECT_FALSE(st.Run());
        // Calling Next() after the failed Run() gives the statement a second chance to log, which
        // the check at the end of the loop rules out.
        EXPECT_FALSE(st.Next());
        EXPECT_TRUE(st.Failed());
        EXPECT_EQ(SQLITE_ERROR, st.ErrorCode());
        std::string log = testenv::LogSince(mark);
        EXPECT_NE(std::string::npos, log.find(std::string(c.level) + " sqlstatement_test.cpp"))
            << log;
        EXPECT_NE(std::string::npos, log.find(c.expected)) << log;
        // Searching from the front and from the back lands on the same position only if the text
        // occurs once.
        EXPECT_EQ(log.find(c.expected), log.rfind(c.expected)) << "logged twice";
    }
}

TEST_F(SqlStatementTest, NullPrefixLogsNothingUntilAsked) {
    size_t mark = testenv::LogMark();
    SqlStatement st(db_, "insert into nosuch values (1)", nullptr);
    EXPECT_FALSE(st.Run());
    EXPECT_EQ("", testenv::LogSince(mark));
    st.LogFailure("INFO", "Unable to write db");
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("\nUnable to write db insert into nosuch values (1)\n"
                                           "no such table: nosuch"));
}

TEST_F(SqlStatementTest, RowsOfAStatementRunForNoRowsAreLogged) {
    size_t mark = testenv::LogMark();
    EXPECT_TRUE(SqlStatement(db_, "select * from t").Run());
    std::string log = testenv::LogSince(mark);
    size_t first = log.find("\nWhat are we doing here!");
    ASSERT_NE(std::string::npos, first);
    // The table has two rows and Run() expects none; differing first and last positions show that
    // the message was logged more than once.
    EXPECT_NE(first, log.rfind("\nWhat are we doing here!"));
}

TEST_F(SqlStatementTest, BadParameterIndexFailsTheStatement) {
    SqlStatement st(db_, "select * from t where n=?", nullptr);
    // The statement has one placeholder, so index 2 is out of range. The error sticks: Next()
    // fails too instead of running with n unbound.
    EXPECT_FALSE(st.Bind(2, 1));
    EXPECT_FALSE(st.Next());
    EXPECT_EQ(SQLITE_RANGE, st.ErrorCode());
}

TEST_F(SqlStatementTest, NoConnectionFailsWithoutCrashing) {
    SqlStatement st(static_cast<sqlite3*>(nullptr), "select 1", nullptr);
    EXPECT_FALSE(st.Next());
    EXPECT_EQ(SQLITE_MISUSE, st.ErrorCode());
    EXPECT_EQ("database not open", st.ErrorMessage());
}

TEST_F(SqlStatementTest, ChangesCountsTheRowsAnUpdateMatched) {
    SqlStatement st(db_, "update t set n=n+1 where n=?");
    st.Bind(1, 7);
    ASSERT_TRUE(st.Run());
    // Only the row with n = 7 matches. The null row does not, because in SQL a comparison with
    // null is not true.
    EXPECT_EQ(1, st.Changes());
    SqlStatement none(db_, "update t set n=1 where n=12345");
    ASSERT_TRUE(none.Run());
    EXPECT_EQ(0, none.Changes());
}

TEST(SqlConnection, UnopenablePathIsLogged) {
    size_t mark = testenv::LogMark();
    SqlConnection db(testenv::Root() + "/no/such/folder/x.sdb");
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(SQLITE_CANTOPEN, db.OpenResult());
    // 14 is the numeric value of SQLITE_CANTOPEN; SQLite creates a missing file but not the
    // missing folders above it.
    EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("\nUnable to open db 14"));
    SqlStatement st(db, "select 1", nullptr);
    EXPECT_FALSE(st.Next());
}

}  // namespace
