#pragma once

// A look at another X display than the test's own, through Xlib (kept out of the tests' sources,
// whose names clash with Xlib's macros).

#include <string>
#include <vector>

namespace testenv {

// Whether a client can connect to the display.
bool CanOpenDisplay(const std::string& display);

// A client of the display, connected until Drop closes its socket without a word to the server,
// as a client that ends leaves. What remains of it is freed at the end of the process.
class HeldConnection {
  public:
    explicit HeldConnection(const std::string& display);
    HeldConnection(const HeldConnection&) = delete;
    HeldConnection& operator=(const HeldConnection&) = delete;
    ~HeldConnection();
    bool IsOpen() const { return display_ != nullptr; }
    void Drop();

  private:
    void* display_ = nullptr;
    bool dropped_ = false;
};
// Whether the display shows a top-level window with exactly that title.
bool HasTopLevel(const std::string& display, const std::string& title);
// Whether such a window is on the screen (mapped and viewable), not only made: a hidden window
// keeps its title.
bool ShowsTopLevel(const std::string& display, const std::string& title);
// The place and size of that window on the display, its window manager's frame included when
// it has one; false without it.
bool TopLevelRect(const std::string& display, const std::string& title, int& x, int& y, int& width,
                  int& height);
// Whether a window manager runs on the display (one that announces itself, as openbox does).
bool HasWindowManager(const std::string& display);
// Asks that window to close, as a window manager's close box does (WM_DELETE_WINDOW); false
// without it.
bool CloseTopLevel(const std::string& display, const std::string& title);
// Saves the display's area from (0, 0) of width × height as a PNG, once something is drawn
// there; false when nothing was within half a minute (the picture is saved all the same).
bool SaveDisplayPng(const std::string& display, int width, int height, const std::string& path);

// A person at the display's keyboard and mouse, through the XTest extension: the events reach
// whichever window the display gives them to, as a user's would.
//
// Presses and releases each key in turn; a key is an X key name ("Home", "Down", "Menu",
// "Return") with optional modifiers before it ("Shift+space"). False when the display, XTest
// or a key name is missing.
bool PressKeys(const std::string& display, const std::vector<std::string>& keys);
// Moves the pointer to (x, y) of the screen and clicks the button (1 left, 3 right).
bool ClickAt(const std::string& display, int x, int y, int button);
// Whether a pop-up (a mapped window that the window manager may not move, as menus are) shows.
bool ShowsPopup(const std::string& display);

}  // namespace testenv
