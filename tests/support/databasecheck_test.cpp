/*
 * Exercises the start-up check of the tournament database: which files it accepts, which it
 * replaces with the blank database, how it keeps the originals as numbered backups, and which
 * columns and indexes it adds to older files. A typical test writes bytes to path_, usually a copy
 * of the blank database spoiled by SQL or by overwriting, and calls one function under test. It
 * then reads back the tables, the backups, the recorded notices or the log. Log text is read from
 * a mark taken just before the call, so that lines from the preparation cannot satisfy an
 * expectation.
 */
#include "support/databasecheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#include "support/database.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "support/usernotifier.h"
#include "testdatabase.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

// Shared by the tests as their unspoiled source: they copy its bytes to path_ and alter the copy,
// because a change here would reach the tests that run later.
const std::string kBuiltBlank = testdb::BuiltBlankPath();

// The names a query with one bound text lists in its column "name".
std::set<std::string> NameSet(const std::string& path, const char* sql, const char* value) {
    // The connection is local to the call, so a test can look into a file between two checks
    // without keeping a handle on it while the check moves or replaces it.
    SqlConnection db(path);
    SqlStatement st(db, sql);
    // SQLite numbers bound parameters from 1, not 0.
    st.Bind(1, value);
    std::set<std::string> names;
    while (st.Next()) names.insert(st.GetText("name"));
    return names;
}

// The type is SQLite's own word for the kind of object, here "table" or "index".
std::set<std::string> Names(const std::string& path, const char* type) {
    return NameSet(path, "select name from sqlite_master where type=?", type);
}

std::set<std::string> Columns(const std::string& path, const char* table) {
    return NameSet(path, "select name from pragma_table_info(?)", table);
}

int CountRows(const std::string& path, const char* sql) { return testdb::QueryInt(path, sql); }

// A failed ASSERT leaves only this helper: the test is marked as failed but runs on from the line
// after the call.
void Execute(const std::string& path, const char* sql) {
    ASSERT_TRUE(testdb::Execute(path, sql)) << sql;
}

// Compared as a whole set, so a table too many fails a test just as a missing one does.
const std::set<std::string> kAllTables = {"bldgroom", "games",    "jobs",      "propitems",
                                          "quiz",     "schedule", "statitems", "teamind"};

// Each test checks files in a folder of its own, with the blank database where the program
// looks for it: "data/" below the working folder.
class DatabaseCheckTest : public ::testing::Test {
  protected:
    // The folder bears the running test's name, which keeps the files and backups of one test out
    // of another's sight. The notifier is installed here so that messages for the user land in
    // notifier_.shown, where tests can read them.
    void SetUp() override {
        testdb::InstallBlankDatabase();
        folder_ =
            testenv::Root() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ::mkdir(folder_.c_str(), 0700);
        path_ = folder_ + "/RHServer2.sdb";
        SetUserNotifier(&notifier_);
    }
    // The installed notifier is a member of this fixture, which is destroyed after each test; the
    // global pointer must be dropped before that or it would dangle.
    void TearDown() override { SetUserNotifier(nullptr); }

  public:  // read by the case tables' checks
    // Built from the present value of path_, so it follows when a test points path_ at another
    // file. Backup(0) is the most recent original, and higher numbers are older.
    std::string Backup(int n) const { return path_ + "." + std::to_string(n); }

    std::string folder_;
    std::string path_;
    testdb::RecordingNotifier notifier_;
};

// Other tests lean on what is fixed here: the sample game has number 1 in both quiz and games, and
// has at least 24 events, the least that VerifyDatabase accepts.
TEST_F(DatabaseCheckTest, BlankDatabaseHoldsEveryTableAndTheSampleGame) {
    EXPECT_EQ(kAllTables, Names(kBuiltBlank, "table"));
    EXPECT_GE(CountRows(kBuiltBlank, "select count(*) as n from quiz where tdrri=1"), 24);
    EXPECT_EQ(1, CountRows(kBuiltBlank, "select count(*) as n from games where tdrri=1"));
    EXPECT_EQ(1u, Names(kBuiltBlank, "index").count("quizprim"));
    EXPECT_EQ(1u, Names(kBuiltBlank, "index").count("gamestdrri"));
    EXPECT_EQ(1u, Names(kBuiltBlank, "index").count("gamesnames"));
}

// The plans SQLite chooses for finding a game by its number and by its names: whether each
// reads its index.
bool FindsGameThroughIndex(const std::string& path) {
    // True only if both queries use their index; one plan without it is enough for false.
    SqlConnection db(path);
    const struct {
        const char* query;
        const char* index;
    } finds[] = {
        {"select * from games where tdrri=2", "USING INDEX gamestdrri"},
        {"select * from games where tournament='T' and division='D' and room='R' and round='1'",
         "USING INDEX gamesnames"},
    };
    for (const auto& find : finds) {
        // The prefix makes SQLite return its plan as rows instead of running the query. A step's
        // text in column "detail" names the index it uses, if there is one.
        const std::string explain = std::string("explain query plan ") + find.query;
        SqlStatement plan(db, explain.c_str());
        std::string steps;
        while (plan.Next()) steps += plan.GetText("detail") + "\n";
        // All steps are joined before the search, so the index may be named in whichever step
        // SQLite puts it.
        if (steps.find(find.index) == std::string::npos) return false;
    }
    return true;
}

// Dropping the indexes from a copy of the blank database makes a file as it was before they
// existed.
TEST_F(DatabaseCheckTest, OlderFilesGetTheIndexesOfGamesOnTheGameNumberAndNames) {
    testenv::WriteFile(path_, testenv::ReadFile(kBuiltBlank));
    Execute(path_, "drop index gamestdrri");
    Execute(path_, "drop index gamesnames");
    // Old files may hold a number twice: the index is not unique.
    Execute(path_,
            "insert into games (tournament, division, room, round, tdrri) values "
            "('T', 'D', 'R', '1', 2), ('T', 'D', 'R', '2', 2)");
    // Shows that the plans really lack an index beforehand; otherwise the same question after the
    // check would prove nothing.
    EXPECT_FALSE(FindsGameThroughIndex(path_));
    EXPECT_TRUE(CheckDatabase(path_, false));
    EXPECT_EQ(1u, Names(path_, "index").count("gamestdrri"));
    EXPECT_EQ(1u, Names(path_, "index").count("gamesnames"));
    EXPECT_TRUE(FindsGameThroughIndex(path_));
    // Both games with number 2 are still there: adding the index must not cost a row.
    EXPECT_EQ(2, CountRows(path_, "select count(*) as n from games where tdrri=2"));
    // A second check leaves the index as it is.
    EXPECT_TRUE(CheckDatabase(path_, false));
    EXPECT_TRUE(FindsGameThroughIndex(path_));
}

// The file with the b-tree page of table games' first index (page 3) overwritten, as a
// stray write or a log of another file leaves it: SQLite reads it as malformed.
std::string Damaged(std::string bytes) {
    // SQLite counts pages from 1, so page 3 starts at byte 2 * 4096 = 8192. The first byte of a
    // b-tree page gives its type, and 0xff is no valid type, so the page cannot be read. The file
    // header on page 1 stays intact, and the file still looks like SQLite 3. Input shorter than
    // three pages comes back unchanged.
    constexpr size_t kPage = 4096;
    if (bytes.size() >= 3 * kPage) bytes.replace(2 * kPage, 100, std::string(100, '\xff'));
    return bytes;
}

// The stub stands in for the SQLite 2 tool, which Debian does not ship: given an SQLite 2
// file and ".dump" it prints the dump of an old database.
void InstallSQLite2Stub(const std::string& bin) {
    ::mkdir(bin.c_str(), 0700);
    // The name matters: the tool is looked up as "sqlite" through PATH, to which the calling test
    // adds this folder.
    std::string stub = bin + "/sqlite";
    // The dump creates table games, which the blank database already has; that is the source of
    // the notice "table games already exists" expected later. Its game row has five values and no
    // column names, so it fits games only as long as ignore and key4server have not been added.
    ASSERT_TRUE(testenv::WriteFile(stub, R"(#!/bin/sh
head -c 47 "$1" | grep -q 'SQLite 2.1 database' || { echo "not an SQLite 2 file: $1" >&2; exit 3; }
[ "$2" = ".dump" ] || exit 2
cat <<'DUMP'
BEGIN TRANSACTION;
CREATE TABLE games(tournament varchar(32), division varchar(32), room varchar(32), round varchar(32), tdrri integer);
INSERT INTO games VALUES('Spring','Senior','Room ''A''','1',2);
INSERT INTO quiz VALUES(2,1,0,'Ann',0,0,'TC','','','2007-04-01-10.00.00.000000','');
COMMIT;
DUMP
)"));
    ::chmod(stub.c_str(), 0700);
}

// Whatever file a case makes, the path must afterwards hold a complete database that passes
// VerifyDatabase. The cases differ in the result of the check, in whether the original is kept,
// and in their extra expectations.
TEST_F(DatabaseCheckTest, CheckHandlesEveryKindOfFile) {
    // The text is 47 characters long, just what the stub reads with head -c 47. With the 1024 zero
    // bytes the file has 1071, so it is not taken for one that is too short.
    const std::string sqlite2Header =
        "** This file contains an SQLite 2.1 database **" + std::string(1024, '\0');
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;  // makes the file at the path
        bool passes;                                   // the check's result
        bool backedUp;                                 // the original is kept as P.0
        // May be null when the common expectations are enough; the loop tests it before the call.
        std::function<void(const DatabaseCheckTest&)> more;
        bool unchanged = false;  // the file's bytes stay as they were
    };
    // Two cases separate length from content: "SQLite format 3" is only 15 bytes long, while 4000
    // times 'x' is long enough and fails for what it holds.
    const Case cases[] = {
        // A first start: the blank database is the file, and no backup of nothing is kept.
        {"missing file", [](const std::string&) {}, true, false,
         [](const DatabaseCheckTest& t) { EXPECT_TRUE(CheckDatabase(t.path_, false)); }},
        {"valid file",
         [](const std::string& p) {
             testenv::WriteFile(p, testenv::ReadFile(kBuiltBlank));
             // This first check adds what the blank database lacks. The check under test then
             // finds nothing left to do, which is why the bytes can be expected to stay the same.
             CheckDatabase(p, false);
         },
         true, false, nullptr, true},
        {"games without the two columns",
         [](const std::string& p) { testenv::WriteFile(p, testenv::ReadFile(kBuiltBlank)); }, true,
         false,
         [](const DatabaseCheckTest& t) {
             SqlConnection db(t.path_);
             SqlStatement st(db, "select * from games where tdrri=1");
             // Guards the reads below, which need a current row. Inside a lambda it leaves only
             // the lambda, and the loop goes on with the next case.
             ASSERT_TRUE(st.Next());
             EXPECT_EQ("N", st.GetText("ignore"));
             EXPECT_TRUE(st.HasColumn("key4server"));
             EXPECT_EQ("", st.GetText("key4server"));
         }},
        {"file under 1024 bytes",
         [](const std::string& p) { testenv::WriteFile(p, "SQLite format 3"); }, false, true,
         nullptr},
        {"not an SQLite file",
         [](const std::string& p) { testenv::WriteFile(p, std::string(4000, 'x')); }, false, true,
         nullptr},
        // Kept byte for byte: no step of the check writes into a damaged file.
        {"damaged file",
         [](const std::string& p) {
             testenv::WriteFile(p, Damaged(testenv::ReadFile(kBuiltBlank)));
         },
         false, true, nullptr},
        // A file of the kept connection's (write-ahead-log mode) damaged with no log beside it:
        // the look opens it and leaves an empty log, which carries nothing to keep.
        {"damaged file in write-ahead-log mode",
         [](const std::string& p) {
             std::string bytes = testenv::ReadFile(kBuiltBlank);
             // Bytes 18 and 19 of the SQLite header are the write and read versions of the format;
             // 2 in both marks a file in write-ahead-log mode.
             bytes[18] = bytes[19] = 2;
             testenv::WriteFile(p, Damaged(bytes));
         },
         false, true,
         [](const DatabaseCheckTest& t) {
             EXPECT_FALSE(testenv::FileExists(t.Backup(0) + "-wal"));
             EXPECT_FALSE(testenv::FileExists(t.Backup(0) + "-shm"));
         }},
        {"SQLite 2 file",
         [&](const std::string& p) {
             InstallSQLite2Stub(testenv::Root() + "/stubbin");
             testenv::WriteFile(p, sqlite2Header);
         },
         true, true,
         [](const DatabaseCheckTest& t) {
             // The doubled quotes are SQL's way of writing Room 'A', so the name came through the
             // dump unharmed. The dump has no column ignore; its 'N' is the default given when the
             // column is added after loading.
             EXPECT_EQ(1, CountRows(t.path_,
                                    "select count(*) as n from games where tdrri=2 and "
                                    "room='Room ''A''' and ignore='N'"));
             EXPECT_EQ(1, CountRows(t.path_, "select count(*) as n from quiz where tdrri=2"));
             // An ASSERT, because the next line reads element 0 and an empty list has none.
             ASSERT_EQ(1u, t.notifier_.shown.size());
             EXPECT_NE(std::string::npos, t.notifier_.shown[0].find("table games already exists"))
                 << t.notifier_.shown[0];
         }},
    };
    // Copied into a string because setenv may invalidate the pointer from getenv; the null test is
    // needed because a string cannot be built from a null pointer.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The stub's folder comes first, so the stub wins over an installed tool of the same name. The
    // folder need not exist yet: PATH is searched when the tool is run, after the SQLite 2 case
    // has written the stub.
    setenv("PATH", (testenv::Root() + "/stubbin:" + oldPath).c_str(), 1);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name for each case (case0.sdb, case1.sdb and so on) keeps the backups of one case
        // from being counted in the next.
        path_ = folder_ + "/case" + std::to_string(n++) + ".sdb";
        // The notifier lives for the whole test, and the SQLite 2 case expects exactly one
        // message.
        notifier_.shown.clear();
        c.make(path_);
        // Read after make and before the check, so it holds the original that the backup must
        // equal.
        std::string before = testenv::ReadFile(path_);
        EXPECT_EQ(c.passes, CheckDatabase(path_, true));
        EXPECT_EQ(kAllTables, Names(path_, "table"));
        EXPECT_TRUE(VerifyDatabase(path_));
        // Only the two added columns are compared, so a failure names the missing one without
        // listing the rest of games. The outer parentheses keep the comma inside the braces from
        // splitting the macro's argument.
        EXPECT_EQ((std::set<std::string>{"ignore", "key4server"}), [&] {
            std::set<std::string> columns = Columns(path_, "games");
            std::set<std::string> added;
            for (const char* name : {"ignore", "key4server"}) {
                if (columns.count(name)) added.insert(name);
            }
            return added;
        }());
        // Works both ways: a case without a backup fails if one appears.
        EXPECT_EQ(c.backedUp, testenv::FileExists(Backup(0)));
        if (c.backedUp && !before.empty()) {
            EXPECT_EQ(before, testenv::ReadFile(Backup(0)));
        }
        if (c.unchanged) {
            EXPECT_EQ(before, testenv::ReadFile(path_));
        }
        if (c.more) c.more(*this);
    }
    setenv("PATH", oldPath.c_str(), 1);
}

// The second argument is optional and is written only when damage is found, hence the marker text
// that must survive the first call.
TEST_F(DatabaseCheckTest, WholeFilesPassTheLookAndDamagedOnesAreNamedWithSQLitesWords) {
    testenv::WriteFile(path_, testenv::ReadFile(kBuiltBlank));
    std::string damage = "untouched";
    EXPECT_TRUE(IsDatabaseWhole(path_, &damage));
    EXPECT_EQ("untouched", damage);
    EXPECT_TRUE(IsDatabaseWhole(folder_ + "/no such file.sdb"));
    // Opening a missing path with SQLite would normally create it; the look must leave nothing
    // behind.
    EXPECT_FALSE(testenv::FileExists(folder_ + "/no such file.sdb"));

    testenv::WriteFile(path_, Damaged(testenv::ReadFile(kBuiltBlank)));
    const size_t mark = testenv::LogMark();
    EXPECT_FALSE(IsDatabaseWhole(path_, &damage));
    // Page 3 is the page Damaged overwrites, and 11 is SQLite's code for a corrupt database.
    EXPECT_EQ("*** in database main ***\nPage 3: btreeInitPage() returns error code 11", damage);
    EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("ERROR databasecheck.cpp"));
}

// A file that opens damaged because another file's write-ahead log lies beside it (a file put
// back while a program still had the old one open): the check keeps both as they are, the log
// beside the backup, so that the file itself is found whole again once the log is taken away;
// the start tells the director where it is kept.
TEST_F(DatabaseCheckTest, ADamagedFileIsKeptAsItIsWithTheLogBesideItAndTheStartSaysSo) {
    // The tournament file: the blank database with a game of 2000 events.
    testenv::WriteFile(path_, testenv::ReadFile(kBuiltBlank));
    // Brings the file up to date first, so that the only thing wrong with it later is the stray
    // log.
    ASSERT_TRUE(CheckDatabase(path_, false));
    {
        SqlConnection db(path_);
        // One transaction for all the inserts saves a commit to disk for each of the 2000 events.
        // The block closes the connection before the file's bytes are read for comparison.
        ASSERT_TRUE(SqlStatement(db, "begin").Run());
        for (int question = 1; question <= 2000; ++question) {
            SqlStatement insert(db,
                                "insert into quiz values (2, ?, 0, 'Ann', 0, 0, 'TC', '', '', "
                                "'2009-03-14-10.22.33.000000', '')");
            insert.Bind(1, question);
            ASSERT_TRUE(insert.Run());
        }
        ASSERT_TRUE(SqlStatement(db, "commit").Run());
    }
    // Another copy of the blank database, changed in its write-ahead log only.
    const std::string other = folder_ + "/other.sdb";
    testenv::WriteFile(other, testenv::ReadFile(kBuiltBlank));
    {
        SqlConnection db(other);
        SqlStatement(db, "pragma journal_mode=WAL").Next();
        // Closing the last connection normally moves the log into the database and deletes it.
        // This setting leaves the "-wal" file on disk to be copied.
        sqlite3_db_config(db.Handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        ASSERT_TRUE(SqlStatement(db, "update quiz set name = 'changed' where tdrri = 1").Run());
    }
    // Taken before the log is laid beside the file, so it is the state the backup must match byte
    // for byte.
    const std::string file = testenv::ReadFile(path_);
    const std::string strayLog = testenv::ReadFile(other + "-wal");
    ASSERT_FALSE(strayLog.empty());
    // SQLite finds a log by name alone, the database's path plus "-wal". Its pages are then read
    // in place of the file's own, which mixes pages of the small database into the one with 2000
    // events.
    testenv::WriteFile(path_ + "-wal", strayLog);
    // Makes sure the mixture really reads as damaged before the start is tried on it.
    ASSERT_FALSE(IsDatabaseWhole(path_));

    // The start takes its path from this global setting, which is cleared right after the call so
    // that it does not carry over into other tests.
    SetDatabasePath(path_);
    const std::string told = CheckDatabaseAtStartup();
    SetDatabasePath("");
    EXPECT_EQ(file, testenv::ReadFile(Backup(0)));
    EXPECT_EQ(strayLog, testenv::ReadFile(Backup(0) + "-wal"));
    EXPECT_TRUE(IsDatabaseWhole(path_));
    EXPECT_TRUE(VerifyDatabase(path_));
    // Only the sample game's events are left, so the new file is the blank one and not a rescue of
    // the old.
    EXPECT_EQ(0, CountRows(path_, "select count(*) as n from quiz where tdrri <> 1"));
    // Position 0 means that the message begins with these words.
    EXPECT_EQ(0u, told.find("The tournament file " + path_ +
                            " cannot be used as it is: it is damaged:\n"))
        << told;
    EXPECT_NE(std::string::npos,
              told.find("\nIt is kept as " + Backup(0) +
                        ", and RallyHall starts with a blank tournament file in its place."))
        << told;
    EXPECT_TRUE(notifier_.shown.empty()) << "the start tells it over its windows";

    // Without the stray log the file is whole, every event in it.
    std::remove((Backup(0) + "-wal").c_str());
    // The "-shm" file is SQLite's index to the log and is of no use without it. It may not exist,
    // so the result is not looked at.
    std::remove((Backup(0) + "-shm").c_str());
    EXPECT_TRUE(IsDatabaseWhole(Backup(0)));
    EXPECT_EQ(2000, CountRows(Backup(0), "select count(*) as n from quiz where tdrri = 2"));
}

// The order matters: the first call finds no file and creates it, and the second finds that file
// whole.
TEST_F(DatabaseCheckTest, AStartOnAWholeOrMissingFileHasNothingToTell) {
    SetDatabasePath(path_);
    EXPECT_EQ("", CheckDatabaseAtStartup()) << "missing";
    EXPECT_EQ("", CheckDatabaseAtStartup()) << "whole";
    SetDatabasePath("");
    EXPECT_FALSE(testenv::FileExists(Backup(0)));
}

// Having no file is the normal state of a first start, so it is logged as a creation and neither
// reported to the user nor treated as a failure.
TEST_F(DatabaseCheckTest, AFirstStartTakesTheBlankDatabaseWithoutAnErrorOrABackup) {
    const size_t mark = testenv::LogMark();
    EXPECT_TRUE(CheckDatabase(path_, true));
    const std::string log = testenv::LogSince(mark);
    EXPECT_EQ(std::string::npos, log.find(" ERROR ")) << log;
    EXPECT_NE(std::string::npos,
              log.find("Creating the tournament database " + path_ + " from data/RallyHallBlank3"))
        << log;
    EXPECT_FALSE(testenv::FileExists(Backup(0)));
    EXPECT_EQ(kAllTables, Names(path_, "table"));
    EXPECT_TRUE(notifier_.shown.empty());
}

// Each of the two functions logs the same line. The first and last places of that line differ only
// if it occurs at least twice.
TEST_F(DatabaseCheckTest, ShortFileFailsBothFileTypeTests) {
    testenv::WriteFile(path_, "short");
    size_t mark = testenv::LogMark();
    EXPECT_FALSE(IsSQLite3File(path_));
    EXPECT_FALSE(IsSQLite2File(path_));
    std::string log = testenv::LogSince(mark);
    std::string line = "\nFailed to read database " + path_ + "\nError: 0";
    ASSERT_NE(std::string::npos, log.find(line));
    EXPECT_NE(log.find(line), log.rfind(line));
}

TEST_F(DatabaseCheckTest, ValidFileLogsTheOrdinaryFailuresOnly) {
    testenv::WriteFile(path_, testenv::ReadFile(kBuiltBlank));
    // Run before the mark, so that the log under test belongs to a check that has nothing left to
    // add.
    CheckDatabase(path_, false);
    size_t mark = testenv::LogMark();
    // The check tries to create the tables and indexes even when they exist. SQLite's refusals are
    // expected here and must not be logged as errors.
    EXPECT_TRUE(CheckDatabase(path_, false));
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("INFO databasecheck.cpp"));
    EXPECT_NE(std::string::npos,
              log.find("\nFailed to find SQLite 2.1 Magic # in database " + path_));
    EXPECT_NE(std::string::npos,
              log.find("\nUnable to create jobs table (already created?) CREATE TABLE jobs"));
    EXPECT_NE(std::string::npos, log.find("\nUnable to create teamind table index (already "
                                          "created?) CREATE UNIQUE INDEX teamindprim"));
    EXPECT_EQ(std::string::npos, log.find("ERROR"));
}

// The numbers cover a gap at 2 and the end of the range. 3 goes to 4 although 2 was free, 1 goes
// to 2, 0 to 1, and the current file becomes 0. 9999 has no number above it and so blocks 9998;
// both stay.
TEST_F(DatabaseCheckTest, ResetMovesEveryGenerationUpByOne) {
    for (int n : {0, 1, 3, 9998, 9999})
        testenv::WriteFile(Backup(n), "generation " + std::to_string(n));
    testenv::WriteFile(path_, "current");
    EXPECT_TRUE(ResetDatabaseToBlank(path_));
    EXPECT_EQ("current", testenv::ReadFile(Backup(0)));
    EXPECT_EQ("generation 0", testenv::ReadFile(Backup(1)));
    EXPECT_EQ("generation 1", testenv::ReadFile(Backup(2)));
    // Free afterwards, since its file moved to 4 and there was no generation 2 to take its place.
    EXPECT_FALSE(testenv::FileExists(Backup(3)));
    EXPECT_EQ("generation 3", testenv::ReadFile(Backup(4)));
    EXPECT_EQ("generation 9998", testenv::ReadFile(Backup(9998)));
    EXPECT_EQ("generation 9999", testenv::ReadFile(Backup(9999)));
    EXPECT_EQ(testenv::ReadFile(kBuiltBlank), testenv::ReadFile(path_));
}

// With 0 to 9999 all taken there is no free number to move into. The reset must then fail before
// it renames anything, because going on would overwrite a backup or lose the current file.
TEST_F(DatabaseCheckTest, ResetIsRefusedWhenEveryGenerationExists) {
    for (int n = 0; n <= 9999; ++n) testenv::WriteFile(Backup(n), std::to_string(n));
    testenv::WriteFile(path_, "current");
    size_t mark = testenv::LogMark();
    EXPECT_FALSE(ResetDatabaseToBlank(path_));
    EXPECT_EQ("current", testenv::ReadFile(path_));
    EXPECT_EQ("0", testenv::ReadFile(Backup(0)));
    EXPECT_EQ("9999", testenv::ReadFile(Backup(9999)));
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("ERROR databasecheck.cpp")) << log;
    EXPECT_NE(std::string::npos, log.find(".9999 all exist"));
}

TEST_F(DatabaseCheckTest, OlderFilesGetTheUniqueKeyOfQuizWhenTheirRowsAllowIt) {
    testenv::WriteFile(path_, testenv::ReadFile(kBuiltBlank));
    Execute(path_, "drop index quizprim");
    // Copies the events of sample question 1 to game 2. The new number keeps them distinct under
    // the key, so the index can be built.
    Execute(path_,
            "insert into quiz select 2,question,eventnum,name,team,quizzer,event,parm1,"
            "parm2,ts,md5digest from quiz where tdrri=1 and question=1");
    EXPECT_TRUE(CheckDatabase(path_, false));
    EXPECT_EQ(1u, Names(path_, "index").count("quizprim"));
    SqlConnection db(path_);
    // Inserts the events of game 2 once more, which only the restored key can refuse. Without the
    // rows copied above this would insert nothing and succeed.
    EXPECT_FALSE(
        SqlStatement(db, "insert into quiz select * from quiz where tdrri=2", nullptr).Run());
}

// Exact copies, game number included, make the unique index impossible. The check still passes and
// leaves the table without the key, so no recorded event has to be dropped.
TEST_F(DatabaseCheckTest, DuplicateEventsKeepQuizWithoutItsKeyAndAreLogged) {
    testenv::WriteFile(path_, testenv::ReadFile(kBuiltBlank));
    Execute(path_, "drop index quizprim");
    Execute(path_, "insert into quiz select * from quiz where tdrri=1 and question=1");
    size_t mark = testenv::LogMark();
    EXPECT_TRUE(CheckDatabase(path_, false));
    EXPECT_EQ(0u, Names(path_, "index").count("quizprim"));
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos,
              log.find("\nEvents stored more than once keep table quiz without its unique key "
                       "CREATE UNIQUE INDEX"))
        << log;
    EXPECT_NE(std::string::npos, log.find("UNIQUE constraint failed"));
}

TEST_F(DatabaseCheckTest, UpgradeWithoutSampleGameTriesBothColumns) {
    testenv::WriteFile(path_, testenv::ReadFile(kBuiltBlank));
    // Adds both columns while the sample game is still there.
    ASSERT_TRUE(UpgradeGamesTable(path_));
    Execute(path_, "delete from games");
    size_t mark = testenv::LogMark();
    // With games empty the call tries to add the columns although they exist, and SQLite's
    // "duplicate column name" makes it return false.
    EXPECT_FALSE(UpgradeGamesTable(path_));
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find(
                  "\nUnable to alter table games (ignore) alter table games add column ignore "
                  "default 'N'\nduplicate column name: ignore"));
    // The sample events alone still make a valid file.
    EXPECT_TRUE(VerifyDatabase(path_));
}

TEST_F(DatabaseCheckTest, VerifyCountsCompleteSampleRows) {
    testenv::WriteFile(path_, testenv::ReadFile(kBuiltBlank));
    // Adds the two columns first, so that the row count is the only thing left to fail.
    UpgradeGamesTable(path_);
    int rows = CountRows(path_, "select count(*) as n from quiz where tdrri=1");
    // Leaves 23 of the sample events, one below the 24 needed; the 23 in the expected log line is
    // this number.
    Execute(path_,
            "delete from quiz where tdrri=1 and rowid not in "
            "(select rowid from quiz where tdrri=1 limit 23)");
    size_t mark = testenv::LogMark();
    EXPECT_FALSE(VerifyDatabase(path_));
    EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("\nBad database/row count 0 23"));
    EXPECT_GE(rows, 24);

    // A fresh copy has enough events but not the added columns, so a blank database passes
    // VerifyDatabase only after the upgrade.
    testenv::WriteFile(path_, testenv::ReadFile(kBuiltBlank));
    mark = testenv::LogMark();
    EXPECT_FALSE(VerifyDatabase(path_));  // games lacks the two added columns
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("\nMissing columns in games table 31"));
    EXPECT_NE(std::string::npos, log.find("\nBad database/row count 1 "));
}

}  // namespace
