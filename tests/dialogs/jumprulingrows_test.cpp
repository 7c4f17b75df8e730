/*
 * Checks how JumpRulingRows turns the model's jumped flags into rows of candidates, and how toggle
 * ids, direct setters or GoodBad rule a row correct or in error. Each test clears the flags, sets
 * its own by team and seat, and only then builds the rows, because a built object keeps the jump
 * it was made from. Results() gives team, seat and ruling for comparison. The fixture publishes
 * its controller through a global for the length of one test.
 */
#include "dialogs/jumprulingrows.h"

#include <gtest/gtest.h>

#include <vector>

#include "controller/nazarenecontroller.h"
#include "dialogs/roomtestsupport.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"

namespace {

using Result = JumpRulingRows::Result;

class JumpRulingRowsTest : public testing::Test {
  protected:
    JumpRulingRowsTest() {
        // Indexed by team, then seat. The empty names at (0, 4) and (2, 1) are seats that can be
        // flagged as jumped yet give no candidate.
        const char* names[3][5] = {{"Ann", "Bo", "Cy", "Di", ""},
                                   {"Eve", "Fay", "Gus", "Hal", "Ike"},
                                   {"Jo", "", "Kit", "Lu", "Mo"}};
        for (int t = 0; t < 3; ++t) {
            for (int s = 0; s < 5; ++s) model_.SetQuizzerName(t, s, names[t][s]);
        }
        gController = &controller_;
    }
    // The global is cleared before the members are destroyed, so it never points at a dead
    // controller.
    ~JumpRulingRowsTest() override { gController = nullptr; }

    // Members are built in this order and destroyed in reverse, so the settings and database
    // outlive the model and controller.
    testenv::ScopedConfig settings_{"[RallyHall]\n"};
    testenv::ScopedDatabase database_;
    roomtest::RoomModel model_;
    NazareneController controller_;
};

TEST_F(JumpRulingRowsTest, OneJumperIsOneRowThatOKWaitsFor) {
    model_.ClearJumped();
    model_.SetJumped(1, 2, 1);
    JumpRulingRows rows(false);
    ASSERT_EQ(1u, rows.Rows().size());
    EXPECT_FALSE(rows.IsTieLayout());
    EXPECT_EQ(1, rows.LabelShare());
    EXPECT_EQ("Gus", rows.Rows()[0].candidates[0].name);
    // Ids come in pairs per row: correct is 6822 + 2 * row and error is the next one, so row 4 has
    // 6830 and 6831.
    EXPECT_EQ(6822, rows.Rows()[0].CorrectId(0));
    EXPECT_EQ(6823, rows.Rows()[0].ErrorId(0));
    EXPECT_FALSE(rows.AllRuled());

    EXPECT_TRUE(rows.PressToggle(6823));
    EXPECT_TRUE(rows.PressToggle(6822)) << "Correct after Error leaves only Correct down";
    EXPECT_TRUE(rows.Rows()[0].correct);
    EXPECT_FALSE(rows.Rows()[0].error);
    EXPECT_FALSE(rows.PressToggle(6824)) << "no second row";
    EXPECT_TRUE(rows.AllRuled());
    EXPECT_EQ((std::vector<Result>{{1, 2, true}}), rows.Results());

    // The rulings stay those of the jump shown, whatever happens to the flags meanwhile.
    model_.ClearJumped();
    EXPECT_EQ((std::vector<Result>{{1, 2, true}}), rows.Results());
}

TEST_F(JumpRulingRowsTest, ATeamWithTwoJumpersRulesOnlyItsChosenQuizzer) {
    model_.ClearJumped();
    model_.SetJumped(0, 1, 1);
    model_.SetJumped(0, 3, 1);
    model_.SetJumped(2, 4, 1);
    JumpRulingRows rows(false);
    EXPECT_TRUE(rows.IsTieLayout());
    EXPECT_EQ(2, rows.LabelShare());
    ASSERT_EQ(2u, rows.Rows().size());
    // Row 0 holds Bo and Di; index 1 picks Di, whose seat 3, not the list index, appears in the
    // result.
    rows.Select(0, 1);
    rows.SetCorrect(0, false);
    rows.SetCorrect(1, true);
    EXPECT_EQ((std::vector<Result>{{0, 3, false}, {2, 4, true}}), rows.Results());
    rows.Select(0, 7);
    EXPECT_EQ(1, rows.Rows()[0].selection) << "a choice past the list takes the last";
}

TEST_F(JumpRulingRowsTest, GoodAndBadRuleTheFirstRowInATossUpAndWalkTheRowsOfABonus) {
    model_.ClearJumped();
    model_.SetJumped(0, 2, 1);
    JumpRulingRows tossUp(false);
    // Starting at 1 shows that a toss-up ignores the cursor: row 0 is ruled and the cursor returns
    // to 0.
    int cursor = 1;
    tossUp.GoodBad(false, cursor, 3);
    EXPECT_EQ(0, cursor);
    EXPECT_TRUE(tossUp.Rows()[0].error);

    // Ann's error at seat 2 (Cy) gives the bonus to the same seat of the other teams.
    JumpRulingRows bonus(true);
    EXPECT_FALSE(bonus.IsTieLayout());
    ASSERT_EQ(2u, bonus.Rows().size());
    EXPECT_EQ(2, bonus.Rows()[0].candidates[0].seat);
    EXPECT_EQ(2, bonus.LabelShare()) << "the names share the width by the rows shown";
    cursor = 0;
    bonus.GoodBad(true, cursor, 3);
    EXPECT_EQ(1, cursor);
    bonus.GoodBad(false, cursor, 3);
    EXPECT_EQ(0, cursor) << "three teams: rows 0, 1, 0, ...";
    EXPECT_EQ((std::vector<Result>{{1, 2, true}, {2, 2, false}}), bonus.Results());
    // The cursor has wrapped to row 0, so this replaces its earlier correct ruling and leaves row
    // 1 alone.
    bonus.GoodBad(false, cursor, 3);
    EXPECT_EQ((std::vector<Result>{{1, 2, false}, {2, 2, false}}), bonus.Results());
    cursor = 1;
    bonus.GoodBad(true, cursor, 2);
    EXPECT_EQ(0, cursor) << "two teams: the cursor stays on the first row";
}

TEST_F(JumpRulingRowsTest, NoCandidatesMeansNoRowsAndALabelShareOfOne) {
    model_.ClearJumped();
    model_.SetJumped(0, 4, 1);  // a seat without a name
    JumpRulingRows rows(false);
    EXPECT_TRUE(rows.Rows().empty());
    EXPECT_EQ(1, rows.LabelShare());
    // With no rows there is nothing left to rule, so the check holds at once.
    EXPECT_TRUE(rows.AllRuled());
    EXPECT_TRUE(rows.Results().empty());
}

TEST_F(JumpRulingRowsTest, EveryRowOfFiveTeamsIsExclusive) {
    model_.SetTeamCount(5);
    // The fixture names only teams 0 to 2; without a name at seat 0, teams 3 and 4 would get no
    // row.
    for (int t = 3; t < 5; ++t) model_.SetQuizzerName(t, 0, "Quinn");
    model_.ClearJumped();
    for (int t = 0; t < 5; ++t) model_.SetJumped(t, 0, 1);
    JumpRulingRows rows(false);
    ASSERT_EQ(5u, rows.Rows().size());
    EXPECT_EQ(6830, rows.Rows()[4].CorrectId(4));
    EXPECT_TRUE(rows.PressToggle(6830));
    EXPECT_TRUE(rows.PressToggle(6831));
    EXPECT_TRUE(rows.Rows()[4].error);
    EXPECT_FALSE(rows.Rows()[4].correct);
}

}  // namespace
