#pragma once

// The dialog behind the schedule entries' "Add", "Modify" and "Delete" commands of the
// tournament window: an empty modal dialog, titled "Schedule", that changes nothing. The
// schedule changes only through the schedule files. It has no OK button; the close box and
// Escape end it with wxID_CANCEL.
//
// Main thread only.

#include <wx/dialog.h>

class ScheduleDialog : public wxDialog {
  public:
    ScheduleDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxDEFAULT_DIALOG_STYLE);
    ~ScheduleDialog() override;

  private:
    void OnOK(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
