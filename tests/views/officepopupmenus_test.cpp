/*
 * Checks the office's pop-up menus in two stages. The tree and grid functions return an optional
 * menu description, which Describe flattens to one string, so a single comparison covers title,
 * item order, labels, help texts and command ids. The later tests pass such descriptions to
 * BuildPopupMenu and inspect the resulting wxMenu for its enabled state, title, separators and
 * help. Toolkits may insert title rows of their own, so those tests find the described items by id
 * or by counting from the end. The tests share no state and can run in any order.
 */
#include "views/officepopupmenus.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace {

// An absent menu reads "none", while a menu without items would read as its title and a colon, so
// the two can't be confused. Fields are joined by bars with nothing trimmed: an empty help text
// shows as "||", as in "Score Sheet (selected only)||8034", and a trailing space in a help text
// counts in the comparison.
std::string Describe(const std::optional<PopupMenuSpec>& menu) {
    if (!menu) return "none";
    std::string text = menu->title + ":";
    for (const PopupMenuItem& item : menu->items) {
        text += item.IsSeparator()
                    ? " ---"
                    : " " + item.label + "|" + item.help + "|" + std::to_string(item.id);
    }
    return text;
}

TEST(OfficePopupMenus, TreeNodeMenus) {
    struct Case {
        // Holds the finished menu rather than a node number, because three functions feed this
        // table and the same number means different menus: 0 gives the Network menu from
        // TreeFixedNodeMenu but the Bldg/Room menu from TreeBuildingMenu.
        std::optional<PopupMenuSpec> menu;
        std::string expected;
    } cases[] = {
        {TreeFixedNodeMenu(11), "General Menu: Properties|Properties|8045"},
        {TreeFixedNodeMenu(0),
         "Network Menu: On|Turn the network on|8038 Off|Turn the network off|8037"},
        {TreeFixedNodeMenu(2),
         "Room Menu: Add|Add a new room|8048 Delete|Delete a room|8048 --- Properties|View/Change "
         "a "
         "room|8048 Request resend|Request a resend of one or more quizzes|8070"},
        {TreeFixedNodeMenu(3),
         "Bldg Menu: Add|Add a new Bldg|8061 Properties|Modify Properties|8063"},
        {TreeFixedNodeMenu(5), "Quizzes Menu: Export Scoresheets|Export Scoresheets|8040"},
        {TreeFixedNodeMenu(7),
         "Team Menu: Add|Add a new team|8048 --- Import team(s)|Import team(s)|8048 Export "
         "teams|Export team(s)|8048"},
        {TreeFixedNodeMenu(8),
         "Stats Menu: Add|Add Statistics|8042 Export Scoresheets|Export Score Sheets|8040"},
        {TreeFixedNodeMenu(1), "none"},
        {TreeFixedNodeMenu(6), "none"},
        {TreeFixedNodeMenu(9), "none"},
        {TreeFixedNodeMenu(12), "none"},
        {TreeFixedNodeMenu(10), "none"},
        {TreeBuildingMenu(0),
         "Bldg/Room Menu: Delete Bldg|Delete Bldg|8062 --- Add a Room|Add a room|8064 --- "
         "Properties|Modify Properties|8063"},
        {TreeBuildingMenu(5), "Bldg/Room Menu: Delete Room|Delete Room|8065"},
        {TreeStatisticMenu(0),
         "Stats Menu: Force Recalc|Force Recalc|8071 --- Delete|Delete Statistics |8043 --- "
         "Properties|Properties|8052"},
        {TreeStatisticMenu(1),
         "Stats Menu: Filter|Filter Selections|8010 Print|Print Scoresheets|8048 Unselect "
         "All|Remove all selections|8048"},
        {TreeStatisticMenu(2),
         "Schedule Menu: Add|Add a new Scheduled Quiz|8055 --- Import Schedules|Import "
         "Schedules|8058 Export Schedules|Export Schedules|8059"},
        {TreeStatisticMenu(3),
         "Stats Menu: Print|Print Statistics|5010 Export Team Stats|Export Team Data|8007"},
        {TreeStatisticMenu(4),
         "Stats Menu: Print|Print Statistics |5010 Export Team Stats by round|Export Team by Round "
         "Data|8012"},
        {TreeStatisticMenu(5),
         "Stats Menu: Print|Print Statistics |5010 Export Individuals Stats|Export Individual "
         "Data|8008"},
        {TreeStatisticMenu(6),
         "Stats Menu: Print|Print Statistics |5010 Export Individuals Stats by round|Export "
         "Individual Data|8011"},
        {TreeStatisticMenu(7), "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, Describe(c.menu));

    // Node 4 is checked by field instead of by its full text: title, number of entries and the
    // last entry's id.
    std::optional<PopupMenuSpec> schedule = TreeFixedNodeMenu(4);
    ASSERT_TRUE(schedule);
    EXPECT_EQ("Schedule Menu", schedule->title);
    // Must stop the test on a mismatch, since items[4] below would read past the end of a shorter
    // list. Separators count as entries here.
    ASSERT_EQ(5u, schedule->items.size());
    EXPECT_EQ(8067, schedule->items[4].id) << "the second schedule layout's import";
}

TEST(OfficePopupMenus, GridMenusByPage) {
    struct Case {
        int page;
        // Passed as GridCellMenu's second argument. On page 5 it changes the menu: true gives six
        // items including Select and Unselect, false gives four in another order.
        bool statistic;
        std::string expected;
    } cases[] = {
        {2, false, "Room Menu: Talk|Talk to this QM|8048 Resend|Resend this Quiz|8070"},
        {4, false,
         "Scheduled Quizzes: Modify|Modify a scheduled quiz|8057 Delete|Delete a scheduled "
         "quiz|8056"},
        {5, true,
         "Quizzes Menu: Audit|Audit Quiz|8053 Select|Select Quiz|8035 Resend|Resend this Quiz|8070 "
         "Unselect|Unselect Quiz|8036 Delete|Delete a Quiz|8039 Scoresheet|Display "
         "ScoreSheet|8033"},
        {5, false,
         "Quizzes Menu: Audit|Audit Quiz|8053 Delete|Delete Quiz|8039 Scoresheet|Display "
         "ScoreSheet|8033 Resend|Resend this Quiz|8070"},
        {7, false, "Team Menu: Modify a team|Modify a team|8048 Delete a team|Delete a team|8048"},
        {10, false,
         "Team Stats Menu: Score Sheets|Score Sheets|8033 Score Sheet (selected only)||8034 Rename "
         "a Team|Rename a team|8044"},
        {24, false,
         "Team Stats Menu: Score Sheets|Score Sheets|8033 Score Sheet (selected only)||8034 Rename "
         "a Team|Rename a team|8044"},
        {21, false,
         "Individual Stats Menu: Rename a Quizzer|Rename a Quizzer|8044 Score Sheets|Score "
         "Sheets|8033"},
        {22, true,
         "Individual Stats Menu: Rename a Quizzer|Rename a Quizzer|8044 Score Sheets|Score "
         "Sheets|8033"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, Describe(GridCellMenu(c.page, c.statistic)));
    // These pages have no cell menu even with the statistic flag set. The page number is added to
    // the message because the compared texts are the same for each of them.
    for (int page : {0, 1, 3, 6, 8, 9, 11, 23}) {
        EXPECT_EQ("none", Describe(GridCellMenu(page, true))) << page;
    }
}

// Items whose command does nothing are greyed out; every other item can be chosen.
TEST(OfficePopupMenus, ItemsWithoutAnActionAreGreyedOut) {
    struct Case {
        std::optional<PopupMenuSpec> spec;
        // Ids of the greyed items in menu order, repeats kept: several items share 8048, so a set
        // would hide how many are greyed. An empty list means that all items must be enabled.
        std::vector<int> greyed;
    } cases[] = {
        {TreeFixedNodeMenu(7), {8048, 8048, 8048}},  // Teams: Add, Import, Export
        {TreeFixedNodeMenu(2), {8048, 8048, 8048}},  // Rooms: Add, Delete, Properties
        {TreeStatisticMenu(1), {8010, 8048, 8048}},  // a statistic's quizzes
        {GridCellMenu(7, false), {8048, 8048}},
        {TreeFixedNodeMenu(3), {}},
        {TreeStatisticMenu(3), {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.spec.has_value());
        std::unique_ptr<wxMenu> menu(BuildPopupMenu(*c.spec));
        // Used to tell the described items from rows the toolkit adds. Separators' ids land here
        // too, but the loop below skips separators before looking at ids.
        std::set<int> ids;
        for (const PopupMenuItem& item : c.spec->items) ids.insert(item.id);
        std::vector<int> greyed;
        int enabled = 0;
        for (wxMenuItem* item : menu->GetMenuItems()) {
            // The toolkit may add the title as items of its own.
            if (item->IsSeparator() || ids.count(item->GetId()) == 0) continue;
            if (item->IsEnabled()) {
                ++enabled;
            } else {
                greyed.push_back(item->GetId());
            }
        }
        EXPECT_EQ(c.greyed, greyed) << c.spec->title;
        size_t items = 0;
        // Greyed and enabled items must add up to the described ones, or an enabled item missing
        // from the built menu would go unnoticed. For the Room menu, five entries less one
        // separator make 4, matching 3 greyed plus 1 enabled.
        for (const PopupMenuItem& item : c.spec->items) items += item.IsSeparator() ? 0 : 1;
        EXPECT_EQ(items, greyed.size() + enabled) << c.spec->title;
    }
}

TEST(OfficePopupMenus, BuiltMenuCarriesTitleItemsAndSeparators) {
    std::unique_ptr<wxMenu> menu(BuildPopupMenu(TreeBuildingMenu(0)));
    EXPECT_EQ("Bldg/Room Menu", menu->GetTitle());
    // The toolkit may show the title as items of its own above the menu's items.
    ASSERT_GE(menu->GetMenuItemCount(), 5u);
    // The described menu has five entries, so its first one sits five from the end: at 0 without
    // title rows, at 2 if the toolkit adds two. The size check above keeps this unsigned
    // subtraction from wrapping around.
    const size_t first = menu->GetMenuItemCount() - 5;
    EXPECT_EQ(8062, menu->FindItemByPosition(first)->GetId());
    EXPECT_TRUE(menu->FindItemByPosition(first + 1)->IsSeparator());
    EXPECT_EQ(8063, menu->FindItemByPosition(first + 4)->GetId());
    // FindItem returns null for an unknown id, hence the assertion before the item is used. The
    // menu still owns the item.
    wxMenuItem* add = menu->FindItem(8064);
    ASSERT_NE(nullptr, add);
    // Label and help differ only in the capital R, so the two checks would also catch the texts
    // being swapped.
    EXPECT_EQ("Add a Room", add->GetItemLabelText());
    EXPECT_EQ("Add a room", add->GetHelp());
}

}  // namespace
