#pragma once

// The navigation tree in the left pane of the tournament window. Its fixed nodes name the
// window's pages; below "Stats" each statistic has its own node with seven page nodes, below
// "Buildings" each building has its node with one node per room. The statistics and buildings
// keep the handles of their nodes (StatInfo::SetTreeItem, BldgInfo::SetTreeItem) until their
// branch is built again.
//
// Selecting a node chooses the window's page and fills the grid (through gTournamentView); a
// right-click (the toolkit's item-menu event) opens the node's pop-up menu, whose commands the
// window handles. Main thread only.

#include <wx/treectrl.h>

#include <optional>
#include <string>

#include "views/officepopupmenus.h"

class TournamentTreeCtrl : public wxTreeCtrl {
  public:
    // Fixed node indices; 10 and 13 to 19 stay empty.
    static constexpr int kFixedNodes = 20;
    enum FixedNode {
        kNetwork = 0,
        kQuizMasterStats = 1,
        kRooms = 2,
        kBuildings = 3,
        kSchedule = 4,
        kQuizzes = 5,
        kIndividuals = 6,
        kTeams = 7,
        kStats = 8,
        kHelpRequests = 9,
        kGeneral = 11,
        kKiosks = 12,
    };
    // The texts of a statistic's page nodes 1 to 7.
    static const char* const kStatisticPages[7];

    TournamentTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                       long style);

    // Text colour, by the colour database's name, of a fixed node.
    void SetNodeColour(int index, const char* colour);
    wxTreeItemId GetFixedNode(int index) const;
    // The fixed node index of the item; -1 when it is none.
    int FixedIndexOf(const wxTreeItemId& item) const;

    // Rebuild the branches below "Stats" and "Buildings" from their registries, sorted by the
    // byte order of the names. The buildings' branch keeps which buildings show their rooms
    // and which building or room is selected (its building when the room is gone).
    void BuildStatNodes();
    void BuildBuildingNodes();
    // Opens the building's node so that its rooms show; nothing when it has no node or rooms.
    void ShowRoomsOf(const std::string& building);

    void OnSelChanged(wxTreeEvent& event);
    void OnItemMenu(wxTreeEvent& event);

    // What a selection of the item does to the window (also without an event).
    void SelectPage(const wxTreeItemId& item);
    // The menu a right-click on the item shows, logging an unknown fixed node; none when the
    // item has no menu.
    std::optional<PopupMenuSpec> MenuFor(const wxTreeItemId& item);

  private:
    // The first child of parent with that text; none when there is no such child.
    wxTreeItemId FindChild(const wxTreeItemId& parent, const wxString& text) const;

    wxTreeItemId fixed_[kFixedNodes];

    wxDECLARE_EVENT_TABLE();
};

// Empties the grid of gTournamentView (when there is one).
void ClearTournamentGrid();
