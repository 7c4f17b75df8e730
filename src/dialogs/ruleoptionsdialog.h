#pragma once

// Changes the rules method and the rule options of the running quiz: the quiz-out, error-out
// and foul-out limits, the team and individual error deductions, the two clock start delays
// and, under the "Practice" method, how the practice bonus quizzer is chosen. The line-up
// dialog and the setup dialog open it modally ("RallyHall -- Change Quiz Options").
//
// OK applies the values (ApplyOptions) and closes the dialog whatever that answered; Cancel
// applies nothing. Past question 20 nothing is applied: the quiz's rules are settled by then.
// A changed option is recorded by the model ("OP"); the rules method is set again on every
// OK, which records an "RM" event and rescores the quiz.
//
// Main thread only. Reads and writes gModel and gController, which must exist.

#include <wx/dialog.h>

#include <string>

class wxComboBox;
class wxSpinCtrl;

class RuleOptionsDialog : public wxDialog {
  public:
    static constexpr int kRulesId = 6763;
    // The last question whose rules may still change.
    static constexpr int kLastOptionsQuestion = 20;
    static constexpr char kOpposingTeams[] = "Opposing Team(s)";

    // rulesMethod is the method of the quiz the opener sets up: the practice bonus choice is
    // shown and applied only when it is "Practice" (any case).
    RuleOptionsDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                      const wxSize& size, long style, const std::string& rulesMethod);
    ~RuleOptionsDialog() override;

    // Applies the dialog's values; false, after saying "???Not allowed after question # 20",
    // when the quiz is at question 21 or later.
    bool ApplyOptions();

    wxComboBox* GetRulesCombo() const { return rulesCombo; }
    wxComboBox* GetPracticeBonusCombo() const { return practiceBonusCombo; }
    // The seven spin controls in the order Quiz Out, Error Out, Foul Out, Team Error
    // Deduction, Individual Error Deduction, Clock Start Delay, Bonus Clock Start Delay.
    wxSpinCtrl* GetSpin(int index) const;

  private:
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnRuleMethodSelected(wxCommandEvent& event);

    wxComboBox* rulesCombo = nullptr;
    wxSpinCtrl* quizOutSpin = nullptr;
    wxSpinCtrl* errorOutSpin = nullptr;
    wxSpinCtrl* foulOutSpin = nullptr;
    wxSpinCtrl* teamDeductSpin = nullptr;
    wxSpinCtrl* quizzerDeductSpin = nullptr;
    wxSpinCtrl* clockDelaySpin = nullptr;
    wxSpinCtrl* bonusClockDelaySpin = nullptr;
    wxComboBox* practiceBonusCombo = nullptr;
    std::string rulesMethod;

    wxDECLARE_EVENT_TABLE();
};
