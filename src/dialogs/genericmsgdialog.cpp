/*
 * Builds a black modal box with one coloured message and an OK button, scaled from the size the
 * caller passes. The constructor does nearly all the work: it fixes the label's strip, fits the
 * font to it, then lets the sizers shrink the window around label and button. After that only
 * resizing and the OK button are handled.
 */
#include "dialogs/genericmsgdialog.h"

#include <wx/button.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "utils/fitfontsize.h"

wxBEGIN_EVENT_TABLE(GenericMsgDialog, wxDialog)
    EVT_SIZE(GenericMsgDialog::OnSize)
    EVT_BUTTON(wxID_OK, GenericMsgDialog::OnOK)
wxEND_EVENT_TABLE()

GenericMsgDialog::GenericMsgDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                   const wxString& message, const wxColour& colour,
                                   const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog") {
    const wxColour black = wxTheColourDatabase->Find("BLACK");

    messageLabel_ = new wxStaticText(this, wxID_ANY, message, wxDefaultPosition, wxDefaultSize,
                                     wxALIGN_CENTRE_HORIZONTAL, "staticText");
    // The strip's size is the label's minimum, so the fitted dialog is as wide as asked.
    const wxSize strip(size.GetWidth() / 8 * 7, size.GetHeight() / 12);
    // The label needs its size now, because FitFontSize works on it before a sizer has laid
    // anything out. A given size of 1600 by 960 makes a strip of 1400 by 80.
    messageLabel_->SetSize(strip);
    messageLabel_->SetMinSize(strip);
    messageLabel_->SetBackgroundColour(black);
    messageLabel_->SetForegroundColour(colour);

    auto* messageRow = new wxBoxSizer(wxHORIZONTAL);
    messageRow->Add(messageLabel_, 1, wxEXPAND | wxALL, 5);

    wxFont font = messageLabel_->GetFont();
    int pointSize = FitFontSize(font, message, messageLabel_, false, 1);
    // The cap applies after the fit: a fitted 260 becomes 200, a fitted 90 stays.
    font.SetPointSize(std::min(pointSize, kMaxPointSize));
    messageLabel_->SetFont(font);

    SetBackgroundColour(black);

    okButton_ = new wxButton(this, wxID_OK, _("OK"), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "button");
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->Add(okButton_, 1, wxALIGN_CENTRE_VERTICAL | wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(messageRow, 0, wxEXPAND | wxALL, 5);
    column->Add(buttonRow, 1, wxALIGN_CENTRE_HORIZONTAL | wxALL, 5);
    SetSizer(column);
    SetAutoLayout(true);
    // Fit replaces the size given to the base class with the sizers' minimum, so centring has to
    // wait until after it.
    column->Fit(this);
    column->SetSizeHints(this);

    okButton_->SetFocus();
    Centre(wxBOTH);
}

// Skip lets the base class handle the size event as well.
void GenericMsgDialog::OnSize(wxSizeEvent& event) {
    Layout();
    event.Skip();
}

// EndModal needs a running ShowModal, so the box must not be opened with Show.
void GenericMsgDialog::OnOK(wxCommandEvent& /*event*/) { EndModal(wxID_OK); }
