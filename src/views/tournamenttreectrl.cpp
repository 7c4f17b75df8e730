/*
 * Builds the office window's navigation tree and turns a selected or right-clicked node into a
 * page or a menu. A node is identified by its handle: fixed nodes are looked up in fixed_, while
 * statistic, building and room nodes are looked up in registries that store the handles. Each
 * rebuild of a branch must therefore hand its new handles to the registry, or clicks would no
 * longer be recognised. Selections go to SelectPage, which acts on the view in gTournamentView,
 * and menu requests go to MenuFor.
 */
#include "views/tournamenttreectrl.h"

#include <cstdint>
#include <set>

#include "model/tournamentofficeview.h"
#include "support/bldginfo.h"
#include "support/statinfo.h"
#include "utils/wxtext.h"
#include "views/tournamentgrid.h"
#include "views/tournamentview.h"
#include "weblib/logger.h"

// Only the item-menu event: the toolkit sends it after the right-click event for the same
// click, and one click shows one menu.
wxBEGIN_EVENT_TABLE(TournamentTreeCtrl, wxTreeCtrl)
    EVT_TREE_SEL_CHANGED(TournamentView::kTreeId, TournamentTreeCtrl::OnSelChanged)
    EVT_TREE_ITEM_MENU(TournamentView::kTreeId, TournamentTreeCtrl::OnItemMenu)
wxEND_EVENT_TABLE()

const char* const TournamentTreeCtrl::kStatisticPages[7] = {
    "Quizzes", "Schedule", "Team", "Team (by Round)", "Individual", "Individual(by Round)",
    "Summary"};

namespace {

// A room name standing in for the help requests to come.
const char kHelpRequestSample[] = "North 7";

// A name the colour database does not know gives an invalid colour, not an error.
wxColour Named(const char* colour) { return wxTheColourDatabase->Find(colour); }

}  // namespace

void ClearTournamentGrid() {
    if (gTournamentView != nullptr) gTournamentView->ClearGrid();
}

// The order of the AppendItem calls is the order on the screen. "Stats" and "Buildings" must exist
// before their branches are built, since both builders append below fixed_[kStats] and
// fixed_[kBuildings]. Entries of fixed_ that are not assigned here stay invalid items.
TournamentTreeCtrl::TournamentTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                       const wxSize& size, long style)
    : wxTreeCtrl(parent, id, position, size, style, wxDefaultValidator, "treeCtrl") {
    wxTreeItemId root = AddRoot("Root");
    fixed_[kGeneral] = AppendItem(root, "General");
    fixed_[kNetwork] = AppendItem(root, "Network");
    // Red is also the colour OnNetworkOff sets; OnNetworkOn turns the node black.
    SetItemTextColour(fixed_[kNetwork], Named("RED"));
    fixed_[kRooms] = AppendItem(root, "Rooms");
    fixed_[kSchedule] = AppendItem(root, "Schedule");
    fixed_[kQuizzes] = AppendItem(root, "Quizzes");
    fixed_[kTeams] = AppendItem(root, "Teams");
    fixed_[kIndividuals] = AppendItem(root, "Individuals");
    fixed_[kBuildings] = AppendItem(root, "Buildings");
    fixed_[kStats] = AppendItem(root, "Stats");
    BuildStatNodes();
    BuildBuildingNodes();
    fixed_[kQuizMasterStats] = AppendItem(root, "QuizMaster Stats");
    SetItemTextColour(fixed_[kQuizMasterStats], Named("GRAY"));
    fixed_[kKiosks] = AppendItem(root, "Kiosks");
    SetItemTextColour(fixed_[kKiosks], Named("GRAY"));
    fixed_[kHelpRequests] = AppendItem(root, "Help Requests");
    SetItemTextColour(fixed_[kHelpRequests], Named("GRAY"));
    wxTreeItemId sample = AppendItem(fixed_[kHelpRequests], kHelpRequestSample);
    SetItemTextColour(sample, Named("GRAY"));
}

void TournamentTreeCtrl::SetNodeColour(int index, const char* colour) {
    // The IsOk test covers indices within the range that have no node, such as 10. Those calls are
    // ignored, like an index outside 0 to 19.
    if (index < 0 || index >= kFixedNodes || !fixed_[index].IsOk()) return;
    SetItemTextColour(fixed_[index], Named(colour));
}

wxTreeItemId TournamentTreeCtrl::GetFixedNode(int index) const {
    return index >= 0 && index < kFixedNodes ? fixed_[index] : wxTreeItemId();
}

int TournamentTreeCtrl::FixedIndexOf(const wxTreeItemId& item) const {
    // Needed because unused entries of fixed_ are invalid items and compare equal to another
    // invalid item. Without this test an empty item would match entry 10 and be taken for a fixed
    // node.
    if (!item.IsOk()) return -1;
    for (int index = 0; index < kFixedNodes; ++index) {
        if (fixed_[index] == item) return index;
    }
    return -1;
}

// Drops the whole branch and builds it from StatInfo, whose GetAt returns null after the last
// entry. Unlike the buildings' branch, it does not carry over which nodes were open or selected.
void TournamentTreeCtrl::BuildStatNodes() {
    const wxTreeItemId stats = fixed_[kStats];
    DeleteChildren(stats);
    for (int index = 0;; ++index) {
        StatInfo* statistic = StatInfo::GetAt(index);
        if (statistic == nullptr) break;
        wxTreeItemId node = AppendItem(stats, ToWx(statistic->GetName()));
        statistic->SetTreeItem(0, node.GetID());
        // Index 0 holds the statistic's own node, so pages count from 1 and the texts from 0. Page
        // 3 takes kStatisticPages[2], "Team", and case 3 in SelectPage shows the team standings.
        // The texts, these numbers and those cases have to stay in step.
        for (int page = 1; page <= 7; ++page) {
            wxTreeItemId child = AppendItem(node, kStatisticPages[page - 1]);
            statistic->SetTreeItem(page, child.GetID());
        }
    }
    // Sorts the statistics only. Their page nodes keep the order in which they were appended.
    SortChildren(stats);
}

// Compares the whole text, case included, and looks at direct children only. With two children of
// the same text the first one wins.
wxTreeItemId TournamentTreeCtrl::FindChild(const wxTreeItemId& parent, const wxString& text) const {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk();
         child = GetNextChild(parent, cookie)) {
        if (GetItemText(child) == text) return child;
    }
    return wxTreeItemId();
}

void TournamentTreeCtrl::BuildBuildingNodes() {
    const wxTreeItemId buildings = fixed_[kBuildings];
    // The rebuilt branch keeps what the director had open and chosen: the buildings that
    // showed their rooms show them again, and the selected building or room stays selected
    // (a deleted room leaves its building selected).
    const bool open = IsExpanded(buildings);
    // Names are kept instead of item handles, because the handles die with DeleteChildren while a
    // name can be looked up in the new branch.
    std::set<wxString> expanded;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(buildings, cookie); child.IsOk();
         child = GetNextChild(buildings, cookie)) {
        if (IsExpanded(child)) expanded.insert(GetItemText(child));
    }
    wxString selectedBuilding;
    wxString selectedRoom;
    bool selected = false;
    const wxTreeItemId selection = GetSelection();
    // The selection matters only if it lies one or two levels below "Buildings". One level down it
    // is a building; two levels down it is a room, and the parent gives the building's name. A
    // selection elsewhere leaves selected false and is not touched later.
    if (selection.IsOk() && selection != buildings) {
        const wxTreeItemId parent = GetItemParent(selection);
        if (parent == buildings) {
            selectedBuilding = GetItemText(selection);
            selected = true;
        } else if (parent.IsOk() && GetItemParent(parent) == buildings) {
            selectedBuilding = GetItemText(parent);
            selectedRoom = GetItemText(selection);
            selected = true;
        }
    }

    DeleteChildren(buildings);
    for (int index = 0;; ++index) {
        BldgInfo* building = BldgInfo::GetAt(index);
        if (building == nullptr) break;
        wxTreeItemId node = AppendItem(buildings, ToWx(building->GetName()));
        building->SetTreeItem(0, node.GetID());
        // Slot 0 is the building's own node, so rooms start at 1. Empty slots are skipped, yet
        // each node is stored under its real slot: rooms in slots 1 and 3 give two child nodes,
        // registered as 1 and 3, not 1 and 2.
        for (int slot = 1; slot < BldgInfo::kSlots; ++slot) {
            const std::string room = building->GetRoomName(slot);
            if (room.empty()) continue;
            building->SetTreeItem(slot, AppendItem(node, ToWx(room)).GetID());
        }
    }
    // Only the buildings are sorted; the rooms below each keep their slot order.
    SortChildren(buildings);

    if (open) Expand(buildings);
    for (const wxString& name : expanded) {
        const wxTreeItemId node = FindChild(buildings, name);
        // A building deleted since then has no node under its old name and is passed over.
        if (node.IsOk()) Expand(node);
    }
    if (selected) {
        wxTreeItemId node = FindChild(buildings, selectedBuilding);
        const wxTreeItemId room =
            node.IsOk() && !selectedRoom.empty() ? FindChild(node, selectedRoom) : wxTreeItemId();
        if (room.IsOk()) node = room;
        // Selecting an item sends the selection event, so SelectPage runs again. A building or
        // room node is neither a fixed node nor a statistic's, so the page and the grid stay as
        // they are.
        if (node.IsOk()) SelectItem(node);
    }
}

void TournamentTreeCtrl::ShowRoomsOf(const std::string& building) {
    const wxTreeItemId node = FindChild(fixed_[kBuildings], ToWx(building));
    if (node.IsOk() && ItemHasChildren(node)) Expand(node);
}

void TournamentTreeCtrl::OnSelChanged(wxTreeEvent& event) { SelectPage(event.GetItem()); }

void TournamentTreeCtrl::SelectPage(const wxTreeItemId& item) {
    TournamentView* view = gTournamentView;
    // The tree is created inside the view's constructor, which sets gTournamentView last.
    // Selection events that arrive before then end here.
    if (view == nullptr || !item.IsOk()) return;
    // The item is tried as a fixed node first and then as a statistic's node. A fixed node also
    // runs on into the second lookup, which finds no statistic for it and returns.
    switch (FixedIndexOf(item)) {
        case kNetwork:
            view->SetPage(kPageNetwork, "");
            ClearTournamentGrid();
            break;
        case kQuizMasterStats:
            view->SetPage(kPageQuizmasterStats, "");
            ClearTournamentGrid();
            break;
        case kRooms:
            view->SetPage(kPageRooms, "");
            view->ShowRooms();
            break;
        case kBuildings:
            view->SetPage(kPageBuildings, "");
            ClearTournamentGrid();
            break;
        case kSchedule:
            view->SetPage(kPageSchedule, "");
            view->ShowSchedule("");
            break;
        case kQuizzes:
            view->SetPage(kPageQuizzes, "");
            view->ShowQuizzes("");
            break;
        case kIndividuals:
            view->SetPage(kPageIndividuals, "");
            ClearTournamentGrid();
            break;
        case kTeams:
            view->SetPage(kPageTeams, "");
            view->ShowTeams();
            break;
        case kStats:
            view->SetPage(kPageStatistics, "");
            ClearTournamentGrid();
            break;
        case kHelpRequests:
            view->SetPage(kPageHelpRequests, "");
            ClearTournamentGrid();
            break;
        case kGeneral:
            view->SetPage(kPageGeneral, "");
            ClearTournamentGrid();
            break;
        case kKiosks:
            ClearTournamentGrid();
            break;
        default:
            break;
    }

    std::string name;
    int node = -1;
    if (!StatInfo::FindByTreeItem(item.GetID(), name, node)) return;
    switch (node) {
        // A statistic's own node empties the grid without calling SetPage, so the page number and
        // title of the earlier selection remain, as they do for the "Kiosks" node above.
        case 0:
            ClearTournamentGrid();
            break;
        // From here on, the numbers are those BuildStatNodes registered with SetTreeItem. Each
        // page is filled for this statistic, and SetPage keeps its name as the title, which the
        // fixed nodes leave empty.
        case 1:
            view->ShowQuizzes(name);
            view->SetPage(kPageQuizzes, name);
            break;
        case 2:
            view->ShowSchedule(name);
            view->SetPage(kPageSchedule, name);
            break;
        case 3:
            view->ShowTeamStats(name);
            view->SetPage(kPageTeamStandings, name);
            break;
        case 4:
            view->ShowTeamRoundStats(name);
            view->SetPage(kPageTeamResultsByRound, name);
            break;
        case 5:
            view->ShowIndividualStats(name);
            view->SetPage(kPageIndividualStandings, name);
            break;
        case 6:
            view->ShowIndividualRoundStats(name);
            view->SetPage(kPageIndividualStandingsByRound, name);
            break;
        case 7:
            view->ShowStatSummary(name);
            view->SetPage(kPageStatisticSummary, name);
            break;
        default:
            break;
    }
}

// Tries the item as a fixed node, then as a building or room, then as a statistic's node. The slot
// or page number found with it chooses the menu: slot 0 means a building, and page 0 the statistic
// itself.
std::optional<PopupMenuSpec> TournamentTreeCtrl::MenuFor(const wxTreeItemId& item) {
    if (!item.IsOk()) return std::nullopt;
    const int index = FixedIndexOf(item);
    if (index >= 0) {
        std::optional<PopupMenuSpec> menu = TreeFixedNodeMenu(index);
        // Fixed nodes without a menu (QuizMaster Stats, Individuals, Help Requests, Kiosks)
        // show none quietly; only an index that names no node is logged.
        if (!menu && index != kQuizMasterStats && index != kIndividuals && index != kHelpRequests &&
            index != kKiosks) {
            LogError("Illegal/unknown item selected %d",
                     static_cast<int>(reinterpret_cast<intptr_t>(item.GetID())));
        }
        return menu;
    }
    std::string building;
    std::string room;
    int slot = -1;
    if (BldgInfo::FindByTreeItem(item.GetID(), building, room, slot)) {
        return TreeBuildingMenu(slot);
    }
    std::string name;
    int node = -1;
    if (StatInfo::FindByTreeItem(item.GetID(), name, node)) return TreeStatisticMenu(node);
    return std::nullopt;
}

void TournamentTreeCtrl::OnItemMenu(wxTreeEvent& event) {
    std::optional<PopupMenuSpec> menu = MenuFor(event.GetItem());
    // Without a menu the click has no effect.
    if (menu) TournamentGrid::ShowMenu(this, *menu);
}
