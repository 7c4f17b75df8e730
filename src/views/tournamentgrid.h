#pragma once

// The grid in the right pane of the tournament window: it shows the page chosen in the tree
// through its SparseGridTable, selects whole rows, offers a pop-up menu per page on a
// right-click into a cell and sorts the quizzes page on a right-click on a column label.
//
// The grid owns its table for its whole life (the toolkit is not given ownership) and detaches
// it before the toolkit's grid is torn down. The page is read from gTournamentView. Main
// thread only.

#include <wx/grid.h>

#include <functional>
#include <memory>
#include <vector>

#include "views/officepopupmenus.h"
#include "views/sparsegridtable.h"

class StatInfo;

class TournamentGrid : public wxGrid {
  public:
    TournamentGrid(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);
    ~TournamentGrid() override;

    // Hands the mode and row ids to the table; the caller refreshes the grid.
    void SetMode(int mode, const std::vector<int>& ids);
    void SetStat(StatInfo* statistic);
    SparseGridTable& GetSparseTable() { return *table_; }

    // Sorts the quizzes page by the grid's first four columns starting at column (below 4).
    void SortByColumn(int column);

    void OnCellRightClick(wxGridEvent& event);
    void OnLabelRightClick(wxGridEvent& event);
    // Not bound: left clicks keep the toolkit's row selection.
    void OnCellLeftClick(wxGridEvent& event);

    // How a pop-up menu is shown (BuildPopupMenu and PopupMenu at the mouse by default); tests
    // install a recorder. Empty restores the default.
    using MenuShower = std::function<void(wxWindow* window, const PopupMenuSpec& menu)>;
    static void SetMenuShower(MenuShower shower);
    static void ShowMenu(wxWindow* window, const PopupMenuSpec& menu);

  private:
    std::unique_ptr<SparseGridTable> table_;

    wxDECLARE_EVENT_TABLE();
};
