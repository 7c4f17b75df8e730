#pragma once

// The parallel-port seat interface's options: the base I/O address of the port (or port card)
// the seat pads are wired to, typed in hexadecimal with a leading "0x" and stepped by 8 with
// the arrows (lptaddress.h). OK stores a usable address in decimal as "/LptIOAddress" (the
// settings file is saved at once) and passes it to the current seat interface
// (SetParameter "LptIOAddress"); an unusable one gives "Illegal IO Address..." and keeps the
// dialog open. Cancel stores nothing.
//
// Main thread only. gConfig and gSeatInterface are used when set.

#include <wx/dialog.h>

class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;
class SeatInterface;

class LptOptionDialog : public wxDialog {
  public:
    // The address text and the spin button share this id.
    static constexpr int kAddressId = 6786;

    LptOptionDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxDEFAULT_DIALOG_STYLE);
    ~LptOptionDialog() override;

    wxTextCtrl* GetAddressText() const { return addressText_; }
    wxSpinButton* GetSpinButton() const { return spinButton_; }

  private:
    void OnAddressText(wxCommandEvent& event);
    void OnSpinUp(wxSpinEvent& event);
    void OnSpinDown(wxSpinEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxSpinButton* spinButton_ = nullptr;
    wxTextCtrl* addressText_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// What the parallel-port interface's options operation opens: the dialog titled "LPT Options",
// without a parent, shown modally; its result is not used. Start-up installs it as the
// interface's options-dialog hook (SetLptOptionsDialogHook).
void ShowLptOptionDialog(SeatInterface& seats);
