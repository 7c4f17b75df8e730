#include "views/nazarenelayout.h"

#include <gtest/gtest.h>

#include <ostream>

std::ostream& operator<<(std::ostream& out, const LayoutRect& r) {
    return out << "(" << r.x << "," << r.y << " " << r.width << "x" << r.height << ")";
}

namespace {

using L = NazareneLayout;

struct SizeCase {
    int width, height, teams, textHeight;
    // Units.
    int u, column, e, r, b;
    // Seat (team 1, seat 2): button, name, counter.
    LayoutRect seat12, name12, counter12;
    LayoutRect teamName1, teamScore1;
    LayoutRect nextJump, scoreSheet;
    LayoutRect clock, header2, msg;
};

// Three window sizes: the room screen of a large monitor with three teams, the window's first
// size (600 × 400), and a wide screen with two teams where the seat buttons are taller than
// wide and the names are lowered by their text height.
const SizeCase kCases[] = {
    {1200,
     800,
     3,
     0,
     66,
     400,
     33,
     52,
     109,
     {400, 7 * 66 + 104 + 9, 33, 33},
     {433, 566, 264, 52},
     {702, 566, 94, 52},
     {400, 198, 400, 66},
     {400, 264, 400, 198},
     {436, 734, 327, 66},
     {1090, 734, 110, 66},
     {900, 66, 300, 132},
     {300, 98, 600, 49},
     {1149, 800 - 99, 50, 33}},
    {600,
     400,
     3,
     0,
     33,
     200,
     16,
     26,
     54,
     {200, 231 + 52 + 5, 16, 16},
     {216, 283, 128, 26},
     {349, 283, 43, 26},
     {200, 99, 200, 33},
     {200, 132, 200, 99},
     {216, 367, 162, 33},
     {540, 367, 60, 33},
     {450, 33, 150, 66},
     {150, 48, 300, 24},
     {574, 352, 25, 16}},
    {1920,
     1080,
     2,
     30,
     90,
     960,
     80,
     72,
     174,
     {960, 630 + 144, 80, 72},
     {1040, 774 + 21, 640, 72},
     {1685, 774 + 21, 235, 72},
     {960, 270, 960, 90},
     {960, 360, 960, 270},
     {696, 990, 522, 90},
     {1740, 990, 180, 90},
     {1440, 90, 480, 180},
     {480, 134, 960, 67},
     {1839, 1080 - 135, 80, 45}},
};

TEST(NazareneLayout, PlacesEveryControlForThreeWindowSizes) {
    for (const SizeCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " teams " << c.teams);
        L layout(c.width, c.height, c.teams, 5, c.textHeight);
        EXPECT_EQ(c.u, layout.u);
        EXPECT_EQ(c.column, layout.column);
        EXPECT_EQ(c.e, layout.e);
        EXPECT_EQ(c.r, layout.rowHeight);
        EXPECT_EQ(c.b, layout.buttonWidth);
        EXPECT_EQ(c.seat12, layout.seatButton[1][2]);
        EXPECT_EQ(c.name12, layout.quizzerName[1][2]);
        EXPECT_EQ(c.counter12, layout.counter[1][2]);
        EXPECT_EQ(c.teamName1, layout.teamName[1]);
        EXPECT_EQ(c.teamScore1, layout.teamScore[1]);
        EXPECT_EQ(c.nextJump, layout.buttons[L::kNextJump]);
        EXPECT_EQ(c.scoreSheet, layout.buttons[L::kScoreSheet]);
        EXPECT_EQ(c.clock, layout.clock);
        EXPECT_EQ(c.header2, layout.header[2]);
        EXPECT_EQ(c.msg, layout.msgButton);

        // The bottom row is gapless from the left edge to the right edge, one u high.
        int x = 0;
        for (const LayoutRect& button : layout.buttons) {
            EXPECT_EQ(x, button.x);
            EXPECT_EQ(c.height - c.u, button.y);
            EXPECT_EQ(c.u, button.height);
            x += button.width;
        }
        EXPECT_EQ(c.width, x);
        // The question sits left, the clock right, the captions above them; the headers fill
        // the three top rows between them.
        EXPECT_EQ((LayoutRect{0, c.u, c.width / 4, 2 * c.u}), layout.question);
        EXPECT_EQ((LayoutRect{0, 0, c.width / 4, c.u}), layout.questionCaption);
        EXPECT_EQ((LayoutRect{3 * (c.width / 4), 0, c.width / 4, c.u}), layout.timerCaption);
        EXPECT_EQ(0, layout.header[0].y);
        EXPECT_LE(layout.header[3].y + layout.header[3].height, 3 * c.u);
        // Seat rows run from row 7 down to the button row.
        for (int t = 0; t < c.teams; ++t) {
            for (int s = 0; s < 5; ++s) {
                EXPECT_GE(layout.seatButton[t][s].y, 7 * c.u);
                EXPECT_LE(layout.seatButton[t][s].y + layout.seatButton[t][s].height,
                          c.height - c.u);
            }
        }
    }
}

TEST(NazareneLayout, NamesAreLoweredOnlyByATextHeightThatFitsTheRow) {
    struct Case {
        int textHeight;
        int offset;
    } cases[] = {{0, 0}, {20, 16}, {51, 0}, {52, 0}, {80, 0}, {-3, 0}};
    for (const Case& c : cases) {
        L layout(1200, 800, 3, 5, c.textHeight);  // r = 52
        EXPECT_EQ(c.offset, layout.textOffset) << c.textHeight;
        EXPECT_EQ(7 * 66 + c.offset, layout.quizzerName[0][0].y) << c.textHeight;
    }
}

// A window too short for the buttons' captions in a row of one twelfth (the room window
// shortened below the tournament window of a 1024 x 768 screen: 600 x 358) gives the row the
// height its captions need, at most two twelfths; the seat rows give that up, and the Msg button
// keeps its place above the row.
TEST(NazareneLayout, AShortWindowsButtonRowTakesTheHeightItsCaptionsNeed) {
    struct Case {
        int height, captionHeight;
        int row, r;
    } cases[] = {
        {358, 0, 29, 23},   // the captions' height unknown: one twelfth
        {358, 20, 29, 23},  // captions that fit one twelfth leave the layout as it was
        {358, 32, 32, 22},  // three lines of a small font
        {358, 70, 58, 17},  // never more than two twelfths
        {240, 32, 32, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "600x" << c.height << " captions " << c.captionHeight);
        const L plain(600, c.height, 3, 5);
        const L layout(600, c.height, 3, 5, 0, {c.captionHeight, 0, 0});
        EXPECT_EQ(c.row, layout.buttonHeight);
        EXPECT_EQ(c.r, layout.rowHeight);
        for (const LayoutRect& button : layout.buttons) {
            EXPECT_EQ(c.height - c.row, button.y);
            EXPECT_EQ(c.row, button.height);
        }
        const int gain = c.row - layout.u;
        EXPECT_LE(layout.seatButton[0][4].y + layout.seatButton[0][4].height, c.height - c.row);
        EXPECT_LE(layout.quizzerName[2][4].y + layout.quizzerName[2][4].height, c.height - c.row);
        EXPECT_EQ(plain.msgButton.y - gain, layout.msgButton.y);
        EXPECT_EQ(plain.msgButton.height, layout.msgButton.height);
        EXPECT_EQ(plain.spareClock.y - gain, layout.spareClock.y);
        // Everything above the seat rows stays where it was.
        EXPECT_EQ(plain.teamScore[1], layout.teamScore[1]);
        EXPECT_EQ(plain.header[3], layout.header[3]);
        EXPECT_EQ(7 * layout.u, layout.quizzerName[1][0].y);
    }
}

// The smallest window whose buttons hold their captions: in it, each button is as wide as its
// caption needs and the row can be as high.
TEST(NazareneLayout, TheSmallestClientAreaHoldsTheButtonsCaptions) {
    struct Case {
        int buttonWidth, nextJumpWidth, captionHeight;
        LayoutRect smallest;
    } cases[] = {
        {42, 77, 32, {0, 0, 462, 192}},   // the widest single caption decides the columns
        {20, 100, 33, {0, 0, 374, 204}},  // Next Jump's caption over three columns decides
        {0, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const LayoutRect smallest =
            L::SmallestClientArea(c.buttonWidth, c.nextJumpWidth, c.captionHeight);
        EXPECT_EQ(c.smallest, smallest) << c.buttonWidth << " " << c.nextJumpWidth;
        const L layout(smallest.width, smallest.height, 3, 5, 0, {c.captionHeight, 0, 0});
        EXPECT_EQ(c.captionHeight, layout.buttonHeight);
        for (int i = 0; i < L::kButtonCount; ++i) {
            EXPECT_GE(layout.buttons[i].width, i == L::kNextJump ? c.nextJumpWidth : c.buttonWidth)
                << i;
        }
    }
}

// The Msg button keeps the size of a twenty-fourth of the window where its caption fits that;
// where it does not, it grows to the caption's size, left and up from its right and bottom
// edges.
TEST(NazareneLayout, TheMsgButtonIsAtLeastAsLargeAsItsCaption) {
    struct Case {
        int width, height, msgWidth, msgHeight;
        LayoutRect msg;
    } cases[] = {
        {600, 400, 20, 12, {574, 352, 25, 16}},
        {600, 240, 20, 12, {574, 208, 25, 12}},  // H/24 is 10: the caption's 12
        {462, 240, 20, 12, {441, 208, 20, 12}},  // W/24 is 19: the caption's 20
    };
    for (const Case& c : cases) {
        const L layout(c.width, c.height, 3, 5, 0, {0, c.msgWidth, c.msgHeight});
        EXPECT_EQ(c.msg, layout.msgButton) << c.width << "x" << c.height;
        EXPECT_EQ(c.width - 1, layout.msgButton.x + layout.msgButton.width);
        EXPECT_EQ(c.height - 2 * (c.height / 24), layout.msgButton.y + layout.msgButton.height);
    }
}

TEST(NazareneLayout, TeamColumnsShareTheWidth) {
    for (int teams = 1; teams <= 5; ++teams) {
        L layout(1000, 600, teams, 5);
        EXPECT_EQ(1000 / teams, layout.column);
        for (int t = 0; t < teams; ++t) {
            EXPECT_EQ(t * (1000 / teams), layout.teamName[t].x);
            EXPECT_EQ((t * 1000) / teams, layout.seatButton[t][0].x);
            EXPECT_LE(layout.counter[t][0].x + layout.counter[t][0].width, ((t + 1) * 1000) / teams)
                << "the counters stay in their column";
        }
    }
    L none(1000, 600, 0, 0);
    EXPECT_EQ(1, none.teams) << "a team count below one is laid out as one column";
    EXPECT_EQ(1, none.seats);
}

TEST(NazareneLayout, ADialogIsMovedOntoTheDisplayAsLittleAsItTakes) {
    const LayoutRect display{0, 0, 1280, 1024};
    struct Case {
        LayoutRect wanted;
        LayoutRect kept;
    } cases[] = {
        {{80, 600, 1120, 200}, {80, 600, 1120, 200}},    // inside: unchanged
        {{80, 600, 2270, 200}, {0, 600, 2270, 200}},     // wider than the display: its left edge
        {{300, 600, 1120, 200}, {160, 600, 1120, 200}},  // off the right edge
        {{-40, 950, 500, 200}, {0, 824, 500, 200}},      // off the left and the bottom
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.kept, KeepInside(c.wanted, display)) << c.wanted.x << "," << c.wanted.y;
    }
    const LayoutRect second{1280, 0, 1024, 768};
    EXPECT_EQ((LayoutRect{1280, 100, 600, 300}), KeepInside({1000, 100, 600, 300}, second));
}

}  // namespace
