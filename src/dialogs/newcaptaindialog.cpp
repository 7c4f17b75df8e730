/*
 * Builds one row of check boxes per seat, lets the quizmaster tick a captain and a co-captain, and
 * hands the choice to the controller. The constructor fills the rows from the model, and
 * OnCaptainCheck then keeps the ticks exclusive as boxes are clicked, so StoreChoice finds at most
 * one holder per role in a block. Nothing reaches the controller before OK or the close box runs
 * ApplyCaptain. The three widget vectors share one index, the seat number, which is also the
 * offset of a box's id from its base id.
 */
#include "dialogs/newcaptaindialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "controller/genericcontroller.h"
#include "model/genericmodel.h"
#include "utils/wxtext.h"

namespace {

// Rows of one block of check boxes: the seats of one team.
constexpr int kBlock = 5;
// Ids reach 6864 for captains and 6884 for co-captains, so 15 seats have handlers and the captain
// range ends below kCoCaptainId. More seats would need both ends moved without letting the ranges
// meet.
constexpr int kLastCaptainId = NewCaptainDialog::kCaptainId + 14;
constexpr int kLastCoCaptainId = NewCaptainDialog::kCoCaptainId + 14;

// Shared by all instances of the dialog; null until an opener is installed.
NewCaptainDialog::ChallengeOpener gChallengeOpener = nullptr;

}  // namespace

wxBEGIN_EVENT_TABLE(NewCaptainDialog, wxDialog)
    EVT_BUTTON(wxID_OK, NewCaptainDialog::ApplyCaptain)
    EVT_BUTTON(wxID_CANCEL, NewCaptainDialog::ApplyCaptain)
    EVT_BUTTON(NewCaptainDialog::kChallengeAppealFoulId, NewCaptainDialog::OnChallengeAppealFoul)
    EVT_COMMAND_RANGE(NewCaptainDialog::kCaptainId, kLastCaptainId, wxEVT_CHECKBOX,
                      NewCaptainDialog::OnCaptainCheck)
    EVT_COMMAND_RANGE(NewCaptainDialog::kCoCaptainId, kLastCoCaptainId, wxEVT_CHECKBOX,
                      NewCaptainDialog::OnCaptainCheck)
wxEND_EVENT_TABLE()

NewCaptainDialog::NewCaptainDialog(int team, wxWindow* parent, wxWindowID id, const wxString& title,
                                   const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog"), team_(team) {
    // One row per seat plus the heading row, in four columns: seat, name, C and CC. The grid fills
    // row by row, so the order of the Add calls decides the column.
    const int seats = gModel->GetSeatsPerTeam();
    auto* grid = new wxFlexGridSizer(seats + 1, 4, 0, 0);
    auto addText = [&](const wxString& text, bool expand) {
        auto* label = new wxStaticText(this, wxID_ANY, text);
        grid->Add(label, 1, (expand ? wxEXPAND : 0) | wxALL, 5);
        return label;
    };
    addText("Team Name: ", true);
    addText(ToWxLabel(gModel->GetTeamName(team)), true);
    addText("C", false);
    addText("CC", false);

    const int captain = gModel->GetCaptain(team);
    const int coCaptain = gModel->GetCoCaptain(team);
    for (int seat = 0; seat < seats; ++seat) {
        addText(wxString::Format("Quizzer # %d", seat + 1), true);
        const std::string name = gModel->GetQuizzerName(team, seat);
        nameText_.push_back(addText(ToWxLabel(name), true));
        auto* captainBox = new wxCheckBox(this, kCaptainId + seat, wxString());
        auto* coCaptainBox = new wxCheckBox(this, kCoCaptainId + seat, wxString());
        grid->Add(captainBox, 1, wxALL, 5);
        grid->Add(coCaptainBox, 1, wxALL, 5);
        // Disabling stops clicks only. A captain who is out still shows a tick from the SetValue
        // calls below, which is why StoreChoice checks IsOut again.
        if (name.empty() || gController->IsOut(team, seat)) {
            captainBox->Disable();
            coCaptainBox->Disable();
        }
        captainBox->SetValue(seat == captain);
        coCaptainBox->SetValue(seat == coCaptain);
        captainCheck_.push_back(captainBox);
        coCaptainCheck_.push_back(coCaptainBox);
    }

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "&Ok"), 1, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, kChallengeAppealFoulId, "&Challenge/&Appeal/&Foul"), 1,
                 wxALIGN_CENTRE_VERTICAL | wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 5);
    column->Add(buttons, 1, wxEXPAND | wxALL, 5);
    SetAutoLayout(true);
    SetSizer(column);
    column->Fit(this);
    column->SetSizeHints(this);
    Centre(wxBOTH);
}

NewCaptainDialog::~NewCaptainDialog() = default;

void NewCaptainDialog::SetChallengeOpener(ChallengeOpener opener) { gChallengeOpener = opener; }

void NewCaptainDialog::OnCaptainCheck(wxCommandEvent& event) {
    // The two id ranges do not overlap, so one comparison tells the role: 6852 is captain row 2,
    // 6872 is co-captain row 2.
    const bool captain = event.GetId() < kCoCaptainId;
    const int row = event.GetId() - (captain ? kCaptainId : kCoCaptainId);
    if (row < 0 || row >= static_cast<int>(nameText_.size())) return;
    std::vector<wxCheckBox*>& role = captain ? captainCheck_ : coCaptainCheck_;
    std::vector<wxCheckBox*>& other = captain ? coCaptainCheck_ : captainCheck_;
    // The toolkit has already ticked the box when this runs, so a nameless seat has to be unticked
    // by hand.
    if (nameText_[row]->GetLabel().empty()) {
        role[row]->SetValue(false);
        return;
    }
    // One quizzer holds one role, and each role has one holder within the team's block.
    other[row]->SetValue(false);
    // Integer division finds the start of the block: row 7 gives 5, so rows 5 to 9 are cleared and
    // rows 0 to 4 keep their ticks.
    const int first = kBlock * (row / kBlock);
    for (int i = first; i < first + kBlock && i < static_cast<int>(role.size()); ++i) {
        role[i]->SetValue(false);
    }
    // Set last, because the loop also cleared this row. It also means that clicking a ticked box
    // leaves it ticked; a role moves only by ticking another seat or the same seat's other role.
    // SetValue sends no check box event, so the handler does not re-enter itself.
    role[row]->SetValue(true);
}

bool NewCaptainDialog::StoreChoice() {
    int captain = -1;
    int coCaptain = -1;
    for (size_t seat = 0; seat < captainCheck_.size(); ++seat) {
        // Skips the ticks that out quizzers still show, so a captain who is out does not count as
        // a choice.
        if (gController->IsOut(team_, static_cast<int>(seat))) continue;
        if (captainCheck_[seat]->GetValue()) captain = static_cast<int>(seat);
        if (coCaptainCheck_[seat]->GetValue()) coCaptain = static_cast<int>(seat);
    }
    if (captain < 0) {
        wxMessageDialog(this, "A new captain must be selected.", "New Captain",
                        wxOK | wxICON_ERROR | wxCENTRE)
            .ShowModal();
        return false;
    }
    gController->SetCaptain(team_, captain);
    // The co-captain is optional: with none ticked, SetCoCaptain is not called.
    if (coCaptain >= 0) gController->SetCoCaptain(team_, coCaptain);
    return true;
}

void NewCaptainDialog::ApplyCaptain(wxCommandEvent& /*event*/) {
    // Also runs for wxID_CANCEL, so closing the window without a valid captain keeps the dialog
    // open as well.
    if (StoreChoice()) EndModal(wxID_OK);
}

void NewCaptainDialog::OnChallengeAppealFoul(wxCommandEvent& /*event*/) {
    // Hiding a modal dialog already ends its loop with wxID_CANCEL on some toolkits.
    Hide();
    // This dialog is the opener's parent, so it has to exist until the opener returns; it is ended
    // only afterwards.
    if (gChallengeOpener != nullptr) gChallengeOpener(this);
    if (IsModal()) EndModal(wxID_CANCEL);
}
