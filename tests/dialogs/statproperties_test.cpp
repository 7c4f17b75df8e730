/*
 * Tests the dialog that edits one statistic's scoring properties, checking both the values it
 * shows and the rows it leaves in the property store. A test registers statistics, writes raw
 * values under "/Stat/<statistic>/" and only then builds the dialog, whose controls are checked
 * straight after construction. Where saving matters, a script clicks buttons inside the modal
 * loop, and the store is read back once the dialog has closed. The store belongs to the fixture's
 * tournament, so stored values carry over between rounds of a loop within a test.
 */
#include "dialogs/statproperties.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>

#include <string>
#include <vector>

#include "dialogs/officetestsupport.h"
#include "dialogs/roomtestsupport.h"
#include "support/propitems.h"
#include "support/statsettings.h"
#include "testlib/screenshot.h"

namespace {

using roomtest::Click;

class StatPropertiesTest : public officetest::OfficeTest {
  protected:
    PropItems& Props() { return *tournament_.Model().GetProperties(); }
    void Store(const std::string& statistic, const std::string& key, const std::string& value) {
        Props().Set("/Stat/" + statistic + "/" + key, value, true);
    }
    // The order is that of the spin indexes: first, second and third place with three teams, first
    // and second with two teams, then the percentage. Expected vectors such as {10, 5, 1, 8, 3,
    // 75} rely on it.
    static std::vector<int> Spins(const StatProperties& dialog) {
        std::vector<int> values;
        for (int i = 0; i < 6; ++i) values.push_back(dialog.GetSpin(i)->GetValue());
        return values;
    }
    // Shows the dialog modally, lets the script act on it, and returns the modal answer.
    template <typename Script>
    static int Run(StatProperties& dialog, Script script) {
        // ShowModal blocks, so the script is queued first and runs once the modal event loop is
        // turning. It must end by closing the dialog, for instance with OK or Cancel, or ShowModal
        // never returns. Capturing by reference works because this frame is still alive while the
        // loop runs.
        wxTheApp->CallAfter([&] { script(); });
        return dialog.ShowModal();
    }
};

TEST_F(StatPropertiesTest, ANewStatisticShowsAndStoresTheDefaults) {
    AddStatistics({"District", "Finals"});
    StatProperties dialog("Finals", parent_, wxID_ANY, "Stats Properties");
    EXPECT_EQ((std::vector<int>{10, 5, 1, 8, 3, 75}), Spins(dialog));
    EXPECT_EQ("Win/Loss", dialog.GetWinnerChoice()->GetStringSelection());
    EXPECT_EQ("New", dialog.GetSortMethodChoice()->GetStringSelection());
    EXPECT_EQ("Score/Errors", dialog.GetSortByChoice()->GetStringSelection());
    EXPECT_FALSE(dialog.GetInheritBox()->GetValue());
    EXPECT_FALSE(testenv::SaveScreenshot(&dialog, "statproperties").empty());

    ASSERT_EQ(wxID_OK, Run(dialog, [&] { Click(&dialog, wxID_OK); }));
    const std::string stat = "/Stat/Finals/";
    // Each row reads "path|value", and the order counts too. Indinherit is stored empty because
    // the box is unticked, even though "District" could be chosen. The sort method "New" is stored
    // as oldsort "false".
    EXPECT_EQ(
        (std::vector<std::string>{stat + "indinherit|", stat + "oldsort|false",
                                  stat + "olympic3team1st|10", stat + "olympic3team2nd|5",
                                  stat + "olympic3team3rd|1", stat + "olympic2team1st|8",
                                  stat + "olympic2team2nd|3", stat + "modolympicpercentage|75",
                                  stat + "teamwinby|Win/Loss", stat + "ibrsortby|Score/Errors"}),
        PropertyRows());
}

TEST_F(StatPropertiesTest, ResetThenCancelLeavesTheStoreAsItWas) {
    AddStatistics({"Finals"});
    // Each value differs from its default, so a control that ignored the store would show up. The
    // "0" checks that a stored zero is not taken for a missing value, and "TRUE" that upper case
    // still selects "Old".
    const char* stored[][2] = {
        {"olympic3team1st", "20"},    {"olympic3team2nd", "0"}, {"olympic3team3rd", "4"},
        {"olympic2team1st", "12"},    {"olympic2team2nd", "6"}, {"modolympicpercentage", "60"},
        {"teamwinby", "Olympic Pts"}, {"oldsort", "TRUE"},      {"ibrsortby", "Round"}};
    for (const auto& row : stored) Store("Finals", row[0], row[1]);
    // Taken before the dialog exists, so the final comparison would also catch a write made while
    // building it, not just one made by the reset or Cancel.
    const std::vector<std::string> before = PropertyRows();

    StatProperties dialog("Finals", parent_, wxID_ANY, "Stats Properties");
    EXPECT_EQ((std::vector<int>{20, 0, 4, 12, 6, 60}), Spins(dialog));
    EXPECT_EQ("Olympic Pts", dialog.GetWinnerChoice()->GetStringSelection());
    EXPECT_EQ("Old", dialog.GetSortMethodChoice()->GetStringSelection());
    EXPECT_EQ("Round", dialog.GetSortByChoice()->GetStringSelection());
    ASSERT_EQ(wxID_CANCEL, Run(dialog, [&] {
                  Click(&dialog, StatProperties::kResetDefaultsId);
                  // The reset touches the olympic values and the winner only.
                  EXPECT_EQ((std::vector<int>{10, 5, 1, 8, 3, 75}), Spins(dialog));
                  EXPECT_EQ("Win/Loss", dialog.GetWinnerChoice()->GetStringSelection());
                  EXPECT_EQ("Old", dialog.GetSortMethodChoice()->GetStringSelection());
                  EXPECT_EQ("Round", dialog.GetSortByChoice()->GetStringSelection());
                  Click(&dialog, wxID_CANCEL);
              }));
    EXPECT_EQ(before, PropertyRows());
}

TEST_F(StatPropertiesTest, ResetThenOkStoresTheDefaultsAndKeepsTheOtherChoices) {
    AddStatistics({"Finals"});
    Store("Finals", "olympic3team1st", "20");
    Store("Finals", "teamwinby", "Modified Olympic Pts");
    Store("Finals", "oldsort", "true");
    StatProperties dialog("Finals", parent_, wxID_ANY, "Stats Properties");
    ASSERT_EQ(wxID_OK, Run(dialog, [&] {
                  Click(&dialog, StatProperties::kResetDefaultsId);
                  Click(&dialog, wxID_OK);
              }));
    EXPECT_EQ(10, StatSettings::Read(Props(), "Finals").olympic3First);
    EXPECT_EQ("Win/Loss", Props().Get("/Stat/Finals/teamwinby"));
    EXPECT_EQ("true", Props().Get("/Stat/Finals/oldsort"));
}

TEST_F(StatPropertiesTest, TheInheritedAverageComesFromAnotherStatistic) {
    struct Case {
        std::vector<std::string> registered;
        std::string storedInherit;
        // The click toggles the box. With "Regional" stored the box starts ticked, so the click
        // clears it and OK stores "".
        bool tick;  // click "Inherit Average" before OK
        std::vector<std::string> offered;
        std::string stored;
    };
    const Case cases[] = {
        // Only this statistic: nothing to choose, a ticked box stores "".
        {{"Finals"}, "", true, {}, ""},
        // Others in registry order, this one left out whatever its case.
        {{"District", "FINALS", "Regional"}, "", true, {"District", "Regional"}, "District"},
        // The stored choice is selected; unticking stores "".
        {{"District", "Finals", "Regional"}, "Regional", true, {"District", "Regional"}, ""},
        {{"District", "Finals", "Regional"},
         "Regional",
         false,
         {"District", "Regional"},
         "Regional"},
        // A stored name in another case is not matched: the first item shows.
        {{"District", "Finals", "Regional"},
         "regional",
         false,
         {"District", "Regional"},
         "District"},
    };
    for (const Case& c : cases) {
        // Without this, statistics registered for earlier cases would still be offered in later
        // ones.
        tournamenttest::Tournament::EmptyRegistries();
        AddStatistics(c.registered);
        Store("Finals", "indinherit", c.storedInherit);
        StatProperties dialog("Finals", parent_, wxID_ANY, "Stats Properties");
        std::vector<std::string> offered;
        for (unsigned i = 0; i < dialog.GetFromStatChoice()->GetCount(); ++i) {
            offered.push_back(std::string(dialog.GetFromStatChoice()->GetString(i).utf8_str()));
        }
        EXPECT_EQ(c.offered, offered) << c.storedInherit;
        // Any non-empty stored name ticks the box, even "regional", which matches no offered item.
        // In that case OK stores "District", the item shown.
        EXPECT_EQ(!c.storedInherit.empty(), dialog.GetInheritBox()->GetValue());
        ASSERT_EQ(wxID_OK, Run(dialog, [&] {
                      if (c.tick) Click(&dialog, dialog.GetInheritBox()->GetId());
                      Click(&dialog, wxID_OK);
                  }));
        EXPECT_EQ(c.stored, Props().Get("/Stat/Finals/indinherit")) << c.storedInherit;
    }
}

TEST_F(StatPropertiesTest, StoredChoicesAreMatchedExactly) {
    struct Case {
        const char* winBy;
        const char* oldSort;
        const char* sortBy;
        const char* winner;
        const char* method;
        const char* byRound;
    };
    // The first three fields are stored, the last three are what the dialog shows. The fallbacks
    // differ by key: an unmatched teamwinby shows "Win/Loss", an empty ibrsortby shows
    // "Score/Errors", but "score/errors" in lower case shows "Round". For oldsort, "FALSE" counts
    // as false, while "yes" gives "Old".
    const Case cases[] = {
        {"Olympic Pts", "false", "Round", "Olympic Pts", "New", "Round"},
        {"olympic pts", "FALSE", "", "Win/Loss", "New", "Score/Errors"},
        {"Modified Olympic Pts", "yes", "score/errors", "Modified Olympic Pts", "Old", "Round"},
    };
    AddStatistics({"Finals"});
    // Each round overwrites all three keys, so nothing carries over from the previous case, and
    // builds a new dialog to load them.
    for (const Case& c : cases) {
        Store("Finals", "teamwinby", c.winBy);
        Store("Finals", "oldsort", c.oldSort);
        Store("Finals", "ibrsortby", c.sortBy);
        StatProperties dialog("Finals", parent_, wxID_ANY, "Stats Properties");
        EXPECT_EQ(c.winner, dialog.GetWinnerChoice()->GetStringSelection()) << c.winBy;
        EXPECT_EQ(c.method, dialog.GetSortMethodChoice()->GetStringSelection()) << c.oldSort;
        EXPECT_EQ(c.byRound, dialog.GetSortByChoice()->GetStringSelection()) << c.sortBy;
    }
}

}  // namespace
