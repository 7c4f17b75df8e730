/*
 * Lets the user edit the parallel port's address and puts it into effect. The text field alone
 * holds the value while the dialog is open: the arrows read it, step it and write it back through
 * the functions of lptaddress. Only OK checks it, saves it to the settings and passes it to the
 * seat interface; Cancel leaves both as they were.
 */
#include "dialogs/lptoptiondialog.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>

#include "dialogs/lptaddress.h"
#include "interfaces/seatinterface.h"
#include "utils/wxtext.h"
#include "weblib/config.h"

namespace {

constexpr char kParameterName[] = "LptIOAddress";
// The interface takes base addresses up to 0xfffd, so that its status and control registers
// (base + 1, base + 2) are ports as well.
constexpr char kIllegalAddressText[] = "Illegal IO Address. ( 0x0 < ioAddress < 0xfffe)";
constexpr char kIllegalAddressCaption[] = "Interface";

}  // namespace

// The text field and the spin button share one id; the kind of event decides which handler runs.
wxBEGIN_EVENT_TABLE(LptOptionDialog, wxDialog)
    EVT_TEXT(LptOptionDialog::kAddressId, LptOptionDialog::OnAddressText)
    EVT_SPIN_UP(LptOptionDialog::kAddressId, LptOptionDialog::OnSpinUp)
    EVT_SPIN_DOWN(LptOptionDialog::kAddressId, LptOptionDialog::OnSpinDown)
    EVT_BUTTON(wxID_OK, LptOptionDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, LptOptionDialog::OnCancel)
wxEND_EVENT_TABLE()

LptOptionDialog::LptOptionDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                 const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog") {
    auto* labelRow = new wxBoxSizer(wxHORIZONTAL);
    labelRow->Add(new wxStaticText(this, wxID_ANY, "PCMCIA Card I/O Address: "), 1,
                  wxEXPAND | wxALL, 5);

    // Without a configuration the empty text reads as 0, which is unusable, so the field opens
    // with 0x378.
    long address = LptAddressFromSetting(gConfig != nullptr ? gConfig->Get(kConfigLptIOAddress)
                                                            : std::string());
    // The button's own position is never read; only its up and down events count. Wrapping keeps
    // both arrows working when that position reaches an end of its range.
    spinButton_ = new wxSpinButton(this, kAddressId, wxDefaultPosition, wxDefaultSize,
                                   wxSP_VERTICAL | wxSP_ARROW_KEYS | wxSP_WRAP);
    addressText_ = new wxTextCtrl(this, kAddressId);
    addressText_->ChangeValue(ToWx(FormatLptAddress(address)));

    auto* addressRow = new wxBoxSizer(wxHORIZONTAL);
    addressRow->Add(addressText_, 0, wxALIGN_CENTER_VERTICAL);
    addressRow->Add(spinButton_, 0, wxALIGN_CENTER_VERTICAL);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->Add(new wxButton(this, wxID_OK, "OK"), 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttonRow->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 1, wxALIGN_CENTER_VERTICAL | wxALL,
                   5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(labelRow, 0, wxALIGN_CENTER_HORIZONTAL);
    column->Add(addressRow, 0, wxALIGN_CENTER_HORIZONTAL);
    column->Add(buttonRow, 0, wxALIGN_CENTER_HORIZONTAL);
    SetAutoLayout(true);
    SetSizer(column);
    column->Fit(this);
    column->SetSizeHints(this);
    SetDefaultItem(FindWindow(wxID_OK));
    Centre(wxBOTH);
}

LptOptionDialog::~LptOptionDialog() = default;

void LptOptionDialog::OnAddressText(wxCommandEvent& /*event*/) {}

void LptOptionDialog::OnSpinUp(wxSpinEvent& /*event*/) {
    addressText_->ChangeValue(
        ToWx(FormatLptAddress(LptAddressStepUp(FromWx(addressText_->GetValue())))));
}

void LptOptionDialog::OnSpinDown(wxSpinEvent& /*event*/) {
    addressText_->ChangeValue(
        ToWx(FormatLptAddress(LptAddressStepDown(FromWx(addressText_->GetValue())))));
}

// An unreadable text is turned into 0, so it fails the same check as an address out of range and
// gets the same message. The dialog then stays open with the text as typed.
void LptOptionDialog::OnOK(wxCommandEvent& /*event*/) {
    long address = 0;
    if (!ParseLptAddress(FromWx(addressText_->GetValue()), &address)) address = 0;
    if (!IsUsableLptAddress(address)) {
        wxMessageDialog box(this, kIllegalAddressText, kIllegalAddressCaption, wxOK | wxCENTRE);
        box.ShowModal();
        return;
    }
    // The setting is read back as a decimal number, so "0x3bc" in the field is stored as "956".
    std::string decimal = std::to_string(address);
    if (gConfig != nullptr) {
        gConfig->Set(kConfigLptIOAddress, decimal);
        gConfig->Save();
    }
    // The running interface gets the same decimal text, even when there is no configuration to
    // save it in.
    if (gSeatInterface != nullptr) gSeatInterface->SetParameter(kParameterName, decimal);
    EndModal(wxID_OK);
}

void LptOptionDialog::OnCancel(wxCommandEvent& /*event*/) { EndModal(wxID_CANCEL); }

void ShowLptOptionDialog(SeatInterface& /*seats*/) {
    LptOptionDialog dialog(nullptr, wxID_ANY, "LPT Options");
    dialog.ShowModal();
}
