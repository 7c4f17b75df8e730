/*
 * Computes grid widths by trial, without touching any window.
 */
#include "dialogs/substitutionlayout.h"

#include <algorithm>

int SubstitutionLayout::GridWidth(const std::vector<int>& teamCells,
                                  const std::vector<int>& seatCells, int columns) {
    columns = std::max(columns, 1);
    std::vector<int> widths(static_cast<size_t>(columns), 0);
    for (const std::vector<int>* cells : {&teamCells, &seatCells}) {
        for (size_t i = 0; i < cells->size(); ++i) {
            // Wrapping puts cell i in column i % columns. Teams {100, 100, 100} and seats {80,
            // 120, 80} in two columns give 100 + 120 = 220.
            int& column = widths[i % static_cast<size_t>(columns)];
            column = std::max(column, (*cells)[i]);
        }
    }
    int width = 0;
    for (int column : widths) width += column;
    return width;
}

int SubstitutionLayout::FitColumns(const std::vector<int>& teamCells,
                                   const std::vector<int>& seatCells, int wanted, int available) {
    // Widest first, so the fewest wraps win.
    for (int columns = wanted; columns > 1; --columns) {
        if (GridWidth(teamCells, seatCells, columns) <= available) return columns;
    }
    return 1;
}
