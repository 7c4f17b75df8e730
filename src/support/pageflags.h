#pragma once

// Pages of the tournament window that want redrawing.
//
// Any thread marks a page (the servlets on the HTTP server thread, the office on the main
// thread); the tournament window's timer takes the marks on the main thread and redraws the
// pages taken. A mark set while the window redraws is kept for its next tick. Lock-free: one
// atomic flag per page, so marking never waits and never touches a window.

// The page numbers the window gives its pages that lower layers mark.
inline constexpr int kRoomsPage = 2;

class PageFlags {
  public:
    // Pages 1 to kPageCount - 1 exist; other numbers are ignored.
    static constexpr int kPageCount = 20;

    // Marks the page for redrawing. Any thread.
    static void MarkDirty(int page);
    // Whether the page is marked; clears the mark. Main thread (the window's timer).
    static bool TakeDirty(int page);
    // Whether the page is marked, leaving the mark. Any thread.
    static bool IsDirty(int page);
};
