#include "utils/closeonescape.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>

#include "testlib/keypress.h"

namespace {

// Escape in a modal dialog: without a Cancel button the dialog ends as its close box ends it;
// with one, the toolkit clicks that button; other keys change nothing.
TEST(CloseOnEscape, EscapeEndsADialogWithoutACancelButton) {
    struct Case {
        const char* what;
        bool cancelButton;
        int key;
        int result;
    } cases[] = {
        {"no button", false, WXK_ESCAPE, wxID_CANCEL},
        {"a Cancel button", true, WXK_ESCAPE, wxID_CANCEL},
        {"another key", false, WXK_F2, wxID_OK},
    };
    for (const Case& c : cases) {
        wxDialog dialog(nullptr, wxID_ANY, "Statistics");
        bool clicked = false;
        if (c.cancelButton) {
            auto* cancel = new wxButton(&dialog, wxID_CANCEL, "Cancel");
            cancel->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
                clicked = true;
                event.Skip();
            });
        }
        CloseOnEscape(dialog);
        wxTheApp->CallAfter([&] {
            testenv::PressKey(&dialog, c.key);
            if (dialog.IsModal()) dialog.EndModal(wxID_OK);
        });
        EXPECT_EQ(c.result, dialog.ShowModal()) << c.what;
        EXPECT_EQ(c.cancelButton, clicked) << c.what;
    }
}

}  // namespace
