#include "support/roominfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

class RoomInfoTest : public ::testing::Test {
  protected:
    void SetUp() override { RoomInfo::Init(); }
    void TearDown() override { RoomInfo::Clear(); }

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

}  // namespace
