/*
 * Shows the seat interface's dropped seats as one check list per set and writes the ticks back on
 * OK or Apply. ApplyDrops does the writing for both: it updates gSeatInterface and, when there is
 * one, gConfig, then has the model notify its view. Until then the edits live only in the lists.
 */
#include "dialogs/dropseatdialog.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "interfaces/seatinterface.h"
#include "model/genericmodel.h"
#include "weblib/config.h"
#include "weblib/logger.h"

wxBEGIN_EVENT_TABLE(DropSeatDialog, wxDialog)
    EVT_SIZE(DropSeatDialog::OnSize)
    EVT_BUTTON(wxID_OK, DropSeatDialog::OnOK)
    EVT_BUTTON(wxID_APPLY, DropSeatDialog::OnApply)
wxEND_EVENT_TABLE()

DropSeatDialog::DropSeatDialog(int /*unused*/, wxWindow* parent, wxWindowID id,
                               const wxString& title, const wxPoint& pos, const wxSize& size,
                               long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog") {
    int reportedSets = gSeatInterface->GetSetCount();
    int reportedSeats = gSeatInterface->GetSeatsPerSet();
    // Bounds the counts before they serve as loop limits and list indexes. A negative count
    // becomes 0, and any change is logged.
    sets_ = std::clamp(reportedSets, 0, kMaxSets);
    seats_ = std::clamp(reportedSeats, 0, kMaxSeats);
    if (sets_ != reportedSets || seats_ != reportedSeats) {
        LogWarning("Seat interface reports %d sets of %d seats; %d of %d shown", reportedSets,
                   reportedSeats, sets_, seats_);
    }

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY,
                              wxGetTranslation("Select Seat(s) or\nButton(s) to drop: ")),
             1, wxEXPAND | wxALL, 5);
    wxArrayString labels;
    // Seats are labelled from 1 but indexed from 0, so label 3 is seat 2 in the interface and in
    // the configuration key.
    for (int seat = 0; seat < seats_; ++seat)
        labels.Add(wxGetTranslation(wxString::Format("%d", seat + 1)));
    for (int set = 0; set < sets_; ++set) {
        auto* list = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, labels, 0,
                                        wxDefaultValidator, "listBox");
        for (int seat = 0; seat < seats_; ++seat) {
            list->Check(seat, gSeatInterface->IsSeatDropped(set, seat));
        }
        seatList_[set] = list;
        row->Add(list, 1, wxEXPAND | wxALL, 5);
    }

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, wxGetTranslation("OK")), 1, wxEXPAND | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("Cancel")), 1, wxEXPAND | wxALL,
                 5);
    buttons->Add(new wxButton(this, wxID_APPLY, wxGetTranslation("Apply")), 1, wxEXPAND | wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND | wxALL, 5);
    column->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetAutoLayout(true);
    SetSizer(column);
    column->Fit(this);
    column->SetSizeHints(this);
    Centre(wxBOTH);
}

DropSeatDialog::~DropSeatDialog() = default;

wxCheckListBox* DropSeatDialog::GetSeatList(int set) const {
    return set >= 0 && set < sets_ ? seatList_[set] : nullptr;
}

void DropSeatDialog::OnSize(wxSizeEvent& /*event*/) { LayoutDialogOnSize(*this); }

void DropSeatDialog::OnOK(wxCommandEvent& /*event*/) {
    ApplyDrops();
    EndModal(wxID_OK);
}

// Cancel after Apply does not take the drops back, as they are already in the interface.
void DropSeatDialog::OnApply(wxCommandEvent& /*event*/) { ApplyDrops(); }

void DropSeatDialog::ApplyDrops() {
    // The interface is asked again, and the smaller count keeps the indexes within the lists that
    // were built. If 2 sets were shown and 3 are now reported, 2 are updated; if 1 is reported,
    // only the first is.
    int sets = std::min(gSeatInterface->GetSetCount(), sets_);
    int seats = std::min(gSeatInterface->GetSeatsPerSet(), seats_);
    for (int set = 0; set < sets; ++set) {
        for (int seat = 0; seat < seats; ++seat) {
            bool dropped = seatList_[set]->IsChecked(seat);
            gSeatInterface->SetDropSeat(set, seat, dropped);
            if (gConfig != nullptr) gConfig->SetInt(DropSeatKey(set, seat), dropped ? 1 : 0);
        }
    }
    // One save after the loop covers every seat. Without a configuration the drops still reach the
    // interface but are not stored here.
    if (gConfig != nullptr) gConfig->Save();
    if (gModel != nullptr) gModel->NotifyView();
}

// With auto layout on, the sizer does the work. Otherwise a single child is stretched over the
// client area, and with none or several nothing is moved. Top-level children, such as dialogs
// opened from this window, are not counted.
void LayoutDialogOnSize(wxWindow& window) {
    if (window.GetAutoLayout()) {
        window.Layout();
        return;
    }
    wxWindow* only = nullptr;
    int count = 0;
    for (wxWindow* child : window.GetChildren()) {
        if (child->IsTopLevel()) continue;
        only = child;
        ++count;
    }
    if (count == 1) only->SetSize(window.GetClientSize());
}
