#pragma once

// The table behind the tournament window's grid. Its mode is the page shown (TournamentPage):
//  - 4 (schedule) and 5 (games): row r shows the schedule entry / game whose registry index is
//    the r-th row id; the texts come from the registry at every request;
//  - 10 (team standings), 24 (team results by round), 21 (quizzer standings) and 22 (quizzer
//    results by round): row r shows the statistic's r-th team or quizzer, computed at every
//    request (the rounds page reads the games' round names once, when its mode is set);
//  - every other mode: the texts written with SetValue, kept per cell; only written cells
//    are stored.
// Column labels are stored; an unlabelled column reads as its number. Row labels are not
// stored. Appending rows or columns is refused (the pages insert).
//
// A row's colours (text and background) are kept once for the row: every cell of the row shows
// them, whatever the grid's attribute provider holds for the cell. Setting them and reading a
// cell's attributes cost the same however many rows the page has.
//
// Inserting and deleting rows or columns moves the stored cells (and rows' colours) with them
// and tells the attached grid; lines added or taken away at the end move nothing. A delete
// takes away at most the rows or columns that exist, so the grid's counts never go below the
// table's. Clear empties the counts, the cells and the cell and row colours, and tells the
// attached grid that its rows and columns are gone.
//
// Main thread only. The registries are read through their own locks; a statistic's standings
// are read on the main thread and computed under the statistics lock, also by the office's
// worker, while the grid holds no statistic (views/standingspages.h); a statistic taken out of
// the registry is never freed, so the pointer given to SetStat stays valid.

#include <wx/grid.h>

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

class StatInfo;

class SparseGridTable : public wxGridTableBase {
  public:
    SparseGridTable(int rows, int columns);

    void SetMode(int mode, const std::vector<int>& ids);
    int GetMode() const { return mode_; }
    std::vector<int> GetIds() const { return ids_; }
    void SetStat(StatInfo* statistic) { statistic_ = statistic; }
    StatInfo* GetStat() const { return statistic_; }

    int GetNumberRows() override { return rows_; }
    int GetNumberCols() override { return columns_; }
    // True when no text, or an empty one, is stored for the cell (in every mode).
    bool IsEmptyCell(int row, int column) override;
    wxString GetValue(int row, int column) override;
    void SetValue(int row, int column, const wxString& value) override;
    // Stores the texts (UTF-8) of the row's first texts.size() cells as SetValue does, moving
    // them out of texts; for a page that writes thousands of cells at once (the caller
    // refreshes the grid).
    void SetRowValues(int row, std::span<std::string> texts);
    void Clear() override;
    bool InsertRows(size_t position, size_t count) override;
    bool DeleteRows(size_t position, size_t count) override;
    bool InsertCols(size_t position, size_t count) override;
    bool DeleteCols(size_t position, size_t count) override;
    wxString GetColLabelValue(int column) override;
    void SetColLabelValue(int column, const wxString& label) override;
    // The row's colours when they are set (see above), else the attribute provider's.
    wxGridCellAttr* GetAttr(int row, int column, wxGridCellAttr::wxAttrKind kind) override;

    // Gives every cell of the row these text and background colours (a row that does not
    // exist is passed over).
    void SetRowColours(int row, const wxColour& text, const wxColour& background);

    // How many cells are stored (the stored mode's memory).
    size_t StoredCellCount() const { return cells_.size(); }
    // How many rows were taken away since the table was made (deletes and Clear).
    long DeletedRowCount() const { return deletedRows_; }

  private:
    using CellKey = std::pair<int, int>;  // row, column

    std::string ScheduleText(int row, int column) const;
    std::string GameText(int row, int column) const;
    std::string TeamStandingsText(int row, int column) const;
    std::string TeamRoundText(int row, int column) const;
    std::string IndividualText(int row, int column) const;
    std::string IndividualRoundText(int row, int column) const;
    // The team quiz count an individual's rounds and average are measured against.
    int TeamQuizCount(int row) const;
    void Notify(int message, int position, int count);
    // Inserting and deleting rows (rows true) or columns.
    bool InsertLines(bool rows, size_t position, size_t count);
    bool DeleteLines(bool rows, size_t position, size_t count);
    // Moves the stored cells: those with the coordinate (row or column) at or beyond from move
    // by shift; those in [dropFrom, dropFrom + dropCount) are dropped first.
    void Rekey(bool rows, int dropFrom, int dropCount, int from, int shift);
    // Whether a stored cell lies at or beyond the row or column.
    bool HasCellsFrom(bool rows, int line) const;

    int mode_ = 0;
    long deletedRows_ = 0;
    std::vector<int> ids_;
    std::vector<wxString> labels_;
    // Kept as UTF-8: a page of thousands of rows stores texts the screen shows a few of.
    std::map<CellKey, std::string> cells_;
    int rows_ = 0;
    int columns_ = 0;
    StatInfo* statistic_ = nullptr;
    // Mode 22: the round of every game, by game number, read when the mode is set.
    std::map<int32_t, std::string> roundNames_;
    // The colours of each row as an index into rowColours_ (-1: none set), and every pair of
    // colours in use, each one attribute shared by its rows, found by the pair.
    std::vector<int> rowColourIndex_;
    std::vector<wxGridCellAttrPtr> rowColours_;
    std::map<std::pair<uint32_t, uint32_t>, int> rowColourPairs_;
};
