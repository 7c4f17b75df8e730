/*
 * Checks how StatSettings turns stored property texts into values, with defaults for what is
 * unset, and how it writes them back. Each test works through a PropItems on its own scoped
 * database.
 */
#include "support/statsettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/propitems.h"
#include "testlib/scopeddatabase.h"

namespace {

TEST(StatSettings, DefaultsReplaceOnlyWhatIsUnset) {
    struct Case {
        std::vector<const char*> olympic;  // the five stored texts, 3-team then 2-team
        const char* percentage;
        std::vector<int> shown;  // the five values, then the percentage
    };
    // A text counts by its leading number, so "12abc" is 12, while "x" and "" are 0. In the third
    // case no value reaches 1, so all five defaults appear, and -1 gives the default percentage
    // 75.
    const Case cases[] = {
        {{"", "", "", "", ""}, "", {10, 5, 1, 8, 3, 75}},
        {{"0", "0", "0", "0", "0"}, "0", {10, 5, 1, 8, 3, 75}},
        {{"x", "-3", "0", "", "0"}, "-1", {10, 5, 1, 8, 3, 75}},
        // One value of 1 or more: all five as stored.
        {{"0", "0", "0", "0", "2"}, "50", {0, 0, 0, 0, 2, 50}},
        {{"12abc", "", "3", "", ""}, "80", {12, 0, 3, 0, 0, 80}},
    };
    const char* keys[] = {"olympic3team1st", "olympic3team2nd", "olympic3team3rd",
                          "olympic2team1st", "olympic2team2nd"};
    testenv::ScopedDatabase database;
    PropItems props(database.Path());
    for (const Case& c : cases) {
        // The cases share one PropItems, so all six keys are set every time and nothing is left
        // from the case before.
        for (int i = 0; i < 5; ++i) props.Set(StatSettings::Key("S", keys[i]), c.olympic[i], false);
        props.Set(StatSettings::Key("S", "modolympicpercentage"), c.percentage, false);
        const StatSettings s = StatSettings::Read(props, "S");
        EXPECT_EQ(c.shown,
                  (std::vector<int>{s.olympic3First, s.olympic3Second, s.olympic3Third,
                                    s.olympic2First, s.olympic2Second, s.modOlympicPercentage}))
            << c.olympic[0] << "," << c.olympic[4];
    }
}

TEST(StatSettings, WrittenSettingsReadBackAndUnchangedOnesAreNotRewritten) {
    testenv::ScopedDatabase database;
    PropItems props(database.Path());
    StatSettings s;
    s.olympic3First = 7;
    s.teamWinBy = "Olympic Pts";
    s.oldSort = true;
    s.indInherit = "District";
    s.ibrSortBy = "Round";
    s.Write(props, "Finals");
    const StatSettings back = StatSettings::Read(props, "Finals");
    EXPECT_EQ(7, back.olympic3First);
    EXPECT_EQ("Olympic Pts", back.teamWinBy);
    EXPECT_TRUE(back.oldSort);
    EXPECT_EQ("District", back.indInherit);
    EXPECT_EQ("Round", back.ibrSortBy);

    // A second write of the same values leaves the table alone, even when changed beneath.
    ASSERT_TRUE(
        database.Execute("update propitems set propsval='9' where "
                         "propsname='/Stat/Finals/olympic3team1st'"));
    // The update went around props, which still remembers 7. Write finds the same 7 there and
    // skips the row, so the 9 survives; a comparison with the table itself would have put 7 back.
    s.Write(props, "Finals");
    EXPECT_EQ(std::vector<std::string>{"9"},
              database.Rows("select propsval from propitems where "
                            "propsname='/Stat/Finals/olympic3team1st'"));
}

}  // namespace
