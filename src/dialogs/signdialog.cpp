/*
 * Collects the initials of the coaches and officials in a modal dialog and records them as
 * sign-offs in the match. The constructor fills one field per team and one per official with the
 * initials the model already holds. OnOK reads the fields back, adds an event for each to the
 * model and passes the slot it gets to the controller. Nothing reaches the model before OK, so
 * closing the box records no sign-off.
 */
#include "dialogs/signdialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>

#include "controller/genericcontroller.h"
#include "model/genericmodel.h"
#include "support/scoreevent.h"
#include "utils/wxtext.h"

wxBEGIN_EVENT_TABLE(SignDialog, wxDialog)
    EVT_BUTTON(SignDialog::kOkId, SignDialog::OnOK)
wxEND_EVENT_TABLE()

namespace {

// Bounds the team loops of the constructor and OnOK, keeping the index below kMaxTeams. A count of
// -1 gives 0, so no team rows appear.
int TeamCount() { return std::clamp(gModel->GetTeamCount(), 0, SignDialog::kMaxTeams); }

}  // namespace

SignDialog::SignDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* prompt = new wxBoxSizer(wxHORIZONTAL);
    prompt->Add(new wxStaticText(this, wxID_ANY, "Officials/Coaches: Please enter your Initials"),
                0, wxALL, 5);
    top->Add(prompt, 0, wxEXPAND | wxALL, 5);

    auto* group = new wxBoxSizer(wxVERTICAL);
    // The label and field are children of the static box, whose window destroys them; the returned
    // pointer only lets OnOK read the text.
    auto row = [this](wxStaticBoxSizer* box, const wxString& label, const std::string& initials) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, label, wxDefaultPosition,
                                   wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL),
                  0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        auto* text = new wxTextCtrl(box->GetStaticBox(), wxID_ANY, ToWx(initials));
        line->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        box->Add(line, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
        return text;
    };
    auto* teams = new wxStaticBoxSizer(wxVERTICAL, this, "Teams/Coaches");
    for (int t = 0; t < TeamCount(); ++t) {
        teamInitialsText[t] =
            row(teams, ToWxLabel(gModel->GetTeamName(t)), gModel->GetTeamInitials(t));
    }
    group->Add(teams, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* officials = new wxStaticBoxSizer(wxVERTICAL, this, "Officals");
    quizMasterText = row(officials, "Quiz Master", gModel->GetQuizMasterInitials());
    contentJudgeText = row(officials, "Content Judge", gModel->GetContentJudgeInitials());
    scoreKeeperText = row(officials, "Score Keeper", gModel->GetScoreKeeperInitials());
    group->Add(officials, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    top->Add(group, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, kOkId, "OK");
    buttons->Add(ok, 0, wxALL, 5);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    // The close box cancels; it never stands for a button of the dialog.
    SetEscapeId(wxID_CANCEL);
    SetSizer(top);
    // Fitting to the rows replaces the size passed in, so centring has to come after it.
    top->Fit(this);
    top->SetSizeHints(this);
    ok->SetFocus();
    Centre(wxBOTH);
}

SignDialog::~SignDialog() = default;

void SignDialog::OnOK(wxCommandEvent& event) {
    // An empty field is recorded too, with empty initials.
    auto signOff = [](const wxString& initials, int team) {
        const int slot = gModel->AddNamedEvent(FromWx(initials), team, 0, kEventSignOff);
        gController->RescoreAndShow(slot);
    };
    // The count is read again here and may differ from the constructor's, so a team without a
    // field is skipped.
    for (int t = 0; t < TeamCount(); ++t) {
        if (teamInitialsText[t] != nullptr) signOff(teamInitialsText[t]->GetValue(), t);
    }
    // Officials belong to no team; their reserved team numbers tell their sign-offs apart.
    signOff(quizMasterText->GetValue(), kQuizMasterTeam);
    signOff(contentJudgeText->GetValue(), kContentJudgeTeam);
    signOff(scoreKeeperText->GetValue(), kScoreKeeperTeam);
    EndModal(kOkId);
}
