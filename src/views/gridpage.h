#pragma once

// The steps every page of the tournament window's grid shares: emptying the grid and giving
// it the page's mode, columns and labels; adding rows one at a time as the page needs them;
// dropping the surplus rows; sizing the columns and rows to their contents. Main thread only.

#include <string>
#include <vector>

class TournamentGrid;

// Empties the grid, hands it the mode with no row ids, makes it read-only with resizable
// lines, and brings it to exactly labels.size() columns with these labels.
void PrepareGridPage(TournamentGrid& grid, int mode, const std::vector<std::string>& labels);
// The same for a page drawn again over itself: when the grid already shows the mode with exactly
// these columns, only the labels are set again and the rows stay in place (the page overwrites
// their cells), so that the view's position and selection survive. True when the rows were
// kept; otherwise the grid is prepared as PrepareGridPage does and false is returned.
bool PrepareGridPageInPlace(TournamentGrid& grid, int mode, const std::vector<std::string>& labels);
// Brings the grid to exactly count columns (deleting or inserting at position 0).
void SetGridColumnCount(TournamentGrid& grid, int count);
// Inserts one row at row when the grid has fewer than row + 1 rows.
void EnsureGridRow(TournamentGrid& grid, int row);
// Deletes the rows from used on.
void DropGridRowsFrom(TournamentGrid& grid, int used);
// Sizes all columns, then all rows, to their contents as their minimum sizes, and clears the
// selection.
void FinishGridPage(TournamentGrid& grid);
