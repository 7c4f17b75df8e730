#include "views/gridprintlayout.h"

#include <algorithm>
#include <utility>

GridPrintMetrics GridPrintLayout::Measure(const GridPrintContent& content,
                                          GridPrintMeasure& measure) {
    GridPrintMetrics metrics;
    const int columns = std::min<int>(static_cast<int>(content.labels.size()), kMaxColumns);
    metrics.widths.assign(static_cast<size_t>(columns), 0);
    int height = 0;
    int descent = 0;
    for (int column = 0; column < columns; ++column) {
        int width = 0;
        measure.Extent(content.labels[column], false, &width, &height, &descent);
        metrics.widths[column] = width;
        for (const std::vector<std::string>& row : content.cells) {
            if (column >= static_cast<int>(row.size())) continue;
            measure.Extent(row[column], false, &width, &height, &descent);
            metrics.widths[column] = std::max(metrics.widths[column], width);
        }
    }
    int width = 0;
    measure.Extent("Wg", false, &width, &metrics.textHeight, &metrics.textDescent);
    return metrics;
}

GridPrintLayout::GridPrintLayout(const GridPrintContent& content, GridPrintMetrics metrics)
    : content_(content), metrics_(std::move(metrics)) {}

GridPrintLayout::GridPrintLayout(const GridPrintContent& content, GridPrintMeasure& measure)
    : GridPrintLayout(content, Measure(content, measure)) {}

int GridPrintLayout::RightEdge() const {
    int x = kFirstColumnX;
    for (size_t column = 0; column < metrics_.widths.size(); ++column) {
        if (column > 0) x += kColumnGap;
        x += metrics_.widths[column];
    }
    return x;
}

int GridPrintLayout::PageWidth() const { return std::max(kPageWidth, RightEdge() + kMargin); }

std::vector<GridPrintItem> GridPrintLayout::Page(int page) const {
    std::vector<GridPrintItem> items;
    const int rows = static_cast<int>(content_.cells.size());
    if (page < 1 || page > PageCount(rows)) return items;
    auto text = [&items](int x, int y, bool title, const std::string& value) {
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
        text(x, kLabelY, false, content_.labels[column]);
        x += widths[column] + kColumnGap;
    }

    // The rules reach under the last column when the columns are wider than the sheet's
    // standard width.
    const int ruleRight = std::max(kRuleRight, RightEdge());
    const int line = metrics_.textHeight + metrics_.textDescent;
    const int first = kRowsPerPage * (page - 1);
    const int last = std::min(kRowsPerPage * page, rows);
    for (int row = first; row < last; ++row) {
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
            if (column < static_cast<int>(cells.size())) text(x, y, false, cells[column]);
            x += widths[column] + kColumnGap;
        }
    }
    return items;
}
