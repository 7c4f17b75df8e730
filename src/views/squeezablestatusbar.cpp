/*
 * Passes a field's redraw on to wxStatusBar only when GetFieldRect succeeds and the rectangle has
 * both width and height; otherwise the call returns without drawing.
 */
#include "views/squeezablestatusbar.h"

SqueezableStatusBar::SqueezableStatusBar(wxWindow* parent, wxWindowID id, long style,
                                         const wxString& name)
    : wxStatusBar(parent, id, style, name) {}

void SqueezableStatusBar::DoUpdateStatusText(int field) {
    wxRect inside;
    if (!GetFieldRect(field, inside) || inside.width <= 0 || inside.height <= 0) return;
    wxStatusBar::DoUpdateStatusText(field);
}
