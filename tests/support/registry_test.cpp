// The case rules of the four registries and the lock time-out of the registry pattern.

#include "support/registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/bldginfo.h"
#include "support/roominfo.h"
#include "support/scheduleinfo.h"
#include "support/tdrrinfo.h"
#include "testlib/lockholder.h"
#include "testlib/testfiles.h"

namespace {

const int64_t kHour = 3600;
const int64_t kDay = 1700006400;  // a midnight, UTC

// Fills the four registries with records that are members of the fixture. The registries are
// process-wide and hold pointers to these members, so TearDown has to take them out before the
// fixture is destroyed; otherwise the next test would find pointers to dead objects.
class RegistryCaseRules : public ::testing::Test {
  protected:
    void SetUp() override {
        BldgInfo::Init();
        RoomInfo::Init();
        ScheduleInfo::Init();
        TDRRInfo::Init();
        BldgInfo::Add(&main_);
        // Added out of order on purpose, so that a registry which merely kept the order of adding
        // would fail the sorting rule.
        for (auto* room : {&b2_, &a1_, &a0_}) RoomInfo::Add(room);
        for (auto* entry : {&at9_, &at10_, &at11_}) ScheduleInfo::Add(entry);
        TDRRInfo::Add(&game_);
    }
    void TearDown() override {
        BldgInfo::RemoveByName("Main");
        RoomInfo::Clear();
        // Entries are removed by time and room. A test may already have removed some of them, and
        // the call is then made for an entry no longer there.
        for (auto* entry : {&at9_, &at10_, &at11_}) {
            ScheduleInfo::Remove(entry->GetRoundTime(), entry->GetRoom());
        }
        TDRRInfo::Clear();
    }

    // Makes an entry in room R1 at the given hour of the test day, with the hour as its round:
    // Entry(9) is at 09:00 in round 9.
    static ScheduleInfo Entry(int hour) {
        return ScheduleInfo(kDay + hour * kHour, "Spring", "Senior", "R1", std::to_string(hour),
                            {"Ants", "Bees", "Cats"}, {"QM", "CJ", "SK"}, {});
    }

    BldgInfo main_{"Main"};
    RoomInfo b2_{"key-b2", "B2", "Spring", "Senior", "R2", "1", "host2"};
    RoomInfo a1_{"key-a1", "A1", "Spring", "Senior", "R1", "1", "host1"};
    RoomInfo a0_{"key-a0", "a0", "Spring", "Senior", "R0", "1", "host0"};
    ScheduleInfo at9_ = Entry(9);
    ScheduleInfo at10_ = Entry(10);
    ScheduleInfo at11_ = Entry(11);
    TDRRInfo game_{"Spring", "Senior", "R1", "3", "tk", 2};
    // Not added by SetUp. It is the record whose adding must fail while the lock is held
    // elsewhere.
    RoomInfo stray_{"key-x", "X", "", "", "", "", ""};
};

// The rules run in the order of the table and share the fixture's records. The last one removes
// the building, so a rule that needs Main has to stand before it.
TEST_F(RegistryCaseRules, EachRegistryComparesNamesAsItsRuleSays) {
    struct Rule {
        const char* rule;
        std::function<bool()> holds;
    } rules[] = {
        {"BldgInfo::FindByName finds the exact name",
         [] { return BldgInfo::FindByName("Main") != nullptr; }},
        {"BldgInfo::FindByName misses another case",
         [] { return BldgInfo::FindByName("MAIN") == nullptr; }},
        {"RoomInfo sorts A1, B2, a0",
         [] {
             // Plain character order puts capitals before small letters, so a0 comes last;
             // ignoring case would put it first.
             return RoomInfo::GetAt(0)->GetBldgRoom() == "A1" &&
                    RoomInfo::GetAt(1)->GetBldgRoom() == "B2" &&
                    RoomInfo::GetAt(2)->GetBldgRoom() == "a0" && RoomInfo::GetAt(3) == nullptr;
         }},
        {"RoomInfo::FindByKey ignores case",
         [this] { return RoomInfo::FindByKey("KEY-B2") == &b2_; }},
        {"RoomInfo::FindByTDRR ignores case",
         [this] { return RoomInfo::FindByTDRR("SPRING", "senior", "r1", "1") == &a1_; }},
        {"ScheduleInfo::FindNextInRoom at 10:00 gives 11:00",
         [this] { return ScheduleInfo::FindNextInRoom("R1", kDay + 10 * kHour) == &at11_; }},
        {"ScheduleInfo::FindNextInRoom at 11:00 gives none",
         [] { return ScheduleInfo::FindNextInRoom("R1", kDay + 11 * kHour) == nullptr; }},
        {"ScheduleInfo::FindNextInRoom compares the room exactly",
         [] { return ScheduleInfo::FindNextInRoom("r1", kDay) == nullptr; }},
        {"ScheduleInfo::Find compares the room exactly",
         [this] {
             // The same time with r1 in small letters must miss, unlike the room and team lookups
             // that ignore case.
             return ScheduleInfo::Find(kDay + 9 * kHour, "R1") == &at9_ &&
                    ScheduleInfo::Find(kDay + 9 * kHour, "r1") == nullptr;
         }},
        {"TDRRInfo::FindByTDRR ignores case",
         [this] { return TDRRInfo::FindByTDRR("SPRING", "senior", "r1", "3") == &game_; }},
        {"BldgInfo::RemoveByName ignores case",
         [] {
             // The removal accepts MAIN although FindByName does not; Main was the only building,
             // so position 0 is now empty.
             BldgInfo::RemoveByName("MAIN");
             return BldgInfo::GetAt(0) == nullptr;
         }},
    };
    for (const Rule& r : rules) EXPECT_TRUE(r.holds()) << r.rule;
}

TEST_F(RegistryCaseRules, TeamIndexOutsideFiveLogsCriticalAndChangesNothing) {
    // Index 4 is the last valid one. Its score is set first to show that the refused calls leave
    // it alone.
    game_.SetTeamScore(4, 120);
    size_t mark = testenv::LogMark();
    game_.SetTeamScore(5, 7);
    game_.SetTeamName(-1, "Ghost");
    // Reading outside the range gives 0 or an empty text and is logged too, as the line for 99
    // shows.
    EXPECT_EQ(0, game_.GetTeamScore(5));
    EXPECT_EQ("", game_.GetTeamName(99));
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("CRITICAL tdrrinfo.cpp")) << log;
    EXPECT_NE(std::string::npos, log.find("\nIllegal team # 5 7")) << log;
    EXPECT_NE(std::string::npos, log.find("\nIllegal team # -1 Ghost")) << log;
    EXPECT_NE(std::string::npos, log.find("\nIllegal team # 99")) << log;
    EXPECT_EQ(120, game_.GetTeamScore(4));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(0, game_.GetTeamScore(i));
}

TEST_F(RegistryCaseRules, LockTimeOutLogsDeadlockAndGivesNeutralResults) {
    // Puts a command in the queue before the lock is taken, so that there is something to lose if
    // a timed-out call cleared it.
    a1_.QueueResend("Spring", "Senior", "R1", "1");
    // The calls below each wait for the lock until the time runs out, so a short wait keeps the
    // test quick.
    RoomInfo::SetLockWait(50);
    size_t mark = testenv::LogMark();
    {
        testenv::LockHolder holder(RoomInfo::GetMutex());
        EXPECT_EQ(nullptr, RoomInfo::FindByKey("key-a1"));
        EXPECT_EQ(nullptr, RoomInfo::GetAt(0));
        EXPECT_FALSE(RoomInfo::GetCopyAt(0).has_value());
        // Empty because the lock was not had, not because nothing is pending; the check at the end
        // finds the command still there.
        EXPECT_EQ("", a1_.TakePendingCommands());
        EXPECT_EQ("", a1_.GetStatus());
        a1_.SetStatus("lost");
        RoomInfo::Add(&stray_);
    }
    // The wait belongs to the class, not to the fixture, so it has to be put back for later tests.
    RoomInfo::SetLockWait(Registry<RoomInfo>::kDefaultWaitMs);
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("ERROR roominfo.cpp")) << log;
    EXPECT_NE(std::string::npos, log.find("\nRoomInfo deadlock")) << log;
    // Nothing changed while the lock was out of reach.
    EXPECT_EQ("", a1_.GetStatus());
    EXPECT_EQ(nullptr, RoomInfo::FindByKey("key-x"));
    EXPECT_EQ(&a1_, RoomInfo::GetAt(0));
    EXPECT_NE("", a1_.TakePendingCommands());
}

// Calls registry operations while this thread already holds the registry's mutex. They must get
// the lock again at once, as code that groups several operations under one lock depends on it.
TEST_F(RegistryCaseRules, OperationsOfOneRegistryNestOnTheSameThread) {
    MutexGuard outer(ScheduleInfo::GetMutex(), 0);
    ASSERT_EQ(0, outer.Lock(100, __FILE__, __LINE__));
    ScheduleInfo::SetLockWait(50);
    size_t mark = testenv::LogMark();
    ScheduleInfo::MarkAll();
    // Marks are set on the three entries and cleared on one, so RemoveMarked takes out 9:00 and
    // 11:00 and leaves 10:00 alone at position 0.
    at10_.SetMark(false);
    ScheduleInfo::RemoveMarked();
    ScheduleInfo::SetLockWait(Registry<ScheduleInfo>::kDefaultWaitMs);
    EXPECT_EQ(&at10_, ScheduleInfo::GetAt(0));
    EXPECT_EQ(nullptr, ScheduleInfo::GetAt(1));
    // Had the nested calls waited for the lock, they would have timed out after 50 ms and logged
    // this word.
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find("deadlock"));
}

}  // namespace

namespace {

struct Entry {
    int value;
};

// Takes records out in two ways, one by a condition and the rest by RetireAll, and then reads both
// through the old pointers. They are made with new and not deleted here, since a retired record
// has to stay readable.
TEST(RegistryRetire, RetiredRecordsLeaveTheListAndStayUsable) {
    // Process-wide, like the program's registries.
    static Registry<Entry> registry("Entry");
    auto* first = new Entry{1};
    auto* second = new Entry{2};
    ASSERT_TRUE(registry.Add(first));
    ASSERT_TRUE(registry.Add(second));
    EXPECT_TRUE(registry.TakeOut([](const Entry& e) { return e.value == 1; }));
    registry.RetireAll();
    EXPECT_EQ(nullptr, registry.GetAt(0));
    // A holder of a pointer taken before may still read it; the registry never frees it.
    EXPECT_EQ(1, first->value);
    EXPECT_EQ(2, second->value);
    // A retired record can be listed again, and comes back as the same object.
    registry.Add(second);
    EXPECT_EQ(second, registry.GetAt(0));
    // Leaves the static registry empty, so a repeated run of this test in the same process starts
    // as the first one did.
    registry.RetireAll();
}

}  // namespace
