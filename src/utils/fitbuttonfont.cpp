/*
 * Measures captions line by line and derives button sizes and font sizes from the result.
 * CaptionExtent is the base of the other three functions. A caller takes the frame from
 * ButtonFrame first and hands it to ButtonSizeFor or FitButtonFontSize, which add it to each
 * caption's extent.
 */
#include "utils/fitbuttonfont.h"

#include <wx/button.h>
#include <wx/control.h>
#include <wx/font.h>
#include <wx/tokenzr.h>
#include <wx/window.h>

#include <algorithm>

wxSize CaptionExtent(wxWindow* window, const wxString& caption, const wxFont& font) {
    wxSize extent(0, 0);
    // Empty tokens are kept, a trailing one included, so "A\n" counts as two lines high.
    wxStringTokenizer lines(wxControl::RemoveMnemonics(caption), "\n", wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens()) {
        const wxString line = lines.GetNextToken();
        int width = 0;
        int height = 0;
        // An empty line still takes a line's height.
        window->GetTextExtent(line.empty() ? wxString(" ") : line, &width, &height, nullptr,
                              nullptr, &font);
        extent.x = std::max(extent.x, line.empty() ? 0 : width);
        extent.y += height;
    }
    return extent;
}

wxSize ButtonFrame(wxButton* button) {
    const wxSize best = button->GetBestSize();
    const wxSize caption = CaptionExtent(button, button->GetLabel(), button->GetFont());
    // Clamped at 0 so that a best size smaller than the caption never gives a negative frame.
    return wxSize(std::max(0, best.x - caption.x), std::max(0, best.y - caption.y));
}

wxSize ButtonSizeFor(wxWindow* window, const std::vector<wxString>& captions, const wxFont& font,
                     const wxSize& frame) {
    // Width and height grow separately, so they may come from different captions; with no captions
    // the result is 0 by 0, without the frame.
    wxSize needed(0, 0);
    for (const wxString& caption : captions) {
        const wxSize extent = CaptionExtent(window, caption, font);
        needed.x = std::max(needed.x, extent.x + frame.x);
        needed.y = std::max(needed.y, extent.y + frame.y);
    }
    return needed;
}

int FitButtonFontSize(wxWindow* window, const std::vector<wxString>& captions, const wxFont& font,
                      const wxSize& frame, const wxSize& size, int largest, int smallest) {
    wxFont sized = font;
    // The smallest size is returned without being measured: from 14 down to 8, the sizes 14 to 9
    // are tried and 8 is the answer when none of them fits.
    for (int pointSize = largest; pointSize > smallest; --pointSize) {
        sized.SetPointSize(pointSize);
        const bool fits = std::all_of(captions.begin(), captions.end(), [&](const wxString& text) {
            const wxSize extent = CaptionExtent(window, text, sized);
            return extent.x + frame.x <= size.x && extent.y + frame.y <= size.y;
        });
        if (fits) return pointSize;
    }
    return smallest;
}
