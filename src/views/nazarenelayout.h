#pragma once

// Where every control of the Nazarene quiz-room screen goes, computed from the client size
// alone, so the screen's geometry is tested without a display.
//
// All arithmetic is integer division in the order written. With W × H the client size,
// u = H / 12 and q = W / 4: the top three twelfths hold the question number (left quarter),
// the clock (right quarter) and four header lines (middle half); row 3 the team names; rows
// 4 to 6 the scores; rows 7 to 10 the seats, S rows; row 11 the buttons. In a seat row, with
// e a twelfth of the column: the seat button (e wide), the name (8e) and the counters, which
// start 5 pixels after 9e and end with the column.
//
// Pure functions; any thread.

struct LayoutRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const LayoutRect& other) const = default;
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
    NazareneLayout(int width, int height, int teams, int seats, int textHeight = 0);

    // How far below the top of a seat row of height r a text of that height sits, centred:
    // (r - textHeight) / 2 when the height is above 0 and below r, else 0.
    static int TextOffset(int rowHeight, int textHeight);

    int teams = 1;
    int seats = 1;
    int u = 0;            // one twelfth of the height
    int q = 0;            // one quarter of the width
    int column = 0;       // a team's column width
    int e = 0;            // a twelfth of a team column
    int rowHeight = 0;    // r, the height of one seat row
    int buttonWidth = 0;  // b, one eleventh of the width
    int textOffset = 0;   // v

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
