#pragma once

// Takes seat pads out of use and puts them back: one check list per seat set of the current
// seat interface, a checked item being a dropped seat. Apply (and OK) passes every seat's
// state to the seat interface and stores it as "/DropSeat/<set>/<seat>" ("1" dropped, "0" in
// use) in the settings file, saved at once; then the quiz-room window refreshes its seats.
// Cancel stores nothing, and keeps what an earlier Apply stored.
//
// Room for three seat sets of up to ten seats, what every seat interface reports; further
// sets or seats of an interface are neither shown nor changed.
//
// Main thread only. Reads gSeatInterface, which must exist while the dialog does; gModel and
// gConfig are used when set.

#include <wx/dialog.h>

class wxCheckListBox;
class wxSizeEvent;

class DropSeatDialog : public wxDialog {
  public:
    static constexpr int kMaxSets = 3;
    static constexpr int kMaxSeats = 10;

    // unused: kept from the opener's call, which passes 1.
    DropSeatDialog(int unused, wxWindow* parent, wxWindowID id, const wxString& title,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxDEFAULT_DIALOG_STYLE);
    ~DropSeatDialog() override;

    // The check list of a seat set; null for a set not shown.
    wxCheckListBox* GetSeatList(int set) const;

  private:
    void OnSize(wxSizeEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnApply(wxCommandEvent& event);
    // Passes the checks to the seat interface and the settings file.
    void ApplyDrops();

    int sets_ = 0;
    int seats_ = 0;
    wxCheckListBox* seatList_[kMaxSets] = {};

    wxDECLARE_EVENT_TABLE();
};

// The size handler the settings dialogs share: lays the window's sizer out over its new client
// size when the window lays itself out automatically; otherwise a window with exactly one child
// that is not a top-level window gives that child the whole client area.
void LayoutDialogOnSize(wxWindow& window);
