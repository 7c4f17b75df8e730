#include "support/roominfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class RoomInfoTest : public ::testing::Test {
  protected:
    void SetUp() override { RoomInfo::Init(); }
    void TearDown() override { RoomInfo::Clear(); }

    // The registry's records in its order, by key.
    static std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (int i = 0; RoomInfo* room = RoomInfo::GetAt(i); ++i) keys.push_back(room->GetKey());
        return keys;
    }
    static RoomInfo Fresh(const std::string& key, const std::string& bldgRoom = "B") {
        return RoomInfo(key, bldgRoom, "T", "D", "R", "1", "10.0.0.1");
    }

    RoomInfo room_{"k1", "Main/101", "Spring", "Senior", "101", "1", "10.0.0.7"};
};

TEST_F(RoomInfoTest, ResendCommandIsEncodedQueuedOnceAndTakenOnce) {
    RoomInfo::Add(&room_);
    room_.QueueResend("a b&c", "Senior", "101", "3");
    room_.QueueResend("A B&C", "SENIOR", "101", "3");  // the same command in another case
    room_.QueueResend("a b&c", "Senior", "101", "4");
    const std::string first = "quizzes?cmd=Resend&tournament=a+b%26c&division=Senior&room=101";
    EXPECT_EQ(first + "&round=3\n" + first + "&round=4\n", room_.TakePendingCommands());
    EXPECT_EQ(2, gResendCount.load());
    EXPECT_EQ("", room_.TakePendingCommands());
    EXPECT_EQ(2, gResendCount.load());
}

TEST_F(RoomInfoTest, InitAgainResetsTheCounterAndKeepsTheRegistry) {
    RoomInfo::Add(&room_);
    room_.QueueResend("T", "D", "R", "1");
    room_.TakePendingCommands();
    ASSERT_EQ(1, gResendCount.load());
    RoomInfo::Init();
    EXPECT_EQ(0, gResendCount.load());
    EXPECT_EQ(&room_, RoomInfo::FindByKey("K1"));
}

TEST_F(RoomInfoTest, NewRecordStartsEmptyAndKeepsWhatItIsGiven) {
    EXPECT_EQ(0, room_.GetLastContact());
    EXPECT_EQ(0, room_.GetQuestion());
    EXPECT_EQ(0, room_.GetPendingJobs());
    EXPECT_EQ("", room_.GetStatus());
    EXPECT_EQ("", room_.GetVersion());
    EXPECT_EQ("10.0.0.7", room_.GetHost());
    EXPECT_EQ("Main/101", room_.GetBldgRoom());
    room_.SetQuestion(12);
    room_.SetLastContact(1700000000);
    room_.SetStatus("Two rooms using same unique key ");
    EXPECT_EQ(12, room_.GetQuestion());
    EXPECT_EQ(1700000000, room_.GetLastContact());
    EXPECT_EQ("Two rooms using same unique key ", room_.GetStatus());
}

TEST_F(RoomInfoTest, RecordsWithTheSameNameKeepTheirOrderOfAdding) {
    RoomInfo first{"k1", "B", "", "", "", "", ""};
    RoomInfo second{"k2", "B", "", "", "", "", ""};
    RoomInfo early{"k3", "A", "", "", "", "", ""};
    RoomInfo::Add(&first);
    RoomInfo::Add(&second);
    RoomInfo::Add(&early);
    EXPECT_EQ(&early, RoomInfo::GetAt(0));
    EXPECT_EQ(&first, RoomInfo::GetAt(1));
    EXPECT_EQ(&second, RoomInfo::GetAt(2));
}

// The HTTP thread updates a record while the window's thread copies it: every copy shows
// one whole update.
TEST_F(RoomInfoTest, CopiesTakenWhileAnotherThreadWritesAreConsistent) {
    RoomInfo::Add(&room_);
    std::atomic<bool> done{false};
    std::thread servlet([&] {
        for (int q = 1; q <= 2000; ++q) {
            MutexGuard guard(RoomInfo::GetMutex(), 0);
            ASSERT_EQ(0, guard.Lock(30000, __FILE__, __LINE__));
            room_.SetQuestion(q);
            room_.SetStatus("question " + std::to_string(q));
            room_.QueueResend("T", "D", "R", std::to_string(q));
            room_.TakePendingCommands();
        }
        done = true;
    });
    int copies = 0;
    while (!done || copies == 0) {
        std::optional<RoomInfo> copy = RoomInfo::GetCopyAt(0);
        ASSERT_TRUE(copy.has_value());
        if (copy->GetQuestion() != 0) {
            EXPECT_EQ("question " + std::to_string(copy->GetQuestion()), copy->GetStatus());
        }
        ++copies;
    }
    servlet.join();
    EXPECT_EQ(2000, room_.GetQuestion());
    EXPECT_EQ(2000, gResendCount.load());
}

// The fastest of many short batches of lookups (hits and misses), in seconds: a batch takes
// microseconds, so most batches run without the thread being put aside on a busy machine.
double LookupSeconds(int records) {
    double best = 1e9;
    for (int batch = 0; batch < 300; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        int found = 0;
        for (int i = batch * 20; i < batch * 20 + 20; ++i) {
            found += RoomInfo::FindByKey("KEY-" + std::to_string(i * 7919 % records)) != nullptr;
            found += RoomInfo::FindByKey("absent-" + std::to_string(i)) != nullptr;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(20, found);
        best = std::min(best, seconds);
    }
    return best;
}

// Every request of a room machine looks its record up by key: among 20,000 records it costs
// about what it costs among 60 (a walk over them would cost some 300 times as much).
TEST_F(RoomInfoTest, FindingARoomAmongTwentyThousandCostsAboutWhatItCostsAmongSixty) {
    std::vector<std::unique_ptr<RoomInfo>> rooms;
    auto addUpTo = [&rooms](int count) {
        while (static_cast<int>(rooms.size()) < count) {
            const int i = static_cast<int>(rooms.size());
            rooms.push_back(std::make_unique<RoomInfo>("key-" + std::to_string(i),
                                                       "Hall/" + std::to_string(100000 + i), "T",
                                                       "D", "R", "1", "h"));
            RoomInfo::Add(rooms.back().get());
        }
    };
    addUpTo(60);
    const double sixty = LookupSeconds(60);
    addUpTo(20000);
    const double many = LookupSeconds(20000);
    std::printf("40 lookups: %.1f us among 60 records, %.1f us among 20000 (%.1fx)\n", sixty * 1e6,
                many * 1e6, many / sixty);
    EXPECT_LT(many, 8 * sixty);
    EXPECT_EQ(rooms[12345].get(), RoomInfo::FindByKey("KEY-12345"));
    RoomInfo::Clear();
}

// What the machines' requests make is kept within bounds: past kMaxReportingRooms the record
// heard from the longest ago goes (a record heard from again counts as new), and is counted;
// a record added by a caller is never dropped.
TEST_F(RoomInfoTest, MachinesRecordsStayWithinTheirBoundTheLongestUnheardGoingFirst) {
    RoomInfo::Add(&room_);
    const int bound = RoomInfo::kMaxReportingRooms;
    bool added = false;
    for (int i = 0; i < bound + 30; ++i) {
        ASSERT_NE(nullptr, RoomInfo::FindOrAdd(Fresh("m" + std::to_string(i)),
                                               RoomInfo::Origin::kReport, &added));
        EXPECT_TRUE(added);
        // Machine 0 keeps reporting.
        if (i % 100 == 0) {
            ASSERT_NE(nullptr, RoomInfo::FindOrAdd(Fresh("M0"), RoomInfo::Origin::kReport, &added));
            EXPECT_FALSE(added);
        }
    }
    EXPECT_EQ(bound + 1, static_cast<int>(Keys().size()));
    EXPECT_EQ(30, RoomInfo::GetDroppedCount());
    EXPECT_EQ(&room_, RoomInfo::FindByKey("k1"));
    EXPECT_NE(nullptr, RoomInfo::FindByKey("m0"));
    for (int i = 1; i <= 30; ++i) EXPECT_EQ(nullptr, RoomInfo::FindByKey("m" + std::to_string(i)));
    EXPECT_NE(nullptr, RoomInfo::FindByKey("m31"));
    RoomInfo::Init();
    EXPECT_EQ(0, RoomInfo::GetDroppedCount());
}

// A refused request adds a record only among the few recent refusals; the machine's own
// request later makes that record the machine's, and a refusal of a known machine's key finds
// its record. Refusals that go are not machines dropped.
TEST_F(RoomInfoTest, RefusalsKeepOnlyTheRecentFewAndAMachineTakesItsRecordOver) {
    const int bound = RoomInfo::kMaxRefusedRooms;
    RoomInfo* machine = RoomInfo::FindOrAdd(Fresh("machine", "A"), RoomInfo::Origin::kReport);
    ASSERT_NE(nullptr, machine);
    for (int i = 0; i < bound + 40; ++i) {
        RoomInfo::FindOrAdd(Fresh("forged-" + std::to_string(i), "F"), RoomInfo::Origin::kRefusal);
        EXPECT_EQ(machine, RoomInfo::FindOrAdd(Fresh("MACHINE"), RoomInfo::Origin::kRefusal));
    }
    EXPECT_EQ(bound + 1, static_cast<int>(Keys().size()));
    EXPECT_EQ(nullptr, RoomInfo::FindByKey("forged-39"));
    EXPECT_NE(nullptr, RoomInfo::FindByKey("forged-40"));
    EXPECT_EQ(0, RoomInfo::GetDroppedCount());

    RoomInfo* refused = RoomInfo::FindByKey("forged-59");
    ASSERT_NE(nullptr, refused);
    EXPECT_EQ(refused, RoomInfo::FindOrAdd(Fresh("forged-59"), RoomInfo::Origin::kReport));
    // Now a machine's: the refusals that follow no longer push it out.
    for (int i = 0; i < bound + 5; ++i) {
        RoomInfo::FindOrAdd(Fresh("late-" + std::to_string(i), "L"), RoomInfo::Origin::kRefusal);
    }
    EXPECT_EQ(refused, RoomInfo::FindByKey("forged-59"));
    EXPECT_EQ(bound + 2, static_cast<int>(Keys().size()));
}

// Machines that proved themselves have records of their own kind: no flood of reports or
// refusals, of any size, pushes one out, nor does a later unproven request of the same machine
// make it unproven again; only more proven machines than the bound of their own kind do.
TEST_F(RoomInfoTest, ProvenRecordsOutlastFloodsOfOtherKindsAndKeepTheirOwnBound) {
    const int proven = 20;
    for (int i = 0; i < proven; ++i) {
        RoomInfo::FindOrAdd(Fresh("p" + std::to_string(i), "P"), RoomInfo::Origin::kProven);
    }
    RoomInfo::FindOrAdd(Fresh("P0"), RoomInfo::Origin::kReport);
    RoomInfo::FindOrAdd(Fresh("p1"), RoomInfo::Origin::kRefusal);
    for (int i = 0; i < RoomInfo::kMaxReportingRooms + 50; ++i) {
        RoomInfo::FindOrAdd(Fresh("r" + std::to_string(i), "R"), RoomInfo::Origin::kReport);
        RoomInfo::FindOrAdd(Fresh("f" + std::to_string(i), "F"), RoomInfo::Origin::kRefusal);
    }
    for (int i = 0; i < proven; ++i) {
        EXPECT_NE(nullptr, RoomInfo::FindByKey("p" + std::to_string(i))) << i;
    }
    EXPECT_EQ(proven + RoomInfo::kMaxReportingRooms + RoomInfo::kMaxRefusedRooms,
              static_cast<int>(Keys().size()));
    EXPECT_EQ(50, RoomInfo::GetDroppedCount());

    // Past their own bound the proven machines heard from the longest ago go: all but p0 and
    // p1, heard from last.
    for (int i = 0; i < RoomInfo::kMaxProvenRooms - 2; ++i) {
        RoomInfo::FindOrAdd(Fresh("q" + std::to_string(i), "Q"), RoomInfo::Origin::kProven);
    }
    EXPECT_NE(nullptr, RoomInfo::FindByKey("p0"));
    EXPECT_NE(nullptr, RoomInfo::FindByKey("p1"));
    for (int i = 2; i < proven; ++i)
        EXPECT_EQ(nullptr, RoomInfo::FindByKey("p" + std::to_string(i)));
    EXPECT_EQ(50 + proven - 2, RoomInfo::GetDroppedCount());
}

// A record with a command waiting for its machine is kept past the bound of its kind until
// the machine takes the command; from then on it is a record like the others.
TEST_F(RoomInfoTest, ARecordWithAPendingCommandStaysUntilItIsTaken) {
    RoomInfo* waiting = RoomInfo::FindOrAdd(Fresh("waiting", "W"), RoomInfo::Origin::kReport);
    RoomInfo* refused = RoomInfo::FindOrAdd(Fresh("refused", "W"), RoomInfo::Origin::kRefusal);
    ASSERT_NE(nullptr, waiting);
    ASSERT_NE(nullptr, refused);
    waiting->SetRoom("Room 9");
    refused->SetRoom("Room 9");
    RoomInfo::QueueResendForRoom("T", "D", "Room 9", "1");
    for (int i = 0; i < RoomInfo::kMaxReportingRooms + 10; ++i) {
        RoomInfo::FindOrAdd(Fresh("r" + std::to_string(i), "R"), RoomInfo::Origin::kReport);
        RoomInfo::FindOrAdd(Fresh("f" + std::to_string(i), "F"), RoomInfo::Origin::kRefusal);
    }
    EXPECT_EQ(waiting, RoomInfo::FindByKey("waiting"));
    EXPECT_EQ(refused, RoomInfo::FindByKey("refused"));
    EXPECT_EQ(2 + RoomInfo::kMaxReportingRooms + RoomInfo::kMaxRefusedRooms,
              static_cast<int>(Keys().size()));

    // Its machine pings and takes the command: the record now counts among the others.
    ASSERT_EQ(waiting, RoomInfo::FindOrAdd(Fresh("waiting"), RoomInfo::Origin::kReport));
    EXPECT_EQ("quizzes?cmd=Resend&tournament=T&division=D&room=Room+9&round=1\n",
              waiting->TakePendingCommands());
    for (int i = 0; i < RoomInfo::kMaxReportingRooms - 1; ++i) {
        RoomInfo::FindOrAdd(Fresh("s" + std::to_string(i), "S"), RoomInfo::Origin::kReport);
    }
    EXPECT_EQ(waiting, RoomInfo::FindByKey("waiting"));
    RoomInfo::FindOrAdd(Fresh("last", "S"), RoomInfo::Origin::kReport);
    EXPECT_EQ(nullptr, RoomInfo::FindByKey("waiting"));
    EXPECT_EQ(refused, RoomInfo::FindByKey("refused")) << "its command still waits";
}

// The list stays in order of the names whatever a record is renamed to, and a record found by
// its old key is found by its new one after SetKey.
TEST_F(RoomInfoTest, RenamedRecordsKeepTheOrderAndTheirKey) {
    RoomInfo a{"ka", "A", "", "", "", "", ""};
    RoomInfo c{"kc", "C", "", "", "", "", ""};
    RoomInfo::Add(&c);
    RoomInfo::Add(&a);
    RoomInfo* b = RoomInfo::FindOrAdd(Fresh("kb", "B"), RoomInfo::Origin::kReport);
    EXPECT_EQ((std::vector<std::string>{"ka", "kb", "kc"}), Keys());
    b->SetBldgRoom("D");
    EXPECT_EQ((std::vector<std::string>{"ka", "kc", "kb"}), Keys());
    a.SetBldgRoom("E");
    EXPECT_EQ((std::vector<std::string>{"kc", "kb", "ka"}), Keys());
    a.SetKey("Renamed");
    EXPECT_EQ(nullptr, RoomInfo::FindByKey("ka"));
    EXPECT_EQ(&a, RoomInfo::FindByKey("renamed"));
    // Clear destroys the registry's record and gives back the callers'.
    std::vector<RoomInfo*> given = RoomInfo::Clear();
    std::sort(given.begin(), given.end());
    std::vector<RoomInfo*> callers = {&a, &c};
    std::sort(callers.begin(), callers.end());
    EXPECT_EQ(callers, given);
    EXPECT_EQ(nullptr, RoomInfo::GetAt(0));
}

}  // namespace
