/*
 * Replays lists of events through the Wesleyan controller and compares the resulting state with
 * "key=value" strings. Each case carries a label, the events in question order and the strings
 * expected afterwards. The shared fixture does the replay and the comparison, and the class below
 * adds one query on the same controller, so each case here also covers overtime places.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/controllertestsupport.h"
#include "controller/wesleyancontroller.h"
#include "model/modeltestsupport.h"

namespace {

using controllertest::ReplayCase;

// The Wesleyan rules rank no team after overtime, whatever the quiz.
class WesleyanRescoreTest : public controllertest::ReplayFixture<WesleyanController> {
  protected:
    // Hides the base Check instead of overriding it, so the base call needs its qualifier; a bare
    // Check(c) would recurse without end.
    void Check(const ReplayCase& c) {
        ReplayFixture::Check(c);
        for (int team = 0; team < 5; ++team) {
            EXPECT_EQ(0, controller_->GetOvertimePlace(team)) << c.what;
        }
    }
};

// Fouls are counted over the whole team, the coach's "FC" included. Of the five, the second
// (question 4) and the fourth (question 6) cost 10 each, giving -20, while quizzer 1 alone has
// three.
TEST_F(WesleyanRescoreTest, OnlyEveryEvenFoulCosts) {
    Check({"fouls",
           {{3, 0, 1, "F-"}, {4, 0, 2, "F-"}, {5, 0, 5, "FC"}, {6, 0, 1, "F-"}, {7, 0, 1, "F-"}},
           {"teamfouls 0=5", "score 0=-20", "points 0 3=", "points 0 4=-10",
            "points 0 5=", "points 0 6=-10", "points 0 7=", "fouls 0 1=3", "running 0 6=-20"}});
}

TEST_F(WesleyanRescoreTest, ErrorsAreChargedFromTheErrorOutLimit) {
    // In the first case one quizzer errs three times and only the third error costs 10. In the
    // second, five quizzers err once each and the fifth error costs the team 10, whereas on
    // question 16 a team's very first error does.
    const ReplayCase cases[] = {
        {"third error with error-out 3 and quizzer deduction 4",
         {{1, 0, 4, "OP", "QuizzerDeduct"}, {2, 1, 0, "TE"}, {3, 1, 0, "TE"}, {4, 1, 0, "TE"}},
         {"quizzerdeduct=4", "score 1=-10", "cell 1 0 4=-10", "points 1 4=", "cell 1 0 3=E"}},
        {"team deduction and late questions as in the Nazarene rules",
         {{2, 2, 0, "TE"},
          {3, 2, 1, "TE"},
          {4, 2, 2, "TE"},
          {5, 2, 3, "TE"},
          {6, 2, 4, "TE"},
          {16, 0, 0, "TE"}},
         {"score 2=-10", "points 2 6=-10", "score 0=-10", "points 0 16=-10"}},
    };
    for (const ReplayCase& c : cases) Check(c);
}

// The score of 20 comes from question 2 alone. The answer on question 22 is looked up under column
// 21 and adds nothing to the score or the correct count.
TEST_F(WesleyanRescoreTest, OvertimeWritesOnlyTheCells) {
    Check(
        {"overtime",
         {{2, 0, 0, "TC"}, {21, 1, 0, "BC"}, {21, 1, 1, "BE"}, {21, 0, 1, "TE"}, {22, 0, 2, "TC"}},
         {"score 0=20", "score 1=0", "ot 0=0", "ot 1=0", "cell 1 0 21=", "cell 1 1 21=",
          "cell 0 1 21=E", "cell 0 2 21=20", "correct 0 2=0", "errors 0 1=0", "question=23"}});
}

// Team indexes start at 0, so a name at index 4 makes five teams and an empty one at index 1
// leaves one.
TEST_F(WesleyanRescoreTest, TeamNamesSetTheTeamCountFromTheEventAlone) {
    const ReplayCase cases[] = {
        {"line-up", {}, {"teams=3"}},
        {"a named third team raises the count",
         {{1, 2, 2, "TN", ""}, {1, 2, 2, "TN", "Larks"}},
         {"teams=3", "team 2=Larks"}},
        {"an empty second team lowers it to one", {{1, 1, 1, "TN", ""}}, {"teams=1"}},
        {"a team beyond the count", {{1, 4, 4, "TN", "Wrens"}}, {"teams=5", "seatset 4=4"}},
    };
    for (const ReplayCase& c : cases) Check(c);
}

TEST_F(WesleyanRescoreTest, OfficialsSignOffWithoutTouchingTheTeams) {
    Check({"sign-offs",
           {{21, 97, 0, "SO", "QM"},
            {21, 98, 0, "SO", "CJ"},
            {21, 99, 0, "SO", "SK"},
            {21, 2, 0, "SO", "OW"}},
           {"quizmaster=QM", "contentjudge=CJ", "scorekeeper=SK", "initials 0=", "initials 2=OW"}});
}

}  // namespace
