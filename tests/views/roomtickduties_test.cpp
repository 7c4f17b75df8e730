/*
 * Checks the duties a room window performs by counting ticks: pinging the server and stopping a
 * recording. Each call of Tick counts as one tick and returns what is due, so the tests run
 * through thousands of ticks without a timer.
 */
#include "views/roomtickduties.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> PingTicks(RoomTickDuties& duties, int ticks, bool serverSide, bool useServer) {
    std::vector<int> pinged;
    // Ticks are numbered from 1 for each call, not from the creation of duties.
    for (int tick = 1; tick <= ticks; ++tick) {
        if (duties.Tick(serverSide, useServer).ping) pinged.push_back(tick);
    }
    return pinged;
}

TEST(RoomTickDuties, ARoomMachinePingsOnThe601stTickAndEvery601After) {
    RoomTickDuties duties;
    EXPECT_EQ((std::vector<int>{601, 1202, 1803}), PingTicks(duties, 1900, false, true));
}

TEST(RoomTickDuties, NoPingFromTheServerOrWithoutAServer) {
    struct Case {
        bool serverSide, useServer;
    };
    for (Case c : {Case{true, true}, Case{false, false}, Case{true, false}}) {
        // The count goes on while no ping is allowed, so after 2000 ticks one is long due and the
        // first permitted tick sends it.
        RoomTickDuties duties;
        EXPECT_TRUE(PingTicks(duties, 2000, c.serverSide, c.useServer).empty());
        // Switched to a server later, the room pings at once.
        EXPECT_EQ(std::vector<int>{1}, PingTicks(duties, 1, false, true));
    }
}

TEST(RoomTickDuties, TheRecordingStopsOnEveryTickOnceItsCountHasRunOut) {
    RoomTickDuties duties;
    EXPECT_TRUE(duties.Tick(false, false).stopRecording) << "nothing records at start";
    duties.StartRecordingCountdown();
    int firstStop = 0;
    // The loop ends at the first stop; if none came within 3100 ticks, firstStop would stay 0 and
    // fail the check below.
    for (int tick = 1; tick <= 3100 && firstStop == 0; ++tick) {
        if (duties.Tick(false, false).stopRecording) firstStop = tick;
    }
    EXPECT_EQ(RoomTickDuties::kRecordingTicks + 1, firstStop);
    for (int tick = 0; tick < 10; ++tick) EXPECT_TRUE(duties.Tick(false, false).stopRecording);
}

}  // namespace
