#pragma once

// Shared pieces of the window tests that drive the match: a model of three teams of five seats
// with a plain seat interface, and simulated clicks.

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/window.h>

#include "interfaces/seatinterface.h"
#include "model/genericmodel.h"

namespace roomtest {

// Three teams of five seats, as the rule-set models make them; gModel and a plain
// gSeatInterface for its lifetime.
class RoomModel : public GenericModel {
  public:
    RoomModel() {
        SetTeamCount(3);
        SetSeatsPerTeam(5);
        gModel = this;
        gSeatInterface = new SeatInterface();
    }
    ~RoomModel() override {
        delete gSeatInterface;
        gSeatInterface = nullptr;
        gModel = nullptr;
    }
};

// A click on the control with that id inside window, as the quizmaster makes it: a check box
// changes its state first; the command goes to the control's handlers and up to the window's.
inline void Click(wxWindow* window, int id) {
    wxWindow* control = window->FindWindow(id);
    if (control == nullptr) return;
    if (auto* box = dynamic_cast<wxCheckBox*>(control)) {
        box->SetValue(!box->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, id);
        event.SetEventObject(box);
        event.SetInt(box->GetValue() ? 1 : 0);
        box->ProcessWindowEvent(event);
        return;
    }
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(control);
    control->ProcessWindowEvent(event);
}

}  // namespace roomtest
