/*
 * Checks what the challenge and appeal rulings and the fouls leave behind, by reading back the
 * event list, the score and the controller's foul-out state. The fixture plays two tossups, so a
 * ruling has a correct answer and an error to act on. Static calls on ChallengeChain reach the
 * quiz through the global gController, which therefore has to be set before the first call.
 * Expected lists are compared whole and in order, so an extra, missing or misplaced event fails
 * the test.
 */
#include "dialogs/challengechain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/nazarenecontroller.h"
#include "dialogs/roomtestsupport.h"
#include "support/scoreevent.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "views/roomwindowtestsupport.h"

namespace {

using Events = std::vector<std::string>;

// The quiz's events from slot `from` on as "<question> <code> <team> <quizzer> <name>",
// deleted ones left out.
Events EventsFrom(int from) { return roomtest::QuestionEvents(from, true); }

// Eagles, Lions, Bears of five (captain seat 0, co-captain seat 1); Ann of the Eagles answered
// question 1, Gus of the Lions erred on question 2; the quiz is at question 3.
class ChallengeChainTest : public testing::Test {
  protected:
    // The event count is taken after the line-up and the rescore but before the first tossup, so
    // EventsFrom(first_) starts with question 1. The last argument of JudgeTossUp makes the
    // difference between the TC and the TE event. The closing ASSERTs keep a test body from
    // running on a wrong starting position.
    void SetUp() override {
        gController = &controller_;
        roomtest::LineUpThreeTeams(model_);
        controller_.RescoreAndShow(0);
        first_ = model_.GetEventCount();
        controller_.JudgeTossUp(0, 0, false, true);
        controller_.FinishTossUp();
        controller_.JudgeTossUp(1, 1, false, false);
        // No bonus box without a window: the bonus is simply not ruled.
        controller_.FinishTossUp();
        ASSERT_EQ(3, model_.GetCurrentQuestion());
        ASSERT_EQ((Events{"1 TC 0 0 Ann", "2 TE 1 1 Gus"}), EventsFrom(first_));
    }
    // Clears the global while controller_ still exists, since the members are destroyed only after
    // TearDown.
    void TearDown() override { gController = nullptr; }

    // Members are built in this order and destroyed in reverse: the settings, the database and the
    // model exist before the controller and outlast it.
    testenv::ScopedConfig settings_{"[RallyHall]\n"};
    testenv::ScopedDatabase database_;
    roomtest::RoomModel model_;
    NazareneController controller_;
    int first_ = 0;
};

TEST_F(ChallengeChainTest, TheChainAndItsTitles) {
    EXPECT_EQ(ChallengeChain::kChallengeRuling, ChallengeChain::RulingAfter(1));
    EXPECT_EQ(ChallengeChain::kAppealRuling, ChallengeChain::RulingAfter(2));
    EXPECT_EQ(-1, ChallengeChain::RulingAfter(3));
    const char* titles[] = {"RallyHall Challenge/Appeal/Foul",
                            "RallyHall Challenge",
                            "RallyHall Appeal",
                            "RallyHall Foul",
                            "RallyHall Appeal",
                            "RallyHall Challenge"};
    for (int mode = 0; mode < 6; ++mode) EXPECT_EQ(titles[mode], ChallengeChain::TitleOf(mode));
}

TEST_F(ChallengeChainTest, FoulsOfQuizzersCoachesAndTeams) {
    struct Case {
        int team, index;
        std::string event;
    };
    // Indexes 0 to 4 are quizzers and give F- with a name; 5 and 6 both give FC with no name,
    // which leaves the trailing blank in the expected text.
    const Case cases[] = {{1, 2, "3 F- 1 2 Hal"}, {0, 5, "3 FC 0 5 "}, {2, 6, "3 FC 2 6 "}};
    for (const Case& c : cases) {
        const int before = model_.GetEventCount();
        ChallengeChain::RecordFoul(c.team, c.index);
        EXPECT_EQ(Events{c.event}, EventsFrom(before));
        EXPECT_FALSE(controller_.HasPendingFoulOut());
    }
    // The loop above gave this quizzer one foul, so the two calls below bring the count to three
    // and set the pending foul-out.
    EXPECT_EQ(1, model_.GetQuizzerFouls(1, 2));
    ChallengeChain::RecordFoul(1, 2);
    ChallengeChain::RecordFoul(1, 2);
    EXPECT_TRUE(controller_.HasPendingFoulOut()) << "the third foul";
    EXPECT_EQ(1, controller_.GetFoulOutTeam());
    EXPECT_EQ(2, controller_.GetFoulOutSeat());
}

TEST_F(ChallengeChainTest, AnAcceptedAppealDeletesThePreviousQuestionsRulings) {
    // The quiz is already at question 3, yet the A+ is filed under question 2, where Gus's TE
    // disappears. Question 1 lies further back and keeps its ruling. Fay is named because she is
    // the captain and so speaks for team 1.
    ChallengeChain::AppealAccepted(1);
    EXPECT_EQ((Events{"1 TC 0 0 Ann", "2 A+ 1 0 Fay"}), EventsFrom(first_));
    EXPECT_EQ(0, model_.GetQuizzerErrors(1, 1));
}

TEST_F(ChallengeChainTest, AnOverruledAppealDeletesNothing) {
    ChallengeChain::AppealOverruled(1);
    EXPECT_EQ((Events{"1 TC 0 0 Ann", "2 TE 1 1 Gus", "2 A- 1 0 Fay"}), EventsFrom(first_));
    EXPECT_EQ(1, model_.GetQuizzerErrors(1, 1));
}

TEST_F(ChallengeChainTest, IncorrectInformationComesBeforeTheChallengeRuling) {
    // The set holds the teams charged with incorrect information: team 2 gets an II in its
    // speaker's name, ahead of the C- of team 1, and drops from 0 to -10.
    ChallengeChain::ChallengeOverruled(1, {2});
    EXPECT_EQ((Events{"1 TC 0 0 Ann", "2 TE 1 1 Gus", "2 II 2 0 Kit", "2 C- 1 0 Fay"}),
              EventsFrom(first_));
    EXPECT_EQ(-10, model_.GetTeamScore(2));

    // Accepted: Gus's error is judged again as correct; the controller withdraws what was
    // recorded after the error, the challenge itself included.
    ChallengeChain::ChallengeAccepted(1, {});
    EXPECT_EQ((Events{"1 TC 0 0 Ann", "2 TC 1 1 Gus"}), EventsFrom(first_));
    EXPECT_EQ(1, model_.GetQuizzerCorrect(1, 1));
    EXPECT_EQ(0, model_.GetQuizzerErrors(1, 1));
}

TEST_F(ChallengeChainTest, ATeamWithoutASpeakerGetsTeamLevelEvents) {
    // The Bears' captain and co-captain foul out.
    for (int seat : {0, 1}) {
        for (int i = 0; i < 3; ++i) ChallengeChain::RecordFoul(2, seat);
    }
    ASSERT_EQ(-1, controller_.GetSpeakerSeat(2));
    EXPECT_EQ(ChallengeChain::kTeamSeat, ChallengeChain::SpeakerOrTeam(2));
    EXPECT_EQ("", ChallengeChain::SpeakerName(2));
    ChallengeChain::RecordAppeal(2);
    ChallengeChain::ChallengeOverruled(0, {2});
    // The list is ordered by question, not by call. The challenge is ruled last but belongs to
    // question 2, so its events precede the fouls of question 3. RecordAppeal files its A+ under
    // the current question 3, unlike AppealAccepted. Seat 6 with an empty name stands for the
    // whole team.
    Events expected = {"1 TC 0 0 Ann", "2 TE 1 1 Gus", "2 II 2 6 ", "2 C- 0 0 Ann"};
    for (const char* foul : {"3 F- 2 0 Kit", "3 F- 2 1 Lu"})
        expected.insert(expected.end(), 3, foul);
    expected.push_back("3 A+ 2 6 ");
    EXPECT_EQ(expected, EventsFrom(first_));
}

}  // namespace
