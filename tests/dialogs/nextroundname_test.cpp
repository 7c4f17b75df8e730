/*
 * Checks that NextRoundName keeps the text before the number, adds one and drops what follows.
 */
#include "dialogs/nextroundname.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(NextRoundName, FollowsTheNumberInTheName) {
    // Spacing is normalised, so "R3" gives "R 4". No number, a zero or one too long to count gives
    // nullopt.
    const struct {
        const char* round;
        std::optional<std::string> next;
    } cases[] = {
        {"Round 3", "Round 4"},
        {"Round 9", "Round 10"},
        {"R3", "R 4"},
        {"12", "13"},
        {"Semi 2 final", "Semi 3"},
        {"  Round   7  ", "Round 8"},
        {"Round 007", "Round 8"},
        {"Final", std::nullopt},
        {"Round 0", std::nullopt},
        {"", std::nullopt},
        {"Round 99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.next, NextRoundName(c.round)) << c.round;
}

}  // namespace
