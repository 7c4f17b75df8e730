#include "support/database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/defs.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/databasecheck.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "support/usernotifier.h"
#include "testlib/scopeddatabase.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

using std::chrono::milliseconds;

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) {
        ++n;
    }
    return n;
}

// Each test works on a database file of its own and leaves the layer as it found it.
class DatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitDatabaseLock();
        // A case of a table of cases is named "<test>/<case>".
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        path_ = testenv::Root() + "/" + name + ".sdb";
        SetDatabasePath(path_);
        SqlConnection db(path_);
        ASSERT_TRUE(SqlStatement(db, "create table t (name text, n integer)").Run());
    }
    void TearDown() override {
        KeepDatabaseConnection(false);
        SetDatabaseLockTimeoutMs(kDatabaseLockTimeoutMs);
        SetDatabaseBusyTimeoutMs(kDatabaseBusyTimeoutMs);
        SetDatabasePath("");
        EXPECT_EQ(0, gDatabaseOpenCount.load());
    }

    // Rows of t as another connection sees them.
    int RowsSeenElsewhere() {
        SqlConnection db(path_);
        SqlStatement st(db, "select count(*) as n from t");
        return st.Next() ? st.GetInt("n") : -1;
    }

    // Whether another thread gets a bracket within the given time.
    static bool OtherThreadOpens(int timeoutMs) {
        SetDatabaseLockTimeoutMs(timeoutMs);
        bool opened = std::async(std::launch::async, [] {
                          DbBracket db(__FILE__, __LINE__);
                          return db.IsOpen();
                      }).get();
        SetDatabaseLockTimeoutMs(kDatabaseLockTimeoutMs);
        return opened;
    }

    // A bracket after a failure writes one row and commits it.
    void ExpectNextBracketStores() {
        {
            DbBracket db(__FILE__, __LINE__);
            Insert("kept");
            EXPECT_TRUE(db.Close());
        }
        EXPECT_EQ(1, RowsSeenElsewhere());
    }

    static void Insert(const std::string& name) {
        SqlStatement st("insert into t (name, n) values (?, 1)", "Unable to write db");
        st.Bind(1, name);
        EXPECT_TRUE(st.Run());
    }

    // Stores rows of a kilobyte each through the kept connection, one bracket each, and tells
    // whether the write-ahead log holds them all (no checkpoint folded them in yet).
    bool FillKeptConnectionLog(int rows) {
        KeepDatabaseConnection(true);
        const std::string filler(1000, 'x');
        for (int n = 0; n < rows; ++n) {
            DbBracket db(__FILE__, __LINE__);
            Insert(filler + std::to_string(n));
        }
        return testenv::ReadFile(path_ + "-wal").size() > rows * 1000u;
    }
    std::string path_;
};

TEST_F(DatabaseTest, NestedBracketsOpenAndCommitOnce) {
    size_t mark = testenv::LogMark();
    ASSERT_TRUE(OpenDB(__FILE__, __LINE__));
    ASSERT_TRUE(OpenDB(__FILE__, __LINE__));
    EXPECT_EQ(2, gDatabaseOpenCount.load());
    Insert("inner");
    EXPECT_TRUE(CloseDB(__FILE__, __LINE__));
    // The inner close commits nothing: the row is still the outer bracket's.
    EXPECT_EQ(0, RowsSeenElsewhere());
    EXPECT_NE(nullptr, gDatabase);
    EXPECT_TRUE(CloseDB(__FILE__, __LINE__));
    EXPECT_EQ(1, RowsSeenElsewhere());
    EXPECT_EQ(nullptr, gDatabase);
    std::string log = testenv::LogSince(mark);
    EXPECT_EQ(1u, Count(log, "\nOpened DB"));
    EXPECT_EQ(1u, Count(log, "\nDB closed"));
    EXPECT_TRUE(OtherThreadOpens(100));
}

TEST_F(DatabaseTest, StatementsOfTheBracketStayPreparedUntilTheConnectionCloses) {
    {
        SqlConnection db(path_);
        ASSERT_TRUE(SqlStatement(db, "insert into t values ('a', 1), ('b', 2)").Run());
    }
    const size_t mark = testenv::LogMark();
    // A connection closed with every bracket, then one kept open between brackets.
    for (bool keep : {false, true}) {
        KeepDatabaseConnection(keep);
        for (int bracket = 0; bracket < 2; ++bracket) {
            DbBracket db(__FILE__, __LINE__);
            ASSERT_TRUE(db.IsOpen());
            {
                SqlStatement first("select n from t where name = ?");
                first.Bind(1, std::string("a"));
                ASSERT_TRUE(first.Next()) << keep << bracket;
                // The same text while the first one is in use is a statement of its own.
                SqlStatement second("select n from t where name = ?");
                second.Bind(1, std::string("b"));
                ASSERT_TRUE(second.Next()) << keep << bracket;
                EXPECT_EQ(2, second.GetInt("n"));
                EXPECT_EQ(1, first.GetInt("n"));
            }
            // Taken again it has no parameter left: NULL matches no row.
            SqlStatement again("select n from t where name = ?");
            EXPECT_FALSE(again.Next()) << keep << bracket;
            EXPECT_FALSE(again.Failed());
            SqlStatement bound("select n from t where name = ?");
            bound.Bind(1, std::string("b"));
            ASSERT_TRUE(bound.Next()) << keep << bracket;
            EXPECT_EQ(2, bound.GetInt("n"));
        }
    }
    KeepDatabaseConnection(false);
    // Every close found no statement left open on the connection.
    EXPECT_EQ(0u, Count(testenv::LogSince(mark), "Sqlite3 error"));
    EXPECT_EQ(0u, Count(testenv::LogSince(mark), "ERROR"));
}

TEST_F(DatabaseTest, SecondThreadWaitsForTheOutermostClose) {
    ASSERT_TRUE(OpenDB(__FILE__, __LINE__));
    ASSERT_TRUE(OpenDB(__FILE__, __LINE__));
    std::atomic<bool> opened{false};
    std::thread other([&] {
        DbBracket db(__FILE__, __LINE__);
        opened = db.IsOpen();
        if (opened) Insert("second");
    });
    std::this_thread::sleep_for(milliseconds(150));
    EXPECT_FALSE(opened);
    Insert("first");
    EXPECT_TRUE(CloseDB(__FILE__, __LINE__));
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_FALSE(opened);
    EXPECT_TRUE(CloseDB(__FILE__, __LINE__));
    other.join();
    EXPECT_TRUE(opened);
    EXPECT_EQ(2, RowsSeenElsewhere());
}

TEST_F(DatabaseTest, LockTimeOutIsCriticalAndTouchesNothing) {
    DbBracket mine(__FILE__, __LINE__);
    ASSERT_TRUE(mine.IsOpen());
    size_t mark = testenv::LogMark();
    EXPECT_FALSE(OtherThreadOpens(50));
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("CRITICAL database.cpp"));
    EXPECT_NE(std::string::npos, log.find("\nLocking Mutex failed rtc=258 "));
    EXPECT_EQ(1, gDatabaseOpenCount.load());
    EXPECT_NE(nullptr, gDatabase);
}

TEST_F(DatabaseTest, UnopenableFileLeavesTheLockFree) {
    SetDatabasePath(testenv::Root() + "/no/such/folder/x.sdb");
    size_t mark = testenv::LogMark();
    EXPECT_FALSE(OpenDB(__FILE__, __LINE__));
    EXPECT_EQ(0, gDatabaseOpenCount.load());
    EXPECT_EQ(nullptr, gDatabase);
    EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("\nSqlite3 error: 14 "));
    SetDatabasePath(path_);
    EXPECT_TRUE(OtherThreadOpens(100));
}

TEST_F(DatabaseTest, CloseWithoutBracketIsAnErrorButTrue) {
    size_t mark = testenv::LogMark();
    EXPECT_TRUE(CloseDB(__FILE__, __LINE__));
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("ERROR database.cpp"));
    EXPECT_NE(std::string::npos, log.find("\nDB already closed"));
}

TEST_F(DatabaseTest, CloseFromAThreadThatHoldsNothingLeavesTheHolderAlone) {
    DbBracket mine(__FILE__, __LINE__);
    ASSERT_TRUE(mine.IsOpen());
    size_t mark = testenv::LogMark();
    bool closed = std::async(std::launch::async, [] { return CloseDB("other.cpp", 7); }).get();
    EXPECT_FALSE(closed);
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("\nRelease mutex failed rtc=1 other.cpp 7"));
    EXPECT_EQ(1, gDatabaseOpenCount.load());
    Insert("still mine");
    EXPECT_TRUE(mine.Close());
    EXPECT_EQ(1, RowsSeenElsewhere());
}

TEST_F(DatabaseTest, BracketClosesWhenAnExceptionLeavesTheScope) {
    try {
        DbBracket db(__FILE__, __LINE__);
        ASSERT_TRUE(db.IsOpen());
        Insert("before the throw");
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(0, gDatabaseOpenCount.load());
    EXPECT_EQ(1, RowsSeenElsewhere());
    EXPECT_TRUE(OtherThreadOpens(100));
}

TEST_F(DatabaseTest, BeginTransactionInsideABracketIsRefusedButTheWorkIsKept) {
    {
        DbBracket db(__FILE__, __LINE__);
        size_t mark = testenv::LogMark();
        EXPECT_FALSE(BeginTransaction());
        EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("\nSqlite error 1"));
        Insert("a");
        Insert("b");
    }
    EXPECT_EQ(2, RowsSeenElsewhere());
}

TEST_F(DatabaseTest, CommitWaitsForAReaderOnAnotherConnection) {
    for (int i = 0; i < 3; ++i) {
        SqlConnection db(path_);
        SqlStatement st(db, "insert into t (name, n) values ('seed', 0)");
        ASSERT_TRUE(st.Run());
    }
    std::promise<void> reading;
    std::promise<void> written;
    std::thread reader([&] {
        SqlConnection db(path_);
        SqlStatement st(db, "select * from t");
        ASSERT_TRUE(st.Next());  // holds the file's read lock from here
        reading.set_value();
        written.get_future().wait_for(milliseconds(300));
        while (st.Next()) {
        }
    });
    reading.get_future().wait();
    bool stored;
    {
        DbBracket db(__FILE__, __LINE__);
        Insert("written while read");
        stored = db.Close();
    }
    written.set_value();
    reader.join();
    EXPECT_TRUE(stored);
    EXPECT_EQ(4, RowsSeenElsewhere());
}

TEST_F(DatabaseTest, CommitHeldOffByAnotherConnectionIsReportedAndNothingIsStored) {
    // A database browser's open read transaction on the file for longer than the busy wait.
    SetDatabaseBusyTimeoutMs(20);
    SqlConnection reader(path_);
    ASSERT_TRUE(SqlStatement(reader, "begin").Run());
    SqlStatement look(reader, "select count(*) as n from t");
    ASSERT_TRUE(look.Next());
    size_t mark = testenv::LogMark();
    bool stored;
    {
        DbBracket db(__FILE__, __LINE__);
        ASSERT_TRUE(db.IsOpen());
        Insert("lost");
        stored = db.Close();
    }
    EXPECT_FALSE(stored);
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("Unable to read db commit\ndatabase is locked")) << log;
    while (look.Next()) {
    }
    ASSERT_TRUE(SqlStatement(reader, "commit").Run());
    SetDatabaseBusyTimeoutMs(kDatabaseBusyTimeoutMs);
    EXPECT_EQ(0, RowsSeenElsewhere());
    // The lock is free again and the next bracket writes.
    ExpectNextBracketStores();
}

// The window thread's bracket waits only a moment: for the lock another thread holds, and for
// the file another program holds for writing, where its statement and commit give up as busy.
TEST_F(DatabaseTest, ABracketWithAWaitGivesUpOnceItsTimeIsOver) {
    // Another thread's bracket: the lock is not had.
    std::promise<void> holding;
    std::promise<void> done;
    std::thread holder([&] {
        DbBracket db(__FILE__, __LINE__);
        holding.set_value();
        done.get_future().wait();
    });
    holding.get_future().wait();
    size_t mark = testenv::LogMark();
    EXPECT_FALSE(OpenDB(__FILE__, __LINE__, 50));
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("Database lock not had within 50 ms"));
    done.set_value();
    holder.join();

    // Another program's write lock: the insert fails as busy instead of waiting its ten seconds.
    SqlConnection other(path_);
    ASSERT_TRUE(SqlStatement(other, "begin immediate").Run());
    {
        DbBracket db(__FILE__, __LINE__, 50);
        ASSERT_TRUE(db.IsOpen());
        SqlStatement st("insert into t (name, n) values ('busy', 1)", nullptr);
        EXPECT_FALSE(st.Run());
        EXPECT_EQ(SQLITE_BUSY, st.ErrorCode() & 0xff);
    }
    ASSERT_TRUE(SqlStatement(other, "commit").Run());
    // Inside an open bracket a bracket with a wait is an ordinary nested one; the next outermost
    // bracket waits as long as ever.
    {
        DbBracket outer(__FILE__, __LINE__);
        DbBracket inner(__FILE__, __LINE__, 0);
        ASSERT_TRUE(inner.IsOpen());
        Insert("nested");
        EXPECT_TRUE(inner.Close());
        EXPECT_TRUE(outer.Close());
    }
    EXPECT_EQ(1, RowsSeenElsewhere());
}

// Code that writes into a caller's bracket learns whether the caller's transaction was stored.
TEST_F(DatabaseTest, WhatWaitsForTheBracketLearnsWhetherItWasCommitted) {
    EXPECT_FALSE(WhenBracketCloses([](bool) {}));
    std::vector<std::string> heard;
    {
        DbBracket outer(__FILE__, __LINE__);
        {
            DbBracket inner(__FILE__, __LINE__);
            EXPECT_TRUE(HoldsDatabaseBracket());
            Insert("one");
            EXPECT_TRUE(WhenBracketCloses([&](bool committed) {
                heard.push_back(std::string(committed ? "stored" : "lost") + " " +
                                std::to_string(gDatabaseOpenCount.load()) + " " +
                                (OtherThreadOpens(0) ? "free" : "held"));
            }));
        }
        EXPECT_TRUE(heard.empty());
    }
    EXPECT_EQ(std::vector<std::string>{"stored 0 free"}, heard);
    EXPECT_FALSE(HoldsDatabaseBracket());

    // A commit that another connection holds off: the writer hears that nothing was stored.
    SetDatabaseBusyTimeoutMs(20);
    SqlConnection reader(path_);
    ASSERT_TRUE(SqlStatement(reader, "begin").Run());
    SqlStatement look(reader, "select count(*) as n from t");
    ASSERT_TRUE(look.Next());
    {
        DbBracket db(__FILE__, __LINE__);
        Insert("two");
        WhenBracketCloses([&](bool committed) { heard.push_back(committed ? "stored" : "lost"); });
    }
    while (look.Next()) {
    }
    ASSERT_TRUE(SqlStatement(reader, "commit").Run());
    EXPECT_EQ((std::vector<std::string>{"stored 0 free", "lost"}), heard);
    EXPECT_EQ(1, RowsSeenElsewhere());
}

TEST_F(DatabaseTest, QuotesAndPercentSignsAreStoredUnchanged) {
    const std::string names[] = {"O'Brien's 100% team", "%s%n%d", "'; drop table t; --",
                                 "\"quoted\""};
    {
        DbBracket db(__FILE__, __LINE__);
        for (const std::string& name : names) Insert(name);
    }
    DbBracket db(__FILE__, __LINE__);
    for (const std::string& name : names) {
        SqlStatement st("select * from t where name=?");
        st.Bind(1, name);
        ASSERT_TRUE(st.Next()) << name;
        EXPECT_EQ(name, st.GetText("NAME"));
        EXPECT_FALSE(st.Next());
    }
}

TEST_F(DatabaseTest, DataFolderEndsInSlashAndHasItsRecordingsFolder) {
    std::string folder = GetDataFolder();
    EXPECT_EQ(testenv::AppDataFolder() + "/", folder);
    struct stat info;
    ASSERT_EQ(0, stat((folder + "rcds").c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(path_, GetDatabasePath());
    SetDatabasePath("");
    EXPECT_EQ(folder + "RallyHall2.sdb", GetDatabasePath());
}

// The journal mode another connection finds in the file.
std::string JournalMode(const std::string& path) {
    SqlConnection db(path);
    SqlStatement st(db, "pragma journal_mode");
    return st.Next() ? st.GetText("journal_mode") : "";
}

TEST_F(DatabaseTest, KeptConnectionOpensOnceInWriteAheadLogMode) {
    KeepDatabaseConnection(true);
    size_t mark = testenv::LogMark();
    for (const char* name : {"first", "second", "third"}) {
        DbBracket db(__FILE__, __LINE__);
        ASSERT_TRUE(db.IsOpen());
        Insert(name);
        EXPECT_TRUE(db.Close());
        // Each bracket's rows are committed when it closes.
        EXPECT_EQ(name == std::string("first")    ? 1
                  : name == std::string("second") ? 2
                                                  : 3,
                  RowsSeenElsewhere());
    }
    EXPECT_NE(nullptr, gDatabase);
    EXPECT_EQ(0, gDatabaseOpenCount.load());
    EXPECT_EQ(1u, Count(testenv::LogSince(mark), "\nOpened DB"));
    EXPECT_EQ("wal", JournalMode(path_));
    {
        DbBracket db(__FILE__, __LINE__);
        SqlStatement sync("pragma synchronous");
        ASSERT_TRUE(sync.Next());
        EXPECT_EQ(2, sync.GetInt("synchronous"));  // FULL
    }
    // Other threads still wait for the lock, not for the connection.
    EXPECT_TRUE(OtherThreadOpens(100));
    KeepDatabaseConnection(false);
    EXPECT_EQ(nullptr, gDatabase);
}

// The program's end: the events of every bracket committed so far are folded from the
// write-ahead log into the file, the log goes, and no thread opens a bracket afterwards, so that
// the file alone, copied, holds every row the program stored.
using DatabaseDeathTest = DatabaseTest;

TEST_F(DatabaseDeathTest, TheProgramsEndLeavesEveryRowInTheFileAndNoThreadWritesAfter) {
    constexpr int kRows = 300;
    EXPECT_EXIT(
        {
            // The log holds the rows: no checkpoint has run yet.
            const bool logged = FillKeptConnectionLog(kRows);
            const bool closed = CloseDatabaseForExit();
            const bool refused = !std::async(std::launch::async, [] {
                                      DbBracket db(__FILE__, __LINE__, 200);
                                      return db.IsOpen();
                                  }).get();
            std::fflush(nullptr);
            ::_exit(logged && closed && refused ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_FALSE(testenv::FileExists(path_ + "-wal"));
    const std::string copy = testenv::Root() + "/copied-alone.sdb";
    ASSERT_TRUE(testenv::WriteFile(copy, testenv::ReadFile(path_)));
    SqlConnection db(copy);
    SqlStatement rows(db, "select count(*) as n from t");
    ASSERT_TRUE(rows.Next());
    EXPECT_EQ(kRows, rows.GetInt("n"));
}

// ---- The file taken from under the kept connection ----

// A database file of t's shape at path holding one row; with its log, that row is left in its
// write-ahead log beside it, as a program killed before its checkpoint leaves it.
void MakeOtherFile(const std::string& path, const std::string& row, bool withLog) {
    SqlConnection db(path);
    if (withLog) {
        SqlStatement(db, "pragma journal_mode=WAL").Next();
        sqlite3_db_config(db.Handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    ASSERT_TRUE(SqlStatement(db, "create table t (name text, n integer)").Run());
    SqlStatement insert(db, "insert into t (name, n) values (?, 2)");
    insert.Bind(1, row);
    ASSERT_TRUE(insert.Run());
}

// How the file leaves the path: deleted with its log and index, deleted alone, another file
// moved over its name, or another file moved over it together with that file's own log.
enum class Gone { kDeleted, kDeletedAlone, kReplaced, kReplacedWithItsLog };
// Who finds it: the next bracket, the commit of a bracket open meanwhile, or the look between
// brackets (the window's timer).
enum class Finder { kBracket, kCommit, kLook };

struct GoneCase {
    const char* name;
    Gone gone;
    Finder finder;
};

class DatabaseFileGoneTest : public DatabaseTest, public testing::WithParamInterface<GoneCase> {
  protected:
    bool Replaced() const {
        return GetParam().gone == Gone::kReplaced || GetParam().gone == Gone::kReplacedWithItsLog;
    }
    void TakeAway() {
        const Gone gone = GetParam().gone;
        if (gone == Gone::kDeleted || gone == Gone::kDeletedAlone) {
            std::remove(path_.c_str());
            if (gone == Gone::kDeleted) {
                std::remove((path_ + "-wal").c_str());
                std::remove((path_ + "-shm").c_str());
            }
            return;
        }
        const std::string other = path_ + ".other";
        const bool withLog = gone == Gone::kReplacedWithItsLog;
        MakeOtherFile(other, "in the other file", withLog);
        ASSERT_EQ(0, std::rename(other.c_str(), path_.c_str()));
        if (withLog) ASSERT_EQ(0, std::rename((other + "-wal").c_str(), (path_ + "-wal").c_str()));
    }
    std::vector<std::string> Names(const std::string& file) {
        return testenv::RowsOf(file, "select name from t order by n, name");
    }
};

TEST_P(DatabaseFileGoneTest, NothingMoreGoesThroughTheConnectionAndWhatItHeldIsKept) {
    KeepDatabaseConnection(true);
    {
        DbBracket db(__FILE__, __LINE__);
        Insert("held");
    }
    ASSERT_TRUE(testenv::FileExists(path_ + "-wal"));
    switch (GetParam().finder) {
        case Finder::kBracket: {
            TakeAway();
            DbBracket db(__FILE__, __LINE__);
            EXPECT_FALSE(db.IsOpen());
            break;
        }
        case Finder::kCommit: {
            DbBracket db(__FILE__, __LINE__);
            ASSERT_TRUE(db.IsOpen());
            Insert("written while the file went");
            TakeAway();
            EXPECT_FALSE(db.Close()) << "reported stored";
            break;
        }
        case Finder::kLook:
            TakeAway();
            EXPECT_TRUE(CheckDatabaseFileAtPath());
            break;
    }
    EXPECT_TRUE(IsDatabaseFileDisplaced());
    EXPECT_EQ(!Replaced(), GetDisplacedDatabase().deleted);
    // No log or index of the connection stays at the path; another file's own log does.
    EXPECT_FALSE(testenv::FileExists(path_ + "-shm"));
    EXPECT_EQ(GetParam().gone == Gone::kReplacedWithItsLog, testenv::FileExists(path_ + "-wal"));
    {
        DbBracket db(__FILE__, __LINE__);
        EXPECT_FALSE(db.IsOpen()) << "nothing is read or written until a file is opened";
    }

    const DisplacedDatabase displaced = KeepDisplacedDatabase();
    EXPECT_EQ(path_, displaced.path);
    EXPECT_EQ(path_ + ".0", displaced.keptAs);
    EXPECT_TRUE(displaced.closed);
    EXPECT_EQ(std::vector<std::string>{"held"}, Names(path_ + ".0"));
    EXPECT_EQ("ok", testenv::IntegrityOf(path_ + ".0"));
    EXPECT_TRUE(IsDatabaseFileDisplaced());

    if (!Replaced()) {
        EXPECT_FALSE(testenv::FileExists(path_));
        return;
    }
    // The file there, as the director put it, with its log.
    std::vector<std::string> there{"in the other file"};
    EXPECT_EQ(there, Names(path_));
    SetDatabasePath(path_);
    EXPECT_FALSE(IsDatabaseFileDisplaced());
    {
        DbBracket db(__FILE__, __LINE__);
        ASSERT_TRUE(db.IsOpen());
        SqlStatement insert("insert into t (name, n) values ('after', 3)", "Unable to write db");
        EXPECT_TRUE(insert.Run());
        EXPECT_TRUE(db.Close());
    }
    there.push_back("after");
    EXPECT_EQ(there, Names(path_));
    EXPECT_EQ("ok", testenv::IntegrityOf(path_));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DatabaseFileGoneTest,
    testing::Values(GoneCase{"DeletedFoundByABracket", Gone::kDeleted, Finder::kBracket},
                    GoneCase{"DeletedAloneFoundByTheLook", Gone::kDeletedAlone, Finder::kLook},
                    GoneCase{"DeletedAloneFoundByACommit", Gone::kDeletedAlone, Finder::kCommit},
                    GoneCase{"ReplacedFoundByABracket", Gone::kReplaced, Finder::kBracket},
                    GoneCase{"ReplacedFoundByACommit", Gone::kReplaced, Finder::kCommit},
                    GoneCase{"ReplacedFoundByTheLook", Gone::kReplaced, Finder::kLook},
                    GoneCase{"ReplacedWithItsLogFoundByABracket", Gone::kReplacedWithItsLog,
                             Finder::kBracket}),
    [](const testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

// The program killed after another file took the place of its own: the file at the path opens
// whole, with its own rows, since the connection's log left the path when the file was found
// gone; and a quit instead keeps what the connection held as the newest backup.
TEST_F(DatabaseDeathTest, AProgramEndingAfterItsFileWasReplacedLeavesTheNewFileWhole) {
    constexpr int kRows = 300;
    const std::string other = path_ + ".other";
    for (bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "killed");
        std::remove((path_ + ".0").c_str());
        EXPECT_EXIT(
            {
                const bool logged = FillKeptConnectionLog(kRows);
                MakeOtherFile(other, "in the other file", false);
                std::rename(other.c_str(), path_.c_str());
                // A room's event comes: refused, and the old log leaves the path.
                const bool refused = !DbBracket(__FILE__, __LINE__).IsOpen();
                if (quit) CloseDatabaseForExit();
                std::fflush(nullptr);
                ::_exit(logged && refused ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
        EXPECT_FALSE(testenv::FileExists(path_ + "-wal"));
        EXPECT_EQ("ok", testenv::IntegrityOf(path_));
        EXPECT_EQ(std::vector<std::string>{"in the other file"},
                  testenv::RowsOf(path_, "select name from t"));
        EXPECT_EQ(
            quit ? std::vector<std::string>{std::to_string(kRows)} : std::vector<std::string>(),
            testenv::RowsOf(path_ + ".0", "select count(*) from t"));
        // Back to a file of the test's own for the next round.
        std::remove(path_.c_str());
        SqlConnection db(path_);
        ASSERT_TRUE(SqlStatement(db, "create table t (name text, n integer)").Run());
    }
}

TEST_F(DatabaseTest, KeptConnectionFollowsTheDatabasePath) {
    KeepDatabaseConnection(true);
    {
        DbBracket db(__FILE__, __LINE__);
        Insert("in the first file");
    }
    const std::string other = testenv::Root() + "/KeptConnectionFollows-other.sdb";
    {
        SqlConnection db(other);
        ASSERT_TRUE(SqlStatement(db, "create table t (name text, n integer)").Run());
    }
    SetDatabasePath(other);
    // The first file is let go of at once, its log folded in.
    EXPECT_EQ(nullptr, gDatabase);
    EXPECT_FALSE(testenv::FileExists(path_ + "-wal"));
    {
        DbBracket db(__FILE__, __LINE__);
        Insert("in the other file");
    }
    SqlConnection check(other);
    SqlStatement rows(check, "select name from t");
    ASSERT_TRUE(rows.Next());
    EXPECT_EQ("in the other file", rows.GetText("name"));
    SetDatabasePath(path_);
    EXPECT_EQ(1, RowsSeenElsewhere());
}

TEST_F(DatabaseTest, RefusedWriteOnAKeptConnectionLeavesTheNextBracketClean) {
    KeepDatabaseConnection(true);
    {
        DbBracket db(__FILE__, __LINE__);  // the file in write-ahead-log mode
    }
    SetDatabaseBusyTimeoutMs(20);
    // Another connection holds the write lock past the busy wait.
    SqlConnection writer(path_);
    ASSERT_TRUE(SqlStatement(writer, "begin immediate").Run());
    {
        DbBracket db(__FILE__, __LINE__);
        ASSERT_TRUE(db.IsOpen());
        SqlStatement refused("insert into t (name, n) values ('lost', 1)", nullptr);
        EXPECT_FALSE(refused.Run());
        EXPECT_EQ(SQLITE_BUSY, refused.ErrorCode() & 0xff);
    }
    ASSERT_TRUE(SqlStatement(writer, "commit").Run());
    SetDatabaseBusyTimeoutMs(kDatabaseBusyTimeoutMs);
    EXPECT_EQ(0, RowsSeenElsewhere());
    ExpectNextBracketStores();
}

TEST_F(DatabaseTest, CopyAfterACheckpointHoldsEveryCommittedRow) {
    KeepDatabaseConnection(true);
    {
        DbBracket db(__FILE__, __LINE__);
        for (int i = 0; i < 50; ++i) Insert("row " + std::to_string(i));
    }
    ASSERT_TRUE(testenv::FileExists(path_ + "-wal"));
    ASSERT_TRUE(CheckpointDatabaseFile(path_));
    const std::string copy = path_ + ".copy";
    ASSERT_TRUE(testenv::WriteFile(copy, testenv::ReadFile(path_)));
    SqlConnection db(copy);
    SqlStatement st(db, "select count(*) as n from t");
    ASSERT_TRUE(st.Next());
    EXPECT_EQ(50, st.GetInt("n"));
    // The next bracket opens the file again.
    {
        DbBracket again(__FILE__, __LINE__);
        Insert("after the copy");
    }
    EXPECT_EQ(51, RowsSeenElsewhere());
}

TEST_F(DatabaseTest, CheckpointInsideABracketIsRefused) {
    DbBracket db(__FILE__, __LINE__);
    size_t mark = testenv::LogMark();
    EXPECT_FALSE(CheckpointDatabaseFile(path_));
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("\nDatabase file work inside a bracket"));
    EXPECT_EQ(1, gDatabaseOpenCount.load());
}

TEST_F(DatabaseTest, ReplacedKeptDatabaseKeepsItsRowsInTheBackup) {
    KeepDatabaseConnection(true);
    {
        DbBracket db(__FILE__, __LINE__);
        for (int i = 0; i < 20; ++i) Insert("backed up " + std::to_string(i));
    }
    ::mkdir("data", 0700);
    ASSERT_TRUE(testenv::WriteFile(
        kBlankDatabasePath,
        testenv::ReadFile(std::string(RH_BINARY_DIR) + "/data/RallyHallBlank3.sdb")));
    ASSERT_TRUE(ResetDatabaseToBlank(path_));
    SqlConnection backup(path_ + ".0");
    SqlStatement st(backup, "select count(*) as n from t");
    ASSERT_TRUE(st.Next());
    EXPECT_EQ(20, st.GetInt("n"));
    // In its place the blank database, with no log of the old file beside it.
    EXPECT_FALSE(testenv::FileExists(path_ + "-wal"));
    SqlConnection blank(path_);
    SqlStatement games(blank, "select count(*) as n from games where tdrri = 1");
    ASSERT_TRUE(games.Next());
    EXPECT_EQ(1, games.GetInt("n"));
    EXPECT_FALSE(SqlStatement(blank, "select * from t", nullptr).Next());
}

// A message box raised while the thread holds the database waits until the thread has let go
// of it: meanwhile every other thread would wait on the lock for as long as the box is open.
TEST_F(DatabaseTest, AMessageInsideABracketIsShownOnceTheOutermostBracketHasClosed) {
    struct Recorder : UserNotifier {
        int ShowMessage(const std::string& text, const std::string&, int) override {
            shown.push_back(text);
            otherThreadOpened.push_back(OtherThreadOpens(0));
            return wxOK;
        }
        std::vector<std::string> shown;
        std::vector<bool> otherThreadOpened;
    } recorder;
    SetUserNotifier(&recorder);

    ASSERT_TRUE(OpenDB(__FILE__, __LINE__));
    ASSERT_TRUE(OpenDB(__FILE__, __LINE__));
    EXPECT_EQ(wxOK, NotifyUser("first", "Title", wxOK | wxICON_ERROR, wxOK));
    // A question cannot wait for its answer: it is not asked and gets its default answer.
    size_t mark = testenv::LogMark();
    EXPECT_EQ(wxNO, NotifyUser("sure?", "Title", wxYES_NO | wxNO_DEFAULT, wxNO));
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("Question not asked while the database is held"));
    EXPECT_TRUE(CloseDB(__FILE__, __LINE__));
    NotifyUser("second", "Title", wxOK, wxOK);
    EXPECT_TRUE(recorder.shown.empty());
    EXPECT_TRUE(CloseDB(__FILE__, __LINE__));
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), recorder.shown);
    EXPECT_EQ((std::vector<bool>{true, true}), recorder.otherThreadOpened);

    // Outside a bracket a box is shown at once; so is a question.
    EXPECT_EQ(wxOK, NotifyUser("sure?", "Title", wxYES_NO, wxNO));
    EXPECT_EQ(3u, recorder.shown.size());
    SetUserNotifier(nullptr);
}

TEST_F(DatabaseTest, FileTimeOfAMissingFileIsMinusOne) {
    EXPECT_GT(GetDatabaseFileTime(), 0);
    SetDatabasePath(testenv::Root() + "/missing.sdb");
    size_t mark = testenv::LogMark();
    EXPECT_EQ(-1, GetDatabaseFileTime());
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("CRITICAL database.cpp"));
    EXPECT_NE(std::string::npos, log.find("/missing.sdb doesn't exist"));
}

}  // namespace
