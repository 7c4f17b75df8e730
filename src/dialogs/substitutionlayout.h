#pragma once

// How the substitution dialog's grid of toggles fits the screen. The grid has a number of
// columns; the team cells fill rows of that many cells, then the seat toggles start a row of
// their own and fill rows the same way. A column is as wide as the widest cell in it (each
// cell's width with its borders). With every cell in one row per kind the grid is that of the
// design (team row above seat row); with more teams than that, or names too long for the
// screen, the rows wrap so that every toggle stays inside the dialog.
//
// Pure functions; any thread.

#include <vector>

class SubstitutionLayout {
  public:
    // The grid's width with the given number of columns (at least 1).
    static int GridWidth(const std::vector<int>& teamCells, const std::vector<int>& seatCells,
                         int columns);

    // The most columns, from wanted down to 1, for which the grid is at most available pixels
    // wide; 1 when even a single column is wider.
    static int FitColumns(const std::vector<int>& teamCells, const std::vector<int>& seatCells,
                          int wanted, int available);
};
