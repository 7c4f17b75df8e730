#pragma once

// A standings grid laid out on printed pages, as a display list: the title, the column labels
// and 30 grid rows a page, in logical units of a page at least 850 wide and 1100 high (x to the
// right, y downwards from the top-left corner). TournamentViewPrintOut replays the list on the
// printer's or the preview's device context with one scale for both axes; the list itself needs
// no display.
//
// Every column is as wide as its widest label or cell over all rows of the grid, so that all
// pages of a run have the same columns; a row shows all its cells. A page wider than 850 is
// needed when the columns reach beyond the right margin (PageWidth), and the printout then
// shrinks the whole page to the sheet. A page is drawn for every 30 rows plus one (an empty grid
// and a grid of exactly 30 rows included), as the printed standings always were.
//
// Plain data; any thread.

#include <string>
#include <vector>

struct GridPrintItem {
    enum class Kind { kText, kLine };
    Kind kind = Kind::kText;
    int x = 0;  // text: top-left corner; line: start
    int y = 0;
    int x2 = 0;  // line: end
    int y2 = 0;
    bool titleFont = false;  // text: the title's font, else the text font
    std::string text;
};

// The extent of a text in the title font or the text font, in logical units.
class GridPrintMeasure {
  public:
    virtual ~GridPrintMeasure() = default;
    virtual void Extent(const std::string& text, bool titleFont, int* width, int* height,
                        int* descent) = 0;
};

// What a page shows: the title and the grid's labels and cells (rows of cells).
struct GridPrintContent {
    std::string title;
    std::vector<std::string> labels;
    std::vector<std::vector<std::string>> cells;
    bool operator==(const GridPrintContent&) const = default;
};

// What the text measured: each column's width and the text font's height and descent.
struct GridPrintMetrics {
    std::vector<int> widths;
    int textHeight = 0;
    int textDescent = 0;
    bool operator==(const GridPrintMetrics&) const = default;
};

class GridPrintLayout {
  public:
    static constexpr int kPageWidth = 850;
    static constexpr int kPageHeight = 1100;
    static constexpr int kMargin = 50;
    static constexpr int kRowsPerPage = 30;
    static constexpr int kMaxColumns = 100;
    static constexpr int kTitleX = 100;
    static constexpr int kTitleY = 5;
    static constexpr int kLabelY = 50;
    static constexpr int kFirstColumnX = 55;
    static constexpr int kColumnGap = 10;
    static constexpr int kRuleEvery = 5;
    static constexpr int kRuleLeft = 50;
    static constexpr int kRuleRight = 800;

    // rows / 30 + 1.
    static int PageCount(int rows) { return rows / kRowsPerPage + 1; }
    // Measures every column (at most 100) over the labels and all rows, and the text font.
    static GridPrintMetrics Measure(const GridPrintContent& content, GridPrintMeasure& measure);

    // A layout of the content with metrics measured on it.
    GridPrintLayout(const GridPrintContent& content, GridPrintMetrics metrics);
    GridPrintLayout(const GridPrintContent& content, GridPrintMeasure& measure);

    // The items of page (from 1); none for a page beyond PageCount.
    std::vector<GridPrintItem> Page(int page) const;
    const std::vector<int>& ColumnWidths() const { return metrics_.widths; }
    const GridPrintMetrics& Metrics() const { return metrics_; }
    // Where the last column ends.
    int RightEdge() const;
    // The logical width the page needs: 850, or the last column's end plus the margin.
    int PageWidth() const;

  private:
    const GridPrintContent& content_;
    GridPrintMetrics metrics_;
};
