// The tables that keep the statistics' games and the buildings' rooms across restarts.

#include "support/registrytables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <utility>

#include "support/bldginfo.h"
#include "support/database.h"
#include "support/databasecheck.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "support/statinfo.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

// Gives each test a database file named after it, with both tables created, so tests do not see
// each other's rows. The building and statistic registries are shared by the whole process and
// hold pointers, so a test that fills them has to take its entries out again.
class RegistryTablesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitDatabaseLock();
        BldgInfo::Init();
        StatInfo::Init();
        path_ = testenv::Root() + "/" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".sdb";
        CreateStatItemsTable(path_);
        CreateBldgRoomTable(path_);
        SetDatabasePath(path_);
    }
    void TearDown() override { SetDatabasePath(""); }

    // The rows of the table as another connection sees them.
    std::set<std::pair<std::string, std::string>> Rows(const char* sql) {
        SqlConnection db(path_);
        SqlStatement st(db, sql);
        // Queries must name their two columns a and b. A set makes the comparison independent of
        // row order, and equal pairs would collapse into one.
        std::set<std::pair<std::string, std::string>> rows;
        while (st.Next()) rows.emplace(st.GetText("a"), st.GetText("b"));
        return rows;
    }

    // Takes what a loader put into the registries out again, and frees it.
    static std::unique_ptr<BldgInfo> TakeBuilding(const std::string& name) {
        // The pointer is fetched first because removal goes by name and leaves the object alive
        // for the unique_ptr to own. This suits heap objects made by a loader, not an entry on a
        // test's stack. An unknown name gives an empty unique_ptr.
        BldgInfo* building = BldgInfo::FindByName(name);
        if (building != nullptr) BldgInfo::RemoveByName(name);
        return std::unique_ptr<BldgInfo>(building);
    }
    static std::unique_ptr<StatInfo> TakeStatistic(const std::string& name) {
        StatInfo* statistic = StatInfo::FindByName(name);
        if (statistic != nullptr) StatInfo::RemoveByName(name);
        return std::unique_ptr<StatInfo>(statistic);
    }

    std::string path_;
};

// A row whose room equals the building's name, in any letter case, stands for the building itself:
// "Main" with "main" adds no room, so 101 and Gym become rooms 1 and 2. A number past the last
// room gives an empty name.
TEST_F(RegistryTablesTest, BuildingRowLoadsAsBuildingWithoutRoom) {
    ASSERT_TRUE(InsertBldgRoom("Main", "main"));
    ASSERT_TRUE(InsertBldgRoom("Main", "101"));
    ASSERT_TRUE(InsertBldgRoom("Main", "Gym"));
    ASSERT_TRUE(InsertBldgRoom("Annex", "Annex"));
    ASSERT_TRUE(LoadBldgRooms());

    // Both are taken out before the pointer checks, so neither stays registered if one of those
    // ends the test.
    std::unique_ptr<BldgInfo> main = TakeBuilding("Main");
    std::unique_ptr<BldgInfo> annex = TakeBuilding("Annex");
    ASSERT_NE(nullptr, main);
    ASSERT_NE(nullptr, annex);
    EXPECT_EQ("101", main->GetRoomName(1));  // rows come ordered by building and room
    EXPECT_EQ("Gym", main->GetRoomName(2));
    EXPECT_EQ("", main->GetRoomName(3));
    EXPECT_EQ("", annex->GetRoomName(1));
    EXPECT_EQ(nullptr, BldgInfo::GetAt(0));
}

// Loading merges into a registered building: room 101 is already there and is not doubled, while
// 102 becomes room 2. No row names the building itself here, and the room rows are enough.
TEST_F(RegistryTablesTest, LoadingAddsRoomsToABuildingAlreadyListed) {
    BldgInfo existing("Main");
    existing.AddRoom("101");
    BldgInfo::Add(&existing);
    ASSERT_TRUE(InsertBldgRoom("Main", "101"));
    ASSERT_TRUE(InsertBldgRoom("Main", "102"));
    ASSERT_TRUE(LoadBldgRooms());
    EXPECT_EQ(&existing, BldgInfo::GetAt(0));
    EXPECT_EQ(nullptr, BldgInfo::GetAt(1));
    EXPECT_EQ("102", existing.GetRoomName(2));
    EXPECT_EQ("", existing.GetRoomName(3));
    // The entry lives on this stack frame, so the registry must let go of it before the test
    // returns.
    BldgInfo::RemoveByName("Main");
}

TEST_F(RegistryTablesTest, DeletingTheBuildingsOwnNameRemovesAllItsRows) {
    for (const char* room : {"Main", "101", "102"}) ASSERT_TRUE(InsertBldgRoom("Main", room));
    ASSERT_TRUE(InsertBldgRoom("Annex", "Annex"));
    ASSERT_TRUE(InsertBldgRoom("MAIN", "MAIN"));  // another building: names are exact here

    ASSERT_TRUE(DeleteBldgRoom("Main", "101"));
    EXPECT_EQ((std::set<std::pair<std::string, std::string>>{{"Main", "Main"}, {"Main", "102"}}),
              Rows("select bldg as a, room as b from bldgroom where bldg='Main'"));
    // "MAIN" equals the building's name apart from case, so this deletes all remaining rows of
    // Main. The building column itself is matched exactly, which leaves the row of MAIN.
    ASSERT_TRUE(DeleteBldgRoom("Main", "MAIN"));
    EXPECT_EQ((std::set<std::pair<std::string, std::string>>{{"Annex", "Annex"}, {"MAIN", "MAIN"}}),
              Rows("select bldg as a, room as b from bldgroom"));
    // Deleting rows that do not exist counts as success.
    EXPECT_TRUE(DeleteBldgRoom("Nowhere", "Nowhere"));
}

TEST_F(RegistryTablesTest, SecondInsertOfTheSamePairFailsAndIsLogged) {
    ASSERT_TRUE(InsertBldgRoom("Main", "Main"));
    size_t mark = testenv::LogMark();
    EXPECT_FALSE(InsertBldgRoom("Main", "Main"));
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos,
              log.find("\nUnable to write db insert into bldgroom (bldg, room) values (?, ?)\n"))
        << log;
    EXPECT_NE(std::string::npos, log.find("UNIQUE")) << log;
    EXPECT_EQ(1u, Rows("select bldg as a, room as b from bldgroom").size());

    ASSERT_TRUE(InsertStatItem("Open", -1));
    EXPECT_FALSE(InsertStatItem("Open", -1));
}

// A quote inside a name must reach the table unchanged and not end an SQL literal. The number 7
// comes back as text because Rows reads both columns with GetText.
TEST_F(RegistryTablesTest, NamesWithQuotesAreStoredAsGiven) {
    ASSERT_TRUE(InsertBldgRoom("O'Hare Hall", "Room 'A'"));
    ASSERT_TRUE(InsertStatItem("Senior's \"Top\"", 7));
    EXPECT_EQ((std::set<std::pair<std::string, std::string>>{{"O'Hare Hall", "Room 'A'"}}),
              Rows("select bldg as a, room as b from bldgroom"));
    EXPECT_EQ((std::set<std::pair<std::string, std::string>>{{"Senior's \"Top\"", "7"}}),
              Rows("select statname as a, tdrri as b from statitems"));
}

// The -1 row only makes the statistic known, so Open loads with no games. Senior gets 9 and 4 from
// its own rows and 6 from the "senior" row, listed in ascending order as 4, 6, 9.
TEST_F(RegistryTablesTest, StatisticReloadsWithItsGamesOnly) {
    ASSERT_TRUE(InsertStatItem("Open", -1));
    ASSERT_TRUE(InsertStatItem("Senior", -1));
    ASSERT_TRUE(InsertStatItem("Senior", 1));  // the sample game counts for no statistic
    ASSERT_TRUE(InsertStatItem("Senior", 9));
    ASSERT_TRUE(InsertStatItem("Senior", 4));
    ASSERT_TRUE(InsertStatItem("senior", 6));  // the registry knows names in any case
    ASSERT_TRUE(LoadStatItems());

    std::unique_ptr<StatInfo> open = TakeStatistic("Open");
    std::unique_ptr<StatInfo> senior = TakeStatistic("Senior");
    ASSERT_NE(nullptr, open);
    ASSERT_NE(nullptr, senior);
    EXPECT_TRUE(open->GetGames().empty());
    EXPECT_EQ((std::vector<int32_t>{4, 6, 9}), senior->GetGames());
    // Senior has been taken out, so a hit here would mean the lower-case row had made a second
    // statistic.
    EXPECT_EQ(nullptr, StatInfo::FindByName("senior"));
}

TEST_F(RegistryTablesTest, DeletingAStatisticOrOneOfItsGames) {
    for (int32_t game : {-1, 3, 5}) ASSERT_TRUE(InsertStatItem("Open", game));
    ASSERT_TRUE(InsertStatItem("Senior", -1));
    ASSERT_TRUE(DeleteStatItem("Open", 3));
    EXPECT_EQ((std::set<std::pair<std::string, std::string>>{
                  {"Open", "-1"}, {"Open", "5"}, {"Senior", "-1"}}),
              Rows("select statname as a, tdrri as b from statitems"));
    // Game -1 means the whole statistic: the row of game 5 goes along with the -1 row, whereas
    // deleting game 3 above took one row.
    ASSERT_TRUE(DeleteStatItem("Open", -1));
    EXPECT_EQ((std::set<std::pair<std::string, std::string>>{{"Senior", "-1"}}),
              Rows("select statname as a, tdrri as b from statitems"));
    EXPECT_TRUE(DeleteStatItem("Open", 42));
}

TEST_F(RegistryTablesTest, MissingTablesAreLoggedAndReportedAsFailures) {
    SetDatabasePath(testenv::Root() + "/empty.sdb");
    size_t mark = testenv::LogMark();
    EXPECT_FALSE(LoadStatItems());
    EXPECT_FALSE(LoadBldgRooms());
    EXPECT_FALSE(InsertStatItem("Open", -1));
    EXPECT_FALSE(DeleteBldgRoom("Main", "101"));
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos,
              log.find("\nUnable to select stat items from db select * from statitems\n"))
        << log;
    EXPECT_NE(std::string::npos, log.find("\nUnable to select bldg/room from db select * from "
                                          "bldgroom order by bldg,room\n"))
        << log;
    EXPECT_NE(std::string::npos, log.find("no such table"));
    EXPECT_EQ(nullptr, StatInfo::GetAt(0));
    EXPECT_EQ(nullptr, BldgInfo::GetAt(0));
}

TEST_F(RegistryTablesTest, DatabaseOutOfReachFailsEachOperation) {
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // Holds the database lock on another thread until release is set. The wait on held below makes
    // sure the lock is taken before the operations try for it, so their failure does not depend on
    // timing.
    std::thread holder([&] {
        DbBracket db(__FILE__, __LINE__);
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Lets the blocked operations give up after a short wait. The setting outlives this test, so
    // the default is put back below.
    SetDatabaseLockTimeoutMs(50);
    size_t mark = testenv::LogMark();
    EXPECT_FALSE(InsertBldgRoom("Main", "Main"));
    EXPECT_FALSE(DeleteStatItem("Open", -1));
    EXPECT_FALSE(LoadBldgRooms());
    SetDatabaseLockTimeoutMs(kDatabaseLockTimeoutMs);
    // The holder loops until this is set, so joining it first would never return.
    release = true;
    holder.join();
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("\nFailed to opend database")) << log;
    EXPECT_NE(std::string::npos, log.find("\nFailed to open database")) << log;
    EXPECT_TRUE(Rows("select bldg as a, room as b from bldgroom").empty());
}

}  // namespace
