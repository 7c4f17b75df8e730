/*
 * Checks that a jump report starts released, takes changes through its setters, and survives Clone
 * with every field intact, since wxWidgets delivers a clone when an event is posted.
 */
#include "interfaces/jumpreport.h"

#include <gtest/gtest.h>

#include <memory>

#include "interfaces/seateventid.h"

namespace {

TEST(JumpReport, CloneKeepsEveryField) {
    // Set 2, seat 3 and kind 1 differ from one another, so fields swapped in the copy would show
    // as well as lost ones.
    MilliTime time;
    time.seconds = 1234567890;
    time.millis = 321;
    time.timezone = -60;
    time.dstflag = 1;
    JumpReport report(2, 3, 1, time, true);
    report.SetPressed(true);
    report.SetTimestamp(99);

    std::unique_ptr<wxEvent> copy(report.Clone());
    // The type is asserted first because the static_cast below relies on the copy being a
    // JumpReport.
    ASSERT_EQ(wxEVT_JUMP_REPORT, copy->GetEventType());
    const JumpReport& clone = static_cast<const JumpReport&>(*copy);
    EXPECT_EQ(kSeatEventId, clone.GetId());
    EXPECT_EQ(99, clone.GetTimestamp());
    EXPECT_EQ(2, clone.GetSet());
    EXPECT_EQ(3, clone.GetSeat());
    EXPECT_EQ(1, clone.GetKind());
    EXPECT_TRUE(clone.IsPressed());
    EXPECT_EQ(time, clone.GetTime());
    EXPECT_TRUE(clone.IsSynthetic());
}

TEST(JumpReport, StartsReleasedWithTheWindowId) {
    JumpReport report(0, 4, 1, MilliTime(), false);
    EXPECT_FALSE(report.IsPressed());
    EXPECT_FALSE(report.IsSynthetic());
    EXPECT_EQ(kSeatEventId, report.GetId());
    report.SetSet(1);
    report.SetSeat(2);
    report.SetKind(2);
    EXPECT_EQ(1, report.GetSet());
    EXPECT_EQ(2, report.GetSeat());
    EXPECT_EQ(2, report.GetKind());
}

}  // namespace
