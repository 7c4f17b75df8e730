#pragma once

// The officials' and coaches' initials at the end of a match. Each team's coach and the quiz
// master, content judge and score keeper type their initials; OK records each one as a
// sign-off event ("SO", at the current question, quizzer 0; team t for a coach, 97, 98 and 99
// for the officials, in that order), rescoring after each, so the initials travel with the
// match's events and come back from the rescoring the next time. Every OK writes all of them,
// changed or not, empty or not. The close box writes nothing (wxID_CANCEL); OK ends with 5100.
//
// Main thread only. Reads gModel and gController, which must exist.

#include <wx/dialog.h>

class wxTextCtrl;

class SignDialog : public wxDialog {
  public:
    static constexpr int kOkId = 5100;
    static constexpr int kMaxTeams = 5;
    // The team numbers of the officials' sign-off events.
    static constexpr int kQuizMasterTeam = 97;
    static constexpr int kContentJudgeTeam = 98;
    static constexpr int kScoreKeeperTeam = 99;

    SignDialog(wxWindow* parent, wxWindowID id, const wxString& title,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxDEFAULT_DIALOG_STYLE);
    ~SignDialog() override;

    wxTextCtrl* GetTeamText(int team) const { return teamInitialsText[team]; }
    wxTextCtrl* GetQuizMasterText() const { return quizMasterText; }
    wxTextCtrl* GetContentJudgeText() const { return contentJudgeText; }
    wxTextCtrl* GetScoreKeeperText() const { return scoreKeeperText; }

    void OnOK(wxCommandEvent& event);

  private:
    // Only the first (team count) exist.
    wxTextCtrl* teamInitialsText[kMaxTeams] = {};
    wxTextCtrl* quizMasterText = nullptr;
    wxTextCtrl* contentJudgeText = nullptr;
    wxTextCtrl* scoreKeeperText = nullptr;

    wxDECLARE_EVENT_TABLE();
};
