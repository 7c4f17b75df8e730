/*
 * Repaints a toggle button from its current value, whether a click or a program call changed it.
 */
#include "utils/statetoggle.h"

#include <wx/settings.h>

#include "utils/readablecolour.h"

StateToggle::StateToggle(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxToggleButton(parent, id, label, pos, size, style) {
    // A click changes the state without SetValue; the look follows before the handlers run.
    Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent& event) {
        ShowState();
        // Without Skip the event would stop here and other handlers of the click would not see it.
        event.Skip();
    });
}

void StateToggle::SetValue(bool state) {
    wxToggleButton::SetValue(state);
    ShowState();
}

void StateToggle::ShowState() {
    if (GetValue()) {
        SetBackgroundColour(
            ReadableOn(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT), *wxWHITE));
        SetForegroundColour(*wxWHITE);
    } else {
        // The null colour drops the colours set for the down state and restores the defaults.
        SetBackgroundColour(wxNullColour);
        SetForegroundColour(wxNullColour);
    }
    Refresh();
}
