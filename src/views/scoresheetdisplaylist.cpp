/*
 * Turns a match model into positioned texts, lines and rectangles that a device context can
 * replay. The constructor fixes the page height, lays out the page header, then stacks one block
 * per team downwards. PageHeight and the constructor's loop advance by the same expression, so a
 * change to a block's height must reach both or the last block leaves the page. Blocks are laid
 * out in their own coordinates and shifted to the page as items are appended. The item order is
 * the drawing order.
 */
#include "views/scoresheetdisplaylist.h"

#include <algorithm>
#include <ctime>

#include "model/genericmodel.h"
#include "support/textcompare.h"
#include "weblib/misc.h"

namespace {

constexpr int kTitleSize = 24;
constexpr int kGameSize = 16;
constexpr int kTeamNameSize = 14;
constexpr int kCellSize = 12;
constexpr int kCountSize = 10;
constexpr int kPlaceCaptionSize = 8;
// The right-hand header block keeps this much room beside its widest line.
constexpr int kRoundBlockPad = 16;
// Cell q (0..21) spans kCellLeft + kColumn * q .. + kColumn; its text sits kCellTextInset in.
constexpr int kColumn = 31;
// Cell 0 spans 212..243 and so lies inside the names column, left of question 1. Question 1 starts
// at 212 + 31 = 243, which is kNamesRight, and cell 21 starts at 212 + 31 * 21 = 863.
constexpr int kCellLeft = 212;
constexpr int kCellTextInset = 5;
constexpr int kRunningScoreInset = 3;
// Columns of a block.
constexpr int kNumberColumnRight = 19;
constexpr int kNamesRight = 243;
// These edges fall on question borders counted from 243: 553 follows question 10, 708 question 15
// and 863 question 20. The column headed OT runs from 863 to 894, so changing kColumn means
// recomputing all of them.
constexpr int kHalfQuestionsRight = 553;
constexpr int kCountsSplit = 708;
constexpr int kOvertimeRight = 863;
constexpr int kPointsLeft = 894;
constexpr int kCorrectLeft = 994;
constexpr int kErrorsLeft = 1025;
// Rows of a block.
constexpr int kTeamBand = 32;
// Quizzer rows start at this height below the block's top; the band from kTeamBand to here holds
// the column heads.
constexpr int kHeaderBand = 64;
constexpr int kTotalsHeads = 48;
constexpr int kCountsSplitY = 16;
constexpr int kTeamPointsRow = 32;
const char kSlash[] = "/";

std::string Number(int value) { return FormatText("%d", value); }
// Pads with leading spaces to three characters, so 7 becomes two spaces and a 7; a longer number
// keeps all its digits.
std::string Padded(int value) { return FormatText("%3d", value); }

// Takes the start as seconds since the epoch and prints month/day/year in the machine's local time
// zone. A start of 0 is not special and prints the epoch's local date.
std::string SheetDate(int64_t start) {
    const time_t when = static_cast<time_t>(start);
    struct tm local {};
    localtime_r(&when, &local);
    return FormatText("%2.2d/%2.2d/%4.4d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
}

}  // namespace

int ScoreSheetDisplayList::RowsOf(GenericModel& model, int team) {
    return std::max(model.CountTeamQuizzers(team), kMinimumRows);
}

// Two teams of five rows take 19 * 5 + 130 + 25 = 250 each, so 65 + 500 = 565 is raised to 850 and
// the page is 950 high. Four such teams give 1065 + 100 = 1165.
int ScoreSheetDisplayList::PageHeight(GenericModel& model) {
    int height = kBlockY;
    for (int team = 0; team < model.GetTeamCount(); ++team) {
        height += kRowHeight * RowsOf(model, team) + kBlockFixedHeight + kBlockGap;
    }
    return std::max(height, kMinimumBodyHeight) + 2 * kMargin;
}

ScoreSheetDisplayList::ScoreSheetDisplayList(GenericModel& model, const PlaceOf& place,
                                             SheetTextMeasure& measure)
    : measure_(measure), pageHeight_(PageHeight(model)) {
    BuildHeader(model);
    int y = kBlockY;
    for (int team = 0; team < model.GetTeamCount(); ++team) {
        // Calling an empty std::function would throw, so without a place function each team gets
        // place 0.
        BuildBlock(model, team, kBlockX, y, place ? place(team) : 0);
        y += kRowHeight * RowsOf(model, team) + kBlockFixedHeight + kBlockGap;
    }
}

void ScoreSheetDisplayList::AddText(int x, int y, int pointSize, const std::string& text) {
    if (text.empty()) return;
    items_.push_back({SheetItem::Kind::kText, x, y, 0, 0, pointSize, text});
}

void ScoreSheetDisplayList::AddLine(int x1, int y1, int x2, int y2) {
    items_.push_back({SheetItem::Kind::kLine, x1, y1, x2, y2, 0, {}});
}

void ScoreSheetDisplayList::AddRectangle(int x, int y, int width, int height) {
    items_.push_back({SheetItem::Kind::kRectangle, x, y, width, height, 0, {}});
}

void ScoreSheetDisplayList::BuildHeader(GenericModel& model) {
    const std::string title = "Score Sheet";
    const SheetTextExtent titleExtent = measure_.Measure(title, kTitleSize);
    AddText((kPageWidth - titleExtent.width) / 2, 0, kTitleSize, title);
    const std::string date = SheetDate(model.GetQuizStartTime());
    AddText((kPageWidth - measure_.Measure(date, kCellSize).width) / 2, titleExtent.height + 1,
            kCellSize, date);

    const std::string tournament = model.GetTournament();
    const SheetTextExtent tournamentExtent = measure_.Measure(tournament, kGameSize);
    AddText(kMargin, 0, kGameSize, tournament);
    const std::string division = model.GetDivision();
    if (!division.empty()) {
        AddText(kMargin, tournamentExtent.height + tournamentExtent.descent + 1, kGameSize,
                division);
    }

    const std::string area = "Area: " + model.GetRoom();
    const std::string round = "Round: " + model.GetRound();
    const SheetTextExtent areaExtent = measure_.Measure(area, kGameSize);
    const SheetTextExtent roundExtent = measure_.Measure(round, kGameSize);
    // Both lines share one left edge, set by the wider of them: with a widest text of 184 it is
    // 1200 - 100 - (184 + 16) = 900.
    const int x =
        kPageWidth - 2 * kMargin - (std::max(areaExtent.width, roundExtent.width) + kRoundBlockPad);
    AddText(x, 0, kGameSize, area);
    AddText(
        x,
        std::max(areaExtent.height + areaExtent.descent, roundExtent.height + roundExtent.descent) +
            1,
        kGameSize, round);
}

// With five rows, rowsEnd is 64 + 95 = 159 and bottom is 225. The 66 units between them hold the
// team points strip and the running score strip.
void ScoreSheetDisplayList::BuildBlock(GenericModel& model, int team, int x0, int y0, int place) {
    const int rows = RowsOf(model, team);
    const int bottom = kBlockFixedHeight + kRowHeight * rows;
    const int rowsEnd = kHeaderBand + kRowHeight * rows;
    auto line = [&](int x1, int y1, int x2, int y2) {
        AddLine(x0 + x1, y0 + y1, x0 + x2, y0 + y2);
    };
    auto text = [&](int x, int y, int size, const std::string& t) {
        AddText(x0 + x, y0 + y, size, t);
    };

    AddRectangle(x0, y0, kBlockWidth, bottom);
    line(0, kTeamBand, kBlockWidth, kTeamBand);
    line(0, kHeaderBand, kBlockWidth, kHeaderBand);
    for (int k = 1; k <= rows; ++k) {
        line(0, kHeaderBand + kRowHeight * k, kBlockWidth, kHeaderBand + kRowHeight * k);
    }
    line(0, rowsEnd + kTeamPointsRow, kBlockWidth, rowsEnd + kTeamPointsRow);
    line(kNamesRight, kCountsSplitY, kOvertimeRight, kCountsSplitY);
    line(kPointsLeft, kTotalsHeads, kBlockWidth, kTotalsHeads);
    line(kNumberColumnRight, kTeamBand, kNumberColumnRight, rowsEnd);
    // These four verticals run the block's full height and also divide the counts at the top,
    // while the question columns below start under the team band.
    for (int x : {kNamesRight, kHalfQuestionsRight, kOvertimeRight, kCountsSplit}) {
        line(x, 0, x, bottom);
    }
    for (int c = 0; c <= kOvertimeCell; ++c) {
        line(kNamesRight + kColumn * c, kTeamBand, kNamesRight + kColumn * c, bottom);
    }
    // The line is broken between 32 and 48 so that the "Totals" head stays undivided. Its upper
    // piece fences off the place box, its lower piece the errors column.
    line(kErrorsLeft, 0, kErrorsLeft, kTeamBand);
    line(kErrorsLeft, kTotalsHeads, kErrorsLeft, bottom);
    line(kCorrectLeft, kTotalsHeads, kCorrectLeft, bottom);

    // Quizzer rows. A team has GenericModel::kMaxSeats seats: a row beyond them addresses no
    // seat and shows only its number.
    int quizzerFouls = 0;
    for (int r = 0; r < rows; ++r) {
        const int y = kHeaderBand + kRowHeight * r;
        text(4, y, kCellSize, Number(r + 1));
        if (r >= GenericModel::kMaxSeats) continue;
        const int fouls = model.GetQuizzerFouls(team, r);
        // Summed over the seats so that the fouls not charged to a quizzer can be worked out for
        // the bonus caption below.
        quizzerFouls += fouls;
        const std::string name = model.GetQuizzerName(team, r);
        text(23, y, kCellSize,
             fouls > 0 ? FormatText("%s      (Fouls: %d)", name.c_str(), fouls) : name);
        for (int q = 0; q <= kOvertimeCell; ++q) {
            std::string cell = model.GetQuizzerCell(team, r, q);
            // Just the overtime cell is rewritten; a "20" in cells 0 to 20 is shown as it is.
            if (q == kOvertimeCell && EqualsNoCase(cell, "20")) cell = "C";
            const int left = kCellLeft + kColumn * q;
            // A slash is drawn as a diagonal from the cell's bottom-left to its top-right corner
            // instead of as text. For cell 3 it runs from x = 305 to x = 336.
            if (EqualsNoCase(cell, kSlash)) {
                line(left, y + kRowHeight, left + kColumn, y);
            } else {
                text(left + kCellTextInset, y, kCellSize, cell);
            }
        }
        text(1005, y, kCellSize, Number(model.GetQuizzerCorrect(team, r)));
        text(1036, y, kCellSize, Number(model.GetQuizzerErrors(team, r)));
        text(930, y, kCellSize, Padded(model.GetQuizzerPoints(team, r)));
    }

    // Team points and running score, questions 0..20.
    for (int q = 0; q <= kQuestionColumns; ++q) {
        // The loop ends at cell 20, so the overtime column stays blank in both strips. The offset
        // 38 is the strip height of 32 plus the same 6 used for the upper strip.
        text(kCellLeft + kCellTextInset + kColumn * q, rowsEnd + 6, kCellSize,
             model.GetTeamPoints(team, q));
        text(kCellLeft + kRunningScoreInset + kColumn * q, rowsEnd + 38, kCellSize,
             model.GetTeamRunningScore(team, q));
    }
    text(930, rowsEnd + 35, kCellSize, Padded(model.GetTeamScore(team)));
    text(1000, rowsEnd + 35, kCellSize, Padded(model.GetTeamCorrect(team)));
    text(1031, rowsEnd + 35, kCellSize, Padded(model.GetTeamErrors(team)));

    for (int c = 0; c <= kQuestionColumns; ++c) {
        const std::string head = c < kQuestionColumns ? Number(c + 1) : std::string("OT");
        const int width = measure_.Measure(head, kCellSize).width;
        // Centres the head in its column: a head 13 wide in the first column lands at 243 + 1 +
        // (31 - 13) / 2 = 253. Here c counts from 0, so c = 0 heads cell 1.
        text(kNamesRight + 1 + kColumn * c + (kColumn - width) / 2, 43, kCellSize, head);
    }

    text(4, 4, kTeamNameSize, model.GetTeamName(team));
    text(244, 1, kCountSize,
         FormatText("Quizzers with Correct Toss-ups: %d", model.CountQuizzersWithCorrect(team)));
    const int teamFouls = model.GetTeamFouls(team);
    text(554, 1, kCountSize, FormatText("Errors: %d", model.GetTeamErrors(team)));
    text(709, 1, kCountSize, FormatText("Fouls: %d", teamFouls));
    text(244, 17, kCountSize,
         FormatText("Over Ruled Challenges: %d", model.GetTeamOverruledChallenges(team)));
    text(554, 17, kCountSize, FormatText("Time Outs: %d", model.GetTeamTimeOuts(team)));

    text(30, 39, kCellSize, "Quizzer Names");
    text(944, 11, kCellSize, model.GetTeamInitials(team));
    text(864, 1, kCountSize, "Coach Initials");
    text(895, 33, kCountSize, "Totals");
    text(895, 49, kCountSize, "Points");
    text(1005, 49, kCountSize, "C");
    text(1036, 49, kCountSize, "E");

    // What remains of the team's fouls after its seated quizzers' own: 3 team fouls with 2 by
    // quizzers leave 1 in the caption. A remainder of zero or less gives the plain caption.
    const int otherFouls = teamFouls - quizzerFouls;
    text(4, rowsEnd + 6, kCellSize,
         otherFouls > 0 ? FormatText("Bonus/Penalty Points (Fouls: %d)", otherFouls)
                        : std::string("Bonus/Penalty Points"));
    text(4, rowsEnd + 38, kCellSize, "Running Score");
    text(1026, 1, kPlaceCaptionSize, "Place");
    // A team without a place shows 0 here, since Number does not treat it specially.
    text(1035, 12, kCellSize, Number(place));
}
