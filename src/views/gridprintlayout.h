#pragma once

// A standings grid laid out on printed pages, as a display list: the title, the column labels
// and the grid's rows, in logical units of the layout's own size, a hundredth of an inch (x to
// the right, y downwards; the title at (100, 5), the labels at y 50, the rows below them).
// TournamentViewPrintOut replays the list on the printer's or the preview's device context with
// one scale for both axes; the list itself needs no display.
//
// Every column is as wide as its widest label or cell over all rows of the grid, so that all
// pages of a run have the same columns; a row shows all its cells.
//
// On a sheet (Fit), everything printed stays inside the paper less a margin of half an inch on
// every side (and inside the printer's printable area): the page keeps its own size when it
// fits, and shrinks, the same on both axes, until its columns and 30 rows fit. A page that had
// to shrink to get its columns onto the sheet then holds as many rows as the sheet's height
// takes, so that no sheet is left mostly empty. The pages of a grid are its rows split into
// pages of that many rows; an empty grid prints one page with the title and the labels.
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

// What the text measured: each column's width, the title's width and the text font's height
// and descent.
struct GridPrintMetrics {
    std::vector<int> widths;
    int titleWidth = 0;
    int textHeight = 0;
    int textDescent = 0;
    bool operator==(const GridPrintMetrics&) const = default;
};

// Where pages may be drawn on a sheet, in the device context's pixels: the paper less the
// margin, within the printable area, and the pixels of one logical unit at the layout's own
// size.
struct GridPrintSheet {
    double unit = 1;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// How the layout goes onto a sheet: the scale (device pixels per logical unit, the same on both
// axes), the logical point that lands on the device origin, and the rows of a page.
struct GridPrintFit {
    double scale = 1;
    double originX = 0;
    double originY = 0;
    int rowsPerPage = 30;
};

class GridPrintLayout {
  public:
    static constexpr int kUnitsPerInch = 100;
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

    // The pages of a grid of rows: one for an empty grid, else the rows split into pages of
    // rowsPerPage.
    static int PageCount(int rows, int rowsPerPage = kRowsPerPage);
    // Measures every column (at most 100) over the labels and all rows, the title and the text
    // font; each distinct text of a column once.
    static GridPrintMetrics Measure(const GridPrintContent& content, GridPrintMeasure& measure);

    // A layout of the content with metrics measured on it, 30 rows a page.
    GridPrintLayout(const GridPrintContent& content, GridPrintMetrics metrics);
    GridPrintLayout(const GridPrintContent& content, GridPrintMeasure& measure);

    // How the pages go onto the sheet (see the top of this file).
    GridPrintFit Fit(const GridPrintSheet& sheet) const;
    // The rows of a page from now on (at least 1).
    void SetRowsPerPage(int rows);
    int RowsPerPage() const { return rowsPerPage_; }
    int PageCount() const;

    // The items of page (from 1); none for a page beyond PageCount.
    std::vector<GridPrintItem> Page(int page) const;
    const std::vector<int>& ColumnWidths() const { return metrics_.widths; }
    // Where the last column ends.
    int RightEdge() const;
    // The box that a page's items fill, for a page of rows rows.
    int ContentLeft() const { return kRuleLeft; }
    int ContentTop() const { return kTitleY; }
    int ContentRight() const;
    int ContentBottom(int rows) const;

  private:
    int LineHeight() const { return metrics_.textHeight + metrics_.textDescent; }

    const GridPrintContent& content_;
    GridPrintMetrics metrics_;
    int rowsPerPage_ = kRowsPerPage;
};
