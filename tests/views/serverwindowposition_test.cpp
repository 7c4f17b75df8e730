#include "views/serverwindowposition.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerWindowPosition, StoredTextIsReadAndCorrected) {
    struct Case {
        const char* text;
        ServerWindowPosition expected;
    } cases[] = {
        {"", {0, 0, 600, 400, 480}},
        {"10,20,50,50,0", {10, 20, 600, 400, 480}},
        {"-5,-5,800,600,700", {0, 0, 800, 600, 700}},
        {"800", {800, 800, 800, 800, 800}},
        {"30,40,1024,700", {30, 40, 1024, 700, 700}},
        {"30,40,1024,768,21", {30, 40, 1024, 768, 21}},
        {"30,40,1000,768,20", {30, 40, 1000, 768, 800}},
        {"x,y,w,h,s", {0, 0, 600, 400, 480}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, ParseServerWindowPosition(c.text)) << c.text;
    }
}

TEST(ServerWindowPosition, WrittenTextReadsBackUnchanged) {
    ServerWindowPosition position{12, 34, 900, 650, 300};
    EXPECT_EQ("12,34,900,650,300", FormatServerWindowPosition(position));
    EXPECT_EQ(position, ParseServerWindowPosition(FormatServerWindowPosition(position)));
}

TEST(ServerWindowPosition, TheRoomWindowOpensBesideTheTournamentWindow) {
    const LayoutRect screen{0, 0, 1280, 1024};
    struct Case {
        LayoutRect tournament;
        LayoutRect display;
        LayoutRect expected;
    } cases[] = {
        // A fresh start: the tournament window at (0, 0), 600 × 400; the room to its right.
        {{0, 0, 600, 400}, screen, {610, 0, 600, 400}},
        // No room to the right: below it.
        {{0, 0, 800, 400}, screen, {0, 410, 600, 400}},
        // A fresh start on 1024 x 768: it fits neither beside nor below; shortened to the room
        // below (more than it would keep narrowed beside), it covers nothing, the network's
        // status field least of all.
        {{0, 0, 600, 400}, {0, 0, 1024, 768}, {0, 410, 600, 358}},
        // Narrowed beside when that keeps more of it.
        {{0, 0, 500, 600}, {0, 0, 1024, 768}, {510, 0, 514, 400}},
        // Narrowed beside it would be narrower than its captions need (414 of 462), and
        // shortened below it too short: the display's far corner.
        {{0, 0, 600, 600}, {0, 0, 1024, 768}, {424, 368, 600, 400}},
        // Neither leaves a usable room window: the display's far corner.
        {{0, 0, 1000, 800}, {0, 0, 1024, 768}, {424, 368, 600, 400}},
        // A display that does not start at the origin.
        {{100, 50, 600, 400}, {100, 50, 1280, 1024}, {710, 50, 600, 400}},
    };
    // The smallest room window whose captions are whole, as the window measures it.
    const RoomWindowSmallest smallest{462, 192};
    for (const Case& c : cases) {
        const LayoutRect room = RoomWindowBeside(c.tournament, 600, 400, c.display, smallest);
        EXPECT_EQ(c.expected, room) << c.tournament.width << "x" << c.tournament.height;
        const bool corner = room.x + room.width == c.display.x + c.display.width &&
                            room.y + room.height == c.display.y + c.display.height;
        if (!corner) {
            EXPECT_GE(room.width, smallest.width);
            EXPECT_GE(room.height, smallest.height);
        }
    }
    // A window without a smallest size of its own is narrowed down to 320 x 240.
    EXPECT_EQ((LayoutRect{610, 0, 414, 400}),
              RoomWindowBeside({0, 0, 600, 600}, 600, 400, {0, 0, 1024, 768}, {}));
    EXPECT_EQ((LayoutRect{424, 368, 600, 400}),
              RoomWindowBeside({0, 0, 600, 400}, 600, 400, {0, 0, 1024, 768}, {600, 359}))
        << "one pixel too short below, too narrow beside: the corner";
}

// At every start the room window keeps its own place unless that covers the tournament
// window; then it goes beside it.
TEST(ServerWindowPosition, TheRoomWindowMovesOnlyWhenItCoversTheTournamentWindow) {
    const LayoutRect screen{0, 0, 1280, 1024};
    struct Case {
        LayoutRect tournament;
        LayoutRect room;
        LayoutRect expected;
    } cases[] = {
        // A later start: the tournament window at its stored place, the room window at its
        // own (10, 10), over the tournament window's tree; to its right, below it, or shortened
        // to the room below when the tournament window leaves no room for it whole.
        {{0, 0, 640, 480}, {10, 10, 600, 400}, {650, 0, 600, 400}},
        {{0, 0, 700, 500}, {10, 10, 600, 400}, {0, 510, 600, 400}},
        {{30, 40, 1000, 700}, {10, 10, 600, 400}, {30, 750, 600, 274}},
        // Apart, or only touching at an edge: it stays.
        {{0, 0, 600, 400}, {610, 0, 600, 400}, {610, 0, 600, 400}},
        {{0, 0, 600, 400}, {600, 0, 600, 400}, {600, 0, 600, 400}},
        {{700, 500, 500, 400}, {10, 10, 600, 400}, {10, 10, 600, 400}},
        // The tournament window inside the room window's area counts as covered.
        {{100, 100, 200, 100}, {10, 10, 600, 400}, {310, 100, 600, 400}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, RoomWindowPlace(c.tournament, c.room, screen, {462, 192}))
            << c.tournament.x << "," << c.tournament.y << " " << c.tournament.width << "x"
            << c.tournament.height;
    }
}

}  // namespace
