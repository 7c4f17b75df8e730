/*
 * Checks how room records become the rows of the rooms page. RoomsPageRowOf turns one RoomInfo and
 * a given time into cells and a red flag, or returns false for a room to be left out, and
 * RoomsPageRows does the same for the shared room registry. The time is passed in, so the limits
 * on a room's silence can be tested to the second. Tests that use the registry must empty it
 * again, because it outlives them.
 */
#include "views/roomspage.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "support/roominfo.h"
#include "testlib/scopedtimezone.h"

namespace {

constexpr int64_t kNow = 1300003600;

std::unique_ptr<RoomInfo> MakeRoom(const std::string& bldgRoom, int64_t silentFor, int question,
                                   const std::string& status = "") {
    // The key is built from the room's name, so rooms with different names never share one.
    // Check-in is fixed at an hour before kNow, while the last contact moves with silentFor, given
    // in seconds.
    auto room = std::make_unique<RoomInfo>("key-" + bldgRoom, bldgRoom, "Spring", "Senior",
                                           "Room 7", "2", "10.0.0.7");
    room->SetLastContact(kNow - silentFor);
    room->SetCheckInTime(1300000000);
    room->SetQuestion(question);
    room->SetStatus(status);
    room->SetPendingJobs(3);
    room->SetVersion("4.2 L56");
    return room;
}

// Both limits are exclusive: a room is late from 301 s of silence and hidden from 7201 s. The late
// mark also needs a question of 20 or lower, and a status of the room's own replaces it. Hiding
// looks at the silence alone, so neither status nor question keeps a room listed.
TEST(RoomsPage, LateAndHiddenRulesAndRedRows) {
    struct Case {
        const char* what;
        int64_t silentFor;
        int question;
        std::string status;
        bool listed;
        std::string shown;
    } cases[] = {
        {"silent exactly 300 s", 300, 12, "", true, ""},
        {"silent 301 s mid-quiz", 301, 12, "", true, kRoomLateText},
        {"question 20 still counts", 301, 20, "", true, kRoomLateText},
        {"question 21 is never late", 301, 21, "", true, ""},
        {"finished long ago", 7000, 22, "", true, ""},
        {"its own status wins", 10, 3, "Bad check value", true, "Bad check value"},
        {"a status over the late mark", 4000, 3, "Bad check value", true, "Bad check value"},
        {"silent exactly 7200 s", 7200, 3, "", true, kRoomLateText},
        {"silent 7201 s is hidden", 7201, 3, "", false, ""},
        {"hidden whatever its status", 9000, 3, "Bad check value", false, ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RoomInfo> room = MakeRoom("North 7", c.silentFor, c.question, c.status);
        RoomsPageRow row;
        ASSERT_EQ(c.listed, RoomsPageRowOf(*room, kNow, row)) << c.what;
        if (!c.listed) continue;
        EXPECT_EQ(c.shown, row.cells[10]) << c.what;
        EXPECT_EQ(!c.shown.empty(), row.red) << c.what;
        // The late text belongs to the row only. Were it written into the record, it would pass
        // for the room's own status on the next redraw and stay after the room reported again.
        EXPECT_EQ(c.status, room->GetStatus()) << c.what << ": the record is not changed";
    }
}

TEST(RoomsPage, AWaitingCommandIsShownUntilTheRoomTakesIt) {
    struct Case {
        const char* what;
        int64_t silentFor;
        std::string status;
        std::string shown;
        bool red;
    } cases[] = {
        {"a quiet room", 10, "", kRoomResendWaitingText, false},
        {"after the room's own status", 10, "Bad check value",
         std::string("Bad check value; ") + kRoomResendWaitingText, true},
        {"after the late mark", 400, "", std::string(kRoomLateText) + "; " + kRoomResendWaitingText,
         true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RoomInfo> room = MakeRoom("North 7", c.silentFor, 12, c.status);
        room->QueueResend("Spring", "Senior", "Room 7", "2");
        // A second waiting command does not repeat the text in the cell.
        room->QueueResend("Spring", "Senior", "Room 7", "3");
        RoomsPageRow row;
        ASSERT_TRUE(RoomsPageRowOf(*room, kNow, row)) << c.what;
        EXPECT_EQ(c.shown, row.cells[10]) << c.what;
        EXPECT_EQ(c.red, row.red) << c.what;
        room->TakePendingCommands();
        ASSERT_TRUE(RoomsPageRowOf(*room, kNow, row)) << c.what;
        // Only the waiting text must go. The room's own status or the late mark may still fill the
        // cell, so the test searches it instead of expecting it empty.
        EXPECT_EQ(std::string::npos, row.cells[10].find(kRoomResendWaitingText)) << c.what;
    }
}

TEST(RoomsPage, RowHoldsTheRoomsFieldsInColumnOrder) {
    // The check-in time is shown as local time, so the zone is fixed to make 1300000000 read 07:06
    // on any machine.
    testenv::ScopedTimeZone zone("UTC");
    std::unique_ptr<RoomInfo> room = MakeRoom("North 7", 5, 14);
    RoomsPageRow row;
    ASSERT_TRUE(RoomsPageRowOf(*room, kNow, row));
    EXPECT_EQ((std::array<std::string, kRoomsPageColumns>{"North 7", "07:06", "Spring", "Senior",
                                                          "Room 7", "2", "14", "10.0.0.7",
                                                          "4.2 L56", "3", ""}),
              row.cells);
    EXPECT_EQ("Status/Error", std::string(RoomsPageLabels()[10]));
    EXPECT_EQ("Bldg/Room", std::string(RoomsPageLabels()[0]));
    EXPECT_EQ("", CheckInText(LLONG_MAX)) << "outside the calendar";
}

TEST(RoomsPage, RowsFollowTheRegistryAndSkipHiddenRooms) {
    std::vector<std::unique_ptr<RoomInfo>> rooms;
    rooms.push_back(MakeRoom("b-wing 1", 10, 5));
    rooms.push_back(MakeRoom("North 2", 8000, 5));
    rooms.push_back(MakeRoom("North 1", 10, 5));
    rooms.push_back(MakeRoom("East 3", 400, 5));
    // The registry is given plain pointers while the vector keeps ownership, so Clear has to run
    // before the vector is destroyed.
    for (auto& room : rooms) RoomInfo::Add(room.get());
    std::vector<std::string> shown;
    for (const RoomsPageRow& row : RoomsPageRows(kNow)) shown.push_back(row.cells[0]);
    RoomInfo::Clear();
    // Rooms come out by name and not in the order they were added, with capitals before small
    // letters, so "b-wing 1" is last. North 2, silent for 8000 s, is left out, while East 3 at 400
    // s is only late and stays.
    EXPECT_EQ((std::vector<std::string>{"East 3", "North 1", "b-wing 1"}), shown);
    EXPECT_TRUE(RoomsPageRows(kNow).empty());
}

}  // namespace
