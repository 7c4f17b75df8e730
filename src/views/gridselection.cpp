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
