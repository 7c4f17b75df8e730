#pragma once

// Where every control of the Nazarene quiz-room screen goes, computed from the client size
// alone, so the screen's geometry is tested without a display.
//
// All arithmetic is integer division in the order written. With W × H the client size,
// u = H / 12 and q = W / 4: the top three twelfths hold the question number (left quarter),
// the clock (right quarter) and four header lines (middle half); row 3 the team names; rows
// 4 to 6 the scores; rows 7 to 10 the seats, S rows; row 11 the buttons. In a seat row, with
// e a twelfth of the column: the seat button (e wide), the name (8e) and the counters, which
// start 5 pixels after 9e and end with the column. A window too short for the buttons'
// captions in a u-high row gives the row the height they need, up to 2u, and the seat rows
// give up as much.
//
// Pure functions; any thread.

struct LayoutRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const LayoutRect& other) const = default;
};

// What the captions of the room's buttons need in the smallest font they get, the toolkit's
// frame around them included; 0 while unknown.
struct ButtonNeeds {
    int rowHeight = 0;  // the bottom row's tallest caption
    int msgWidth = 0;   // the Msg button's caption
    int msgHeight = 0;
};

class NazareneLayout {
  public:
    static constexpr int kMaxTeams = 5;
    static constexpr int kMaxSeats = 5;
    static constexpr int kHeaders = 4;

    // The bottom row's buttons, left to right.
    enum Button {
        kSetupExit,
        kLineUps,
        kTimeOut,
        kResetTimer,
        kNextJump,
        kNoJump,
        kInfo,
        kChallenge,
        kScoreSheet,
        kButtonCount
    };

    // teams is clamped to 1..5 and seats to 1..5. textHeight is the height of the quizzer
    // names in their fitted font (0 while unknown): names and counters sit (r - textHeight) / 2
    // below the top of their row when that height is above 0 and below the row height r.
    // needs are what the buttons' captions need (0 while unknown). The bottom row is
    // needs.rowHeight high where u is less, but never more than 2u; the four twelfths of the
    // seat rows lose what the row gains (r = (4u - gain) / S), and the Msg button and the spare
    // clock move up with the row's top. The Msg button is at least needs.msgWidth ×
    // needs.msgHeight, its right and bottom edges where they are at W/24 × H/24.
    NazareneLayout(int width, int height, int teams, int seats, int textHeight = 0,
                   const ButtonNeeds& needs = {});

    // The smallest client area whose bottom row gives each button at least buttonWidth, Next
    // Jump at least nextJumpWidth, and can be captionHeight high (at most 2u): eleven columns
    // of the wider of buttonWidth and a third of nextJumpWidth (rounded up), and twelve
    // halves of captionHeight (rounded up).
    static LayoutRect SmallestClientArea(int buttonWidth, int nextJumpWidth, int captionHeight);

    // How far below the top of a seat row of height r a text of that height sits, centred:
    // (r - textHeight) / 2 when the height is above 0 and below r, else 0.
    static int TextOffset(int rowHeight, int textHeight);

    int teams = 1;
    int seats = 1;
    int u = 0;             // one twelfth of the height
    int q = 0;             // one quarter of the width
    int column = 0;        // a team's column width
    int e = 0;             // a twelfth of a team column
    int rowHeight = 0;     // r, the height of one seat row
    int buttonWidth = 0;   // b, one eleventh of the width
    int buttonHeight = 0;  // the bottom row's height: u, or more for its captions
    int textOffset = 0;    // v

    LayoutRect buttons[kButtonCount];
    LayoutRect teamName[kMaxTeams];
    LayoutRect teamScore[kMaxTeams];
    LayoutRect seatButton[kMaxTeams][kMaxSeats];
    LayoutRect quizzerName[kMaxTeams][kMaxSeats];
    LayoutRect counter[kMaxTeams][kMaxSeats];
    LayoutRect questionCaption;
    LayoutRect timerCaption;
    LayoutRect question;
    LayoutRect clock;
    LayoutRect spareClock;
    LayoutRect header[kHeaders];
    LayoutRect msgButton;
};

// The rectangle moved as little as it takes to lie inside the area (a dialog kept on the
// display); one wider or taller than the area keeps to the area's left or top edge.
LayoutRect KeepInside(const LayoutRect& rect, const LayoutRect& area);
