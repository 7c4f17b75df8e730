#pragma once

// The tournament window's saved place: "/RHServerPos" holds "x,y,width,height,splitter" as
// TournamentView::SaveWindowPosition writes it; and where the quiz-room window opens so that it
// does not cover the tournament window.
//
// Pure functions; any thread.

#include <string>

#include "views/nazarenelayout.h"

struct ServerWindowPosition {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int splitter = 0;
    bool operator==(const ServerWindowPosition&) const = default;
};

// Reads the five numbers field by field: each is read with atol from the start of the text
// left, then the text is cut after its first comma; once no comma is left the last number is
// read again for every remaining field, and an empty text reads 0. Then corrects, in this
// order: a width below 100 becomes 600, a height below 100 becomes 400, negative x and y
// become 0, and a splitter of 20 or less becomes width × 4 / 5 of the corrected width.
ServerWindowPosition ParseServerWindowPosition(const std::string& text);

// "x,y,width,height,splitter".
std::string FormatServerWindowPosition(const ServerWindowPosition& position);

// The smallest outer size of the quiz-room window at which every caption of its screen is
// whole (its minimum size).
struct RoomWindowSmallest {
    int width = 0;
    int height = 0;
};

// Where the quiz-room window of the given size goes on a fresh start (no place saved), so that
// it does not cover the tournament window: to the right of the tournament window when it fits
// on the display there, else below it when it fits there; else narrowed to the room to the
// right or shortened to the room below, whichever leaves it the larger, when that is at least
// 320 x 240 and at least the window's smallest size; else at the display's right and bottom
// edges. Both rectangles are outer (frame) rectangles in display coordinates; the size
// returned may differ from the one given.
LayoutRect RoomWindowBeside(const LayoutRect& tournament, int roomWidth, int roomHeight,
                            const LayoutRect& display, const RoomWindowSmallest& smallest);

// Where the quiz-room window goes at start-up, first or later: the place it has when that
// leaves the tournament window uncovered, else beside the tournament window as above. Both
// rectangles are outer rectangles in display coordinates.
LayoutRect RoomWindowPlace(const LayoutRect& tournament, const LayoutRect& room,
                           const LayoutRect& display, const RoomWindowSmallest& smallest);
