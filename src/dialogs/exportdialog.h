#pragma once

// The quiz room's export and import wizard ("RallyHall Export"), opened modally by the setup
// dialog and the score-sheet dialog.
//
// A date window (Today's, Yesterday's, All, or a Date Range picked on two calendars; see
// dialogs/exportdatewindow.h) and four transfer buttons:
//   Export Quizzes: asks for a CSV file (starting in "/DefaultDir", which keeps the folder
//     chosen), asks "%s doesn't exist. Create?" for a new file, appends the events of the
//     quizzes in the window (ExportQuizzes) and says how many quizzes were copied;
//   Import Names/Schedules: asks for a file (same folder setting) and makes it the data
//     folder's name list (ImportNameListFile); a missing, unreadable or empty file leaves the
//     old list as it was;
//   Export Names/Schedules and Import Quizzes: ask for a file and log it; nothing moves.
// The "Use Imported Names" box shows "/UseImportedNames"; OK stores it ("TRUE"/"FALSE"),
// hands it to the quiz controller and saves the settings file; Cancel stores nothing.
//
// A transfer runs inside its button's handler; while one runs, every button (OK and Cancel
// too) does nothing. OK and Cancel leave the wizard busy for good. Questions and messages go
// through the prompting seam (utils/prompter.h); message boxes have no parent.
//
// Main thread only. Uses gConfig and, on OK, gController when they exist.

#include <wx/calctrl.h>
#include <wx/dialog.h>

#include <ctime>

#include "dialogs/exportdatewindow.h"

class wxButton;

class wxCheckBox;
class wxRadioButton;

class ExportDialog : public wxDialog {
  public:
    static constexpr int kExportQuizzesId = 7402;
    static constexpr int kExportNamesId = 7403;
    static constexpr int kImportQuizzesId = 7404;
    static constexpr int kImportNamesId = 7405;

    ExportDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxDEFAULT_DIALOG_STYLE);
    ~ExportDialog() override;

    // The chosen date window at this moment (64-bit seconds since 1970, from local dates).
    time_t GetStartTime() const;
    time_t GetEndTime() const;

    // The controls, for the opener's tests: radio 0..3 in the order Today's, Yesterday's,
    // All, Date Range; calendar 0 start, 1 end.
    wxRadioButton* GetDateRadio(int index) const { return dates_[index]; }
    wxCalendarCtrl* GetCalendar(int index) const { return index == 0 ? startDate_ : endDate_; }
    wxCheckBox* GetUseImportedNamesBox() const { return useImportedNames_; }
    bool IsBusy() const { return busy_; }

  private:
    ExportDateWindow::Choice GetChoice() const;
    ExportDateWindow GetWindow() const;

    void OnOK(wxCommandEvent& event);
    void OnApply(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnExportQuizzes(wxCommandEvent& event);
    void OnExportNames(wxCommandEvent& event);
    void OnImportQuizzes(wxCommandEvent& event);
    void OnImportNames(wxCommandEvent& event);
    // Export Names/Schedules and Import Quizzes: the file is chosen and logged.
    void ChooseAndLog(bool save, const char* message, const char* fileName, const char* wildcard,
                      const char* logFormat);

    wxButton* ok_ = nullptr;
    wxRadioButton* dates_[4] = {};
    wxCheckBox* useImportedNames_ = nullptr;
    wxCalendarCtrl* startDate_ = nullptr;
    wxCalendarCtrl* endDate_ = nullptr;
    bool busy_ = false;

    wxDECLARE_EVENT_TABLE();
};
