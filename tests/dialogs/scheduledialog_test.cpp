/*
 * Runs the bare schedule dialog modally and checks that it starts without child windows and that
 * both its close box and the Escape key end it with the cancel code.
 */
#include "dialogs/scheduledialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include "testlib/keypress.h"

namespace {

TEST(ScheduleDialog, AnEmptyDialogThatTheCloseBoxCancels) {
    wxFrame* parent = new wxFrame(nullptr, wxID_ANY, "office");
    {
        ScheduleDialog dialog(parent, wxID_ANY, "Schedule");
        EXPECT_EQ("Schedule", dialog.GetTitle());
        EXPECT_EQ("dialog", dialog.GetName());
        EXPECT_TRUE(dialog.GetChildren().empty());
        // Queued beforehand because ShowModal blocks; the call runs inside the modal loop.
        wxTheApp->CallAfter([&] { dialog.Close(); });
        EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    }
    parent->Destroy();
}

TEST(ScheduleDialog, EscapeClosesIt) {
    wxFrame* parent = new wxFrame(nullptr, wxID_ANY, "office");
    {
        ScheduleDialog dialog(parent, wxID_ANY, "Schedule");
        wxTheApp->CallAfter([&] { testenv::PressKey(&dialog, WXK_ESCAPE); });
        EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    }
    parent->Destroy();
}

}  // namespace
