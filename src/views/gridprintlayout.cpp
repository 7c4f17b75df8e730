#include "views/gridprintlayout.h"

#include <algorithm>

GridPrintLayout::GridPrintLayout(const GridPrintContent& content, GridPrintMeasure& measure)
    : content_(content) {
    const int columns = std::min<int>(static_cast<int>(content.labels.size()), kMaxColumns);
    widths_.assign(static_cast<size_t>(columns), 0);
    int height = 0;
    int descent = 0;
    for (int column = 0; column < columns; ++column) {
        int width = 0;
        measure.Extent(content.labels[column], false, &width, &height, &descent);
        widths_[column] = width;
        for (const std::vector<std::string>& row : content.cells) {
            if (column >= static_cast<int>(row.size())) continue;
            measure.Extent(row[column], false, &width, &height, &descent);
            widths_[column] = std::max(widths_[column], width);
        }
    }
    int width = 0;
    measure.Extent("Wg", false, &width, &textHeight_, &textDescent_);
}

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

    const int columns = static_cast<int>(widths_.size());
    int x = kFirstColumnX;
    for (int column = 0; column < columns; ++column) {
        text(x, kLabelY, false, content_.labels[column]);
        x += widths_[column] + kColumnGap;
    }

    const int line = textHeight_ + textDescent_;
    const int first = kRowsPerPage * (page - 1);
    const int last = std::min(kRowsPerPage * page, rows);
    for (int row = first; row < last; ++row) {
        const int r = row - first;
        const int y = kLabelY + (r + 1) * line + textDescent_;
        if (r % kRuleEvery == 0) {
            GridPrintItem rule;
            rule.kind = GridPrintItem::Kind::kLine;
            rule.x = kRuleLeft;
            rule.y = y;
            rule.x2 = kRuleRight;
            rule.y2 = y;
            items.push_back(rule);
        }
        const std::vector<std::string>& cells = content_.cells[row];
        x = kFirstColumnX;
        for (int column = 0; column < std::min(kCellsPerRow, columns); ++column) {
            if (column < static_cast<int>(cells.size())) text(x, y, false, cells[column]);
            x += widths_[column] + kColumnGap;
        }
    }
    return items;
}
