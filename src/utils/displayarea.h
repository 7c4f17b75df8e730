#pragma once

// The part of the display that a window may use (the display's client area, without panels
// and docks), and keeping a window inside it: a dialog that opens or grows stays where every
// one of its buttons can be reached.
//
// Main thread.

#include <wx/gdicmn.h>

class wxWindow;

class DisplayArea {
  public:
    // The client area of the display the window is on (the first display when it is on none,
    // or when window is null). While an area is set for tests, that area.
    static wxRect Of(const wxWindow* window);

    // Moves the top-level window as little as it takes to lie inside Of(&window); one larger
    // than the area keeps to its left or top edge.
    static void KeepOn(wxWindow& window);

    // Tests only: the area that Of returns from now on, as a screen of that size would give;
    // an empty rectangle goes back to the real displays.
    static void SetForTests(const wxRect& area);
};
