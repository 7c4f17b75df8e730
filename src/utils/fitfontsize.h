#pragma once

// The point size at which a text fills a window best, for the large texts of the quiz room.
//
// The text is measured in a bold serif font of every even size from 6 to 198 (fonts made once
// and kept for the life of the process). A size fits when the text's width plus the font's
// external leading is at most the window's client width and its height is at most the client
// height; the height is one line's height times lines, counting the descent too unless
// singleLine is set. Of the sizes that fit, the one whose extent lies closest to the client
// area wins. 4 when none fits. Callers cap the answer at 200 and set it on their own font.
//
// Main thread only (it measures with the window).

class wxFont;
class wxString;
class wxWindow;

int FitFontSize(const wxFont& font, const wxString& text, wxWindow* window, bool singleLine,
                int lines);
