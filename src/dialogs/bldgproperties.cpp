/*
 * Lets the user edit one building's help-request notification settings in a property sheet. The
 * constructor copies the building's values from gTournamentModel into the controls, and from then
 * on edits live only in those controls. OnOK checks the address and writes both values back before
 * it ends the modal loop.
 */
#include "dialogs/bldgproperties.h"

#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "model/tournamentmodel.h"
#include "support/emailaddress.h"
#include "utils/prompter.h"
#include "utils/wxtext.h"
#include "weblib/logger.h"

namespace {

const char kAddressRefused[] = "Please enter an e-mail address of the form name@domain.";

}  // namespace

wxBEGIN_EVENT_TABLE(BldgProperties, wxPropertySheetDialog)
    EVT_CHECKBOX(BldgProperties::kNotifyId, BldgProperties::OnNotifyCheck)
    EVT_BUTTON(wxID_OK, BldgProperties::OnOK)
wxEND_EVENT_TABLE()

BldgProperties::BldgProperties(const std::string& building, wxWindow* parent, wxWindowID id,
                               const wxString& title, const wxPoint& pos, const wxSize& size,
                               long style)
    : building_(building) {
    // The base is default-constructed, and Create makes the book that GetBookCtrl returns below,
    // so it has to come first.
    Create(parent, id, title, pos, size, style, "dialog");
    CreateButtons(wxOK | wxCANCEL);

    wxBookCtrlBase* book = GetBookCtrl();
    auto* page = new wxPanel(book, wxID_ANY);
    auto* column = new wxBoxSizer(wxVERTICAL);
    notify_ = new wxCheckBox(page, kNotifyId, "Notify Bldg Coordinators (on Help Request)?.");
    notify_->SetValue(gTournamentModel->GetBldgNotify(building_));
    column->Add(notify_, 0, wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(page, wxID_ANY, "Email Address:"), 0, wxALL | wxALIGN_CENTRE_VERTICAL,
             5);
    email_ = new wxTextCtrl(page, wxID_ANY, ToWx(gTournamentModel->GetBldgNotifyEmail(building_)));
    row->Add(email_, 1, wxALL, 5);
    column->Add(row, 0, wxALL | wxEXPAND, 5);
    page->SetSizer(column);
    book->AddPage(page, "Notify", false);

    // Sizes the dialog round its pages, so it comes after the last AddPage.
    LayoutDialog(wxBOTH);
}

BldgProperties::~BldgProperties() = default;

void BldgProperties::OnNotifyCheck(wxCommandEvent& /*event*/) {}

void BldgProperties::OnOK(wxCommandEvent& /*event*/) {
    // An empty text skips the address check and is stored as it is, which clears the building's
    // address.
    const std::string address = FromWx(email_->GetValue());
    // The address goes into the help-request mail's recipients: only a plain one is kept.
    if (!address.empty() && !IsValidEmailAddress(address)) {
        LogWarning("Building %s: e-mail address refused", building_.c_str());
        CurrentPrompter().ShowMessage(this, kAddressRefused, "Bldg Properties",
                                      wxOK | wxCENTRE | wxICON_ERROR);
        // The event is not skipped, so wxDialog's own OK handling does not run and the typed text
        // stays there to be corrected.
        return;
    }
    gTournamentModel->SetBldgNotifyEmail(building_, address);
    gTournamentModel->SetBldgNotify(building_, notify_->GetValue());
    EndModal(wxID_OK);
}
