#include "views/gridselection.h"

#include <wx/grid.h>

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
    for (int row = 0; row < grid.GetNumberRows(); ++row) {
        const std::string key = FromWx(grid.GetCellValue(row, column));
        for (const std::string& wanted : keys) {
            if (key == wanted) {
                grid.SelectRow(row, true);
                break;
            }
        }
    }
}
