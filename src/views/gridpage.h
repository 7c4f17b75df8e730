#pragma once

// The steps every page of the tournament window's grid shares: emptying the grid and giving
// it the page's mode, columns and labels; adding rows one at a time as the page needs them;
// dropping the surplus rows; sizing the columns to their contents. Main thread only.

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
// Sizes every column to the widest of its label and its cells in the rows a screen shows from
// the first visible row, as its minimum width (10 pixels around the text; an empty column keeps
// the default width); gives every row the height of one line of the cell font; clears the
// selection. Rows further down are not measured, so a page of any length costs the same.
void FinishGridPage(TournamentGrid& grid);
