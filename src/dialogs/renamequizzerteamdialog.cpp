/*
 * Collects a new team or quizzer name in one dialog that serves both kinds of rename. Both combo
 * boxes are built in either mode and the one not needed is hidden, so both getters work whatever
 * the mode. A change of the team text refills the quizzer list from the model. OK only ends the
 * dialog; the opener reads the names through the getters while the dialog object still exists.
 */
#include "dialogs/renamequizzerteamdialog.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <vector>

#include "model/genericmodel.h"
#include "model/tournamentofficeview.h"
#include "support/textcompare.h"
#include "utils/wxtext.h"

wxBEGIN_EVENT_TABLE(RenameQuizzerTeamDialog, wxDialog)
    EVT_TEXT(RenameQuizzerTeamDialog::kTeamNameId, RenameQuizzerTeamDialog::OnTeamNameChanged)
    EVT_COMBOBOX(RenameQuizzerTeamDialog::kTeamNameId, RenameQuizzerTeamDialog::OnTeamNameChanged)
    EVT_BUTTON(wxID_OK, RenameQuizzerTeamDialog::OnOK)
wxEND_EVENT_TABLE()

namespace {

constexpr int kBorder = 5;

// Keeps the order of the names given.
wxArrayString ToItems(const std::vector<std::string>& names) {
    wxArrayString items;
    for (const std::string& name : names) items.Add(ToWx(name));
    return items;
}

}  // namespace

// Decides which half of the dialog is shown; a mode not listed here counts as a team rename.
bool RenameQuizzerTeamDialog::IsQuizzerMode(int mode) {
    return mode == kPageIndividualStandings || mode == kPageIndividualStandingsByRound;
}

RenameQuizzerTeamDialog::RenameQuizzerTeamDialog(wxWindow* parent, wxWindowID id, int mode,
                                                 const wxString& title, const std::string& teamName,
                                                 const std::string& quizzerName)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog") {
    const bool quizzerMode = IsQuizzerMode(mode);
    // In quizzer mode the team is only context and not the thing renamed, so its label drops the
    // "Old".
    const char* teamLine = quizzerMode ? "Team Name: %s" : "Old Team Name: %s";
    auto* oldQuizzer = new wxStaticText(
        this, wxID_ANY, wxString::Format("Old Quizzer Name: %s", ToWxLabel(quizzerName)));
    auto* team = new wxStaticText(this, wxID_ANY, wxString::Format(teamLine, ToWxLabel(teamName)));
    auto* newQuizzer = new wxStaticText(this, wxID_ANY, "New Quizzer Name: ");
    // Starts with the old name as its text, so pressing OK without an edit returns that name
    // unchanged. The list offers names, but others can be typed.
    quizzer_ =
        new wxComboBox(this, wxID_ANY, ToWx(quizzerName), wxDefaultPosition, wxDefaultSize,
                       ToItems(gModel->GetNameListQuizzers(teamName)), wxCB_DROPDOWN | wxCB_SORT);
    auto* newTeam = new wxStaticText(this, wxID_ANY, "New Team Name: ");
    // Built before its handler may run: the quizzer list exists by now.
    team_ = new wxComboBox(this, kTeamNameId, ToWx(teamName), wxDefaultPosition, wxDefaultSize,
                           ToItems(gModel->GetTeamNameList()), wxCB_DROPDOWN | wxCB_SORT);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    buttons->Add(ok, 0, wxALL, kBorder);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, kBorder);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(oldQuizzer, 0, wxALL, kBorder);
    column->Add(team, 0, wxALL, kBorder);
    column->Add(newQuizzer, 0, wxALL, kBorder);
    column->Add(quizzer_, 0, wxALL | wxEXPAND, kBorder);
    column->Add(newTeam, 0, wxALL, kBorder);
    column->Add(team_, 0, wxALL | wxEXPAND, kBorder);
    column->Add(buttons, 0, wxALL | wxALIGN_CENTRE_HORIZONTAL, kBorder);
    // Hidden before Fit, so that the sizer leaves no room for the unused rows. The hidden combo
    // box keeps the name it was built with, and its getter returns that.
    if (quizzerMode) {
        column->Show(newTeam, false);
        column->Show(team_, false);
    } else {
        column->Show(oldQuizzer, false);
        column->Show(newQuizzer, false);
        column->Show(quizzer_, false);
    }
    SetSizer(column);
    column->Fit(this);
    ok->SetFocus();
    Centre(wxBOTH);
}

RenameQuizzerTeamDialog::~RenameQuizzerTeamDialog() = default;

std::string RenameQuizzerTeamDialog::GetNewTeamName() const { return FromWx(team_->GetValue()); }

std::string RenameQuizzerTeamDialog::GetNewQuizzerName() const {
    return FromWx(quizzer_->GetValue());
}

// Runs for typed text as well as for a pick from the list, so the quizzer list is looked up again
// with each edit of the team name.
void RenameQuizzerTeamDialog::OnTeamNameChanged(wxCommandEvent& /*event*/) {
    // A text event may arrive while team_ is still being constructed. The member is null until
    // then, and the handler leaves the lists as they are.
    if (quizzer_ == nullptr || team_ == nullptr) return;
    std::vector<std::string> names = gModel->GetNameListQuizzers(FromWx(team_->GetValue()));
    std::sort(names.begin(), names.end());
    // Read before Clear, which can empty the text along with the list.
    const std::string current = GetNewQuizzerName();
    quizzer_->Clear();
    quizzer_->Append(ToItems(names));
    bool known = false;
    // Case is ignored, so "ann" is kept when the team has "Ann", and it stays as typed rather than
    // taking the list's spelling.
    for (const std::string& name : names) known = known || EqualsNoCase(name, current);
    // ChangeValue sets the text without sending a text event. A quizzer who is not in the new
    // team's list is blanked.
    quizzer_->ChangeValue(known ? ToWx(current) : wxString());
}

void RenameQuizzerTeamDialog::OnOK(wxCommandEvent& /*event*/) { EndModal(wxID_OK); }
