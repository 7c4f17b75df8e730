#pragma once

// Window tests keep a picture of what they built: the window drawn by the toolkit into a
// picture of its own (not read back from the screen) and saved as a PNG under
// <build>/screenshots/<name>.png. Reading the screen would catch whatever lies on top: the
// test binaries run side by side on one virtual display, and their windows overlap. For the
// binaries with a live toolkit application (testlib/screenshot.cpp, in rh_wxtestmain).

#include <wx/app.h>
#include <wx/toplevel.h>

#include <string>

namespace testenv {

// Lets the toolkit map, lay out and paint what is shown: the event loop is run until it is
// idle, a few rounds.
void LetWindowsPaint();

// Shows the window, lets it lay out and paint, and saves a picture of it as the toolkit draws
// it now, children included. Returns the file's path ("" on failure).
std::string SaveScreenshot(wxWindow* window, const std::string& name);

}  // namespace testenv
