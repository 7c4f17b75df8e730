#pragma once

// The pop-up menus of the tournament window's tree and grid, as plain descriptions: a title and
// items of label, help text and command id, a separator being an item with id 0. The window
// turns a description into a wxMenu (BuildPopupMenu) only to show it.
//
// Pure functions of their arguments; any thread. BuildPopupMenu makes a toolkit object and is
// for the main thread.

#include <optional>
#include <string>
#include <vector>

class wxMenu;

struct PopupMenuItem {
    std::string label;
    std::string help;
    int id = 0;  // 0: separator

    bool IsSeparator() const { return id == 0; }
    bool operator==(const PopupMenuItem& other) const {
        return label == other.label && help == other.help && id == other.id;
    }
};

struct PopupMenuSpec {
    std::string title;
    std::vector<PopupMenuItem> items;
};

// Command ids the menus carry that the window's handlers answer; 8048 items have no handler.
namespace popupid {
inline constexpr int kNoHandler = 8048;
inline constexpr int kPrint = 5010;
}  // namespace popupid

// Commands that the window offers but that do nothing: the items without a handler (8048, the
// menu bar's "Export Quizzes", "Export Names", "Contents" and "Search") and those whose handler
// does nothing ("Close", "Filter"). Their items are shown greyed out.
bool IsInactiveCommand(int id);

// The menu of the tree's fixed node with that index (0 Network ... 12 Kiosks); none for
// QuizMaster Stats (1), Individuals (6), Help Requests (9), Kiosks (12) and unused indices.
std::optional<PopupMenuSpec> TreeFixedNodeMenu(int index);
// The menu of a building's node (slot 0) or of one of its rooms (slots 1 to 99).
PopupMenuSpec TreeBuildingMenu(int slot);
// The menu of a statistic's node 0 (the statistic) to 6; none for 7 (Summary) and others.
std::optional<PopupMenuSpec> TreeStatisticMenu(int node);
// The menu of a right-click into a cell of the grid on that page; on the quizzes page (5) it
// depends on whether a statistic's node is selected in the tree. None for pages without one.
std::optional<PopupMenuSpec> GridCellMenu(int page, bool statisticSelected);

// A new menu with the description's title and items, inactive commands greyed out; the caller
// owns it.
wxMenu* BuildPopupMenu(const PopupMenuSpec& spec);
