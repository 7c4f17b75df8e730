/*
 * Holds the tournament window's pop-up menus as plain data and builds the real menus from it. A
 * lookup by tree node, building slot or grid page gives a title with its items, or nothing where
 * there is no menu, and BuildPopupMenu turns such a description into a toolkit menu. The command
 * ids tie the two halves together: the same id in different menus stands for the same command, and
 * IsInactiveCommand decides by id alone which items are greyed out. The lookups keep no state and
 * do not touch the toolkit.
 */
#include "views/officepopupmenus.h"

#include <wx/menu.h>

#include "utils/wxtext.h"

namespace {

// The id 0 is what makes it a separator; the dashes are never shown, because BuildPopupMenu
// appends a real separator line instead.
const PopupMenuItem kSeparator{"---", "", 0};

// Takes the items by value and moves them on, so the lists written out in the calls below are not
// copied a second time here.
PopupMenuSpec Menu(const std::string& title, std::vector<PopupMenuItem> items) {
    return PopupMenuSpec{title, std::move(items)};
}

// Stands for the second schedule file layout, the one the 2008 district spreadsheets use.
const PopupMenuItem kImportSchedules2008{"Import 2008 Schedules",
                                         "Import Schedules from the 2008 spreadsheets", 8067};

}  // namespace

// Goes by id and not by menu, so adding an id here greys it out wherever it appears. An id given a
// working handler has to be taken out, or its items stay disabled.
bool IsInactiveCommand(int id) {
    switch (id) {
        case popupid::kNoHandler:
        case 8002:  // File > Close
        case 8005:  // Export Quizzes
        case 8006:  // Export Names
        case 8010:  // Filter
        case 8020:  // Help > Contents
        case 8021:  // Help > Search
            return true;
        default:
            return false;
    }
}

// An index without a case yields no menu, so the caller must test the result before building. For
// index 7 all three commands carry kNoHandler, so the Team menu does open, but fully greyed out.
std::optional<PopupMenuSpec> TreeFixedNodeMenu(int index) {
    switch (index) {
        case 11:
            return Menu("General Menu", {{"Properties", "Properties", 8045}});
        case 0:
            return Menu("Network Menu", {{"On", "Turn the network on", 8038},
                                         {"Off", "Turn the network off", 8037}});
        case 2:
            // Only "Request resend" can be chosen here; the three items before it have no handler.
            return Menu("Room Menu",
                        {{"Add", "Add a new room", popupid::kNoHandler},
                         {"Delete", "Delete a room", popupid::kNoHandler},
                         kSeparator,
                         {"Properties", "View/Change a room", popupid::kNoHandler},
                         {"Request resend", "Request a resend of one or more quizzes", 8070}});
        case 3:
            return Menu("Bldg Menu", {{"Add", "Add a new Bldg", 8061},
                                      {"Properties", "Modify Properties", 8063}});
        case 5:
            return Menu("Quizzes Menu", {{"Export Scoresheets", "Export Scoresheets", 8040}});
        case 4:
            // Differs from the Schedule menu of a statistic's node 2 only in the last item, the
            // import of the 2008 spreadsheets; a change to the shared items belongs in both
            // places.
            return Menu("Schedule Menu", {{"Add", "Add a new Scheduled Quiz", 8055},
                                          kSeparator,
                                          {"Import Schedules", "Import Schedules", 8058},
                                          {"Export Schedules", "Export Schedules", 8059},
                                          kImportSchedules2008});
        case 7:
            return Menu("Team Menu", {{"Add", "Add a new team", popupid::kNoHandler},
                                      kSeparator,
                                      {"Import team(s)", "Import team(s)", popupid::kNoHandler},
                                      {"Export teams", "Export team(s)", popupid::kNoHandler}});
        case 8:
            return Menu("Stats Menu", {{"Add", "Add Statistics", 8042},
                                       {"Export Scoresheets", "Export Score Sheets", 8040}});
        default:
            return std::nullopt;
    }
}

// Always gives a menu, hence no optional: any slot other than 0 is taken for a room, without a
// range check.
PopupMenuSpec TreeBuildingMenu(int slot) {
    if (slot == 0) {
        return Menu("Bldg/Room Menu", {{"Delete Bldg", "Delete Bldg", 8062},
                                       kSeparator,
                                       {"Add a Room", "Add a room", 8064},
                                       kSeparator,
                                       {"Properties", "Modify Properties", 8063}});
    }
    return Menu("Bldg/Room Menu", {{"Delete Room", "Delete Room", 8065}});
}

// Nodes 3 to 6 share the one print command and differ in their export ids, so a print handler has
// to find out by itself which node is meant.
std::optional<PopupMenuSpec> TreeStatisticMenu(int node) {
    switch (node) {
        case 0:
            return Menu("Stats Menu", {{"Force Recalc", "Force Recalc", 8071},
                                       kSeparator,
                                       {"Delete", "Delete Statistics ", 8043},
                                       kSeparator,
                                       {"Properties", "Properties", 8052}});
        case 1:
            return Menu("Stats Menu",
                        {{"Filter", "Filter Selections", 8010},
                         {"Print", "Print Scoresheets", popupid::kNoHandler},
                         {"Unselect All", "Remove all selections", popupid::kNoHandler}});
        case 2:
            return Menu("Schedule Menu", {{"Add", "Add a new Scheduled Quiz", 8055},
                                          kSeparator,
                                          {"Import Schedules", "Import Schedules", 8058},
                                          {"Export Schedules", "Export Schedules", 8059}});
        case 3:
            return Menu("Stats Menu", {{"Print", "Print Statistics", popupid::kPrint},
                                       {"Export Team Stats", "Export Team Data", 8007}});
        case 4:
            return Menu("Stats Menu",
                        {{"Print", "Print Statistics ", popupid::kPrint},
                         {"Export Team Stats by round", "Export Team by Round Data", 8012}});
        case 5:
            return Menu("Stats Menu",
                        {{"Print", "Print Statistics ", popupid::kPrint},
                         {"Export Individuals Stats", "Export Individual Data", 8008}});
        case 6:
            return Menu("Stats Menu",
                        {{"Print", "Print Statistics ", popupid::kPrint},
                         {"Export Individuals Stats by round", "Export Individual Data", 8011}});
        default:
            return std::nullopt;
    }
}

// The second argument counts for page 5 alone; the other pages ignore it.
std::optional<PopupMenuSpec> GridCellMenu(int page, bool statisticSelected) {
    switch (page) {
        case 2:
            return Menu("Room Menu", {{"Talk", "Talk to this QM", popupid::kNoHandler},
                                      {"Resend", "Resend this Quiz", 8070}});
        case 4:
            return Menu("Scheduled Quizzes", {{"Modify", "Modify a scheduled quiz", 8057},
                                              {"Delete", "Delete a scheduled quiz", 8056}});
        case 5:
            // With a statistic's node selected, quizzes can also be picked for it, so Select
            // (8035) and Unselect (8036) join the four commands that both forms have.
            if (statisticSelected) {
                return Menu("Quizzes Menu", {{"Audit", "Audit Quiz", 8053},
                                             {"Select", "Select Quiz", 8035},
                                             {"Resend", "Resend this Quiz", 8070},
                                             {"Unselect", "Unselect Quiz", 8036},
                                             {"Delete", "Delete a Quiz", 8039},
                                             {"Scoresheet", "Display ScoreSheet", 8033}});
            }
            return Menu("Quizzes Menu", {{"Audit", "Audit Quiz", 8053},
                                         {"Delete", "Delete Quiz", 8039},
                                         {"Scoresheet", "Display ScoreSheet", 8033},
                                         {"Resend", "Resend this Quiz", 8070}});
        case 7:
            return Menu("Team Menu", {{"Modify a team", "Modify a team", popupid::kNoHandler},
                                      {"Delete a team", "Delete a team", popupid::kNoHandler}});
        // Both pages show team statistics and share one menu, as pages 21 and 22 do for
        // individuals. The two menus use the same rename id, 8044, so the id does not tell a team
        // from a quizzer.
        case 10:
        case 24:
            return Menu("Team Stats Menu", {{"Score Sheets", "Score Sheets", 8033},
                                            {"Score Sheet (selected only)", "", 8034},
                                            {"Rename a Team", "Rename a team", 8044}});
        case 21:
        case 22:
            return Menu("Individual Stats Menu", {{"Rename a Quizzer", "Rename a Quizzer", 8044},
                                                  {"Score Sheets", "Score Sheets", 8033}});
        default:
            return std::nullopt;
    }
}

wxMenu* BuildPopupMenu(const PopupMenuSpec& spec) {
    wxMenu* menu = new wxMenu(ToWx(spec.title));
    for (const PopupMenuItem& item : spec.items) {
        // Separators are sorted out first, so the id 0 never reaches Append as a command.
        if (item.IsSeparator()) {
            menu->AppendSeparator();
        } else {
            // The menu owns the item it returns; the pointer is needed only to grey the item out,
            // as new items start enabled.
            wxMenuItem* added = menu->Append(item.id, ToWx(item.label), ToWx(item.help));
            if (IsInactiveCommand(item.id)) added->Enable(false);
        }
    }
    return menu;
}
