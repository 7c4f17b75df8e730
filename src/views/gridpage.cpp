#include "views/gridpage.h"

#include <wx/dcclient.h>
#include <wx/gdicmn.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "utils/wxtext.h"
#include "views/tournamentgrid.h"

namespace {

// Space around a cell's text, as the toolkit's own sizing leaves it.
constexpr int kColumnPadding = 10;
constexpr int kRowPadding = 6;

}  // namespace

void SetGridColumnCount(TournamentGrid& grid, int count) {
    const int columns = grid.GetNumberCols();
    if (columns > count) grid.DeleteCols(0, columns - count);
    if (columns < count) grid.InsertCols(0, count - columns);
}

void PrepareGridPage(TournamentGrid& grid, int mode, const std::vector<std::string>& labels) {
    grid.ClearGrid();
    grid.SetMode(mode, {});
    grid.EnableCellEditControl(false);
    grid.EnableDragGridSize(true);
    grid.EnableEditing(false);
    SetGridColumnCount(grid, static_cast<int>(labels.size()));
    for (size_t column = 0; column < labels.size(); ++column) {
        grid.SetColLabelValue(static_cast<int>(column), ToWx(labels[column]));
    }
}

bool PrepareGridPageInPlace(TournamentGrid& grid, int mode,
                            const std::vector<std::string>& labels) {
    if (grid.GetSparseTable().GetMode() != mode ||
        grid.GetNumberCols() != static_cast<int>(labels.size())) {
        PrepareGridPage(grid, mode, labels);
        return false;
    }
    for (size_t column = 0; column < labels.size(); ++column) {
        grid.SetColLabelValue(static_cast<int>(column), ToWx(labels[column]));
    }
    return true;
}

void SetGridRowCount(TournamentGrid& grid, int count) {
    const int rows = grid.GetNumberRows();
    if (rows < count) grid.InsertRows(rows, count - rows);
    if (rows > count) grid.DeleteRows(count, rows - count);
}

void FinishGridPage(TournamentGrid& grid) {
    // Measuring every cell of a large page (hundreds of rows and columns) takes seconds, while
    // only the rows on show are ever drawn at once: the widths come from the labels and the
    // rows a screen can show from the first visible one. Every row is one line of the cell
    // font, so the rows get that height without being measured.
    const int columns = grid.GetNumberCols();
    const int rows = grid.GetNumberRows();
    wxClientDC dc(grid.GetGridWindow());
    dc.SetFont(grid.GetDefaultCellFont());
    wxCoord lineWidth = 0;
    wxCoord lineHeight = 0;
    dc.GetTextExtent("Mg", &lineWidth, &lineHeight);
    const int rowHeight = lineHeight + kRowPadding;

    int firstRow = 0;
    if (rows > 0) {
        int unitX = 0, unitY = 0, startX = 0, startY = 0;
        grid.GetScrollPixelsPerUnit(&unitX, &unitY);
        grid.GetViewStart(&startX, &startY);
        firstRow = std::max(0, grid.YToRow(startY * unitY, true));
    }
    const int shown = wxGetDisplaySize().GetHeight() / std::max(1, rowHeight) + 1;
    const int lastRow = std::min(rows, firstRow + shown);

    std::vector<int> widths(static_cast<size_t>(columns), 0);
    std::unordered_map<std::wstring, int> measured;
    auto widthOf = [&](const wxString& text) {
        if (text.empty()) return 0;
        auto [it, added] = measured.emplace(text.ToStdWstring(), 0);
        if (added) {
            wxCoord w = 0, h = 0;
            dc.GetMultiLineTextExtent(text, &w, &h);
            it->second = w;
        }
        return it->second;
    };
    for (int row = firstRow; row < lastRow; ++row) {
        for (int column = 0; column < columns; ++column) {
            int& width = widths[static_cast<size_t>(column)];
            width = std::max(width, widthOf(grid.GetCellValue(row, column)));
        }
    }
    dc.SetFont(grid.GetLabelFont());
    measured.clear();
    grid.BeginBatch();
    for (int column = 0; column < columns; ++column) {
        int width =
            std::max(widths[static_cast<size_t>(column)], widthOf(grid.GetColLabelValue(column)));
        width = width == 0 ? grid.GetDefaultColSize() : width + kColumnPadding;
        grid.SetColMinimalWidth(column, width);
        grid.SetColSize(column, width);
    }
    grid.SetDefaultRowSize(rowHeight, true);
    grid.EndBatch();
    grid.ClearSelection();
}
