/*
 * Lets the user pick one team and one of its seats, then passes the pair to the controller as a
 * substitution. The two rows of toggles hold the choice themselves: the toggle handlers keep each
 * row to a single pressed button, and ApplySubstitution reads the pressed states back. Names are
 * fetched from the model whenever a team is shown, so the labels follow a swap as soon as
 * ShowQuizzers runs again. The constructor first lays the toggles out in full rows, measures them,
 * and rearranges them only if the screen is too narrow.
 */
#include "dialogs/substitutiondialog.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <string>

#include "controller/genericcontroller.h"
#include "dialogs/substitutionlayout.h"
#include "model/genericmodel.h"
#include "utils/buttonaccelerators.h"
#include "utils/displayarea.h"
#include "utils/statetoggle.h"
#include "utils/wxtext.h"

namespace {

// Ends the team range at 7009, directly below the first seat id 7010, so the two event ranges
// cannot overlap.
constexpr int kLastTeamToggleId = SubstitutionDialog::kTeamToggleId + 9;
constexpr int kLastQuizzerToggleId = SubstitutionDialog::kQuizzerToggleId + 9;
// Used both when placing a toggle and when computing its cell width; the two must agree, or the
// fitted column count would be wrong.
constexpr int kCellBorder = 5;

wxString TeamLabel(int team) {
    return wxString::Format("%d - %s", team + 1, ToWxLabel(gModel->GetTeamName(team)));
}

// Turns the seat index into a letter: seat 0 is "a", seat 3 is "d".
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
    // With three teams and five seats there are four cells: ids 7000 to 7002 are teams and 7003 is
    // a hidden filler. Vector index and id offset thus stay equal.
    for (int cell = 0; cell < cells; ++cell) {
        const bool team = cell < teams;
        auto* toggle = new StateToggle(box->GetStaticBox(), kTeamToggleId + cell,
                                       team ? TeamLabel(cell) : wxString("Empty"));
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
        // The toggle was created with the longest name, so its best size now is the width to keep.
        // Fixing it as the minimum stops the columns from shrinking when ShowQuizzers puts in
        // shorter names.
        toggle->SetMinSize(toggle->GetBestSize());
        quizzerToggle_.push_back(toggle);
    }
    grid_ = new wxFlexGridSizer(0, cells, 0, 0);
    ArrangeToggles(cells);
    box->Add(grid_, 1, wxEXPAND | wxALL, 5);
    // Setting the value sends no toggle event, so the seats of team 0 have to be filled in by the
    // explicit call that follows.
    if (!teamToggle_.empty()) teamToggle_[0]->SetValue(true);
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
    // The measuring below compares the window's outer and client sizes, so the dialog must have
    // been sized first.
    column->Fit(this);

    // Too wide for the screen (many teams, long names): the rows wrap, as few times as the
    // screen's width needs, rather than the screen cutting toggles off.
    const wxRect area = DisplayArea::Of(parent != nullptr ? parent : this);
    // What the dialog needs beside the grid: the box and borders around it, and the frame (the
    // dialog itself may already be cut to the screen).
    const int around = column->CalcMin().x - grid_->CalcMin().x + GetSize().x - GetClientSize().x;
    // A hidden filler takes no width; a seat takes its longest name's, shown or not.
    auto cellWidth = [](wxToggleButton* toggle, bool counts) {
        // The border counts on both sides: a toggle 120 pixels wide takes a cell of 130.
        return counts ? toggle->GetEffectiveMinSize().x + 2 * kCellBorder : 0;
    };
    std::vector<int> teamCells;
    std::vector<int> seatCells;
    for (wxToggleButton* toggle : teamToggle_) {
        teamCells.push_back(cellWidth(toggle, toggle->IsShown()));
    }
    for (wxToggleButton* toggle : quizzerToggle_) seatCells.push_back(cellWidth(toggle, true));
    // What surrounds the grid is subtracted first, because FitColumns compares the width of the
    // cells alone.
    const int columns =
        SubstitutionLayout::FitColumns(teamCells, seatCells, cells, area.width - around);
    if (columns != cells) ArrangeToggles(columns);
    // The dialog's smallest size is that of the grid as arranged.
    column->SetSizeHints(this);
    Centre(wxBOTH);
    // Follows Centre because centring on a parent near a screen edge could leave part of the
    // dialog outside.
    DisplayArea::KeepOn(*this);
    okButton_->SetFocus();
}

// Can be called again at any time with another column count, since it empties the grid before
// filling it.
void SubstitutionDialog::ArrangeToggles(int columns) {
    // False detaches the toggles without destroying them; the vectors still point to them and they
    // are added again below.
    grid_->Clear(false);
    grid_->SetCols(columns);
    // Each kind of toggle starts a row of its own.
    auto addRows = [this, columns](const std::vector<wxToggleButton*>& toggles) {
        for (wxToggleButton* toggle : toggles) {
            grid_->Add(toggle, 1, wxEXPAND | wxALIGN_CENTRE_VERTICAL | wxALL, kCellBorder);
        }
        const int count = static_cast<int>(toggles.size());
        // Pads the last row with empty cells. Five toggles in three columns need one spacer, as 5
        // % 3 is 2 and 6 % 3 is 0; without it the first seat would land beside the last team.
        for (int cell = count; cell % columns != 0; ++cell) grid_->AddSpacer(0);
    };
    addRows(teamToggle_);
    addRows(quizzerToggle_);
}

SubstitutionDialog::~SubstitutionDialog() = default;

// Releasing every seat matters as much as the new labels: a seat pressed for one team must not
// carry over to the next team, nor a finished substitution be repeated.
void SubstitutionDialog::ShowQuizzers(int team) {
    for (size_t seat = 0; seat < quizzerToggle_.size(); ++seat) {
        const std::string name = gModel->GetQuizzerName(team, static_cast<int>(seat));
        wxToggleButton* toggle = quizzerToggle_[seat];
        toggle->SetLabel(SeatLabel(static_cast<int>(seat), name));
        toggle->SetValue(false);
        toggle->Show(!name.empty());
    }
}

// Makes the team toggles act like radio buttons. Only real teams are looped over, so the fillers
// are not touched.
void SubstitutionDialog::OnTeamToggle(wxCommandEvent& event) {
    const int chosen = event.GetId() - kTeamToggleId;
    const int teams = gModel->GetTeamCount();
    for (int team = 0; team < teams && team < static_cast<int>(teamToggle_.size()); ++team) {
        // A key press chooses as a click does, also on the chosen team.
        teamToggle_[team]->SetValue(team == chosen);
    }
    ShowQuizzers(chosen);
    Layout();
    // Another team may show a different number of seats, so the dialog is resized, and then
    // centred and kept on the screen again.
    GetSizer()->Fit(this);
    Centre(wxBOTH);
    DisplayArea::KeepOn(*this);
    okButton_->SetFocus();
}

void SubstitutionDialog::OnQuizzerToggle(wxCommandEvent& event) {
    const int chosen = event.GetId() - kQuizzerToggleId;
    for (size_t seat = 0; seat < quizzerToggle_.size(); ++seat) {
        // Sets the chosen seat down even if the press had just released it, so pressing a seat
        // twice leaves it chosen.
        quizzerToggle_[seat]->SetValue(static_cast<int>(seat) == chosen);
    }
    okButton_->SetFocus();
}

void SubstitutionDialog::ApplySubstitution() {
    const int teams = gModel->GetTeamCount();
    // With five seats per team the substitute is in seat 4, one past the last seat that has a
    // toggle.
    const int substituteSeat = gModel->GetSeatsPerTeam() - 1;
    for (int team = 0; team < teams && team < static_cast<int>(teamToggle_.size()); ++team) {
        if (!teamToggle_[team]->GetValue()) continue;
        // Tested before the seats are looked at, so a team without a substitute gets the message
        // even when no seat is pressed.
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
        // Runs after Substitute so that it reads the swapped names. It also releases the seats, so
        // OK pressed after Apply finds none down and does not substitute a second time.
        ShowQuizzers(team);
    }
    Layout();
}

// Closes with wxID_OK even if no seat was chosen or the message was shown.
void SubstitutionDialog::OnOK(wxCommandEvent& /*event*/) {
    ApplySubstitution();
    EndModal(wxID_OK);
}

void SubstitutionDialog::OnApply(wxCommandEvent& /*event*/) { ApplySubstitution(); }

void SubstitutionDialog::OnCancel(wxCommandEvent& /*event*/) { EndModal(wxID_CANCEL); }
