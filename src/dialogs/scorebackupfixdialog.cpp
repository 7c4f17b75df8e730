/*
 * Lets the user delete score events from a chosen question onward, as often as needed before
 * leaving. The spin control holds the question; OnRemoveQuestions passes it to gController and
 * then moves the control one question back, while OnDone only ends the dialog. The removal takes
 * effect at once, so closing the dialog undoes nothing.
 */
#include "dialogs/scorebackupfixdialog.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

#include "controller/genericcontroller.h"
#include "model/genericmodel.h"

wxBEGIN_EVENT_TABLE(ScoreBackupFixDialog, wxDialog)
    EVT_BUTTON(ScoreBackupFixDialog::kDoneId, ScoreBackupFixDialog::OnDone)
    EVT_BUTTON(ScoreBackupFixDialog::kRemoveQuestionsId, ScoreBackupFixDialog::OnRemoveQuestions)
wxEND_EVENT_TABLE()

ScoreBackupFixDialog::ScoreBackupFixDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                           const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    // At question 8 this gives 7; at question 1 the difference is 0 and is raised to 1, the
    // control's lower limit.
    const int last = std::max(1, gModel->GetCurrentQuestion() - 1);
    nextQuestionSpin = new wxSpinCtrl(this, wxID_ANY, wxString::Format("%d", last),
                                      wxDefaultPosition, wxDefaultSize, 0, 1, last, last, "Backup");

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* spinRow = new wxBoxSizer(wxHORIZONTAL);
    spinRow->Add(nextQuestionSpin, 1, wxALL, 5);
    spinRow->Add(new wxStaticText(this, wxID_ANY, "Next Question Number"), 1, wxALL, 5);
    top->Add(spinRow, 0, wxALL, 5);
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->Add(new wxButton(this, kRemoveQuestionsId, "Remove Questions"), 1, wxALL, 5);
    buttonRow->Add(new wxButton(this, kDoneId, "Done"), 1, wxALL, 5);
    top->Add(buttonRow, 0, wxALL, 5);

    // The close box cancels; it never stands for a button of the dialog.
    SetEscapeId(wxID_CANCEL);
    SetSizer(top);
    top->Fit(this);
    top->SetSizeHints(this);
    Centre(wxBOTH);
}

ScoreBackupFixDialog::~ScoreBackupFixDialog() = default;

void ScoreBackupFixDialog::OnDone(wxCommandEvent& event) { EndModal(kDoneResult); }

void ScoreBackupFixDialog::OnRemoveQuestions(wxCommandEvent& event) {
    // The busy cursor lasts until the handler returns.
    wxBusyCursor busy;
    const int question = nextQuestionSpin->GetValue();
    gController->DeleteEventsFrom(question);
    wxMessageBox(wxString::Format("All questions >= %d were deleted.", question),
                 "Fixing ScoreSheet", wxOK);
    // After removing from 7 the control offers 6; at 1 it stays at 1. The upper limit stays as the
    // constructor set it.
    nextQuestionSpin->SetValue(std::max(1, question - 1));
}
