#include "dialogs/scheduledialog.h"

#include "utils/closeonescape.h"

wxBEGIN_EVENT_TABLE(ScheduleDialog, wxDialog)
    EVT_BUTTON(wxID_OK, ScheduleDialog::OnOK)
wxEND_EVENT_TABLE()

ScheduleDialog::ScheduleDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                               const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog") {
    // It has no button: Escape closes it as the close box does.
    CloseOnEscape(*this);
}

ScheduleDialog::~ScheduleDialog() = default;

void ScheduleDialog::OnOK(wxCommandEvent& /*event*/) { EndModal(wxID_OK); }
