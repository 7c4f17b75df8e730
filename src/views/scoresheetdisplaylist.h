#pragma once

// The score sheet of one match as a display list: every text, line and rectangle of the sheet,
// in drawing order, in the sheet's logical units (1200 wide, the height following the teams'
// row counts; x to the right, y downwards, origin at the page's top-left corner).
//
// The list is built from a match model and the rule set's places, read once at construction;
// the model is not changed. Text widths and heights come from a measure that the target gives
// (a device context's fonts, or a fixed one in tests), because the header and the question
// numbers are centred on their texts. Replaying the list on a device context is
// ScoreSheetPrintOut's part; the list itself needs no display.
//
// Every text is in the sans-serif family at the point size of its item. Empty texts are left
// out. A team block has at least five rows; rows beyond the fifth (a team with more quizzer
// records than seats) show their number and lines only, since a team has five seats.
//
// Plain data; any thread, as long as the model is not written meanwhile.

#include <functional>
#include <string>
#include <vector>

class GenericModel;

struct SheetTextExtent {
    int width = 0;
    int height = 0;
    int descent = 0;
};

// Measures a text at a point size, in the sheet's logical units.
class SheetTextMeasure {
  public:
    virtual ~SheetTextMeasure() = default;
    virtual SheetTextExtent Measure(const std::string& text, int pointSize) = 0;
};

struct SheetItem {
    enum class Kind { kText, kLine, kRectangle };
    Kind kind = Kind::kText;
    // Text: its top-left corner; line: its start; rectangle: its top-left corner.
    int x = 0;
    int y = 0;
    // Line: its end; rectangle: its width and height.
    int x2 = 0;
    int y2 = 0;
    int pointSize = 0;
    std::string text;
};

class ScoreSheetDisplayList {
  public:
    static constexpr int kPageWidth = 1200;
    static constexpr int kMargin = 50;
    static constexpr int kMinimumBodyHeight = 850;
    static constexpr int kMinimumRows = 5;
    static constexpr int kBlockX = 45;
    static constexpr int kBlockY = 65;
    static constexpr int kRowHeight = 19;
    // A block's height without its rows, and the gap below it.
    static constexpr int kBlockFixedHeight = 130;
    static constexpr int kBlockGap = 25;
    static constexpr int kBlockWidth = 1056;
    static constexpr int kQuestionColumns = 20;
    static constexpr int kOvertimeCell = 21;

    // The team's place after overtime (0 for none).
    using PlaceOf = std::function<int(int team)>;

    ScoreSheetDisplayList(GenericModel& model, const PlaceOf& place, SheetTextMeasure& measure);

    // The page height of the model's match in logical units: 65 + the blocks' heights with
    // their gaps, at least 850, plus the two margins.
    static int PageHeight(GenericModel& model);
    // The rows of the team's block: its quizzer records, at least five.
    static int RowsOf(GenericModel& model, int team);

    int PageWidth() const { return kPageWidth; }
    int PageHeight() const { return pageHeight_; }
    const std::vector<SheetItem>& Items() const { return items_; }

  private:
    void AddText(int x, int y, int pointSize, const std::string& text);
    void AddLine(int x1, int y1, int x2, int y2);
    void AddRectangle(int x, int y, int width, int height);
    void BuildHeader(GenericModel& model);
    void BuildBlock(GenericModel& model, int team, int x0, int y0, int place);

    SheetTextMeasure& measure_;
    int pageHeight_ = 0;
    std::vector<SheetItem> items_;
};
