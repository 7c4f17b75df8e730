#include "rhserver/xdisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <wx/image.h>

namespace testenv {

namespace {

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

Window FindTopLevel(Display* display, const std::string& title) {
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count) ==
        0) {
        return 0;
    }
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            if (title == name) found = children[i];
            XFree(name);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

}  // namespace

bool CanOpenDisplay(const std::string& display) { return OpenDisplay(display).get() != nullptr; }

bool HasTopLevel(const std::string& display, const std::string& title) {
    OpenDisplay open(display);
    return open.get() != nullptr && FindTopLevel(open.get(), title) != 0;
}

bool TopLevelRect(const std::string& display, const std::string& title, int& x, int& y, int& width,
                  int& height) {
    OpenDisplay open(display);
    if (open.get() == nullptr) return false;
    Window window = FindTopLevel(open.get(), title);
    XWindowAttributes attributes;
    if (window == 0 || XGetWindowAttributes(open.get(), window, &attributes) == 0) return false;
    x = attributes.x;
    y = attributes.y;
    width = attributes.width;
    height = attributes.height;
    return true;
}

bool SaveDisplayPng(const std::string& display, int width, int height, const std::string& path) {
    OpenDisplay open(display);
    if (open.get() == nullptr) return false;
    XImage* shot = XGetImage(open.get(), DefaultRootWindow(open.get()), 0, 0, width, height,
                             AllPlanes, ZPixmap);
    if (shot == nullptr) return false;
    wxImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned long pixel = XGetPixel(shot, x, y);
            image.SetRGB(x, y, (pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
        }
    }
    XDestroyImage(shot);
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    return image.SaveFile(path, wxBITMAP_TYPE_PNG);
}

}  // namespace testenv
