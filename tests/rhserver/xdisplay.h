#pragma once

// A look at another X display than the test's own, through Xlib (kept out of the tests' sources,
// whose names clash with Xlib's macros).

#include <string>

namespace testenv {

// Whether a client can connect to the display.
bool CanOpenDisplay(const std::string& display);
// Whether the display shows a top-level window with exactly that title.
bool HasTopLevel(const std::string& display, const std::string& title);
// The place and size of that window on the display; false without it.
bool TopLevelRect(const std::string& display, const std::string& title, int& x, int& y, int& width,
                  int& height);
// Saves the display's area from (0, 0) of width × height as a PNG.
bool SaveDisplayPng(const std::string& display, int width, int height, const std::string& path);

}  // namespace testenv
