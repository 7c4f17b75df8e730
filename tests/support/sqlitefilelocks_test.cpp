#include "support/sqlitefilelocks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/database.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "testlib/outsidesqlite.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

using testenv::RunOutsideSqlite;

// The program's kept connection on a file of the test's own, as start-up leaves it.
class SqliteFileLocksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitDatabaseLock();
        path_ = testenv::Root() + "/" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".sdb";
        {
            SqlConnection db(path_);
            ASSERT_TRUE(SqlStatement(db, "create table t (name text, n integer)").Run());
        }
        SetDatabasePath(path_);
        KeepDatabaseConnection(true);
    }
    void TearDown() override {
        KeepDatabaseConnection(false);
        SetDatabasePath("");
    }

    // One acknowledged write: its bracket committed.
    static bool Write(const std::string& name) {
        DbBracket db(__FILE__, __LINE__);
        if (!db.IsOpen()) return false;
        {
            SqlStatement st("insert into t (name, n) values (?, 1)", "Unable to write db");
            st.Bind(1, name);
            if (!st.Run()) return false;
        }
        return db.Close();
    }

    // What a file chooser does to every file of the folder it shows: reads its first bytes.
    void GlanceAtTheFiles() {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            int fd = ::open((path_ + suffix).c_str(), O_RDONLY);
            ASSERT_GE(fd, 0) << suffix;
            char head[64];
            EXPECT_GT(::read(fd, head, sizeof head), 0);
            ::close(fd);
        }
    }

    std::string path_;
};

TEST_F(SqliteFileLocksTest, AnOutsideReaderAfterOtherClosesSeesEveryRowAndLeavesTheLiveLog) {
    ASSERT_TRUE(UseDescriptionLocksForSqlite());
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(Write("before " + std::to_string(i)));
    GlanceAtTheFiles();

    testenv::OutsideResult read = RunOutsideSqlite(path_, "select count(*) from t");
    ASSERT_EQ(0, read.status) << read.output;
    EXPECT_EQ("5\n", read.output);
    // The reader did not take the file for unused: the log the program writes is still there.
    EXPECT_TRUE(testenv::FileExists(path_ + "-wal"));
    EXPECT_TRUE(testenv::FileExists(path_ + "-shm"));

    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(Write("after " + std::to_string(i)));
    GlanceAtTheFiles();
    read = RunOutsideSqlite(path_, "select count(*) from t; pragma integrity_check;");
    EXPECT_EQ("10\nok\n", read.output);

    // And once the program has let go of the file, everything acknowledged is in it.
    KeepDatabaseConnection(false);
    read = RunOutsideSqlite(path_, "select count(*) from t; pragma integrity_check;");
    EXPECT_EQ("10\nok\n", read.output);
    EXPECT_FALSE(testenv::FileExists(path_ + "-wal"));
}

TEST_F(SqliteFileLocksTest, AnOutsideWriterIsRefusedWhileTheProgramHasTheFileOpen) {
    ASSERT_TRUE(Write("ours"));
    GlanceAtTheFiles();
    testenv::OutsideResult write =
        RunOutsideSqlite(path_, "insert into t (name, n) values ('outside', 2)", 200);
    EXPECT_NE(0, write.status);
    EXPECT_NE(std::string::npos, write.output.find("database is locked")) << write.output;
    // A backup is a reader, and is let in.
    const std::string copy = path_ + ".copy";
    testenv::OutsideResult backup = RunOutsideSqlite(path_, ".backup " + copy);
    EXPECT_EQ(0, backup.status) << backup.output;
    EXPECT_EQ("1\n", RunOutsideSqlite(copy, "select count(*) from t").output);

    ASSERT_TRUE(Write("ours again"));
    KeepDatabaseConnection(false);
    EXPECT_EQ("ours|ours again\n",
              RunOutsideSqlite(path_, "select group_concat(name, '|') from t").output);
    // Without the program on it, the file is anyone's.
    write = RunOutsideSqlite(path_, "insert into t (name, n) values ('outside', 2)", 200);
    EXPECT_EQ(0, write.status) << write.output;
}

}  // namespace
