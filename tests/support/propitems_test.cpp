/*
 * Checks a store of named values that is kept in memory and, on request, in the table propitems.
 * The tests write through PropItems and then read the table over a separate connection, so that
 * memory and file can be compared. The first group gives the store a plain file; the Kept group
 * makes that file the program's database with a lasting connection, where a write can fall inside
 * a transaction already open. There the store must follow what becomes of that transaction.
 */
#include "support/propitems.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

#include "support/database.h"
#include "support/databasecommitgroup.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

using Rows = std::map<std::string, std::string>;

const char kCreateTable[] =
    "CREATE TABLE propitems (propsname varchar(256) NOT NULL, propsval varchar(256))";

// Gives each test a database file named after the test, holding an empty propitems table. path_
// decides which file Execute and TableRows work on, and some tests point it at a second file; a
// PropItems made earlier keeps its own path.
class PropItemsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = testenv::Root() + "/" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".sdb";
        Execute(kCreateTable);
        Execute("CREATE UNIQUE INDEX propsprim on propitems (propsname)");
    }

    // The connection lives for this one statement, so nothing stays open that could block the
    // store's next write.
    void Execute(const char* sql) {
        SqlConnection db(path_);
        ASSERT_TRUE(SqlStatement(db, sql).Run()) << sql;
    }

    // The table's rows: name -> value.
    std::map<std::string, std::string> TableRows() {
        SqlConnection db(path_);
        SqlStatement st(db, "select * from propitems");
        Rows rows;
        while (st.Next()) rows[st.GetText("propsname")] = st.GetText("propsval");
        return rows;
    }

    std::string path_;
};

TEST_F(PropItemsTest, UnknownNameIsEmpty) {
    PropItems props(path_);
    EXPECT_EQ("", props.Get("/Tournament/Missing"));
}

TEST_F(PropItemsTest, PersistInsertsThenUpdatesTheRow) {
    PropItems props(path_);
    props.Set("/Tournament/WebDir", "/srv/web", true);
    EXPECT_EQ((Rows{{"/Tournament/WebDir", "/srv/web"}}), TableRows());
    props.Set("/Tournament/WebDir", "/srv/other", true);
    EXPECT_EQ((Rows{{"/Tournament/WebDir", "/srv/other"}}), TableRows());
    EXPECT_EQ("/srv/other", props.Get("/Tournament/WebDir"));
}

TEST_F(PropItemsTest, WithoutPersistOnlyMemoryChanges) {
    PropItems props(path_);
    props.Set("/Stat/All/teamwinby", "3", false);
    EXPECT_EQ("3", props.Get("/Stat/All/teamwinby"));
    // Without the persist flag the value is readable at once but no row is made.
    EXPECT_TRUE(TableRows().empty());
}

TEST_F(PropItemsTest, SameValueWritesNothing) {
    PropItems props(path_);
    props.Set("/Bldg/Main/notify", "true", true);
    // Changes the row without the store knowing. If the second Set wrote to the table, this text
    // would be replaced by true.
    Execute("update propitems set propsval='changed behind the store'");
    props.Set("/Bldg/Main/notify", "true", true);
    EXPECT_EQ("changed behind the store", TableRows()["/Bldg/Main/notify"]);
}

TEST_F(PropItemsTest, NamesDifferingInCaseAreDistinct) {
    PropItems props(path_);
    props.Set("/Tournament/Key", "upper", true);
    props.Set("/tournament/key", "lower", true);
    EXPECT_EQ("upper", props.Get("/Tournament/Key"));
    EXPECT_EQ("lower", props.Get("/tournament/key"));
    EXPECT_EQ((Rows{{"/Tournament/Key", "upper"}, {"/tournament/key", "lower"}}), TableRows());
}

TEST_F(PropItemsTest, ValuesComeBackUnchangedAfterReload) {
    // Quotes, a percent sign, format characters, a line break and an empty value: text that would
    // be damaged if it were pasted into the SQL or used as a format string.
    const Rows values = {{"/Bldg/O'Brien's/mail", "it's 100% \"sure\""},
                         {"/Stat/%s%n/x", "a\nb"},
                         {"/Tournament/Empty", ""}};
    {
        // The first store is gone before the second is made, so the values read below can only
        // come from the file.
        PropItems props(path_);
        for (const auto& [name, value] : values) props.Set(name, value, true);
    }
    PropItems reloaded(path_);
    for (const auto& [name, value] : values) EXPECT_EQ(value, reloaded.Get(name)) << name;
    EXPECT_EQ(values, TableRows());
}

TEST_F(PropItemsTest, FailedWriteIsLoggedAndRetriedWithTheSameValue) {
    PropItems props(path_);
    // Takes the table away after the store was set up, so the write fails while the value in
    // memory is still changed.
    Execute("drop table propitems");
    size_t mark = testenv::LogMark();
    props.Set("/Tournament/AutoExport", "true", true);
    EXPECT_EQ("true", props.Get("/Tournament/AutoExport"));
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("\nUnable to insert/update db update propitems set "
                                           "propsval=? where propsname=?\nno such table"));
    Execute(kCreateTable);
    // An equal value normally writes nothing, as SameValueWritesNothing shows. After a failed
    // write it must be tried again, or the row would stay missing.
    props.Set("/Tournament/AutoExport", "true", true);
    EXPECT_EQ((Rows{{"/Tournament/AutoExport", "true"}}), TableRows());
}

TEST_F(PropItemsTest, UnreadableTableLeavesTheStoreEmpty) {
    Execute("drop table propitems");
    // Taken before the store is made, so the message is caught whether the table is read by the
    // constructor or by the first Get.
    size_t mark = testenv::LogMark();
    PropItems props(path_);
    EXPECT_EQ("", props.Get("/Tournament/AutoExport"));
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("\nUnable to read db select * from propitems\n"));
}

TEST_F(PropItemsTest, ConcurrentReadersAndWritersEndWithTheLatestValues) {
    PropItems props(path_);
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&props, t] {
            for (int i = 0; i < 10; ++i) {
                // The three threads fight over this name with distinct values, 0 to 9, 100 to 109
                // and 200 to 209. Which one wins is open, so the check is only that memory and
                // table agree on it.
                props.Set("/Shared", std::to_string(t * 100 + i), true);
                // Only even values of i are stored. The last round leaves 9 in memory, while the
                // last stored value is 8 from the round before.
                props.Set("/Own/" + std::to_string(t), std::to_string(i), i % 2 == 0);
                props.Get("/Shared");
                // Reads a name that another thread is writing; it may not exist yet, so the result
                // is not checked.
                props.Get("/Own/" + std::to_string((t + 1) % 3));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    Rows rows = TableRows();
    EXPECT_EQ(props.Get("/Shared"), rows["/Shared"]);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ("9", props.Get("/Own/" + std::to_string(t)));
        EXPECT_EQ("8", rows["/Own/" + std::to_string(t)]);
    }
}

}  // namespace

namespace {

TEST_F(PropItemsTest, RebindForgetsTheOldFileAndWritesOnlyTheNewOne) {
    Execute("insert into propitems values ('/Old', 'first')");
    PropItems props(path_);
    std::string first = path_;
    // From here the helpers work on the second file, while the store stays on the first until
    // Rebind.
    path_ = testenv::Root() + "/RebindSecond.sdb";
    Execute(kCreateTable);
    Execute("CREATE UNIQUE INDEX propsprim on propitems (propsname)");
    Execute("insert into propitems values ('/New', 'second')");

    props.Rebind(path_);
    EXPECT_EQ(path_, props.GetPath());
    EXPECT_EQ("", props.Get("/Old"));
    EXPECT_EQ("second", props.Get("/New"));
    props.Set("/Written", "here", true);
    EXPECT_EQ((Rows{{"/New", "second"}, {"/Written", "here"}}), TableRows());
    // Back to the first file: it must still hold its old row and must not have received /Written.
    path_ = first;
    EXPECT_EQ((Rows{{"/Old", "first"}}), TableRows());
}

}  // namespace

namespace {

// The file as the program runs it: the tournament database, its connection kept.
class KeptPropItemsTest : public PropItemsTest {
  protected:
    void SetUp() override {
        PropItemsTest::SetUp();
        InitDatabaseLock();
        SetDatabasePath(path_);
        // Set after the path, so that the connection kept is the one to this test's file.
        KeepDatabaseConnection(true);
    }
    // Undone in the reverse order, so that neither the kept connection nor the path reaches into
    // the next test.
    void TearDown() override {
        KeepDatabaseConnection(false);
        SetDatabasePath("");
    }
};

TEST_F(KeptPropItemsTest, WriteInsideACommitGroupIsStoredWithTheGroupsCommit) {
    PropItems props(path_);
    const size_t mark = testenv::LogMark();
    DatabaseCommitGroup group;
    ASSERT_TRUE(group.Begin());
    // The group holds the file's write lock; the write joins its transaction instead of
    // waiting for it.
    props.Set("/RoomHost/room-7", "127.0.0.2", true);
    EXPECT_EQ("127.0.0.2", props.Get("/RoomHost/room-7"));
    // TableRows uses a connection of its own, which cannot see the row until the group commits.
    // The store already gives the new value.
    EXPECT_TRUE(TableRows().empty()) << "visible before the group's commit";
    ASSERT_TRUE(group.Commit());
    EXPECT_EQ((Rows{{"/RoomHost/room-7", "127.0.0.2"}}), TableRows());
    // A write that had tried to get in over a second connection would have met the group's lock
    // and left a line with this word.
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find("locked")) << testenv::LogSince(mark);
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find(" ERROR "));
}

TEST_F(KeptPropItemsTest, WriteWhoseTransactionIsLostIsWrittenAgain) {
    PropItems props(path_);
    {
        DbBracket db(__FILE__, __LINE__);
        ASSERT_TRUE(db.IsOpen());
        props.Set("/Tournament/WebTimer", "15", true);
        // The transaction goes, and the bracket's commit with it.
        ASSERT_TRUE(SqlStatement("rollback").Run());
        EXPECT_FALSE(db.Close());
    }
    EXPECT_TRUE(TableRows().empty());
    // The same value again: the store knows the table lacks it.
    props.Set("/Tournament/WebTimer", "15", true);
    EXPECT_EQ((Rows{{"/Tournament/WebTimer", "15"}}), TableRows());
}

TEST_F(KeptPropItemsTest, AnotherFileIsWrittenThroughAConnectionOfItsOwn) {
    const std::string tournament = path_;
    path_ = testenv::Root() + "/OtherFile.sdb";
    // This file gets no unique index; the one row written here does not need it.
    Execute(kCreateTable);
    PropItems props(path_);
    {
        // The tournament file's bracket does not hold the other file.
        DbBracket db(__FILE__, __LINE__);
        ASSERT_TRUE(db.IsOpen());
        props.Set("/Tournament/ExportSize", "5", true);
        // Visible while the bracket is still open, so the write was committed on its own and did
        // not join the bracket's transaction.
        EXPECT_EQ((Rows{{"/Tournament/ExportSize", "5"}}), TableRows());
    }
    path_ = tournament;
    // The tournament file must have received nothing.
    EXPECT_TRUE(TableRows().empty());
}

}  // namespace
