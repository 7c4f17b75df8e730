#pragma once

// A status bar whose fields may be given no room at all (StatusFieldWidths lets the least
// important ones give way in a narrow window). A text set in such a field is kept, and shown
// once the field has room again (a change of the widths redraws the whole bar); until then
// nothing of the field is redrawn. The toolkit would otherwise be asked to redraw the field's
// inside, its width less the borders, which for a field without room is a rectangle of
// negative width that the drawing library refuses with a "*** BUG ***" block on the terminal.
//
// Main thread only, as every window.

#include <wx/statusbr.h>

class SqueezableStatusBar : public wxStatusBar {
  public:
    SqueezableStatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name);

  protected:
    void DoUpdateStatusText(int field) override;
};
