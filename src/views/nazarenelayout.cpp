/*
 * Turns a client size into rectangles in one pass. The units u and q come first, then the button
 * row, whose gain over u shortens the seat rows and lifts the spare clock and the Msg button, then
 * the team columns and the top band. A changed size, count or text height needs a new object.
 */
#include "views/nazarenelayout.h"

#include <algorithm>

NazareneLayout::NazareneLayout(int width, int height, int teamCount, int seatCount, int textHeight,
                               const ButtonNeeds& needs) {
    const int W = std::max(width, 0);
    const int H = std::max(height, 0);
    teams = std::clamp(teamCount, 1, kMaxTeams);
    seats = std::clamp(seatCount, 1, kMaxSeats);
    u = H / 12;
    q = W / 4;

    // The button row: Next Jump is three columns wide, Score Sheet takes what is left.
    buttonWidth = W / 11;
    const int b = buttonWidth;
    buttonHeight = std::clamp(needs.rowHeight, u, 2 * u);
    const int gain = buttonHeight - u;
    const int rowY = H - buttonHeight;
    // Next Jump covers columns 4 to 6, so No Jump starts at 7. Score Sheet takes the remainder of
    // the division: at W = 800, b is 72 and it is 80 wide.
    const int columnsBefore[kButtonCount] = {0, 1, 2, 3, 4, 7, 8, 9, 10};
    for (int i = 0; i < kButtonCount; ++i) {
        int x = columnsBefore[i] * b;
        int w = i == kNextJump ? 3 * b : i == kScoreSheet ? W - 10 * b : b;
        buttons[i] = {x, rowY, w, buttonHeight};
    }

    // The team area.
    column = W / teams;
    e = (W / 12) / teams;
    // At H = 600, u is 50; a button row of 70 gains 20, so five seats get (200 - 20) / 5 = 36
    // each.
    rowHeight = (4 * u - gain) / seats;
    const int r = rowHeight;
    textOffset = TextOffset(r, textHeight);
    // The button is never taller than its row: e = 20 in a row of 36 gives height 20, moved down
    // by 8.
    int seatSize = e < r ? e : r;
    int seatOffset = e < r ? (r - e) / 2 : 0;
    for (int t = 0; t < teams; ++t) {
        teamName[t] = {column * t, 3 * u, column, u};
        teamScore[t] = {column * t, 4 * u, column, 3 * u};
        const int x0 = (t * W) / teams;
        for (int s = 0; s < seats; ++s) {
            const int y = r * s + 7 * u;
            seatButton[t][s] = {x0, y + seatOffset, e, seatSize};
            quizzerName[t][s] = {x0 + e, y + textOffset, 8 * e, r};
            // The counters end where the column does, not 5 pixels into the next one (or past
            // the window's edge for the last team).
            counter[t][s] = {x0 + 9 * e + 5, y + textOffset, std::max(1, 3 * e - 5), r};
        }
    }

    // The top band.
    timerCaption = {3 * q, 0, q, u};
    questionCaption = {0, 0, q, u};
    clock = {3 * q, u, q, 2 * u};
    question = {0, u, q, 2 * u};
    const int smallWidth = W / 24;
    const int smallHeight = H / 24;
    spareClock = {W - smallWidth - 1, H - 4 * smallHeight - gain, smallWidth, smallHeight};
    const int headerHeight = (3 * u) / kHeaders;
    for (int k = 0; k < kHeaders; ++k) header[k] = {q, headerHeight * k, W / 2, headerHeight};
    const int msgWidth = std::max(smallWidth, needs.msgWidth);
    const int msgHeight = std::max(smallHeight, needs.msgHeight);
    msgButton = {W - msgWidth - 1, H - 2 * smallHeight - gain - msgHeight, msgWidth, msgHeight};
}

LayoutRect NazareneLayout::SmallestClientArea(int buttonWidth, int nextJumpWidth,
                                              int captionHeight) {
    // Rounded up, since a Next Jump of 200 needs columns of 67: three of 66 give only 198.
    const int column = std::max({0, buttonWidth, (nextJumpWidth + 2) / 3});
    return {0, 0, 11 * column, 12 * ((std::max(0, captionHeight) + 1) / 2)};
}

int NazareneLayout::TextOffset(int rowHeight, int textHeight) {
    return textHeight > 0 && textHeight < rowHeight ? (rowHeight - textHeight) / 2 : 0;
}

LayoutRect KeepInside(const LayoutRect& rect, const LayoutRect& area) {
    LayoutRect kept = rect;
    // The max comes last, so the near edge wins when the rectangle is too large.
    kept.x = std::max(area.x, std::min(rect.x, area.x + area.width - rect.width));
    kept.y = std::max(area.y, std::min(rect.y, area.y + area.height - rect.height));
    return kept;
}
