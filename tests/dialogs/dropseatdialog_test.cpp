/*
 * Drives the seat dialog's check lists and buttons and compares the results in two places: the
 * settings file, as exact text, and gSeatInterface, which has to follow the file without a
 * restart. Ticks in the lists count for nothing until Apply or OK is clicked, and Cancel discards
 * them. The tests that need the dialog to end queue their clicks first and then enter ShowModal.
 */
#include "dialogs/dropseatdialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checklst.h>
#include <wx/frame.h>

#include <string>

#include "dialogs/roomtestsupport.h"
#include "interfaces/seatinterface.h"
#include "testlib/scopedsettings.h"
#include "testlib/screenshot.h"
#include "weblib/config.h"

namespace {

using roomtest::Click;

// The settings file after an Apply: the seat that was dropped before keeps its line, the other
// fourteen keys follow in set and seat order; one seat is dropped (or none for -1).
std::string SettingsWithDrops(int droppedSet, int droppedSeat) {
    // Set and seat count from 0 here. For SettingsWithDrops(1, 1) the first line is seat 3 of set
    // 0 with the value 0, and the only 1 is at set 1, seat 1. With -1 no pair matches, so all
    // fifteen values are 0.
    auto line = [&](int set, int seat) {
        return DropSeatKey(set, seat) + "=" +
               (set == droppedSet && seat == droppedSeat ? "1" : "0") + "\n";
    };
    std::string lines = "[RallyHall]\n/SeatType=1\n" + line(0, 3);
    for (int set = 0; set < 3; ++set) {
        for (int seat = 0; seat < 5; ++seat) {
            // This seat already has its line at the top, because rewriting an existing key keeps
            // its place in the file.
            if (set != 0 || seat != 3) lines += line(set, seat);
        }
    }
    return lines;
}

class DropSeatDialogTest : public testing::Test {
  protected:
    void SetUp() override { parent_ = new wxFrame(nullptr, wxID_ANY, "setup"); }
    // Destroy is the wxWidgets way to delete a top-level window. The dialogs are locals of the
    // test bodies, so they are gone before their parent is.
    void TearDown() override { parent_->Destroy(); }

    // Seat 4 of the first set was dropped earlier.
    testenv::ScopedConfig settings_{"[RallyHall]\n/SeatType=1\n/DropSeat/0/3=1\n"};
    roomtest::RoomModel model_;
    wxFrame* parent_ = nullptr;
};

TEST_F(DropSeatDialogTest, OneListPerSeatSetWithTheDroppedSeatsChecked) {
    DropSeatDialog dialog(1, parent_, wxID_ANY, "Drop/Add a Quiz Seat", wxDefaultPosition,
                          wxSize(400, 400));
    EXPECT_EQ("dialog", dialog.GetName());
    for (int set = 0; set < 3; ++set) {
        wxCheckListBox* list = dialog.GetSeatList(set);
        // Fatal, because the next lines dereference the list.
        ASSERT_NE(nullptr, list) << set;
        ASSERT_EQ(5u, list->GetCount());
        for (int seat = 0; seat < 5; ++seat) {
            EXPECT_EQ(std::to_string(seat + 1), std::string(list->GetString(seat).utf8_str()));
            EXPECT_EQ(set == 0 && seat == 3, list->IsChecked(seat)) << set << "/" << seat;
        }
    }
    EXPECT_EQ(nullptr, dialog.GetSeatList(3));
    EXPECT_FALSE(testenv::SaveScreenshot(&dialog, "dropseatdialog").empty());
}

TEST_F(DropSeatDialogTest, ApplyWritesEveryKeyAndRenumbersTheSet) {
    DropSeatDialog dialog(1, parent_, wxID_ANY, "Drop/Add a Quiz Seat");
    dialog.GetSeatList(0)->Check(3, false);
    dialog.GetSeatList(1)->Check(1, true);
    // The dialog is not being shown modally here, so Apply must store and renumber in its click
    // handler, not when the dialog closes.
    Click(&dialog, wxID_APPLY);
    EXPECT_EQ(SettingsWithDrops(1, 1), settings_.Text());
    EXPECT_FALSE(gSeatInterface->IsSeatDropped(0, 3));
    EXPECT_TRUE(gSeatInterface->IsSeatDropped(1, 1));
    // The second set's remaining pads take its seat numbers 6 to 9 in order.
    const int lineSeats[] = {6, -1, 7, 8, 9};
    for (int position = 0; position < 5; ++position) {
        EXPECT_EQ(lineSeats[position], gSeatInterface->GetLineSeat(6 + position)) << position;
    }

    // OK stores the pad again, and ends the dialog.
    wxTheApp->CallAfter([&] {
        dialog.GetSeatList(1)->Check(1, false);
        Click(&dialog, wxID_OK);
    });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    EXPECT_EQ(SettingsWithDrops(-1, -1), settings_.Text());
    EXPECT_FALSE(gSeatInterface->IsSeatDropped(1, 1));
}

TEST_F(DropSeatDialogTest, CancelStoresNothing) {
    const std::string before = settings_.Text();
    DropSeatDialog dialog(1, parent_, wxID_ANY, "Drop/Add a Quiz Seat");
    wxTheApp->CallAfter([&] {
        dialog.GetSeatList(2)->Check(4, true);
        Click(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    // The whole file is compared, so even writing the unchanged keys out in full would fail here:
    // the file starts with a single drop key, not fifteen.
    EXPECT_EQ(before, settings_.Text());
    EXPECT_FALSE(gSeatInterface->IsSeatDropped(2, 4));
    EXPECT_TRUE(gSeatInterface->IsSeatDropped(0, 3));
}

}  // namespace
