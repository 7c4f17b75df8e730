#pragma once

// The rows of a grid that the office's commands act on: a row counts as selected when its cell
// in column 0 lies in the grid's selection. Main thread.

#include <string>
#include <vector>

class wxGrid;

// The selected rows, ascending.
std::vector<int> SelectedGridRows(const wxGrid& grid);

// The texts of columns first .. first + count - 1 of a row ("" for a column the grid lacks).
std::vector<std::string> GridRowTexts(const wxGrid& grid, int row, int first, int count);

// The texts in the column of the selected rows, ascending by row.
std::vector<std::string> SelectedGridKeys(const wxGrid& grid, int column);
// Selects (adding to the selection) every row whose text in the column is one of keys.
void SelectGridRowsByKey(wxGrid& grid, int column, const std::vector<std::string>& keys);
