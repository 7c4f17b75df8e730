#pragma once

// Shared pieces of the window tests that drive the match: a model of three teams of five seats
// with a plain seat interface, and simulated clicks.

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/tglbtn.h>
#include <wx/window.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "interfaces/seatinterface.h"
#include "model/genericmodel.h"
#include "support/gametables.h"
#include "support/scoreevent.h"
#include "utils/wxtext.h"

namespace roomtest {

// Three teams of five seats, as the rule-set models make them, in game 2 (a room records only
// into a game of its own, as after its first line-up); gModel and a plain gSeatInterface for
// its lifetime.
class RoomModel : public GenericModel {
  public:
    RoomModel() {
        SetTeamCount(3);
        SetSeatsPerTeam(5);
        SetTdrri(kFirstTournamentGame);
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
// or a toggle button changes its state first; the command goes to the control's handlers and up to
// the window's.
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
    if (auto* toggle = dynamic_cast<wxToggleButton*>(control)) {
        toggle->SetValue(!toggle->GetValue());
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, id);
        event.SetEventObject(toggle);
        event.SetInt(toggle->GetValue() ? 1 : 0);
        toggle->ProcessWindowEvent(event);
        return;
    }
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(control);
    control->ProcessWindowEvent(event);
}

// Names a team and its five quizzers ("" leaves a seat empty) through recorded events, as the
// line-up does.
inline void NameTeam(GenericModel& model, int team, const std::string& name,
                     std::initializer_list<const char*> quizzers) {
    model.AddNamedEvent(name, team, team, kEventTeamName);
    int seat = 0;
    for (const char* quizzer : quizzers)
        model.AddNamedEvent(quizzer, team, seat++, kEventQuizzerName);
}

// Eagles, Lions and Bears of five at question 1, recorded as a line-up is: "TN", "QN", captain
// seat 0, co-captain seat 1. The Bears' fifth seat holds lastBear ("" leaves it empty).
inline void LineUpThreeTeams(GenericModel& model, const char* lastBear = "Oz") {
    const char* teams[] = {"Eagles", "Lions", "Bears"};
    const char* names[3][5] = {{"Ann", "Bo", "Cy", "Di", "Ed"},
                               {"Fay", "Gus", "Hal", "Ivy", "Jo"},
                               {"Kit", "Lu", "Mo", "Ned", lastBear}};
    model.SetCurrentQuestion(1);
    for (int t = 0; t < 3; ++t) {
        model.AddNamedEvent(teams[t], t, t, kEventTeamName);
        for (int s = 0; s < 5; ++s) model.AddNamedEvent(names[t][s], t, s, kEventQuizzerName);
        model.AddNamedEvent(names[t][0], t, 0, kEventSetCaptain);
        model.AddNamedEvent(names[t][1], t, 1, kEventSetCoCaptain);
    }
}

// The events from slot `first` on as "<code> <team> <seat>".
inline std::vector<std::string> SeatEventsFrom(int first) {
    std::vector<std::string> found;
    for (int slot = first; slot < gModel->GetEventCount(); ++slot) {
        const ScoreEvent* event = gModel->GetEvent(slot);
        if (event == nullptr) continue;
        found.push_back(event->getEventCode() + " " + std::to_string(event->getTeam()) + " " +
                        std::to_string(event->getQuizzer()));
    }
    return found;
}

// Whether a control of the window (its children's children included) reads exactly so, as a
// person reads its label: a label's "&&" reads "&", a lone "&" marks a mnemonic and vanishes.
inline bool ShowsText(wxWindow* window, const std::string& text) {
    for (wxWindow* child : window->GetChildren()) {
        auto* control = dynamic_cast<wxControl*>(child);
        if (control != nullptr && FromWx(control->GetLabelText()) == text) return true;
        if (ShowsText(child, text)) return true;
    }
    return false;
}

// While it lives, every modal dialog is answered at once instead of shown: a message box is
// noted as "<caption>: <message>", any other dialog as "dialog <title>", with the dialog
// handed to `inspect` (when set) before the answer wxID_OK is returned.
class ModalRecorder : public wxModalDialogHook {
  public:
    explicit ModalRecorder(std::function<void(wxDialog*)> inspect = nullptr)
        : inspect_(std::move(inspect)) {
        Register();
    }
    ~ModalRecorder() override { Unregister(); }

    std::vector<std::string> seen;

  protected:
    int Enter(wxDialog* dialog) override {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            seen.push_back(FromWx(box->GetCaption()) + ": " + FromWx(box->GetMessage()));
        } else {
            seen.push_back("dialog " + FromWx(dialog->GetTitle()));
        }
        if (inspect_) inspect_(dialog);
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

  private:
    std::function<void(wxDialog*)> inspect_;
};

}  // namespace roomtest
