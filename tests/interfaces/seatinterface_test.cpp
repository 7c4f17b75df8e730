/*
 * Checks the part of a seat interface that needs no port: the table from the fifteen lines to seat
 * numbers, dropped and disabled pads, seat type, arming and posted reports. Settings are put in
 * place through a scoped config before construction, since they are read then; ScannedSeats plays
 * the scan by setting line states directly. Seat numbers run from 1 to 15 over three sets of five.
 * Dropping goes by the pad's fixed position, whereas enabling and active queries go by the seat
 * number a line currently carries.
 */
#include "interfaces/seatinterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interfaces/seattestsupport.h"
#include "testlib/testfiles.h"
#include "weblib/config.h"

namespace {

using seattest::ScopedConfig;

// A plain interface whose line states a test can set, standing in for a scan pass.
class ScannedSeats : public SeatInterface {
  public:
    void Press(int line, bool pressed) {
        lineState[line] = pressed ? line : 0;
        uint32_t mask = lineMask.load();
        lineMask = pressed ? (mask | (1u << line)) : (mask & ~(1u << line));
    }
    bool IsSeatActive(int set, int seat) override { return IsSeatActiveFromLines(set, seat); }
    // The result says whether the line carries a seat, not whether a window took the report.
    bool Post(int line, bool active) { return PostLineChange(line, active, MilliTime()); }
};

std::vector<int> LineSeats(SeatInterface& seats) {
    std::vector<int> result;
    for (int line = 1; line <= SeatInterface::kLineCount; ++line) {
        result.push_back(seats.GetLineSeat(line));
    }
    return result;
}

struct DropCase {
    const char* settings;
    std::vector<int> lineSeats;
};

TEST(SeatInterface, DroppedPadsShiftTheSeatNumbersOfTheirSet) {
    const DropCase cases[] = {
        {"", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"/DropSeat/0/1=1\n", {1, -1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"/DropSeat/0/1=0\n/dropseat/2/0=1\n/DropSeat/1/4=1\n",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -1, 11, 12, 13, 14}},
        {"/DropSeat/1/0=1\n/DropSeat/1/1=1\n/DropSeat/1/2=1\n/DropSeat/1/3=1\n/DropSeat/1/4=1\n",
         {1, 2, 3, 4, 5, -1, -1, -1, -1, -1, 11, 12, 13, 14, 15}},
        {"/DropSeat/0/0=yes\n/DropSeat/0/4= 1\n",
         {1, 2, 3, 4, -1, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const DropCase& c : cases) {
        ScopedConfig config(std::string("/SeatType=1\n") + c.settings);
        SeatInterface seats;
        EXPECT_EQ(c.lineSeats, LineSeats(seats)) << c.settings;
        for (int line = 1; line <= SeatInterface::kLineCount; ++line) {
            bool dropped = c.lineSeats[line - 1] < 0;
            EXPECT_EQ(dropped, seats.IsSeatDropped((line - 1) / 5, (line - 1) % 5))
                << c.settings << " line " << line;
        }
    }
}

TEST(SeatInterface, DroppingAtRunTimeRenumbersAndIgnoresTheLine) {
    ScopedConfig config("/SeatType=2\n");
    SeatInterface seats;
    seattest::EnableAllSeats(seats);
    EXPECT_FALSE(seats.IsLineIgnored(2));

    seats.SetDropSeat(0, 1, true);
    EXPECT_EQ(2, seats.GetLineSeat(3));
    EXPECT_TRUE(seats.IsSeatDropped(0, 1));
    EXPECT_FALSE(seats.IsSeatDropped(0, 4));
    EXPECT_TRUE(seats.IsLineIgnored(2));

    // Seat number 5 has no line any more, so disabling it changes no line.
    seats.SetSeatEnabled(0, 4, false);
    for (int line = 1; line <= 15; ++line) EXPECT_EQ(line == 2, seats.IsLineIgnored(line));

    // Enabled flags stay with the seat number while the pads are renumbered, so the earlier
    // disabling shows again once number 5 has a line.
    seats.SetDropSeat(0, 1, false);
    EXPECT_EQ(2, seats.GetLineSeat(2));
    EXPECT_TRUE(seats.IsLineIgnored(5));  // seat 5 is back on line 5, still disabled
}

TEST(SeatInterface, SeatTypeFromSettings) {
    struct Case {
        const char* settings;
        int type;
        bool logged;
    };
    const Case cases[] = {
        {"/SeatType=1\n", 1, false},  {"/SeatType=2\n", 2, false},
        {"/SeatType=3\n", 1, true},   {"", 1, true},
        {"/SeatType=two\n", 1, true},
    };
    for (const Case& c : cases) {
        ScopedConfig config(c.settings);
        // Taken before construction, because the type is read and complained about in the
        // constructor.
        size_t mark = testenv::LogMark();
        SeatInterface seats;
        EXPECT_EQ(c.type, seats.GetSeatType()) << c.settings;
        std::string log = testenv::LogSince(mark);
        EXPECT_EQ(c.logged, log.find("ERROR") != std::string::npos) << c.settings << log;
        if (std::string(c.settings) == "/SeatType=3\n") {
            EXPECT_NE(std::string::npos, log.find("Illegal seat type 3")) << log;
        }
    }
}

TEST(SeatInterface, SetSeatTypeIsSavedToTheSettingsFile) {
    ScopedConfig config("# seats\n/SeatType=1\n");
    SeatInterface seats;
    seats.SetSeatType(2);
    EXPECT_EQ(2, seats.GetSeatType());
    // Only the value changes; the comment line in the settings file survives.
    EXPECT_EQ("# seats\n/SeatType=2\n", testenv::ReadFile(config.Path()));
}

TEST(SeatInterface, PlainInterfaceArmsAndAnswersNeutrally) {
    ScopedConfig config("/SeatType=1\n");
    SeatInterface seats;
    // Cleared first so that the slow scan seen below can come only from arming.
    seats.SetSlowScan(false);
    EXPECT_TRUE(seats.SetArmed(true));
    EXPECT_TRUE(seats.IsArmed());
    EXPECT_TRUE(seats.IsSlowScan());
    // False here means disarmed, whereas after SetArmed(true) it means that a pressed pad stood in
    // the way.
    EXPECT_FALSE(seats.SetArmed(false));
    EXPECT_FALSE(seats.IsArmed());

    EXPECT_EQ(-1, seats.RequestStop(7));
    EXPECT_FALSE(seats.Diagnose());
    EXPECT_FALSE(seats.IsSeatActive(0, 0));
    EXPECT_EQ(3, seats.GetSetCount());
    EXPECT_EQ(5, seats.GetSeatsPerSet());
    EXPECT_EQ(seats.GetBogoLoops(), seats.Calibrate());
    seats.SetParameter("LptIOAddress", "632");
    seats.SetAnnounceSeats(true);
    EXPECT_TRUE(seats.GetAnnounceSeats());
}

TEST(SeatInterface, ArmingIsRefusedWhileAPadIsPressedButTheFlagIsKept) {
    ScopedConfig config("/SeatType=1\n");
    ScannedSeats seats;
    seats.SetArmed(false);
    seats.SetSlowScan(false);
    seats.Press(4, true);
    EXPECT_FALSE(seats.SetArmed(true));
    EXPECT_TRUE(seats.IsArmed());
    // A refusal leaves the scan speed alone; slow scan comes on below, once arming succeeds with
    // the pad released.
    EXPECT_FALSE(seats.IsSlowScan());

    seats.Press(4, false);
    EXPECT_TRUE(seats.SetArmed(true));
    EXPECT_TRUE(seats.IsSlowScan());
}

TEST(SeatInterface, EnablesAreRangeChecked) {
    ScopedConfig config("/SeatType=1\n");
    SeatInterface seats;
    seats.SetSeatEnabled(2, 4, true);
    EXPECT_TRUE(seats.IsSeatEnabled(2, 4));
    EXPECT_FALSE(seats.IsLineIgnored(15));

    size_t mark = testenv::LogMark();
    // A fourth seat set has no pads: ignored without a word.
    seats.SetSeatEnabled(3, 0, true);
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find("ERROR"));
    EXPECT_FALSE(seats.IsSeatEnabled(3, 0));

    // Seat numbers that would land on another set's seat or outside the tables.
    seats.SetSeatEnabled(0, 5, true);
    seats.SetSeatEnabled(-1, 0, true);
    seats.SetSeatEnabled(0, -1, true);
    seats.SetDropSeat(0, 7, true);
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("Illegal seat 0 5"));
    EXPECT_NE(std::string::npos, log.find("Illegal seat -1 0"));
    EXPECT_NE(std::string::npos, log.find("Illegal seat 0 7"));
    // Set 0, seat 5 would compute to 0 * 5 + 5, the same index as set 1, seat 0, so that neighbour
    // must have stayed disabled.
    EXPECT_FALSE(seats.IsSeatEnabled(1, 0));
    EXPECT_FALSE(seats.IsSeatEnabled(0, 5));
    EXPECT_FALSE(seats.IsSeatEnabled(-1, 4));
    EXPECT_FALSE(seats.IsSeatDropped(9, 9));
    // 0 means no such line, as distinct from -1 for a dropped pad.
    EXPECT_EQ(0, seats.GetLineSeat(0));
    EXPECT_EQ(0, seats.GetLineSeat(16));
    EXPECT_TRUE(seats.IsLineIgnored(16));
    for (int line = 1; line <= 15; ++line) EXPECT_EQ(line, seats.GetLineSeat(line));
}

TEST(SeatInterface, ActiveSeatFollowsTheLineThatCarriesIt) {
    ScopedConfig config("/SeatType=1\n/DropSeat/0/1=1\n");
    ScannedSeats seats;
    seats.Press(3, true);  // line 3 carries seat number 2: set 0, seat 1
    EXPECT_TRUE(seats.IsSeatActive(0, 1));
    EXPECT_FALSE(seats.IsSeatActive(0, 2));

    // Seat 4 of set 0 has no pad; it never reads as pressed, whatever line 1 does.
    seats.Press(1, true);
    EXPECT_TRUE(seats.IsSeatActive(0, 0));
    EXPECT_FALSE(seats.IsSeatActive(0, 4));
    EXPECT_FALSE(seats.IsSeatActive(3, 0));
    EXPECT_FALSE(seats.IsSeatActive(0, -1));
}

TEST(SeatInterface, LineChangesPostReportsOfTheMappedSeat) {
    ScopedConfig config("/SeatType=1\n/DropSeat/0/1=1\n");
    ScannedSeats seats;
    seattest::RecordingRoomView view;
    EXPECT_TRUE(seats.Post(7, true));
    EXPECT_TRUE(seats.Post(15, false));
    EXPECT_TRUE(seats.Post(3, true));
    EXPECT_FALSE(seats.Post(2, true));  // dropped pad
    std::vector<seattest::Jump> expected = {{1, 1, true}, {2, 4, false}, {0, 1, true}};
    EXPECT_EQ(expected, view.target.Jumps());
}

TEST(SeatInterface, NothingIsPostedWithoutAWindow) {
    ScopedConfig config("/SeatType=1\n");
    ScannedSeats seats;
    EXPECT_TRUE(seats.Post(1, true));
    // Created only after the post, so an empty list shows that reports aren't stored for a later
    // window.
    seattest::RecordingRoomView view;
    EXPECT_TRUE(view.target.Jumps().empty());
}

TEST(SeatInterface, ReplacingDestroysTheOldInterface) {
    ScopedConfig config("/SeatType=1\n");
    // Ownership passes with the raw pointer: the test never deletes what it hands over, and the
    // second call replaces an interface that is still in place.
    ReplaceSeatInterface(new SeatInterface);
    ASSERT_NE(nullptr, gSeatInterface);
    ReplaceSeatInterface(new SeatInterface);
    ASSERT_NE(nullptr, gSeatInterface);
    StopSeatInterface();
    EXPECT_EQ(nullptr, gSeatInterface);
}

}  // namespace
