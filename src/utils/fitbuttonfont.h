#pragma once

// The point size at which a push button's captions fit inside it, for the quiz room's row of
// buttons, which shrinks with the window.
//
// A caption may have several lines ("\n") and mnemonic marks ("&"), which are not drawn. Its
// extent is its widest line by the sum of its lines' heights; with the button's frame (what the
// toolkit draws around the text: border and padding) added, it fits when it is no larger than
// the button in either direction. Main thread only (it measures with the window).

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <vector>

class wxButton;
class wxFont;
class wxWindow;

// The caption's extent in the font, measured with the window, mnemonic marks left out.
wxSize CaptionExtent(wxWindow* window, const wxString& caption, const wxFont& font);

// What the toolkit draws around a button's caption: the button's best size less its caption's
// extent in its own font. Valid while the button has the font it was made with.
wxSize ButtonFrame(wxButton* button);

// The size a button needs to hold each of the captions in `font` with `frame` around it: the
// widest caption's width and the tallest's height, each with the frame added.
wxSize ButtonSizeFor(wxWindow* window, const std::vector<wxString>& captions, const wxFont& font,
                     const wxSize& frame);

// The largest size from `largest` down to `smallest` at which every caption in `font` (its
// size changed) plus `frame` fits `size`; `smallest` when even that size does not fit.
int FitButtonFontSize(wxWindow* window, const std::vector<wxString>& captions, const wxFont& font,
                      const wxSize& frame, const wxSize& size, int largest, int smallest);
