#pragma once

// Takes the match back to an earlier question: every score event of the chosen question and of
// all later ones is marked deleted by the rule set's controller
// (GenericController::DeleteEventsFrom, which keeps the set-up events of question 1, writes the
// changed rows and rescores), so play resumes at that question and the database keeps the whole
// history. Opened from the score-sheet window's "Fix" button. The dialog stays open after a
// removal; "Done" ends it with 5100, the close box with wxID_CANCEL.
//
// The spin control offers questions 1 to Q - 1 (Q the current question when the dialog is
// built), starting at Q - 1; at question 1 that range would be empty, so it is 1 to 1.
//
// Main thread only. Reads gModel and gController, which must exist.

#include <wx/dialog.h>

class wxSpinCtrl;

class ScoreBackupFixDialog : public wxDialog {
  public:
    static constexpr int kDoneId = 7025;
    static constexpr int kRemoveQuestionsId = 7026;
    // What Done ends the dialog with.
    static constexpr int kDoneResult = 5100;

    ScoreBackupFixDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = wxDEFAULT_DIALOG_STYLE);
    ~ScoreBackupFixDialog() override;

    wxSpinCtrl* GetSpin() const { return nextQuestionSpin; }

    void OnDone(wxCommandEvent& event);
    void OnRemoveQuestions(wxCommandEvent& event);

  private:
    wxSpinCtrl* nextQuestionSpin = nullptr;

    wxDECLARE_EVENT_TABLE();
};
