#pragma once

// A toggle button whose state is plain to see: while it is down it shows the system's selection
// colour, darkened where needed so that its white caption reads well; while it is up it has the
// theme's own look. The theme alone draws a down toggle only a shade darker than an up one,
// which a quizmaster cannot tell apart at a glance. The look follows SetValue and clicks alike.
//
// A window like any other: made by its parent's constructor, main thread only.

#include <wx/tglbtn.h>

class StateToggle : public wxToggleButton {
  public:
    StateToggle(wxWindow* parent, wxWindowID id, const wxString& label,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0);

    void SetValue(bool state) override;

  private:
    void ShowState();
};
