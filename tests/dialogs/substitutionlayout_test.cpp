/*
 * Checks the arithmetic that arranges team and seat toggles in a grid, without opening a window.
 * Each case asks first for the number of columns that fit and then for the width they take.
 */
#include "dialogs/substitutionlayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SubstitutionLayout, TheGridWrapsItsRowsOnlyAsFarAsTheScreenNeeds) {
    const std::vector<int> threeTeams = {90, 100, 80, 0};  // the fourth a hidden filler
    const std::vector<int> fourSeats = {70, 70, 70, 70};
    const std::vector<int> fiveTeams = {90, 100, 80, 300, 110};  // team 4 of 30 characters
    const std::vector<int> longSeats = {260, 260, 260, 260};
    const struct {
        const char* what;
        std::vector<int> teams;
        std::vector<int> seats;
        int wanted;
        int available;
        int columns;
        int width;
    } cases[] = {
        {"three teams, the design's two rows", threeTeams, fourSeats, 4, 1200, 4, 340},
        {"five teams on a wide screen: one row each", fiveTeams, fourSeats, 5, 1200, 5, 680},
        {"five teams at 1024: still one row", fiveTeams, fourSeats, 5, 1000, 5, 680},
        {"five teams with long seat names at 1024: rows of three", fiveTeams, longSeats, 5, 1000, 3,
         820},
        {"a screen too narrow for two columns: one", fiveTeams, longSeats, 5, 400, 1, 300},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.columns,
                  SubstitutionLayout::FitColumns(c.teams, c.seats, c.wanted, c.available))
            << c.what;
        // Teams and seats wrap separately but share columns, each as wide as its widest cell. With
        // three columns, team 4 wraps under team 1, so the long seats give 300 + 260 + 260 = 820.
        EXPECT_EQ(c.width, SubstitutionLayout::GridWidth(c.teams, c.seats, c.columns)) << c.what;
        if (c.columns > 1) {
            EXPECT_LE(c.width, c.available) << c.what;
        }
        // Guards against wrapping too early: in that same case four columns would need 260 + 260 +
        // 260 + 300 = 1080, more than 1000.
        if (c.columns < c.wanted) {
            EXPECT_GT(SubstitutionLayout::GridWidth(c.teams, c.seats, c.columns + 1), c.available)
                << c.what << ": one column more would not fit";
        }
    }
}

}  // namespace
