/*
 * Edits the quiz's rule options: the rules method, a set of numeric limits and delays, and the
 * bonus type in practice. The numeric options are driven by the table kOptions, whose rows pair a
 * label with a getter and a setter of the model; the constructor reads through it and ApplyOptions
 * writes through it. Edits stay in the controls until OK, when ApplyOptions sends them to the
 * model, the controller and the configuration. The spin controls are matched to the table by
 * position alone.
 */
#include "dialogs/ruleoptionsdialog.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "controller/genericcontroller.h"
#include "dialogs/rulesmethodchoices.h"
#include "model/genericmodel.h"
#include "support/database.h"
#include "support/textcompare.h"
#include "utils/wxtext.h"
#include "weblib/config.h"

namespace {

constexpr int kMaxLimit = 20;
// In tenths of a second, as the labels say, so 200 allows a delay of up to 20 seconds.
constexpr int kMaxDelay = 200;

// One option: its label, its model operations and its largest value.
struct Option {
    const char* label;
    // Pointers to member functions, called on gModel with ->*, so that one loop can serve all the
    // options.
    int (GenericModel::*get)();
    void (GenericModel::*set)(int);
    int maximum;
};

// The order matters: row i belongs to the spin control at position i in the constructor's list and
// in GetSpin. Moving a row without changing both lists would store one option's value as
// another's.
const Option kOptions[] = {
    {"Quiz Out", &GenericModel::GetQuizOut, &GenericModel::SetQuizOut, kMaxLimit},
    {"Error Out", &GenericModel::GetErrorOut, &GenericModel::SetErrorOut, kMaxLimit},
    {"Foul Out", &GenericModel::GetFoulOut, &GenericModel::SetFoulOut, kMaxLimit},
    {"Team Error Deduction", &GenericModel::GetTeamDeduct, &GenericModel::SetTeamDeduct, kMaxLimit},
    {"Individual Error Deduction", &GenericModel::GetQuizzerDeduct, &GenericModel::SetQuizzerDeduct,
     kMaxLimit},
    {"Clock Start Delay\n(in tenths of seconds)", &GenericModel::GetClockDelay,
     &GenericModel::SetClockDelay, kMaxDelay},
    {"Bonus Clock Start Delay\n(in tenths of seconds)", &GenericModel::GetBonusClockDelay,
     &GenericModel::SetBonusClockDelay, kMaxDelay},
};
// Follows the table, but the two lists of spin controls do not. A new row without an entry there
// leaves a null pointer at the end, which the constructor's loop would dereference.
constexpr int kOptionCount = sizeof(kOptions) / sizeof(kOptions[0]);

// Modal to the given window, so the caller goes on only after the message is dismissed.
void SayNotAllowed(wxWindow* parent, const char* text) {
    wxMessageDialog(parent, text, "Lineup", wxOK | wxICON_ERROR | wxCENTRE).ShowModal();
}

}  // namespace

wxBEGIN_EVENT_TABLE(RuleOptionsDialog, wxDialog)
    EVT_BUTTON(wxID_OK, RuleOptionsDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, RuleOptionsDialog::OnCancel)
    EVT_COMBOBOX(RuleOptionsDialog::kRulesId, RuleOptionsDialog::OnRuleMethodSelected)
wxEND_EVENT_TABLE()

RuleOptionsDialog::RuleOptionsDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                     const wxPoint& pos, const wxSize& size, long style,
                                     const std::string& rulesMethod)
    : wxDialog(parent, id, title, pos, size, style, "dialog"), rulesMethod(rulesMethod) {
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    auto addLabel = [&](const wxString& text) {
        grid->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTRE_VERTICAL);
    };

    const RulesMethodChoices methods = GetRulesMethodChoices(gModel->GetRulesMethod());
    addLabel("Rules/Method");
    // Read-only, so the method can be picked from the list but not typed.
    rulesCombo = new wxComboBox(this, kRulesId, methods.selected, wxDefaultPosition, wxDefaultSize,
                                methods.names, wxCB_READONLY);
    grid->Add(rulesCombo, 0, wxEXPAND);

    // Holds the addresses of the members, so the loop below can create each control and store it
    // in its own field.
    wxSpinCtrl** spins[kOptionCount] = {&quizOutSpin,        &errorOutSpin,      &foulOutSpin,
                                        &teamDeductSpin,     &quizzerDeductSpin, &clockDelaySpin,
                                        &bonusClockDelaySpin};
    for (int i = 0; i < kOptionCount; ++i) {
        const Option& option = kOptions[i];
        addLabel(option.label);
        const int value = (gModel->*option.get)();
        *spins[i] = new wxSpinCtrl(this, wxID_ANY, wxString::Format("%d", value), wxDefaultPosition,
                                   wxDefaultSize, wxSP_ARROW_KEYS, 0, option.maximum, value);
        grid->Add(*spins[i], 0, wxEXPAND);
    }

    // Inside the constructor this name is the parameter, which hides the member of the same name;
    // both hold the same text. For other methods practiceBonusCombo is not created here, which
    // ApplyOptions allows for.
    if (EqualsNoCase(rulesMethod, kRulesPractice)) {
        addLabel("Select Practice Bonus Quizzer");
        wxArrayString choices;
        choices.Add(kOpposingTeams);
        choices.Add(kPracticeBonusRandomly);
        // A stored type other than the random one, an empty one included, is shown as
        // kOpposingTeams.
        const bool randomly = EqualsNoCase(gModel->GetPracticeBonusType(), kPracticeBonusRandomly);
        practiceBonusCombo = new wxComboBox(
            this, wxID_ANY, randomly ? kPracticeBonusRandomly : kOpposingTeams, wxDefaultPosition,
            wxDefaultSize, choices, wxCB_READONLY | wxCB_SORT | wxCB_DROPDOWN);
        grid->Add(practiceBonusCombo, 0, wxEXPAND);
    }

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 15);
    column->Add(buttons, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 15);
    SetSizer(column);
    column->SetSizeHints(this);
    Fit();
    Centre(wxBOTH);
}

RuleOptionsDialog::~RuleOptionsDialog() = default;

// Gives the control for a row of kOptions, or null when the index is outside the table. The
// const_cast only removes the const added by the local array; the controls themselves are not
// const.
wxSpinCtrl* RuleOptionsDialog::GetSpin(int index) const {
    const wxSpinCtrl* spins[kOptionCount] = {quizOutSpin,        errorOutSpin,      foulOutSpin,
                                             teamDeductSpin,     quizzerDeductSpin, clockDelaySpin,
                                             bonusClockDelaySpin};
    return index >= 0 && index < kOptionCount ? const_cast<wxSpinCtrl*>(spins[index]) : nullptr;
}

// Copies the controls into the model and returns true, or returns false with nothing changed when
// the quiz is past kLastOptionsQuestion. That test comes before the database bracket, so a refusal
// does not open one.
bool RuleOptionsDialog::ApplyOptions() {
    if (gModel->GetCurrentQuestion() > kLastOptionsQuestion) {
        SayNotAllowed(this, "???Not allowed after question # 20");
        return false;
    }
    // The events of one OK are one transaction; the window waits for the database only a
    // moment, and what it cannot take at once the model keeps and writes later.
    DbBracket db(__FILE__, __LINE__, kWindowDatabaseWaitMs);
    // Every value is read before any is set: a setter may rescore the quiz.
    int before[kOptionCount];
    for (int i = 0; i < kOptionCount; ++i) before[i] = (gModel->*kOptions[i].get)();
    for (int i = 0; i < kOptionCount; ++i) {
        const int value = GetSpin(i)->GetValue();
        // Only values the user changed are set. Comparing with the copy taken beforehand means
        // that a setter which alters another option does not make that one look edited.
        if (value != before[i]) (gModel->*kOptions[i].set)(value);
    }
    const std::string method = FromWx(rulesCombo->GetValue());
    // Passed on even when the method is unchanged, and after the numeric options, so the
    // controller sees their new values in the model.
    gController->SetRulesMethod(method);
    // The configuration is optional; without it the method still applies to the running quiz.
    if (gConfig != nullptr) gConfig->Set(kConfigRuleMethod, method);
    // Null unless the dialog was opened for the practice rules; the stored bonus type is then left
    // alone.
    if (practiceBonusCombo != nullptr) {
        gModel->SetPracticeBonusType(FromWx(practiceBonusCombo->GetValue()));
    }
    return true;
}

void RuleOptionsDialog::OnOK(wxCommandEvent& /*event*/) {
    ApplyOptions();
    EndModal(wxID_OK);
}

// Nothing needs undoing, because edits live only in the controls until OK.
void RuleOptionsDialog::OnCancel(wxCommandEvent& /*event*/) { EndModal(wxID_CANCEL); }

void RuleOptionsDialog::OnRuleMethodSelected(wxCommandEvent& /*event*/) {
    if (gModel->GetCurrentQuestion() > 1 && !gModel->GetRulesMethod().empty()) {
        SayNotAllowed(this, "???Not allowed after question # 1");
    }
}
