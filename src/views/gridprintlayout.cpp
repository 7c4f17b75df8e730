/*
 * Turns a grid's title, labels and cells into positioned texts and rules, one page at a time. The
 * measured column widths come first, and everything else is computed from them. Fit only reports a
 * scale and a row count: the caller has to hand that count to SetRowsPerPage before PageCount and
 * Page follow it. The layout holds a reference to the content, which must outlive it and stay as
 * it was when measured.
 */
#include "views/gridprintlayout.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

int GridPrintLayout::PageCount(int rows, int rowsPerPage) {
    if (rows <= 0) return 1;
    rowsPerPage = std::max(rowsPerPage, 1);
    // Rounds up: 60 rows at 30 a page give 89 / 30 = 2 pages, 61 rows give 90 / 30 = 3.
    return (rows + rowsPerPage - 1) / rowsPerPage;
}

GridPrintMetrics GridPrintLayout::Measure(const GridPrintContent& content,
                                          GridPrintMeasure& measure) {
    GridPrintMetrics metrics;
    // Columns past the limit are dropped here; the size of widths then serves as the column count
    // everywhere else.
    const int columns = std::min<int>(static_cast<int>(content.labels.size()), kMaxColumns);
    metrics.widths.assign(static_cast<size_t>(columns), 0);
    int width = 0;
    int height = 0;
    int descent = 0;
    // A standings column repeats its numbers many times over: each text is measured once.
    std::unordered_set<std::string> measured;
    for (int column = 0; column < columns; ++column) {
        // Emptied for each column, because a text already seen in one column must still widen
        // another.
        measured.clear();
        measure.Extent(content.labels[column], false, &width, &height, &descent);
        metrics.widths[column] = width;
        for (const std::vector<std::string>& row : content.cells) {
            if (column >= static_cast<int>(row.size())) continue;
            if (!measured.insert(row[column]).second) continue;
            measure.Extent(row[column], false, &width, &height, &descent);
            metrics.widths[column] = std::max(metrics.widths[column], width);
        }
    }
    if (!content.title.empty()) {
        measure.Extent(content.title, true, &metrics.titleWidth, &height, &descent);
    }
    measure.Extent("Wg", false, &width, &metrics.textHeight, &metrics.textDescent);
    return metrics;
}

GridPrintLayout::GridPrintLayout(const GridPrintContent& content, GridPrintMetrics metrics)
    : content_(content), metrics_(std::move(metrics)) {}

GridPrintLayout::GridPrintLayout(const GridPrintContent& content, GridPrintMeasure& measure)
    : GridPrintLayout(content, Measure(content, measure)) {}

// Gaps lie only between columns: widths 40 and 60 end at 55 + 40 + 10 + 60 = 165.
int GridPrintLayout::RightEdge() const {
    int x = kFirstColumnX;
    for (size_t column = 0; column < metrics_.widths.size(); ++column) {
        if (column > 0) x += kColumnGap;
        x += metrics_.widths[column];
    }
    return x;
}

int GridPrintLayout::ContentRight() const {
    const int title = content_.title.empty() ? 0 : kTitleX + metrics_.titleWidth;
    // Never less than kRuleRight, so the width Fit divides by is at least 800 - 50 = 750.
    return std::max({kRuleRight, RightEdge(), title});
}

int GridPrintLayout::ContentBottom(int rows) const {
    // Row r's text starts at kLabelY + (r + 1) * line + descent and is one text height high;
    // the labels' line ends within the first line below them.
    return kLabelY + (std::max(rows, 0) + 1) * LineHeight();
}

GridPrintFit GridPrintLayout::Fit(const GridPrintSheet& sheet) const {
    GridPrintFit fit;
    const double width = ContentRight() - ContentLeft();
    const double height = ContentBottom(kRowsPerPage) - ContentTop();
    const double byWidth = sheet.width / width;
    const double byHeight = sheet.height / height;
    // Including sheet.unit in the minimum means a page may shrink but is never enlarged.
    fit.scale = std::min({sheet.unit, byWidth, byHeight});
    fit.rowsPerPage = kRowsPerPage;
    const int line = LineHeight();
    // When the height is the tighter limit, kRowsPerPage rows already fill the sheet, so the count
    // is raised only if the width decides.
    if (byWidth < std::min(sheet.unit, byHeight) && line > 0) {
        // Shrunk to get the columns onto the sheet: the rows fill the sheet's height.
        const double room = sheet.height / fit.scale - (kLabelY - ContentTop());
        // The 1 taken off matches the extra line in ContentBottom, and 1e-9 keeps a whole quotient
        // from losing a row to rounding. With a line of 15, a scale of 0.5 and a sheet height of
        // 1000, room is 2000 - 45 = 1955, which holds 130 lines and so 129 rows.
        const int rows = static_cast<int>(std::floor(room / line + 1e-9)) - 1;
        fit.rowsPerPage = std::max(kRowsPerPage, rows);
    }
    // Chosen so that (ContentLeft - originX) * scale equals sheet.left; the vertical origin works
    // the same way.
    fit.originX = ContentLeft() - sheet.left / fit.scale;
    fit.originY = ContentTop() - sheet.top / fit.scale;
    return fit;
}

void GridPrintLayout::SetRowsPerPage(int rows) { rowsPerPage_ = std::max(rows, 1); }

int GridPrintLayout::PageCount() const {
    return PageCount(static_cast<int>(content_.cells.size()), rowsPerPage_);
}

std::vector<GridPrintItem> GridPrintLayout::Page(int page) const {
    std::vector<GridPrintItem> items;
    const int rows = static_cast<int>(content_.cells.size());
    if (page < 1 || page > PageCount()) return items;
    auto text = [&items](int x, int y, bool title, const std::string& value) {
        // An empty text adds no item, but the callers still advance x, so later columns keep their
        // place.
        if (value.empty()) return;
        GridPrintItem item;
        item.x = x;
        item.y = y;
        item.titleFont = title;
        item.text = value;
        items.push_back(item);
    };
    text(kTitleX, kTitleY, true, content_.title);

    const std::vector<int>& widths = metrics_.widths;
    const int columns = static_cast<int>(widths.size());
    int x = kFirstColumnX;
    for (int column = 0; column < columns; ++column) {
        // Indexes labels by the measured column count, so the metrics must not hold more columns
        // than the content has labels.
        text(x, kLabelY, false, content_.labels[column]);
        x += widths[column] + kColumnGap;
    }

    // The rules reach under the last column when the columns are wider than the sheet's
    // standard width.
    const int ruleRight = std::max(kRuleRight, RightEdge());
    const int line = LineHeight();
    const int first = rowsPerPage_ * (page - 1);
    // The last page may be short: page 3 of 61 rows at 30 a page runs from row 60 up to, but not
    // including, 61.
    const int last = std::min(rowsPerPage_ * page, rows);
    for (int row = first; row < last; ++row) {
        // Counted from the top of the page, so y restarts and each page with rows opens with a
        // rule, repeated above its rows 5, 10 and so on.
        const int r = row - first;
        const int y = kLabelY + (r + 1) * line + metrics_.textDescent;
        if (r % kRuleEvery == 0) {
            GridPrintItem rule;
            rule.kind = GridPrintItem::Kind::kLine;
            rule.x = kRuleLeft;
            rule.y = y;
            rule.x2 = ruleRight;
            rule.y2 = y;
            items.push_back(rule);
        }
        const std::vector<std::string>& cells = content_.cells[row];
        x = kFirstColumnX;
        for (int column = 0; column < columns; ++column) {
            // A row with fewer cells than there are columns leaves the remaining places blank.
            if (column < static_cast<int>(cells.size())) text(x, y, false, cells[column]);
            x += widths[column] + kColumnGap;
        }
    }
    return items;
}
