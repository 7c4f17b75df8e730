#pragma once

// A font chosen from the settings file for the size of the quiz-room window.
//
// The set-up dialog writes lines "font/<name>/<width>/<height>=size/family/style/weight/
// underline/face/encoding", one per window size it was used at; the numbers are the toolkit's
// own font constants. Of the lines for name, the one whose width and height lie closest to the
// quiz-room window's size (measured as width² + height²) wins; 800 × 600 stands in while there
// is no window. Lines that do not follow the pattern are skipped; with none, defaultFont is
// returned unchanged.
//
// Main thread only.

#include <wx/font.h>

#include <string>

wxFont FontSizeForScreen(const std::string& name, const wxFont& defaultFont);
