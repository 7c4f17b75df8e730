/*
 * Runs the properties dialog of one building and checks how it reads and writes the two settings
 * kept under "/Bldg/", the building's name and "/notify" or "/notifyemail". Stored values are set
 * before the dialog is constructed, because it shows them from the start. ShowModal blocks until
 * the dialog ends, so the clicks are queued with CallAfter beforehand and run inside the modal
 * loop. The stored values are then read back from the tournament's properties.
 */
#include "dialogs/bldgproperties.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "dialogs/officetestsupport.h"
#include "dialogs/roomtestsupport.h"
#include "support/propitems.h"
#include "views/scriptedprompter.h"

namespace {

using roomtest::Click;

class BldgPropertiesTest : public officetest::OfficeTest {
  protected:
    PropItems& Props() { return *tournament_.Model().GetProperties(); }
};

TEST_F(BldgPropertiesTest, ShowsTheStoredSettingsAndStoresThemOnOk) {
    struct Case {
        const char* notify;  // stored; nullptr: absent
        const char* email;
        bool shownChecked;
        bool tick;  // toggle the box before OK
        const char* storedNotify;
        const char* typed;  // nullptr: leave the address as shown
        const char* storedEmail;
    };
    // "TRUE" is shown as ticked and "yes" as not ticked, and OK writes back plain "true" or
    // "false". So the last row starts unticked, is toggled once and stores "true"; its cleared
    // address is accepted although the box is on.
    const Case cases[] = {
        {nullptr, nullptr, false, false, "false", nullptr, ""},
        {"TRUE", "coord@example.org", true, false, "true", nullptr, "coord@example.org"},
        {"true", "", true, true, "false", "north.hall@example.org", "north.hall@example.org"},
        // An address is kept while the box is off.
        {"false", "a@b.c", false, false, "false", nullptr, "a@b.c"},
        {"yes", "a@b.c", false, true, "true", "", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new name per row, "Hall 1" to "Hall 5", keeps the settings of one row from showing up
        // in the next.
        const std::string building = "Hall " + std::to_string(++n);
        if (c.notify) Props().Set("/Bldg/" + building + "/notify", c.notify, true);
        if (c.email) Props().Set("/Bldg/" + building + "/notifyemail", c.email, true);
        BldgProperties dialog(building, parent_, wxID_ANY, "Bldg Properties");
        EXPECT_EQ(c.shownChecked, dialog.GetNotifyBox()->GetValue()) << building;
        EXPECT_EQ(c.email ? c.email : "", dialog.GetEmailText()->GetValue()) << building;
        // Capturing by reference works because the lambda runs within ShowModal, while the dialog
        // and the row are still alive.
        wxTheApp->CallAfter([&] {
            if (c.tick) Click(&dialog, BldgProperties::kNotifyId);
            if (c.typed) dialog.GetEmailText()->ChangeValue(c.typed);
            Click(&dialog, wxID_OK);
        });
        ASSERT_EQ(wxID_OK, dialog.ShowModal());
        EXPECT_EQ(c.storedNotify, Props().Get("/Bldg/" + building + "/notify")) << building;
        EXPECT_EQ(c.storedEmail, Props().Get("/Bldg/" + building + "/notifyemail")) << building;
    }
}

TEST_F(BldgPropertiesTest, AMalformedAddressIsRefusedAndTheDialogStaysOpen) {
    // Collects the message in a transcript, so the lambda goes on to its next click without anyone
    // answering a box.
    viewtest::ScriptedPrompter operator_;
    BldgProperties dialog("Main", parent_, wxID_ANY, "Bldg Properties");
    wxTheApp->CallAfter([&] {
        Click(&dialog, BldgProperties::kNotifyId);
        // The text begins with a well-formed address, but a line break and a second line follow,
        // and that is enough for a refusal.
        dialog.GetEmailText()->ChangeValue("coord@example.org\r\nBcc: all@example.org");
        Click(&dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsShown());
        // A refused OK stores neither setting, not even the tick, which is valid by itself.
        EXPECT_EQ("", Props().Get("/Bldg/Main/notify"));
        EXPECT_EQ("", Props().Get("/Bldg/Main/notifyemail"));
        // The same dialog must accept a corrected address; this second OK is also what ends
        // ShowModal.
        dialog.GetEmailText()->ChangeValue("coord@example.org");
        Click(&dialog, wxID_OK);
    });
    ASSERT_EQ(wxID_OK, dialog.ShowModal());
    EXPECT_EQ(std::vector<std::string>{"message Bldg Properties|Please enter an e-mail address "
                                       "of the form name@domain."},
              operator_.transcript);
    EXPECT_EQ(&dialog, operator_.parents[0]);
    EXPECT_EQ("true", Props().Get("/Bldg/Main/notify"));
    EXPECT_EQ("coord@example.org", Props().Get("/Bldg/Main/notifyemail"));
}

TEST_F(BldgPropertiesTest, CancelStoresNothing) {
    Props().Set("/Bldg/Main/notify", "true", true);
    Props().Set("/Bldg/Main/notifyemail", "coord@example.org", true);
    // Comparing all property rows also catches a setting added under some other key, which reading
    // the two known keys would not.
    const std::vector<std::string> before = PropertyRows();
    BldgProperties dialog("Main", parent_, wxID_ANY, "Bldg Properties");
    wxTheApp->CallAfter([&] {
        Click(&dialog, BldgProperties::kNotifyId);
        dialog.GetEmailText()->ChangeValue("other@example.org");
        Click(&dialog, wxID_CANCEL);
    });
    ASSERT_EQ(wxID_CANCEL, dialog.ShowModal());
    EXPECT_EQ(before, PropertyRows());
    EXPECT_EQ("true", Props().Get("/Bldg/Main/notify"));
}

}  // namespace
