/*
 * Runs a time-out: the user picks the team that asked for it, the room view's countdown starts,
 * and OK records the event for that team. The pressed toggle is the only record of the choice;
 * OnTeamToggle keeps it to one permitted team and OnOK reads it back. Number keys go through
 * hidden twin toggles to OnTeamToggleAlt, which flips the visible toggle and then joins the same
 * path as a click. The clock is reached through gRoomView and skipped when that is null, and both
 * OK and Cancel end the countdown.
 */
#include "dialogs/timeoutdialog.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/tglbtn.h>

#include <utility>

#include "controller/genericcontroller.h"
#include "dialogs/scoresheetdialog.h"
#include "dialogs/substitutiondialog.h"
#include "model/genericmodel.h"
#include "model/roomview.h"
#include "support/scoreevent.h"
#include "utils/buttonaccelerators.h"
#include "utils/statetoggle.h"
#include "utils/wxtext.h"
#include "views/questionclock.h"

namespace {

constexpr int kLastTeamToggleId = TimeOutDialog::kTeamToggleId + 9;
constexpr int kLastTeamKeyToggleId = TimeOutDialog::kTeamKeyToggleId + 9;
// The countdown's value that ends it at the next step.
constexpr int kCountdownEnds = -1;

}  // namespace

wxBEGIN_EVENT_TABLE(TimeOutDialog, wxDialog)
    EVT_BUTTON(wxID_OK, TimeOutDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, TimeOutDialog::OnCancel)
    EVT_BUTTON(TimeOutDialog::kSubstitutionId, TimeOutDialog::OnSubstitution)
    EVT_BUTTON(TimeOutDialog::kScoreSheetId, TimeOutDialog::OnScoreSheet)
    EVT_COMMAND_RANGE(TimeOutDialog::kTeamToggleId, kLastTeamToggleId, wxEVT_TOGGLEBUTTON,
                      TimeOutDialog::OnTeamToggle)
    EVT_COMMAND_RANGE(TimeOutDialog::kTeamKeyToggleId, kLastTeamKeyToggleId, wxEVT_TOGGLEBUTTON,
                      TimeOutDialog::OnTeamToggleAlt)
    EVT_BUTTON(TimeOutDialog::kTimerId, TimeOutDialog::OnTimer)
wxEND_EVENT_TABLE()

TimeOutDialog::TimeOutDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                             const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog") {
    const int teams = gModel->GetTeamCount();
    auto* teamBox =
        new wxStaticBoxSizer(wxVERTICAL, this, "Select the team that requested the timeout.");
    auto* grid = new wxFlexGridSizer(2, teams > 0 ? teams : 1, 0, 0);
    for (int team = 0; team < teams; ++team) {
        const wxString label =
            wxString::Format("%d - %s", team + 1, ToWxLabel(gModel->GetTeamName(team)));
        auto* toggle = new StateToggle(teamBox->GetStaticBox(), kTeamToggleId + team, label);
        grid->Add(toggle, 1, wxEXPAND | wxALIGN_CENTRE_VERTICAL | wxALL, 5);
        teamToggle_.push_back(toggle);
        // The keys' twin: never shown, never placed.
        auto* twin = new StateToggle(this, kTeamKeyToggleId + team, label);
        // The twin has an id range of its own, so a key press arrives at a different handler from
        // a click and can flip the visible toggle first.
        twin->Hide();
        teamKeyToggle_.push_back(twin);
    }
    teamBox->Add(grid, 1, wxEXPAND | wxALL, 5);

    auto* options = new wxStaticBoxSizer(wxHORIZONTAL, this, "Options");
    for (const auto& [buttonId, label] :
         {std::pair<int, const char*>{kSubstitutionId, "&Substitution"},
          {kScoreSheetId, "S&core Sheet"},
          {kTimerId, "&Timer"}}) {
        options->Add(new wxButton(options->GetStaticBox(), buttonId, label), 1,
                     wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    }

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    okButton_ = new wxButton(this, wxID_OK, "OK");
    buttons->Add(okButton_, 1, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Ca&ncel"), 1, wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(teamBox, 1, wxEXPAND | wxALL, 5);
    column->Add(options, 1, wxEXPAND | wxALL, 5);
    column->Add(buttons, 0, wxEXPAND | wxALL, 5);

    // The letters repeat the ones marked with & in the button labels; a changed label needs its
    // key changed here too.
    InstallButtonAccelerators(this, {{'S', kSubstitutionId},
                                     {'C', kScoreSheetId},
                                     {'T', kTimerId},
                                     {'N', wxID_CANCEL},
                                     {'1', kTeamKeyToggleId},
                                     {'2', kTeamKeyToggleId + 1},
                                     {'3', kTeamKeyToggleId + 2}});

    SetAutoLayout(true);
    SetSizer(column);
    column->Fit(this);
    column->SetSizeHints(this);
    Centre(wxBOTH);
}

TimeOutDialog::~TimeOutDialog() = default;

void TimeOutDialog::SetClock(int countdown, int delay) {
    // The pointer is loaded once into a local, so the null test and the call use the same view.
    if (RoomView* view = gRoomView.load()) view->SetTimer(countdown, delay);
}

// Expects the picked toggle to have its new state already. Other toggles that are down are
// released; the picked one stays down only if the controller allows that team a time-out.
void TimeOutDialog::OnTeamToggle(wxCommandEvent& event) {
    const int picked = event.GetId() - kTeamToggleId;
    for (size_t j = 0; j < teamToggle_.size(); ++j) {
        wxToggleButton* toggle = teamToggle_[j];
        // Also covers a second press on the picked team: its toggle is already up, so it is
        // skipped, no team remains picked and the countdown ends.
        if (!toggle->GetValue()) continue;
        if (static_cast<int>(j) != picked) {
            toggle->SetValue(false);
        } else if (!gController->CanCallTimeOut(picked)) {
            wxMessageDialog(this, "No Timeouts (too many timeouts or after question 18).",
                            "Timeout", wxOK | wxCENTRE)
                .ShowModal();
            toggle->SetValue(false);
        }
    }
    // The clock follows what is left picked: a refused team leaves none, even when another
    // team was picked before.
    bool anyPicked = false;
    for (wxToggleButton* toggle : teamToggle_) anyPicked = anyPicked || toggle->GetValue();
    if (!anyPicked) {
        SetClock(kCountdownEnds, 0);
    } else if (RoomView* view = gRoomView.load()) {
        // Done before SetTimer so that the full time-out length is the last value set.
        view->CycleTimerLength(0);
        view->SetTimer(kTimeOutLength, -1);
    }
    okButton_->SetFocus();
}

void TimeOutDialog::OnTeamToggleAlt(wxCommandEvent& event) {
    const int team = event.GetId() - kTeamKeyToggleId;
    // The event range spans ten ids whatever the number of teams, so the index is checked before
    // use.
    if (team < 0 || team >= static_cast<int>(teamToggle_.size())) return;
    wxToggleButton* visible = teamToggle_[team];
    // A second press of the same key releases the team, just as a second click does.
    visible->SetValue(!visible->GetValue());
    // SetValue sends no event, so one is built with the visible toggle's id; OnTeamToggle derives
    // the team from that id.
    wxCommandEvent picked(wxEVT_TOGGLEBUTTON, kTeamToggleId + team);
    picked.SetEventObject(visible);
    picked.SetInt(visible->GetValue() ? 1 : 0);
    OnTeamToggle(picked);
}

void TimeOutDialog::OnOK(wxCommandEvent& /*event*/) {
    int team = -1;
    for (size_t j = 0; j < teamToggle_.size(); ++j) {
        if (teamToggle_[j]->GetValue()) team = static_cast<int>(j);
    }
    // The event is added first, and what AddSeatEvent returns goes to the rescoring. With no team
    // picked nothing is recorded, yet the dialog still ends with wxID_OK.
    if (team >= 0) gController->RescoreAndShow(gModel->AddSeatEvent(team, -1, kEventTimeOut));
    SetClock(kCountdownEnds, 0);
    EndModal(wxID_OK);
}

// Adds no event, but must still stop the countdown that picking a team or the timer button may
// have started.
void TimeOutDialog::OnCancel(wxCommandEvent& /*event*/) {
    SetClock(kCountdownEnds, 0);
    EndModal(wxID_CANCEL);
}

// The substitution dialog records its choice by itself, so a substitution made here stands even if
// the time-out is then cancelled.
void TimeOutDialog::OnSubstitution(wxCommandEvent& /*event*/) {
    SubstitutionDialog substitution(this, wxID_ANY, "RallyHall Substitution");
    substitution.ShowModal();
    okButton_->SetFocus();
}

void TimeOutDialog::OnScoreSheet(wxCommandEvent& /*event*/) {
    {
        // Opens at the size of this dialog's client area. The enclosing braces destroy it before
        // the focus goes back to OK.
        ScoreSheetDialog dialog(this, wxID_ANY, "RallyHall Score Sheets", wxDefaultPosition,
                                GetClientSize(),
                                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
        dialog.ShowModal();
    }
    okButton_->SetFocus();
}

void TimeOutDialog::OnTimer(wxCommandEvent& /*event*/) {
    // Steps the room window's countdown through 15, 30, 45 and 60 seconds and off.
    if (RoomView* view = gRoomView.load()) {
        // The next step is worked out from the view's current countdown, so no position in the
        // cycle is kept here.
        view->SetTimer(QuestionClock::TimeOutDialogTimer(view->GetTimerCountdown()), 0);
    }
    okButton_->SetFocus();
}
