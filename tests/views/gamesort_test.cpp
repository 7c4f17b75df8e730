#include "views/gamesort.h"

#include <gtest/gtest.h>

namespace {

// Games 0..4 with the columns tournament, division, room, round.
const char* const kGames[][4] = {
    {"10", "Senior", "B", "1"}, {"2", "Senior", "A", "3"}, {"B", "Junior", "A", "2"},
    {"a", "Junior", "B", "2"},  {"2", "Junior", "A", "3"},
};

std::vector<int> Sort(std::vector<int> ids, int column, int columns = 4) {
    return SortGameRows(std::move(ids), column, columns,
                        [](int id, int c) { return std::string(kGames[id][c]); });
}

TEST(GameSort, SortColumnFirstThenTheFollowingColumnsWrappingAround) {
    struct Case {
        int column;
        std::vector<int> expected;
    } cases[] = {
        // Numbers as numbers (2 before 10), then texts by character codes (B before a); the
        // two games of tournament 2 are told apart by the division.
        {0, {4, 1, 0, 2, 3}},
        // Division, then room, round, and around to the tournament.
        {1, {2, 4, 3, 1, 0}},
        // Round 3 games tie on round and wrap to tournament (equal), then division.
        {3, {0, 2, 3, 4, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, Sort({0, 1, 2, 3, 4}, c.column)) << c.column;
    }
}

TEST(GameSort, NothingToSortKeepsTheOrder) {
    const std::vector<int> ids = {3, 0, 2};
    EXPECT_EQ(ids, Sort(ids, -1));
    EXPECT_EQ(ids, Sort(ids, 4));
    EXPECT_EQ(std::vector<int>{3}, Sort({3}, 0));
    EXPECT_EQ(std::vector<int>{}, Sort({}, 0));
}

}  // namespace
