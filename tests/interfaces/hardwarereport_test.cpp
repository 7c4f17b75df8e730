/*
 * Checks that a hardware report carries its status and the seat event id under an event type of
 * its own, and that a clone, the copy wxWidgets delivers when an event is posted, keeps all three.
 */
#include "interfaces/hardwarereport.h"

#include <gtest/gtest.h>

#include <memory>

#include "interfaces/jumpreport.h"
#include "interfaces/seateventid.h"

namespace {

TEST(HardwareReport, CarriesStatusIdAndItsOwnEventType) {
    HardwareReport report(HardwareReport::kFound);
    EXPECT_EQ(2, report.GetStatus());
    EXPECT_EQ(kSeatEventId, report.GetId());
    EXPECT_EQ(wxEVT_HARDWARE_REPORT, report.GetEventType());
    EXPECT_NE(wxEVT_JUMP_REPORT, report.GetEventType());

    std::unique_ptr<wxEvent> copy(report.Clone());
    EXPECT_EQ(wxEVT_HARDWARE_REPORT, copy->GetEventType());
    EXPECT_EQ(kSeatEventId, copy->GetId());
    EXPECT_EQ(2, static_cast<HardwareReport&>(*copy).GetStatus());
}

}  // namespace
