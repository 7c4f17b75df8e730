/*
 * Checks that a USBInterface without pads reports no line, active seat, jump or hardware status,
 * and that its calibration figure is in range and logged.
 */
#include "interfaces/usbinterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "interfaces/seattestsupport.h"
#include "testlib/testfiles.h"

namespace {

TEST(USBInterface, ReadsNoPadsAndCalibratesOnAOneSecondPause) {
    seattest::ScopedConfig config("/SeatType=1\n");
    seattest::ScopedAppInitialised started;
    seattest::RecordingRoomView view;
    // Taken before the interface is built, so the search below covers what its construction logs.
    size_t mark = testenv::LogMark();
    USBInterface seats;
    seattest::EnableAllSeats(seats);

    int figure = seats.GetBogoLoops();
    EXPECT_LE(figure, 12500);
    EXPECT_GE(figure, 10000);
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("BogoLoops " + std::to_string(figure)));
    EXPECT_TRUE(seats.SetArmed(true));
    EXPECT_EQ(0u, seats.GetLineMask());
    EXPECT_FALSE(seats.IsSeatActive(0, 0));
    EXPECT_FALSE(seats.Diagnose());
    // Leaves time for a stray event to arrive before the lists are expected empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(view.target.Jumps().empty());
    EXPECT_TRUE(view.target.HardwareStatuses().empty());
    // The thread has long ended; the object still answers.
    EXPECT_EQ(-1, seats.RequestStop(0));
    EXPECT_EQ(5, seats.GetSeatsPerSet());
}

}  // namespace
