/*
 * Shows the rows of the current page through a sparse table and turns right-clicks into pop-up
 * menus or sorting. A click in a cell asks for the menu that belongs to the page, and a click on a
 * column label of the quizzes page switches the window's sort column and reorders the row ids.
 * Sorting changes only the order of the ids held by the table, so a refresh has to follow before
 * it is seen. The page and the sort column live in the tournament window, which may be absent; the
 * menu shower is one static function shared by all grids.
 */
#include "views/tournamentgrid.h"

#include <wx/menu.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <map>
#include <string>

#include "model/tournamentofficeview.h"
#include "support/statinfo.h"
#include "utils/wxtext.h"
#include "views/gamesort.h"
#include "views/tournamentview.h"
#include "weblib/logger.h"

// Both entries match on TournamentView::kGridId, so a grid created with another id would not get
// its right-clicks here.
wxBEGIN_EVENT_TABLE(TournamentGrid, wxGrid)
    EVT_GRID_CMD_CELL_RIGHT_CLICK(TournamentView::kGridId, TournamentGrid::OnCellRightClick)
    EVT_GRID_CMD_LABEL_RIGHT_CLICK(TournamentView::kGridId, TournamentGrid::OnLabelRightClick)
wxEND_EVENT_TABLE()

namespace {

constexpr int kInitialRows = 10;
constexpr int kInitialColumns = 10;
// The quizzes page's sort by cells compares the first four columns.
constexpr int kSortedColumns = 4;
// The constructor's loop runs over exactly these five labels, so its bound has to follow a change
// of this list.
const char* const kInitialLabels[] = {"Tournament", "Division", "Room", "Round", "Selected"};

// PopupMenu returns once the menu is closed and does not take ownership, so the menu is freed here
// afterwards.
void ShowWithToolkit(wxWindow* window, const PopupMenuSpec& spec) {
    std::unique_ptr<wxMenu> menu(BuildPopupMenu(spec));
    window->PopupMenu(menu.get());
}

// Built on first use, so it is ready whatever the order in which other statics are set up.
TournamentGrid::MenuShower& Shower() {
    static TournamentGrid::MenuShower shower = &ShowWithToolkit;
    return shower;
}

int CurrentPage() { return gTournamentView != nullptr ? gTournamentView->GetPage() : -1; }

}  // namespace

void TournamentGrid::SetMenuShower(MenuShower shower) {
    Shower() = shower ? std::move(shower) : MenuShower(&ShowWithToolkit);
}

void TournamentGrid::ShowMenu(wxWindow* window, const PopupMenuSpec& menu) {
    Shower()(window, menu);
}

TournamentGrid::TournamentGrid(wxWindow* parent, wxWindowID id, const wxPoint& position,
                               const wxSize& size)
    : wxGrid(parent, id, position, size, wxWANTS_CHARS, "grid"),
      table_(std::make_unique<SparseGridTable>(kInitialRows, kInitialColumns)) {
    // Attached before the labels are set below, because wxGrid passes label texts on to its table.
    SetTable(table_.get(), false, wxGridSelectCells);
    EnableEditing(false);
    EnableCellEditControl(false);
    EnableGridLines(false);
    SetRowLabelSize(0);
    SetSelectionMode(wxGridSelectRows);
    for (int column = 0; column < 5; ++column) SetColLabelValue(column, kInitialLabels[column]);
    ClearSelection();
    ForceRefresh();
}

TournamentGrid::~TournamentGrid() {
    // The toolkit's grid still reads its table while it is torn down; it must find none.
    SetTable(nullptr, false);
}

void TournamentGrid::SetMode(int mode, const std::vector<int>& ids) { table_->SetMode(mode, ids); }

void TournamentGrid::SetStat(StatInfo* statistic) { table_->SetStat(statistic); }

// Sorts by the cell texts on show. An id repeated in the list is compared by the texts of its
// first row.
void TournamentGrid::SortByColumn(int column) {
    if (column < 0 || column >= kSortedColumns) return;
    wxBusyCursor busy;
    const std::vector<int> ids = table_->GetIds();
    if (ids.size() < 2) return;
    std::map<int, int> rowOf;
    // Remembers where each id stands now: ids 7, 3, 9 give rows 0, 1, 2. The table keeps this old
    // order until SetMode below, so the rows stay right for the whole sort.
    for (size_t row = 0; row < ids.size(); ++row) rowOf.emplace(ids[row], static_cast<int>(row));
    std::vector<int> sorted = SortGameRows(
        ids, column, kSortedColumns,
        [this, &rowOf](int id, int c) { return FromWx(table_->GetValue(rowOf[id], c)); });
    table_->SetMode(table_->GetMode(), sorted);
}

void TournamentGrid::OnCellRightClick(wxGridEvent& event) {
    LogInfo("cell right GridEvent - %d %d", event.GetRow(), event.GetCol());
    const int page = CurrentPage();
    bool statisticSelected = false;
    if (page == kPageQuizzes && gTournamentView != nullptr) {
        std::string name;
        int node = 0;
        wxTreeItemId selected = gTournamentView->GetSelectedTreeItem();
        // Only the yes or no counts: whether the selected tree item belongs to a statistic. The
        // name and node found with it are not used further.
        statisticSelected =
            selected.IsOk() && StatInfo::FindByTreeItem(selected.GetID(), name, node);
    }
    std::optional<PopupMenuSpec> menu = GridCellMenu(page, statisticSelected);
    // A page without a menu gives an empty result, and the click then shows nothing.
    if (menu) ShowMenu(this, *menu);
}

void TournamentGrid::OnLabelRightClick(wxGridEvent& event) {
    LogInfo("Label GridEvent - %d %d", event.GetRow(), event.GetCol());
    const int page = CurrentPage();
    if (page == kPageQuizzes && gTournamentView != nullptr) {
        // The window keeps the sort column, and a negative one after the toggle means that sorting
        // is off.
        gTournamentView->ToggleSortColumn(event.GetCol());
        if (gTournamentView->GetSortColumn() < 0) {
            // Sorting turned off: the page is drawn again in its own order.
            gTournamentView->ShowQuizzes(gTournamentView->GetPageTitle());
            return;
        }
        // Reorders the ids already in the table, so the page is not drawn anew from its source as
        // in the branch above.
        SetMode(kPageQuizzes, gTournamentView->SortRows(table_->GetIds()));
        ForceRefresh();
    } else if (page == kPageTeamStandings || page > kPageGeneral) {
        LogError("Illegal grid %d", page);
    }
}

void TournamentGrid::OnCellLeftClick(wxGridEvent& event) {
    LogInfo("cell left GridEvent - %d %d", event.GetRow(), event.GetCol());
    // A click into a selected row clears the whole selection, not just that row.
    if (IsInSelection(event.GetRow(), event.GetCol())) {
        ClearSelection();
    } else {
        SelectRow(event.GetRow());
    }
}
