/*
 * Replays scripted scoring events through the Nazarene controller and compares the resulting model
 * with expected "key=value" strings. A case holds a name, its events (question, team, seat, code
 * and an optional text) and the values to find afterwards; nothing after the equals sign means an
 * empty value. Most tests pass tables of such cases to Check. The later ones add events and call
 * RescoreAndShow themselves, to look at the log, the start time, the calls to the view and a
 * replay that begins part way through. Teams and seats count from 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/controllertestsupport.h"
#include "controller/nazarenecontroller.h"
#include "model/modeltestsupport.h"
#include "support/scoreevent.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

using controllertest::AddEvent;
using controllertest::AddLineUp;
using controllertest::Describe;
using controllertest::ReplayCase;
using controllertest::ScriptedRoomView;

using NazareneRescoreTest = controllertest::ReplayFixture<NazareneController>;

// A correct answer earns 20 in the quizzer's cell, and from the third different quizzer of a team
// on, 10 more in the team's points. The first case runs 20, 40, then 40 + 20 + 10 = 70. In the
// third case seat 0 answers twice, so question 4 brings only 20 (60 in all) and the bonus waits
// for seat 2 at question 5, giving 90.
TEST_F(NazareneRescoreTest, CorrectAnswersAndThePersonBonus) {
    const ReplayCase cases[] = {
        {"third quizzer to answer earns 30",
         {{2, 0, 0, "TC"}, {3, 0, 1, "TC"}, {4, 0, 2, "TC"}},
         {"score 0=70", "running 0 2=20", "running 0 3=40", "running 0 4=70", "points 0 4=10",
          "cell 0 2 4=20", "teamcorrect 0=3", "correct 0 2=1", "ot 0=70", "question=5"}},
        {"fourth and fifth earn 30 each",
         {{2, 0, 0, "TC"}, {3, 0, 1, "TC"}, {4, 0, 2, "TC"}, {5, 0, 3, "TC"}, {6, 0, 4, "TC"}},
         {"score 0=130", "points 0 5=10", "points 0 6=10", "running 0 6=130"}},
        {"a second answer by the same quizzer earns 20",
         {{2, 1, 0, "TC"}, {3, 1, 1, "TC"}, {4, 1, 0, "TC"}, {5, 1, 2, "TC"}},
         {"score 1=90", "correct 1 0=2", "running 1 4=60", "points 1 5=10"}},
        {"answers of other teams do not count",
         {{2, 0, 0, "TC"}, {3, 1, 1, "TC"}, {4, 2, 2, "TC"}},
         {"score 0=20", "score 1=20", "score 2=20", "points 2 4="}},
    };
    for (const ReplayCase& c : cases) Check(c);
}

// Where a deduction is written depends on its cause. A quizzer's third error replaces the E in the
// cell with -10, while the team's fifth and later errors, and every error from question 16 on,
// keep the E and put -10 in the team's points. In the second case the errors at questions 6 and 7
// are the fifth and sixth, hence -20. In the options case the OP event's seat field carries the
// new value 0, so the very first error already costs 10.
TEST_F(NazareneRescoreTest, ErrorsAndWhereTheDeductionIsWritten) {
    const ReplayCase cases[] = {
        {"a quizzer's third error costs 10 in the quizzer's cell",
         {{2, 1, 0, "TE"}, {3, 1, 0, "TE"}, {4, 1, 0, "TE"}},
         {"score 1=-10", "cell 1 0 2=E", "cell 1 0 3=E", "cell 1 0 4=-10", "points 1 4=",
          "running 1 4=-10", "errors 1 0=3", "teamerrors 1=3", "ot 1=-10", "question=5"}},
        {"the team's fifth error costs 10 in the team's points",
         {{2, 1, 0, "TE"},
          {3, 1, 1, "TE"},
          {4, 1, 2, "TE"},
          {5, 1, 3, "TE"},
          {6, 1, 4, "TE"},
          {7, 1, 0, "TE"}},
         {"score 1=-20", "points 1 5=", "points 1 6=-10", "cell 1 4 6=E", "points 1 7=-10",
          "cell 1 0 7=E", "running 1 7=-20"}},
        {"every error from question 16 on costs",
         {{15, 2, 0, "TE"}, {16, 2, 1, "TE"}, {20, 2, 2, "TE"}},
         {"score 2=-20", "points 2 15=", "points 2 16=-10", "points 2 20=-10", "cell 2 1 16=E",
          "question=21"}},
        {"a deduction changed by the options",
         {{1, 0, 0, "OP", "QuizzerDeduct"}, {2, 0, 0, "TE"}},
         {"quizzerdeduct=0", "score 0=-10", "cell 0 0 2=-10"}},
    };
    for (const ReplayCase& c : cases) Check(c);
}

// Four correct answers make 80, and the QO event at the same question lifts the last cell from 20
// to 30, for 90 in all. One earlier error, itself free, takes that bonus away and leaves 80. The
// QO must follow the answer it belongs to.
TEST_F(NazareneRescoreTest, QuizOutBonusOnlyWithoutErrors) {
    const ReplayCase cases[] = {
        {"quiz-out without error",
         {{2, 0, 0, "TC"}, {3, 0, 0, "TC"}, {4, 0, 0, "TC"}, {5, 0, 0, "TC"}, {5, 0, 0, "QO"}},
         {"score 0=90", "cell 0 0 5=30", "running 0 5=90", "ot 0=90"}},
        {"quiz-out with an error",
         {{2, 0, 0, "TE"},
          {3, 0, 0, "TC"},
          {4, 0, 0, "TC"},
          {5, 0, 0, "TC"},
          {6, 0, 0, "TC"},
          {6, 0, 0, "QO"}},
         {"score 0=80", "cell 0 0 6=20", "running 0 6=80"}},
        {"error-out, foul-out and substitution events change no score",
         {{2, 1, 0, "EO"},
          {3, 1, 0, "FO"},
          {4, 1, 0, "SB"},
          {5, 1, 0, "C+"},
          {5, 1, 0, "A+"},
          {5, 1, 0, "A-"},
          {5, 1, 0, "AR"},
          {5, 1, 0, "LF"}},
         {"score 1=0", "question=5"}},
    };
    for (const ReplayCase& c : cases) Check(c);
}

// Fouls and overruled challenges are counted per team, with the first of each kind free and 10 off
// for each later one, so three cost 20. Quizzers sit at 0 to 4: a foul at seat 5 or 6 still counts
// for the team but for no quizzer. Incorrect information has no free first time, and two at one
// question add up to -20 in a single points cell.
TEST_F(NazareneRescoreTest, FoulsChallengesAndIncorrectInformation) {
    const ReplayCase cases[] = {
        {"the first foul is free, every later one costs",
         {{3, 0, 1, "F-"}, {4, 0, 1, "F-"}, {5, 0, 5, "FC"}},
         {"teamfouls 0=3", "fouls 0 1=2", "score 0=-20", "points 0 3=", "points 0 4=-10",
          "points 0 5=-10", "running 0 5=-20"}},
        {"a coach's foul charges no quizzer",
         {{3, 2, 5, "FC"}, {4, 2, 6, "FC"}},
         {"teamfouls 2=2", "fouls 2 0=0", "score 2=-10"}},
        {"the first overruled challenge is free",
         {{3, 1, 0, "C-"}, {6, 1, 0, "C-"}, {8, 1, 1, "C-"}},
         {"overruled 1=3", "score 1=-20", "points 1 3=", "points 1 6=-10", "points 1 8=-10"}},
        {"incorrect information costs 10",
         {{4, 2, 3, "II"}, {4, 2, 3, "II"}},
         {"score 2=-20", "points 2 4=-20", "running 2 4=-20"}},
        {"time-outs are counted",
         {{3, 0, -1, "TO"}, {9, 0, -1, "TO"}},
         {"timeouts 0=2", "score 0=0", "question=9"}},
    };
    for (const ReplayCase& c : cases) Check(c);
}

// A bonus earns 10 when correct and costs nothing in error; the cell shows B or a slash instead of
// a number. The other cases fix how the current question is found: a ruling or no-jump at question
// 20 leads to 21, whereas a time-out at 7 leaves 7 current. Skipped events do not count at all, so
// the DE and QT at question 9 leave the quiz at 3.
TEST_F(NazareneRescoreTest, BonusesAndNoJumps) {
    const ReplayCase cases[] = {
        {"bonus correct and in error",
         {{3, 0, 2, "TE"}, {3, 1, 2, "BC"}, {3, 2, 2, "BE"}},
         {"score 1=10", "points 1 3=10", "cell 1 2 3=B", "cell 2 2 3=/", "running 1 3=10",
          "score 2=0", "question=4"}},
        {"a bonus scores in overtime too",
         {{21, 1, 2, "BC"}},
         {"score 1=10", "ot 1=10", "cell 1 2 21=B"}},
        {"a no-jump resolves its question", {{20, 0, 0, "NJ", "No Jump"}}, {"question=21"}},
        {"a question without a ruling stays current",
         {{6, 0, 0, "TC"}, {7, 1, -1, "TO"}},
         {"question=7"}},
        {"deleted events are skipped",
         {{2, 0, 0, "TC"}, {9, 0, 1, "DE"}, {9, 0, 1, "QT"}},
         {"question=3", "score 0=20"}},
    };
    for (const ReplayCase& c : cases) Check(c);
}

// Set-up events reuse the team and seat fields for other values. An OP event has its number in the
// seat field and the option's name, in any case, in the text; a TN event has the seat set there.
// Sign-offs use team 97, 98 and 99 for quizmaster, content judge and scorekeeper, and a real team
// number for that team's initials.
TEST_F(NazareneRescoreTest, SetUpComesFromTheEvents) {
    const ReplayCase cases[] = {
        {"line-up",
         {},
         {"teams=3", "team 0=Eagles", "team 2=Owls", "seatset 1=1", "name 2 4=Owls 5",
          "captain 0=-1", "method=Tournament", "question=1"}},
        {"captains, options, rules method and sign-offs",
         {{1, 0, 2, "SC", "Eagle Eye"},
          {1, 0, 3, "SS", "Eagles 4"},
          {1, 0, 5, "OP", "quizout"},
          {1, 0, 2, "OP", "ERRORout"},
          {1, 0, 4, "OP", "FoulOut"},
          {1, 0, 6, "OP", "TeamDeduct"},
          {1, 0, 9, "OP", "Nothing"},
          {1, 0, 0, "RM", "Practice"},
          {22, 1, 0, "SO", "HB"},
          {22, 97, 0, "SO", "QM"},
          {22, 98, 0, "SO", "CJ"},
          {22, 99, 0, "SO", "SK"}},
         {"captain 0=2", "name 0 2=Eagle Eye", "cocaptain 0=3", "quizout=5", "errorout=2",
          "foulout=4", "teamdeduct=6", "method=Practice", "initials 1=HB",
          "initials 0=", "quizmaster=QM", "contentjudge=CJ", "scorekeeper=SK", "question=22"}},
        {"a team name counts the named teams",
         {{1, 3, 4, "TN", "Larks"}, {1, 1, 0, "QN", "Zed"}},
         {"teams=4", "team 3=Larks", "seatset 3=4", "name 1 0=Zed"}},
        {"an empty team name drops the team", {{1, 2, 2, "TN", ""}}, {"teams=2", "team 2="}},
    };
    for (const ReplayCase& c : cases) Check(c);
}

// Each ruling or no-jump at question 21 multiplies all overtime scores by 1000, then adds or
// subtracts a weight: 999 at question 21, 998 at 22, 997 at 23. A tie at 20 with a correct answer
// at 21 gives 20 * 1000 + 999 = 20999; errors at 21 and 23 give 20000 - 999 - 997 = 18004. The
// plain score and the statistics stay as they were, and rulings after 21 are written in column 21.
// In the last case 20 * 1000^6 already exceeds 64 bits, so both signs stop at the largest
// magnitude.
TEST_F(NazareneRescoreTest, OvertimeMultipliesAtQuestion21) {
    const ReplayCase cases[] = {
        {"a correct answer at 21 after a tie",
         {{2, 0, 0, "TC"}, {3, 1, 0, "TC"}, {21, 0, 1, "TC"}},
         {"ot 0=20999", "ot 1=20000", "ot 2=0", "score 0=20", "cell 0 1 21=20", "correct 0 1=0",
          "question=22"}},
        {"an error at 21 and answers at later questions",
         {{2, 0, 0, "TC"}, {3, 1, 0, "TC"}, {21, 1, 1, "TE"}, {22, 0, 2, "TC"}, {23, 1, 2, "TE"}},
         {"ot 0=20998", "ot 1=18004", "cell 1 1 21=E", "cell 0 2 21=20", "cell 1 2 21=E",
          "score 1=20", "errors 1 1=0", "question=24"}},
        {"three rulings at 21 stay exact beyond 32 bits",
         {{2, 0, 0, "TC"},
          {3, 0, 1, "TC"},
          {4, 1, 0, "TC"},
          {5, 1, 1, "TC"},
          {21, 0, 2, "TE"},
          {21, 1, 2, "TE"},
          {21, 2, 2, "TC"}},
         {"ot 0=39001000000", "ot 1=39999001000", "ot 2=999"}},
        {"a no-jump at 21 multiplies too",
         {{2, 2, 0, "TC"}, {21, 0, 0, "NJ", "No Jump"}, {21, 2, 1, "TC"}},
         {"ot 2=20000999", "question=22"}},
        {"a score change in overtime sets the plain score",
         {{2, 0, 0, "TC"}, {21, 0, 1, "TC"}, {21, 0, 1, "F-"}, {21, 0, 1, "F-"}},
         {"ot 0=10", "score 0=10"}},
        {"a long question 21 saturates instead of wrapping",
         {{2, 0, 0, "TC"},
          {2, 1, 0, "TE"},
          {16, 1, 1, "TE"},
          {21, 0, 0, "NJ"},
          {21, 0, 0, "NJ"},
          {21, 0, 0, "NJ"},
          {21, 0, 0, "NJ"},
          {21, 0, 0, "NJ"},
          {21, 0, 0, "NJ"},
          {21, 0, 0, "NJ"}},
         {"ot 0=9223372036854775807", "ot 1=-9223372036854775807", "ot 2=0"}},
    };
    for (const ReplayCase& c : cases) Check(c);
}

// The mixed spellings must land in the same counters: "f-" is the free first foul and "F-" the
// second, which takes 10 from the 20 of the correct answer.
TEST_F(NazareneRescoreTest, CodesAreReadWithoutRegardToCase) {
    Check({"lower-case codes",
           {{2, 0, 0, "tc"}, {3, 0, 1, "Te"}, {3, 1, 1, "bc"}, {4, 0, 1, "f-"}, {4, 0, 1, "F-"}},
           {"score 0=10", "correct 0 0=1", "errors 0 1=1", "score 1=10", "fouls 0 1=2"}});
}

// Both "ZZ" and the one-letter "T" are unknown, so the log line must appear twice. Unlike a
// deleted event, an unknown one still counts towards the question reached: the "T" at question 4
// makes 4 current although the last ruling was at 2.
TEST_F(NazareneRescoreTest, UnknownCodeIsLoggedAndIgnored) {
    size_t mark = testenv::LogMark();
    Check({"unknown code",
           {{2, 0, 0, "TC"}, {3, 0, 0, "ZZ", "Ann"}, {4, 0, 0, "T"}},
           {"score 0=20", "question=4"}});
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("CRITICAL"));
    EXPECT_NE(std::string::npos,
              log.find("Illegal scoring event\nQn:  3 En:   0 Nm: Ann Team: 0 Quizzer: 0 Evt: ZZ"));
    EXPECT_EQ(2, testenv::CountOf(log, "Illegal scoring event"));
}

TEST_F(NazareneRescoreTest, QuizStartsWithItsFirstEventWhateverItIs) {
    model_.SetTdrri(3);
    AddEvent(0, 0, 0, "QT", "NZ");
    AddLineUp();
    AddEvent(2, 0, 0, "TC");
    // Cleared so that the expected time can only come from the replay, which takes it from the
    // event in slot 0 even though that is a QT and not a line-up event.
    model_.SetQuizStartTime(0);
    controller_->RescoreAndShow(0);
    ASSERT_NE(nullptr, model_.GetEvent(0));
    EXPECT_EQ("QT", model_.GetEvent(0)->getEventCode());
    EXPECT_EQ(model_.GetEvent(0)->getTimestamp(), model_.GetQuizStartTime());
    EXPECT_EQ("20", Describe("score 0"));
}

// With no events there is nothing to derive a question from, so the replay keeps the 7 that was
// set while the teams drop to none.
TEST_F(NazareneRescoreTest, EmptyQuizLeavesNoTeamsAndTheQuestion) {
    ScriptedRoomView view;
    model_.ClearEvents();
    model_.SetCurrentQuestion(7);
    controller_->RescoreAndShow(0);
    EXPECT_EQ("0", Describe("teams"));
    EXPECT_EQ("7", Describe("question"));
    EXPECT_EQ((std::vector<std::string>{"RefreshAll", "ShowQuestionNumber 7"}), view.calls);

    view.calls.clear();
    // With false as its second argument the rescoring must not touch the view at all.
    controller_->Rescore(0, false);
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(NazareneRescoreTest, PartialReplayAppliesOnlyTheNewEvents) {
    Replay({{2, 0, 0, "TC"}, {3, 1, 0, "TC"}});
    EXPECT_EQ("4", Describe("question"));
    model_.SetCurrentQuestion(4);
    // The returned slot is where the partial replay begins. The scores of the earlier events stay
    // in the model and the new 20 is added to them; if the first answer were applied again, team 0
    // would reach 60 instead of 40.
    int slot = AddEvent(4, 0, 1, "TC");
    controller_->RescoreAndShow(slot);
    EXPECT_EQ("40", Describe("score 0"));
    EXPECT_EQ("20", Describe("score 1"));
    // A partial replay never moves to the next question.
    EXPECT_EQ("4", Describe("question"));

    // The same events replayed as a whole give the same scores.
    controller_->RescoreAndShow(0);
    EXPECT_EQ("40", Describe("score 0"));
    EXPECT_EQ("20", Describe("score 1"));
    EXPECT_EQ("5", Describe("question"));
}

}  // namespace
