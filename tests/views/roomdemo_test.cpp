/*
 * Checks the functions that turn one cell text of the demo into the next, with rows on both sides
 * of each point where a sequence starts over.
 */
#include "views/roomdemo.h"

#include <gtest/gtest.h>

namespace {

TEST(RoomDemo, QuestionsRunToTwentyAndStartAgain) {
    const char* cases[][2] = {{"19", "20"}, {"20", "1"}, {"Done", "1"}, {"", "1"}, {"7", "8"}};
    for (const auto& c : cases) EXPECT_EQ(c[1], roomdemo::NextQuestion(c[0])) << c[0];
}

TEST(RoomDemo, ScoresClimbByTenTo480ThenDropToMinus100) {
    const char* cases[][2] = {{"0", "10"}, {"470", "480"}, {"480", "-100"}, {"-100", "-90"}};
    for (const auto& c : cases) EXPECT_EQ(c[1], roomdemo::NextScore(c[0])) << c[0];
}

TEST(RoomDemo, CountersGrowAndStartOver) {
    struct Case {
        const char* text;
        int choice;
        const char* expected;
    };
    // Choice 0 raises the first number and choice 1 the second, while choice 2 leaves the text as
    // it is. A first number of 4 or a second of 3 gives "0/0" whatever the choice, so "4/1" starts
    // over even when the second number was to grow.
    const Case cases[] = {{"0/0", 0, "1/0"}, {"4/0", 0, "0/0"}, {"1/3", 0, "0/0"},
                          {"1/2", 1, "1/3"}, {"1/3", 1, "0/0"}, {"4/1", 1, "0/0"},
                          {"2/2", 2, "2/2"}, {"4/0", 2, "0/0"}, {"1/3", 2, "0/0"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, roomdemo::NextCounter(c.text, c.choice)) << c.text << " " << c.choice;
    }
}

}  // namespace
