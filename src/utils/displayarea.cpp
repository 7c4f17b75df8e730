/*
 * Finds the usable area of a window's display and moves windows into it; a test area, once set,
 * takes the place of the displays for both.
 */
#include "utils/displayarea.h"

#include <wx/display.h>
#include <wx/window.h>

#include "views/nazarenelayout.h"

namespace {

// Empty from the start, so the real displays count until SetForTests stores an area.
wxRect gTestArea;

}  // namespace

wxRect DisplayArea::Of(const wxWindow* window) {
    if (!gTestArea.IsEmpty()) return gTestArea;
    const int index = window != nullptr ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    // wxNOT_FOUND is negative and must not reach the unsigned display index.
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
}

void DisplayArea::KeepOn(wxWindow& window) {
    const wxRect area = Of(&window);
    const wxRect rect = window.GetRect();
    const LayoutRect kept = KeepInside({rect.x, rect.y, rect.width, rect.height},
                                       {area.x, area.y, area.width, area.height});
    // Only the position is applied; the window's size stays as it is.
    if (kept.x != rect.x || kept.y != rect.y) window.Move(kept.x, kept.y);
}

void DisplayArea::SetForTests(const wxRect& area) { gTestArea = area; }
