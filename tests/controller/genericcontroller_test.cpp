/*
 * Plays questions through a NazareneController with a scripted window, then checks the stored
 * events, the scores, the seats and the recorded window calls. Rule judges a toss-up and ends the
 * question, so repeated calls walk through the quiz from question 2. Where a bonus is wanted, a
 * test first marks one jump in the model and answers through the window's callbacks, which run
 * inside Rule. Clearing view_.calls just before the step under test keeps earlier window calls out
 * of the comparison. The jump tests send reports straight to the controller, and the tests at the
 * end build controllers from settings text without the fixture.
 */
#include "controller/genericcontroller.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controller/controllertestsupport.h"
#include "controller/nazarenecontroller.h"
#include "controller/wesleyancontroller.h"
#include "interfaces/hardwarereport.h"
#include "interfaces/jumpreport.h"
#include "model/modeltestsupport.h"
#include "support/scoreevent.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/http.h"

namespace {

using controllertest::AddLineUp;
using controllertest::Describe;
using controllertest::QuizModel;
using controllertest::ScriptedRoomView;

using ControllerTest = controllertest::QuizFixture<NazareneController>;
using controllertest::EventsOf;

TEST_F(ControllerTest, QuizOutInTheTournamentMethodBringsTheSubstitute) {
    // The quizzer who will quiz out is made captain, so that the swap has to move the captaincy
    // too: the closing SC event puts it at seat 4, where Eagles 2 ends up.
    controller_.SetCaptain(0, 1);
    for (int question = 2; question <= 4; ++question) Rule(0, 1, true);
    ASSERT_EQ(5, model_.GetCurrentQuestion());
    view_.calls.clear();
    // The fourth correct answer, at question 5, completes the quiz-out. SB names the incoming
    // quizzer, and the two QN events then exchange the names of seats 1 and 4.
    Rule(0, 1, true);

    EXPECT_EQ((std::vector<std::string>{"TC 0 1 Eagles 2", "QO 0 1 Eagles 2", "SB 0 1 Eagles 5",
                                        "QN 0 1 Eagles 5", "QN 0 4 Eagles 2", "SC 0 4 Eagles 2"}),
              EventsOf(5));
    EXPECT_EQ(
        (std::vector<std::string>{"Box Quiz Out!|Eagles 2 quizzed out without error.|0,0,100"}),
        view_.Calls("Box"));
    EXPECT_EQ("Eagles 5", Describe("name 0 1"));
    EXPECT_EQ("Eagles 2", Describe("name 0 4"));
    EXPECT_EQ("4", Describe("captain 0"));
    // Four toss-ups at 20 make 80, and the quiz-out without error brings the other 10.
    EXPECT_EQ("90", Describe("score 0"));
    EXPECT_EQ("6", Describe("question"));
    // The substitute now sits in seat 1 and may jump; seat 4 stays off.
    EXPECT_TRUE(gSeatInterface->IsSeatEnabled(0, 1));
    EXPECT_FALSE(gSeatInterface->IsSeatEnabled(0, 4));
}

TEST_F(ControllerTest, QuizOutWithoutSubstituteSwitchesThePadOff) {
    // Two ways to have no substitute: the practice method, even with a fifth quizzer seated, and
    // the tournament method with the fifth seat empty.
    struct Case {
        const char* method;
        bool emptyFifthSeat;
        int errors;
        const char* box;
    } cases[] = {
        {"Practice", false, 0, "Box Quiz Out!|Hawks 3 quizzed out without error.|0,0,101"},
        {"Tournament", true, 1, "Box Quiz Out!|Hawks 3 quizzed out with error.|0,0,101"},
    };
    for (const Case& c : cases) {
        model_.ClearEvents();
        model_.SetTdrri(model_.GetTdrri() + 1);
        AddLineUp();
        controllertest::AddEvent(1, 0, 0, "RM", c.method);
        if (c.emptyFifthSeat) controllertest::AddEvent(1, 1, 4, "QN", "");
        // One earlier error at question 1 changes the announcement to "with error" but does not
        // hold back the quiz-out.
        for (int i = 0; i < c.errors; ++i) controllertest::AddEvent(1, 1, 2, "TE");
        controller_.RescoreAndShow(0);
        model_.SetCurrentQuestion(2);
        view_.calls.clear();
        // Starting at question 2, the fourth answer falls on question 5, which is why the TC and
        // QO events are looked up there.
        for (int i = 0; i < 4; ++i) Rule(1, 2, true);

        EXPECT_EQ((std::vector<std::string>{"TC 1 2 Hawks 3", "QO 1 2 Hawks 3"}), EventsOf(5))
            << c.method;
        EXPECT_EQ(std::vector<std::string>{c.box}, view_.Calls("Box")) << c.method;
        EXPECT_EQ("Hawks 3", Describe("name 1 2"));
        EXPECT_FALSE(gSeatInterface->IsSeatEnabled(1, 2)) << c.method;

        // A fifth correct answer is only a correct answer.
        Rule(1, 2, true);
        EXPECT_EQ(std::vector<std::string>{"TC 1 2 Hawks 3"}, EventsOf(6)) << c.method;
    }
}

// The bonus counts different quizzers of one team with a correct answer, so each ruling below uses
// a new seat.
TEST_F(ControllerTest, PersonBonusIsAnnouncedBeforeOvertimeOnly) {
    Rule(2, 0, true);
    Rule(2, 1, true);
    // Two different quizzers are not enough for an announcement.
    EXPECT_TRUE(view_.Calls("Box").empty());
    Rule(2, 2, true);
    EXPECT_EQ((std::vector<std::string>{"Box Bonus Points!|Third person bonus!|0,0,102"}),
              view_.Calls("Box"));
    Rule(2, 3, true);
    EXPECT_EQ("Box Bonus Points!|Fourth person bonus!|0,0,102", view_.Calls("Box").back());

    view_.calls.clear();
    // Question 21 is already overtime, so the fifth different quizzer of the team brings no box.
    model_.SetCurrentQuestion(21);
    Rule(2, 4, true);
    EXPECT_TRUE(view_.Calls("Box").empty());
}

TEST_F(ControllerTest, PlaceholderTeamGivesNoBonusAndGetsNoAnnouncement) {
    controllertest::AddEvent(1, 1, 1, "TN", "TOP 16 Winner B");
    controller_.RescoreAndShow(0);
    model_.SetCurrentQuestion(2);
    ASSERT_EQ("TOP 16 Winner B", model_.GetTeamName(1));
    // One marked jump and a wrong ruling lead to a bonus for a named team, as the next test shows.
    // Here the error is recorded but no bonus is asked for.
    model_.SetJumped(1, 0, 1);
    Rule(1, 0, false);
    EXPECT_EQ(std::vector<std::string>{"TE 1 0 Hawks 1"}, EventsOf(2));
    EXPECT_TRUE(view_.Calls("AdjudicateBonus").empty());

    // Three different quizzers answer correctly, which would announce the third person bonus for a
    // named team.
    for (int seat = 0; seat < 3; ++seat) Rule(1, seat, true);
    EXPECT_TRUE(view_.Calls("Box").empty());
}

TEST_F(ControllerTest, BonusGoesToTheSameSeatOfTheOtherTeams) {
    std::vector<std::pair<int, int>> offered;
    // Runs while Rule is still under way, so IsBonusSeat is asked about all 15 seats at the moment
    // the window would offer the bonus. The callback must also rule the bonus and call AfterBonus,
    // as the window does not do so by itself.
    view_.onAdjudicateBonus = [&] {
        for (int team = 0; team < 3; ++team) {
            for (int seat = 0; seat < 5; ++seat) {
                if (controller_.IsBonusSeat(team, seat)) offered.emplace_back(team, seat);
            }
        }
        controller_.JudgeBonus(2, 2, false, true);
        controller_.AfterBonus();
    };
    model_.SetJumped(0, 2, 1);
    Rule(0, 2, false);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}), offered);
    EXPECT_EQ((std::vector<std::string>{"TE 0 2 Eagles 3", "BC 2 2 Owls 3"}), EventsOf(2));
    EXPECT_EQ("10", Describe("score 2"));

    // A quizzer who is out is not offered the bonus; two jumps on a question give none.
    offered.clear();
    // With the limit at 1, the single TE added below for seat 3 of team 1 is enough to put that
    // quizzer out, while seat 3 of team 2 can still be offered the bonus.
    model_.ApplyErrorOut(1);
    model_.ClearJumped();
    model_.SetJumped(0, 3, 1);
    controllertest::AddEvent(1, 1, 3, "TE");
    controller_.RescoreAndShow(0);
    model_.SetCurrentQuestion(3);
    EXPECT_FALSE(controller_.IsBonusSeat(1, 3));
    EXPECT_TRUE(controller_.IsBonusSeat(2, 3));
    model_.SetJumped(1, 1, 1);
    EXPECT_FALSE(controller_.IsBonusSeat(2, 3));
}

TEST_F(ControllerTest, ErrorOutIsAnnouncedAfterTheBonus) {
    view_.onAdjudicateBonus = [&] { controller_.AfterBonus(); };
    // Two errors, at questions 2 and 3, leave the quizzer one short. The third, at question 4,
    // brings the error-out and the substitute.
    for (int question = 2; question <= 3; ++question) {
        model_.ClearJumped();
        model_.SetJumped(2, 0, 1);
        Rule(2, 0, false);
    }
    view_.calls.clear();
    model_.ClearJumped();
    model_.SetJumped(2, 0, 1);
    Rule(2, 0, false);
    EXPECT_EQ((std::vector<std::string>{"TE 2 0 Owls 1", "EO 2 0 Owls 1", "SB 2 0 Owls 5",
                                        "QN 2 0 Owls 5", "QN 2 4 Owls 1"}),
              EventsOf(4));
    std::vector<std::string> order;
    for (const std::string& call : view_.calls) {
        // Keeps the bonus request and the boxes, whose order is the point here. Searching
        // backwards from position 0 can match only at the start, so rfind serves as a prefix test.
        if (call == "AdjudicateBonus" || call.rfind("Box", 0) == 0) order.push_back(call);
    }
    EXPECT_EQ(
        (std::vector<std::string>{"AdjudicateBonus", "Box Error Out!|Error out - Owls 1|0,0,102"}),
        order);
}

TEST_F(ControllerTest, NoJumpAtQuestion20MovesTo21) {
    model_.SetCurrentQuestion(20);
    controller_.NoJump();
    EXPECT_EQ(21, model_.GetCurrentQuestion());
    // The event is stored under team 0, seat 0, with "No Jump" in place of a quizzer's name,
    // although no team answered.
    EXPECT_EQ(std::vector<std::string>{"NJ 0 0 No Jump"}, EventsOf(20));
    EXPECT_EQ(std::vector<std::string>{"ShowQuestionNumber 21"}, view_.calls);
}

TEST_F(ControllerTest, JumpsWinOnlyWhileArmed) {
    // When the window is asked to rule, the jump must already be marked and the seats disarmed, or
    // a second press could win during the ruling.
    view_.onAdjudicateJump = [&](int team, int seat) {
        EXPECT_FALSE(model_.IsJumpArmed());
        EXPECT_EQ(1, model_.HasJumped(team, seat));
    };
    // Teams 1 and 2 exchange seat sets, so a mix-up of set and team numbers would show: the report
    // from set 2, seat 3 has to arrive as team 1, seat 3.
    model_.SetTeamSeatSet(1, 2);
    model_.SetTeamSeatSet(2, 1);
    ASSERT_TRUE(controller_.ArmSeats(true));
    EXPECT_TRUE(model_.IsJumpArmed());

    JumpReport jump(2, 3, 1, MilliTime(), false);
    jump.SetPressed(true);
    controller_.OnJumpReport(jump);
    EXPECT_EQ((std::vector<std::string>{"ShowSeatState 1 3 pressed", "AdjudicateJump 1 3",
                                        "ShowNextJump"}),
              view_.calls);

    view_.calls.clear();
    // Set 1 belongs to team 2 now. The press comes after the win, so it lights the lamp but leaves
    // neither a mark nor a ruling.
    JumpReport late(1, 0, 1, MilliTime(), false);
    late.SetPressed(true);
    controller_.OnJumpReport(late);
    EXPECT_EQ(std::vector<std::string>{"ShowSeatState 2 0 pressed"}, view_.calls);
    EXPECT_EQ(0, model_.HasJumped(2, 0));
}

TEST_F(ControllerTest, SeatBoxComingBackWhileArmedRulesOnlyForAPress) {
    // Set and team numbers are equal here, so the numbers in the reports can be compared directly
    // with those in the recorded calls.
    model_.SetTeamSeatSet(0, 0);
    model_.SetTeamSeatSet(1, 1);
    model_.SetTeamSeatSet(2, 2);
    ASSERT_TRUE(controller_.ArmSeats(true));
    // What a box that reconnects sends first: every pad once, released, of either kind.
    for (int kind : {1, 2}) {
        for (int line = 0; line < 15; ++line) {
            // Dividing by the five seats of a set turns a pad number into set and seat: pad 7 is
            // set 1, seat 2.
            JumpReport released(line / 5, line % 5, kind, MilliTime(), false);
            controller_.OnJumpReport(released);
        }
    }
    EXPECT_TRUE(model_.IsJumpArmed());
    EXPECT_TRUE(view_.Calls("AdjudicateJump").empty());
    for (int team = 0; team < 3; ++team) {
        for (int seat = 0; seat < 5; ++seat) EXPECT_EQ(0, model_.HasJumped(team, seat));
    }
    // Released pads are still shown in the window: 15 pads for each of two kinds make 30 calls.
    EXPECT_EQ(30u, view_.Calls("ShowSeatState").size());
    // Then a quizzer presses.
    view_.calls.clear();
    JumpReport pressed(2, 1, 1, MilliTime(), false);
    pressed.SetPressed(true);
    controller_.OnJumpReport(pressed);
    EXPECT_EQ((std::vector<std::string>{"ShowSeatState 2 1 pressed", "AdjudicateJump 2 1",
                                        "ShowNextJump"}),
              view_.calls);
    EXPECT_FALSE(model_.IsJumpArmed());
}

TEST_F(ControllerTest, JumpKindsAndStrangeSeats) {
    size_t mark = testenv::LogMark();
    model_.SetJumpArmed(true);
    JumpReport unknownSet(4, 1, 1, MilliTime(), false);
    controller_.OnJumpReport(unknownSet);
    JumpReport negativeSeat(0, -1, 1, MilliTime(), true);
    controller_.OnJumpReport(negativeSeat);
    EXPECT_TRUE(view_.calls.empty());
    // The count covers both reports, so the negative seat is dropped without this message while
    // the unknown set is logged. Neither one disarms the seats.
    EXPECT_EQ(1, testenv::CountOf(testenv::LogSince(mark), "Illegal seat/set"));
    EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("Illegal seat/set 4 1"));
    EXPECT_TRUE(model_.IsJumpArmed());

    // A later kind only marks the seat; a synthetic one wins without a mark or a lamp.
    JumpReport marked(0, 2, 2, MilliTime(), false);
    marked.SetPressed(true);
    controller_.OnJumpReport(marked);
    EXPECT_EQ(1, model_.HasJumped(0, 2));
    EXPECT_TRUE(model_.IsJumpArmed());
    view_.calls.clear();
    JumpReport synthetic(1, 4, 3, MilliTime(), true);
    controller_.OnJumpReport(synthetic);
    EXPECT_EQ((std::vector<std::string>{"AdjudicateJump 1 4", "ShowNextJump"}), view_.calls);
    EXPECT_EQ(0, model_.HasJumped(1, 4));
    EXPECT_FALSE(model_.IsJumpArmed());

    view_.calls.clear();
    controller_.OnHardwareReport(HardwareReport(HardwareReport::kLost));
    EXPECT_EQ(std::vector<std::string>{"ShowHardwareEvent 1"}, view_.calls);
}

// A seat interface whose pad 1 is held down.
class PressedPadInterface : public SeatInterface {
  public:
    // The lowest bit of the mask stands for pad 1.
    PressedPadInterface() { lineMask = 1; }
};

TEST_F(ControllerTest, RefusedArmingKeepsTheJumpMarks) {
    // The fixture's interface is deleted before the global is overwritten, since the pointer to it
    // would otherwise be lost.
    delete gSeatInterface;
    gSeatInterface = new PressedPadInterface();
    model_.SetJumped(1, 1, 1);
    // Arming is refused because a pad is held down. The false result does not mean disarmed: the
    // model still reads as armed, and the earlier jump mark is kept.
    EXPECT_FALSE(controller_.ArmSeats(true));
    EXPECT_EQ(1, model_.HasJumped(1, 1));
    EXPECT_TRUE(model_.IsJumpArmed());
}

TEST_F(ControllerTest, PracticeBonusDrawsEveryoneOnceACycle) {
    controllertest::AddEvent(1, 0, 0, "RM", "Practice");
    controller_.RescoreAndShow(0);
    model_.SetPracticeBonusType("Randomly");
    // The same quizzer errs on 15 questions in a row, so the limit is raised to 99 to keep an
    // error-out from changing who is seated.
    model_.ApplyErrorOut(99);
    model_.SetCurrentQuestion(2);
    std::vector<std::pair<int, int>> drawn;
    view_.onAdjudicateBonus = [&] {
        for (int team = 0; team < 3; ++team) {
            for (int seat = 0; seat < 5; ++seat) {
                if (controller_.IsBonusSeat(team, seat)) drawn.emplace_back(team, seat);
            }
        }
    };
    // A fixed seed makes draws from std::rand repeat from run to run.
    std::srand(7);
    for (int question = 0; question < 15; ++question) {
        model_.ClearJumped();
        model_.SetJumped(0, 0, 1);
        Rule(0, 0, false);
    }
    ASSERT_EQ(15u, drawn.size());
    // Of 15 seats the one that jumped is left out, so a cycle has 14 draws, indexes 0 to 13, all
    // different. Index 14 opens the next cycle and must leave out the jumper as well.
    std::set<std::pair<int, int>> firstCycle(drawn.begin(), drawn.begin() + 14);
    EXPECT_EQ(14u, firstCycle.size());
    EXPECT_EQ(0u, firstCycle.count({0, 0}));
    EXPECT_NE(std::make_pair(0, 0), drawn[14]);
}

TEST_F(ControllerTest, NoticeOfTheThirdOfDecember2010AtMostEvery900Seconds) {
    // In struct tm the year counts from 1900 and the month from 0, so 110 and 11 mean December
    // 2010. A tm_isdst of -1 lets mktime work out daylight saving time.
    struct tm day = {};
    day.tm_year = 110;
    day.tm_mon = 11;
    day.tm_mday = 3;
    day.tm_hour = 12;
    day.tm_isdst = -1;
    // Static, because the clock function below has no captures and can read only variables of
    // static lifetime.
    static int64_t now;
    now = static_cast<int64_t>(mktime(&day));
    GenericController::SetClock([] { return now; });
    // Two marked jumps normally rule out a bonus; on this day they bring the notice instead.
    model_.SetJumped(0, 1, 1);
    model_.SetJumped(1, 1, 1);
    const std::string box =
        "Box Amazing!|Notify Quiz Office After this Round - Click ok to Continue|255,0,0";
    controller_.IsBonusSeat(2, 1);
    // The first call shows the box. 899 seconds later it stays away, at 900 it comes again, and a
    // day later the date no longer fits, which makes two boxes in all.
    now += 899;
    controller_.IsBonusSeat(2, 1);
    now += 1;
    // Counted as one jump after the notice, so the seat may answer.
    EXPECT_TRUE(controller_.IsBonusSeat(2, 1));
    now += 86400;
    controller_.IsBonusSeat(2, 1);
    // The clock was set through a static function and would outlive this test, so it is taken out
    // again.
    GenericController::SetClock(nullptr);
    EXPECT_EQ((std::vector<std::string>{box, box}), view_.Calls("Box"));
}

TEST_F(ControllerTest, RejudgedQuestionIsReplayedWithoutCountingTwice) {
    Rule(0, 0, true);
    model_.SetCurrentQuestion(3);
    // A time-out belongs to the team, so its seat is given as -1.
    model_.AddSeatEvent(1, -1, "TO");
    controller_.RescoreAndShow(0);
    model_.SetCurrentQuestion(2);
    // Judged again at question 2: the new event sorts in before question 3's time-out.
    controller_.JudgeTossUp(1, 1, false, true);
    // Question 3 is scored a second time after the new ruling. A replay that added to the old
    // totals would give 2 time-outs here, and 40 for team 0.
    EXPECT_EQ("1", Describe("timeouts 1"));
    EXPECT_EQ("20", Describe("score 1"));
    EXPECT_EQ("20", Describe("score 0"));
    // JudgeTossUp alone does not move on; the question changes with FinishTossUp, which is not
    // called here.
    EXPECT_EQ(2, model_.GetCurrentQuestion());
}

TEST_F(ControllerTest, JudgeBonusRecordsEachRuling) {
    controller_.JudgeBonus(1, 3, false, false);
    // With true as the third argument this ruling leaves no event, so the list below holds just
    // the bonus error of Hawks 4.
    controller_.JudgeBonus(2, 3, true, true);
    EXPECT_EQ(std::vector<std::string>{"BE 1 3 Hawks 4"}, EventsOf(2));
    EXPECT_EQ("/", Describe("cell 1 3 2"));
}

TEST(ControllerFactoryTest, MainViewChoosesTheRuleSet) {
    // The lower-case name is accepted and stays in the settings as written. A name with a leading
    // space or a missing entry gives the Nazarene rules, and that choice is written back to the
    // settings.
    struct Case {
        const char* settings;
        bool wesleyan;
        const char* saved;
    } cases[] = {
        {"MainView=Nazarene\n", false, "MainView=Nazarene"},
        {"MainView=wesleyan\n", true, "MainView=wesleyan"},
        {"MainView= Wesleyan\n", false, "MainView=Nazarene"},
        {"[RallyHall]\n", false, "MainView=Nazarene"},
    };
    for (const Case& c : cases) {
        modeltest::ScopedSettings settings(c.settings);
        modeltest::ScopedDatabase database;
        QuizModel model;
        // The caller owns the controller. Being declared last, it is destroyed before the model,
        // the database and the settings.
        std::unique_ptr<GenericController> controller(GenericController::CreateController());
        EXPECT_EQ(c.wesleyan, dynamic_cast<WesleyanController*>(controller.get()) != nullptr)
            << c.settings;
        EXPECT_EQ(!c.wesleyan, dynamic_cast<NazareneController*>(controller.get()) != nullptr)
            << c.settings;
        EXPECT_NE(std::string::npos, settings.Text().find(c.saved)) << c.settings;
    }
}

// A global count, because the maker is passed as a plain function and cannot carry state of its
// own.
int gServletsMade = 0;
HttpServlet* MakeTestServlet() {
    ++gServletsMade;
    return new HttpServlet();
}

TEST(ControllerFactoryTest, ControllersShareOneQuizListServlet) {
    modeltest::ScopedSettings settings("/Tournament/Key4Server=room-key-7\n");
    modeltest::ScopedDatabase database;
    QuizModel model;
    GenericController::SetQuizListServletMaker(&MakeTestServlet);
    // A test run earlier in the same process may already have registered the servlet, and the
    // registration outlasts the controllers. The maker is then not called at all; otherwise two
    // controllers call it once between them.
    const bool registered = FindServlet("/quizzes") != nullptr;
    {
        GenericController first;
        GenericController second;
    }
    GenericController::SetQuizListServletMaker(nullptr);
    EXPECT_NE(nullptr, FindServlet("/quizzes"));
    EXPECT_EQ(registered ? 0 : 1, gServletsMade);
    // The key reached the model from the settings while the controllers were being built.
    EXPECT_EQ("room-key-7", model.GetKey4Server());
}

TEST(ControllerFactoryTest, BaseControllerScoresNothing) {
    modeltest::ScopedSettings settings("[RallyHall]\n");
    QuizModel model;
    GenericController controller;
    EXPECT_EQ("", controller.GetRulesMethodName(0));
    EXPECT_TRUE(controller.CanCallTimeOut(0));
    EXPECT_TRUE(controller.AuditQuiz());
    EXPECT_EQ(0, controller.GetOvertimePlace(0));
    EXPECT_FALSE(controller.IsErrorDeducted(3, 0, 0));
    EXPECT_TRUE(controller.SpareFlag());
}

TEST(GenericController, UseOfTheServerComesFromTheSettings) {
    // The word TRUE turns the server on in either case of letters. The number 1 does not, nor does
    // a server name without the switch.
    struct Case {
        const char* text;
        bool useServer;
    } cases[] = {
        {"/Tournament/UseServer=TRUE\n", true},       {"/Tournament/UseServer=true\n", true},
        {"/Tournament/UseServer=FALSE\n", false},     {"/Tournament/UseServer=1\n", false},
        {"/Tournament/IpName=quiz.example\n", false},
    };
    for (const Case& c : cases) {
        modeltest::ScopedSettings settings(c.text);
        GenericController controller;
        EXPECT_EQ(c.useServer, controller.IsUseServer()) << c.text;
    }
}

}  // namespace
