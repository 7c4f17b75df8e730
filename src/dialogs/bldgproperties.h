#pragma once

// The building properties dialog: whether the building's coordinators are mailed when one of
// its rooms asks for help, and the address they are mailed at. The tournament window opens it
// for the building of the node selected in its tree, titled "Bldg Properties".
//
// One page, "Notify": the check box (kNotifyId) and the "Email Address:" text, read through
// the tournament model ("/Bldg/<name>/notify", "/Bldg/<name>/notifyemail"). OK stores the
// address, then the switch, each written to the property store at once, and ends with wxID_OK.
// An address that is neither empty nor a plain "local@domain" (support/emailaddress.h) is
// refused with a message and nothing is stored; the dialog stays open. Cancel stores nothing.
//
// Main thread only. gTournamentModel must exist.

#include <wx/propdlg.h>

#include <string>

class wxCheckBox;
class wxTextCtrl;

class BldgProperties : public wxPropertySheetDialog {
  public:
    static constexpr int kNotifyId = 8066;

    BldgProperties(const std::string& building, wxWindow* parent, wxWindowID id,
                   const wxString& title, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);
    ~BldgProperties() override;

    wxCheckBox* GetNotifyBox() const { return notify_; }
    wxTextCtrl* GetEmailText() const { return email_; }

  private:
    void OnNotifyCheck(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    std::string building_;
    wxCheckBox* notify_ = nullptr;
    wxTextCtrl* email_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
