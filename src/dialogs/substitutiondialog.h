#pragma once

// The quizmaster takes a quizzer out of the match and brings in the team's substitute, the
// quizzer of the team's last seat. A row of team toggles ("1 - Eagles"; team 0 starts down)
// and, for the chosen team, one toggle per seat that can be taken out ("b - Bo"; seats with
// no quizzer are hidden). OK and Apply hand the choice to GenericController::Substitute,
// which records the substitution and swaps the seats (one rescoring); the toggles then show
// the names after the swap, all up. OK ends with wxID_OK (5100), Cancel with wxID_CANCEL
// (5101); Apply keeps the dialog open. A team whose last seat is empty gets "Not enough
// quizzers on this team" and nothing is recorded.
//
// Keys: 1, 2, 3 act on the team cells 7000-7002 (with fewer teams the cell is a hidden filler,
// and pressing it leaves no team chosen); a to d on the seats 7010-7013; e names seat 7014,
// which has no toggle, and does nothing. Teams 4 and 5 are chosen with the mouse.
//
// The team toggles stand in a row above the seat toggles. When that is wider than the screen
// (five teams, long names) the rows wrap as few times as the screen's width needs
// (SubstitutionLayout), and the dialog opens inside the display's client area (DisplayArea),
// so that every toggle can be reached.
//
// Openers (the room window's substitution key, the time-out dialog) pass id -1, the title
// "RallyHall Substitution", the default position and size and the standard dialog style,
// build it on their stack and show it modally. Main thread only; reads gModel and
// gController, which must exist.

#include <wx/dialog.h>

#include <vector>

class wxButton;
class wxFlexGridSizer;
class wxToggleButton;

class SubstitutionDialog : public wxDialog {
  public:
    static constexpr int kTeamToggleId = 7000;     // + team cell
    static constexpr int kQuizzerToggleId = 7010;  // + seat

    SubstitutionDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       long style = wxDEFAULT_DIALOG_STYLE);
    ~SubstitutionDialog() override;

    // Records the substitution chosen: for each team whose toggle is down, the first seat
    // whose toggle is down goes out (none down: nothing happens); a team without a substitute
    // gets the message instead. The seat toggles are relabelled afterwards, all up.
    void ApplySubstitution();

    // The controls, for the openers' tests.
    wxToggleButton* GetTeamToggle(int cell) const { return teamToggle_[cell]; }
    wxToggleButton* GetQuizzerToggle(int seat) const { return quizzerToggle_[seat]; }
    int GetQuizzerToggleCount() const { return static_cast<int>(quizzerToggle_.size()); }

  private:
    void OnOK(wxCommandEvent& event);
    void OnApply(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnTeamToggle(wxCommandEvent& event);
    void OnQuizzerToggle(wxCommandEvent& event);
    // Labels the seat toggles with team's quizzers, all up, hiding the seats without one.
    void ShowQuizzers(int team);
    // Puts the toggles into the grid in rows of the given number of cells.
    void ArrangeToggles(int columns);

    wxButton* okButton_ = nullptr;
    wxFlexGridSizer* grid_ = nullptr;
    std::vector<wxToggleButton*> teamToggle_;
    std::vector<wxToggleButton*> quizzerToggle_;

    wxDECLARE_EVENT_TABLE();
};
