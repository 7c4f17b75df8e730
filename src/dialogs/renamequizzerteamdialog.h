#pragma once

// Asks for the new name of a team, or of a quizzer of a team, picked on a standings page of the
// tournament window. It only collects the names; the opener applies the rename.
//
// The mode is the page number the opener shows: 21 and 22 (individual standings) rename a
// quizzer: "Old Quizzer Name: %s", "Team Name: %s" and "New Quizzer Name: " with an editable
// list of the team's imported quizzer names; the team list is hidden, so the new team name is
// the old one. Every other mode (10 team standings, and 24 team results by round, whose rows
// are teams) renames a team: "Old Team Name: %s" and "New Team Name: " with an editable list
// of the known team names; the quizzer list is hidden and starts with the quizzer name given.
// Changing the team text refills the quizzer list with that team's names and keeps the
// quizzer text only when it is one of them (any case).
//
// Main thread only. Reads the name lists of gModel, which must exist.

#include <wx/dialog.h>

#include <string>

class wxComboBox;

class RenameQuizzerTeamDialog : public wxDialog {
  public:
    static constexpr int kTeamNameId = 6886;

    RenameQuizzerTeamDialog(wxWindow* parent, wxWindowID id, int mode, const wxString& title,
                            const std::string& teamName, const std::string& quizzerName);
    ~RenameQuizzerTeamDialog() override;

    // True in the modes that rename a quizzer (21, 22).
    static bool IsQuizzerMode(int mode);

    std::string GetNewTeamName() const;
    std::string GetNewQuizzerName() const;

    wxComboBox* GetTeamCombo() const { return team_; }
    wxComboBox* GetQuizzerCombo() const { return quizzer_; }

  private:
    void OnTeamNameChanged(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    wxComboBox* quizzer_ = nullptr;
    wxComboBox* team_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
