#pragma once

// The steps every page of the tournament window's grid shares: emptying the grid and giving
// it the page's mode, columns and labels; bringing it to the page's number of rows at once;
// sizing the columns to their contents. A page of n rows costs O(n): the grid is never given
// one row at a time (each insert makes it revisit every row and colour it holds). Main thread
// only.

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
// Brings the grid to exactly count rows: the missing rows are added at the end in one insert,
// the surplus ones taken from the end in one delete; the rows kept keep their cells.
void SetGridRowCount(TournamentGrid& grid, int count);
// Sizes every column to the widest of its label and its cells in the rows a screen shows from
// the first visible row, as its minimum width (10 pixels around the text; an empty column keeps
// the default width); gives every row the height of one line of the cell font; clears the
// selection. Rows further down are not measured, so a page of any length costs the same.
void FinishGridPage(TournamentGrid& grid);
