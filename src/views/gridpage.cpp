#include "views/gridpage.h"

#include "utils/wxtext.h"
#include "views/tournamentgrid.h"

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

void EnsureGridRow(TournamentGrid& grid, int row) {
    if (grid.GetNumberRows() < row + 1) grid.InsertRows(row, 1);
}

void DropGridRowsFrom(TournamentGrid& grid, int used) {
    const int rows = grid.GetNumberRows();
    if (rows > used) grid.DeleteRows(used, rows - used);
}

void FinishGridPage(TournamentGrid& grid) {
    grid.AutoSizeColumns(true);
    grid.AutoSizeRows(true);
    grid.ClearSelection();
}
