/*
 * Lets a caller inspect and drive an X display from outside the programs shown on it. Each free
 * function of testenv opens its own connection by display name, does one job and closes it again,
 * so no state passes between calls; only HeldConnection keeps a connection open across calls.
 * Windows are looked up by title below the root window on every call. Key and mouse input goes
 * through the XTest extension and is followed by a pause. Failures come back as false.
 */
#include "rhserver/xdisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>
#include <wx/image.h>

#include <chrono>
#include <thread>

namespace testenv {

namespace {

// Ties a connection to a scope, so that every early return in the functions below closes it. A
// display that cannot be opened leaves get() null, which callers must check before any Xlib call.
// Each connection needs a single owner, because the destructor closes it.
class OpenDisplay {
  public:
    explicit OpenDisplay(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}
    ~OpenDisplay() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    Display* get() const { return display_; }

  private:
    Display* display_;
};

// The window with exactly that title: a child of the root window, or, under a window manager
// that puts each top-level window into a frame of its own, a child of such a frame.
Window FindTitled(Display* display, Window parentWindow, const std::string& title, int depth) {
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // Zero is never a valid window id, so 0 stands for "not found" as well as for a failed query.
    if (XQueryTree(display, parentWindow, &rootReturn, &parent, &children, &count) == 0) {
        return 0;
    }
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        // The name is allocated by Xlib for each window, so it is freed whether or not it matches.
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            if (title == name) found = children[i];
            XFree(name);
        }
    }
    // All windows of this level are compared before any of them is searched deeper, so a match
    // nearer the root wins.
    for (unsigned i = 0; i < count && found == 0 && depth > 0; ++i) {
        found = FindTitled(display, children[i], title, depth - 1);
    }
    if (children != nullptr) XFree(children);
    return found;
}

Window FindTopLevel(Display* display, const std::string& title) {
    // Depth 2 searches three levels: children of the root, their children, and the children of
    // those.
    return FindTitled(display, DefaultRootWindow(display), title, 2);
}

// The window's ancestor that is a child of the root window: its frame under a window manager,
// the window itself without one.
Window OuterWindow(Display* display, Window window) {
    const Window root = DefaultRootWindow(display);
    for (;;) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &rootReturn, &parent, &children, &count) == 0) {
            return window;
        }
        if (children != nullptr) XFree(children);
        // The parent is 0 only when the window is the root itself; without that check the climb
        // would go on with an invalid id.
        if (parent == root || parent == 0) return window;
        window = parent;
    }
}

// The pause after each input event, so that the program handles one before the next comes.
constexpr std::chrono::milliseconds kInputPause(100);

// Accepts null, so callers can pass the result of OpenDisplay::get() unchecked. The four numbers
// are required by the call but not used.
bool HasXTest(Display* display) {
    int event = 0, error = 0, major = 0, minor = 0;
    return display != nullptr && XTestQueryExtension(display, &event, &error, &major, &minor);
}

// Returns 0, which is no valid key code, both for an unknown name and for a symbol that is on no
// key of the current layout. The code names a key, not a character: "a" and "A" give the same one,
// so a capital needs Shift in the combination.
KeyCode CodeOf(Display* display, const std::string& name) {
    const KeySym symbol = XStringToKeysym(name.c_str());
    return symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
}

}  // namespace

bool CanOpenDisplay(const std::string& display) { return OpenDisplay(display).get() != nullptr; }

HeldConnection::HeldConnection(const std::string& display)
    : display_(XOpenDisplay(display.c_str())) {}

HeldConnection::~HeldConnection() {
    // After Drop() the socket is gone and its descriptor number may already belong to something
    // else, so XCloseDisplay must not touch it.
    if (display_ != nullptr && !dropped_) XCloseDisplay(static_cast<Display*>(display_));
}

void HeldConnection::Drop() {
    // Closing the display would wait for the server's answer; only the socket goes, and the
    // library's record of the connection stays, unused.
    if (display_ == nullptr || dropped_) return;
    ::close(ConnectionNumber(static_cast<Display*>(display_)));
    dropped_ = true;
}

// True as soon as the window exists, even if it is not mapped yet; ShowsTopLevel is the stricter
// test.
bool HasTopLevel(const std::string& display, const std::string& title) {
    OpenDisplay open(display);
    return open.get() != nullptr && FindTopLevel(open.get(), title) != 0;
}

bool ShowsTopLevel(const std::string& display, const std::string& title) {
    OpenDisplay open(display);
    if (open.get() == nullptr) return false;
    const Window window = FindTopLevel(open.get(), title);
    XWindowAttributes attributes;
    // IsViewable requires the window and all its ancestors to be mapped, so a window inside an
    // unmapped frame does not count as shown.
    return window != 0 && XGetWindowAttributes(open.get(), window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// Leaves the four results untouched when it returns false.
bool TopLevelRect(const std::string& display, const std::string& title, int& x, int& y, int& width,
                  int& height) {
    OpenDisplay open(display);
    if (open.get() == nullptr) return false;
    Window window = FindTopLevel(open.get(), title);
    XWindowAttributes attributes;
    if (window == 0 ||
        XGetWindowAttributes(open.get(), OuterWindow(open.get(), window), &attributes) == 0) {
        return false;
    }
    x = attributes.x;
    y = attributes.y;
    width = attributes.width;
    height = attributes.height;
    return true;
}

bool HasWindowManager(const std::string& display) {
    OpenDisplay open(display);
    Display* d = open.get();
    if (d == nullptr) return false;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    // The call also succeeds when the property does not exist, and then reports type None and no
    // items; the type and the count are what tell that a window id was really read.
    const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &items, &after, &data) == Success &&
                       type == XA_WINDOW && items == 1;
    if (data != nullptr) XFree(data);
    return found;
}

// Asks the program to close the window, as a window manager's close button does. True means that
// the request was sent, not that the window has gone: the program may still ask the user or
// refuse.
bool CloseTopLevel(const std::string& display, const std::string& title) {
    OpenDisplay open(display);
    if (open.get() == nullptr) return false;
    Window window = FindTopLevel(open.get(), title);
    if (window == 0) return false;
    XEvent close = {};
    close.xclient.type = ClientMessage;
    // The message goes to the titled window and not to its frame, since the program owns the
    // former.
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(open.get(), "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(open.get(), "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    const bool sent = XSendEvent(open.get(), window, False, NoEventMask, &close) != 0;
    XFlush(open.get());
    return sent;
}

// The area starts at the top left corner and must lie within the display, or the server answers
// XGetImage with an error.
bool SaveDisplayPng(const std::string& display, int width, int height, const std::string& path) {
    OpenDisplay open(display);
    if (open.get() == nullptr) return false;
    // A window that is shown may not be drawn yet on a busy machine: without a window manager
    // the display is black until the program paints, so the picture waits for the first
    // pixel that is not (at most half a minute).
    wxImage image(width, height);
    bool drawn = false;
    for (int tries = 0; tries < 150 && !drawn; ++tries) {
        if (tries > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        XImage* shot = XGetImage(open.get(), DefaultRootWindow(open.get()), 0, 0, width, height,
                                 AllPlanes, ZPixmap);
        if (shot == nullptr) return false;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                unsigned long pixel = XGetPixel(shot, x, y);
                // Takes pixels as 0xRRGGBB: 0x336699 becomes red 0x33, green 0x66 and blue 0x99.
                image.SetRGB(x, y, (pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
                drawn = drawn || (pixel & 0xffffff) != 0;
            }
        }
        XDestroyImage(shot);
    }
    // wxImage takes ownership of the handler, and the lookup keeps a second call from adding
    // another.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    // The last picture is saved even if it stayed black, so there is a file to look at although
    // the result is false.
    return image.SaveFile(path, wxBITMAP_TYPE_PNG) && drawn;
}

// Each entry is one key or a combination joined by '+', and entries are typed in order. A bad
// entry stops the run with false, but the entries before it have already been sent.
bool PressKeys(const std::string& display, const std::vector<std::string>& keys) {
    OpenDisplay open(display);
    Display* x = open.get();
    if (!HasXTest(x)) return false;
    for (const std::string& key : keys) {
        std::vector<KeyCode> held;
        size_t start = 0;
        // "Control+Shift+s" gives Control_L, Shift_L and then s: every part before a '+' is a
        // modifier and gets the suffix for the left-hand key. A '+' at the very end separates
        // nothing and stays in the name.
        for (size_t plus = key.find('+'); plus != std::string::npos && plus + 1 < key.size();
             plus = key.find('+', start)) {
            held.push_back(CodeOf(x, key.substr(start, plus - start) + "_L"));
            start = plus + 1;
        }
        held.push_back(CodeOf(x, key.substr(start)));
        // All codes are checked before the first press, so a bad name cannot leave a modifier held
        // down.
        for (KeyCode code : held) {
            if (code == 0) return false;
        }
        for (KeyCode code : held) XTestFakeKeyEvent(x, code, True, CurrentTime);
        // Released in reverse order, so the modifiers are still down when the main key goes up.
        for (auto code = held.rbegin(); code != held.rend(); ++code) {
            XTestFakeKeyEvent(x, *code, False, CurrentTime);
        }
        XSync(x, False);
        std::this_thread::sleep_for(kInputPause);
    }
    return true;
}

bool ClickAt(const std::string& display, int x, int y, int button) {
    OpenDisplay open(display);
    Display* d = open.get();
    if (!HasXTest(d)) return false;
    // Screen -1 means the screen the pointer is on. The pause after the move lets the program
    // react to the pointer's arrival before the button goes down.
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(kInputPause);
    XTestFakeButtonEvent(d, static_cast<unsigned>(button), True, CurrentTime);
    XTestFakeButtonEvent(d, static_cast<unsigned>(button), False, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(kInputPause);
    return true;
}

bool ShowsPopup(const std::string& display) {
    OpenDisplay open(display);
    Display* d = open.get();
    if (d == nullptr) return false;
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &rootReturn, &parent, &children, &count) == 0) {
        return false;
    }
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // Menus and similar popups set override_redirect to bypass the window manager, so they get
        // no frame and looking at the root's direct children is enough.
        found = XGetWindowAttributes(d, children[i], &attributes) != 0 &&
                attributes.override_redirect && attributes.map_state == IsViewable;
    }
    if (children != nullptr) XFree(children);
    return found;
}

}  // namespace testenv
