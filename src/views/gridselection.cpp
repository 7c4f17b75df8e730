#include "views/gridselection.h"

#include <wx/grid.h>

#include <unordered_set>

#include "utils/wxtext.h"

std::vector<int> SelectedGridRows(const wxGrid& grid) {
    std::vector<int> rows;
    if (grid.GetNumberCols() < 1) return rows;
    for (int row = 0; row < grid.GetNumberRows(); ++row) {
        if (grid.IsInSelection(row, 0)) rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> GridRowTexts(const wxGrid& grid, int row, int first, int count) {
    std::vector<std::string> texts;
    for (int column = first; column < first + count; ++column) {
        texts.push_back(column < grid.GetNumberCols() ? FromWx(grid.GetCellValue(row, column))
                                                      : std::string());
    }
    return texts;
}

std::vector<std::string> SelectedGridKeys(const wxGrid& grid, int column) {
    std::vector<std::string> keys;
    if (column >= grid.GetNumberCols()) return keys;
    for (int row : SelectedGridRows(grid)) keys.push_back(FromWx(grid.GetCellValue(row, column)));
    return keys;
}

void SelectGridRowsByKey(wxGrid& grid, int column, const std::vector<std::string>& keys) {
    if (keys.empty() || column >= grid.GetNumberCols()) return;
    // A page of thousands of rooms may have most of them selected: the keys are looked up, and
    // each run of neighbouring rows is selected as one block, since every selection the grid
    // adds is compared with those it holds.
    const std::unordered_set<std::string> wanted(keys.begin(), keys.end());
    const int rows = grid.GetNumberRows();
    const int lastColumn = grid.GetNumberCols() - 1;
    int runStart = -1;
    for (int row = 0; row <= rows; ++row) {
        const bool selected =
            row < rows && wanted.count(FromWx(grid.GetCellValue(row, column))) != 0;
        if (selected && runStart < 0) runStart = row;
        if (!selected && runStart >= 0) {
            grid.SelectBlock(runStart, 0, row - 1, lastColumn, true);
            runStart = -1;
        }
    }
}
