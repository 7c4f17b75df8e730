#pragma once

// The quiz room's message box: one line of text in a large, bold, coloured font on black, and
// an OK button. The quiz-room window shows the controller's notices with it (quiz-out,
// error-out, person bonus, hardware events) and its own (foul-out, round 0).
//
// Callers pass the quiz-room window as parent, id -1, the default position, the window's full
// size and wxDOUBLE_BORDER (no caption, so the title is not shown), build it on their stack and
// show it modally; ShowModal returns wxID_OK (5100), the only way out. The message strip is
// 7/8 of the given width and 1/12 of its height; the font is the size FitFontSize chooses for
// that strip, at most 200 points.
//
// Main thread only.

#include <wx/dialog.h>

class wxButton;
class wxColour;
class wxStaticText;

class GenericMsgDialog : public wxDialog {
  public:
    // The largest point size of the message.
    static constexpr int kMaxPointSize = 200;

    GenericMsgDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                     const wxString& message, const wxColour& colour,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = wxDOUBLE_BORDER);

    wxStaticText* GetMessageLabel() const { return messageLabel_; }

  private:
    void OnSize(wxSizeEvent& event);
    void OnOK(wxCommandEvent& event);

    wxStaticText* messageLabel_;
    wxButton* okButton_;

    wxDECLARE_EVENT_TABLE();
};
