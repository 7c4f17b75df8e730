#include "dialogs/substitutiondialog.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <string>

#include "controller/genericcontroller.h"
#include "model/genericmodel.h"
#include "utils/buttonaccelerators.h"
#include "utils/statetoggle.h"
#include "utils/wxtext.h"

namespace {

constexpr int kLastTeamToggleId = SubstitutionDialog::kTeamToggleId + 9;
constexpr int kLastQuizzerToggleId = SubstitutionDialog::kQuizzerToggleId + 9;

wxString TeamLabel(int team) {
    return wxString::Format("%d - %s", team + 1, ToWxLabel(gModel->GetTeamName(team)));
}

wxString SeatLabel(int seat, const std::string& name) {
    return wxString::Format("%c - %s", static_cast<char>('a' + seat), ToWxLabel(name));
}

}  // namespace

wxBEGIN_EVENT_TABLE(SubstitutionDialog, wxDialog)
    EVT_BUTTON(wxID_OK, SubstitutionDialog::OnOK)
    EVT_BUTTON(wxID_APPLY, SubstitutionDialog::OnApply)
    EVT_BUTTON(wxID_CANCEL, SubstitutionDialog::OnCancel)
    EVT_COMMAND_RANGE(SubstitutionDialog::kTeamToggleId, kLastTeamToggleId, wxEVT_TOGGLEBUTTON,
                      SubstitutionDialog::OnTeamToggle)
    EVT_COMMAND_RANGE(SubstitutionDialog::kQuizzerToggleId, kLastQuizzerToggleId,
                      wxEVT_TOGGLEBUTTON, SubstitutionDialog::OnQuizzerToggle)
wxEND_EVENT_TABLE()

SubstitutionDialog::SubstitutionDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                       const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog") {
    const int teams = gModel->GetTeamCount();
    const int seats = gModel->GetSeatsPerTeam();
    // The seats that can be taken out: all but the substitute's.
    const int outSeats = std::max(seats - 1, 0);
    // One cell per seat that can go out; more teams than that widen the team row.
    const int cells = std::max(outSeats, teams);

    auto* box =
        new wxStaticBoxSizer(wxVERTICAL, this, "Select the team and quizzer to be substituted:");
    auto* grid = new wxFlexGridSizer(2, cells, 0, 0);
    for (int cell = 0; cell < cells; ++cell) {
        const bool team = cell < teams;
        auto* toggle = new StateToggle(box->GetStaticBox(), kTeamToggleId + cell,
                                       team ? TeamLabel(cell) : wxString("Empty"));
        grid->Add(toggle, 1, wxEXPAND | wxALIGN_CENTRE_VERTICAL | wxALL, 5);
        if (!team) toggle->Hide();
        teamToggle_.push_back(toggle);
    }

    // Every seat toggle takes the width of the longest name it may show.
    std::string longest;
    for (int team = 0; team < teams; ++team) {
        for (int seat = 0; seat < std::min(outSeats, 4); ++seat) {
            const std::string name = gModel->GetQuizzerName(team, seat);
            if (name.size() > longest.size()) longest = name;
        }
    }
    for (int seat = 0; seat < outSeats; ++seat) {
        auto* toggle =
            new StateToggle(box->GetStaticBox(), kQuizzerToggleId + seat, SeatLabel(seat, longest));
        grid->Add(toggle, 1, wxEXPAND | wxALIGN_CENTRE_VERTICAL | wxALL, 5);
        quizzerToggle_.push_back(toggle);
    }
    for (int cell = outSeats; cell < cells; ++cell) grid->AddSpacer(0);
    box->Add(grid, 1, wxEXPAND | wxALL, 5);
    if (!teamToggle_.empty()) teamToggle_[0]->SetValue(true);
    for (int seat = 0; seat < outSeats; ++seat) {
        quizzerToggle_[seat]->SetMinSize(quizzerToggle_[seat]->GetBestSize());
    }
    ShowQuizzers(0);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    okButton_ = new wxButton(this, wxID_OK, "OK");
    buttons->Add(okButton_, 1, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 1, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_APPLY, "Apply"), 1, wxALIGN_CENTRE_VERTICAL | wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(box, 0, wxEXPAND | wxALL, 5);
    column->Add(buttons, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 5);

    InstallButtonAccelerators(this, {{'1', kTeamToggleId},
                                     {'2', kTeamToggleId + 1},
                                     {'3', kTeamToggleId + 2},
                                     {'A', kQuizzerToggleId},
                                     {'B', kQuizzerToggleId + 1},
                                     {'C', kQuizzerToggleId + 2},
                                     {'D', kQuizzerToggleId + 3},
                                     {'E', kQuizzerToggleId + 4}});

    SetAutoLayout(true);
    SetSizer(column);
    column->Fit(this);
    column->SetSizeHints(this);
    Centre(wxBOTH);
    okButton_->SetFocus();
}

SubstitutionDialog::~SubstitutionDialog() = default;

void SubstitutionDialog::ShowQuizzers(int team) {
    for (size_t seat = 0; seat < quizzerToggle_.size(); ++seat) {
        const std::string name = gModel->GetQuizzerName(team, static_cast<int>(seat));
        wxToggleButton* toggle = quizzerToggle_[seat];
        toggle->SetLabel(SeatLabel(static_cast<int>(seat), name));
        toggle->SetValue(false);
        toggle->Show(!name.empty());
    }
}

void SubstitutionDialog::OnTeamToggle(wxCommandEvent& event) {
    const int chosen = event.GetId() - kTeamToggleId;
    const int teams = gModel->GetTeamCount();
    for (int team = 0; team < teams && team < static_cast<int>(teamToggle_.size()); ++team) {
        // A key press chooses as a click does, also on the chosen team.
        teamToggle_[team]->SetValue(team == chosen);
    }
    ShowQuizzers(chosen);
    Layout();
    GetSizer()->Fit(this);
    Centre(wxBOTH);
    okButton_->SetFocus();
}

void SubstitutionDialog::OnQuizzerToggle(wxCommandEvent& event) {
    const int chosen = event.GetId() - kQuizzerToggleId;
    for (size_t seat = 0; seat < quizzerToggle_.size(); ++seat) {
        quizzerToggle_[seat]->SetValue(static_cast<int>(seat) == chosen);
    }
    okButton_->SetFocus();
}

void SubstitutionDialog::ApplySubstitution() {
    const int teams = gModel->GetTeamCount();
    const int substituteSeat = gModel->GetSeatsPerTeam() - 1;
    for (int team = 0; team < teams && team < static_cast<int>(teamToggle_.size()); ++team) {
        if (!teamToggle_[team]->GetValue()) continue;
        if (!gModel->GetQuizzerName(team, substituteSeat).empty()) {
            for (size_t seat = 0; seat < quizzerToggle_.size(); ++seat) {
                if (!quizzerToggle_[seat]->GetValue()) continue;
                gController->Substitute(team, static_cast<int>(seat));
                break;
            }
        } else {
            wxMessageDialog(this, "Not enough quizzers on this team", "Substitution",
                            wxOK | wxICON_ERROR | wxCENTRE)
                .ShowModal();
        }
        ShowQuizzers(team);
    }
    Layout();
}

void SubstitutionDialog::OnOK(wxCommandEvent& /*event*/) {
    ApplySubstitution();
    EndModal(wxID_OK);
}

void SubstitutionDialog::OnApply(wxCommandEvent& /*event*/) { ApplySubstitution(); }

void SubstitutionDialog::OnCancel(wxCommandEvent& /*event*/) { EndModal(wxID_CANCEL); }
