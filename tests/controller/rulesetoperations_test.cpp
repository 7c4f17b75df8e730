/*
 * Drives the Nazarene and Wesleyan controllers through whole operations: challenges, deleting
 * questions, time-outs, overtime places, audits, seats, error deductions and the export to a
 * drive. Events are either added directly and brought into the model with RescoreAndShow, or
 * created by ruling on questions, which also moves the quiz to the next one. Results are read back
 * from the quiz table and from the model. Undone events stay in the table with the code DE, so the
 * expected rows show what was taken back as well as what counts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "controller/controllertestsupport.h"
#include "controller/nazarenecontroller.h"
#include "controller/wesleyancontroller.h"
#include "support/quiztimestamp.h"
#include "support/scoreevent.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/programglobals.h"

namespace {

using controllertest::AddEvent;
using controllertest::Describe;
using controllertest::EventsOf;

using NazareneTest = controllertest::QuizFixture<NazareneController>;
using WesleyanTest = controllertest::QuizFixture<WesleyanController>;

// The rows of table quiz of game 5 at a question: "<event>|<team>|<quizzer>".
std::vector<std::string> Rows(const modeltest::ScopedDatabase& database, int question) {
    // Sorting by event number gives the rows in the order they were recorded, which the
    // comparisons rely on.
    std::string sql = "select event, team, quizzer from quiz where tdrri = 5 and question = " +
                      std::to_string(question) + " order by eventnum";
    return database.Rows(sql.c_str());
}

TEST_F(NazareneTest, AcceptedChallengeOfACorrectAnswerJudgesItAgainAsAnError) {
    // Rulings start at question 2, where the fixture stands, so these are three correct answers by
    // the same quizzer.
    for (int question = 2; question <= 4; ++question) Rule(0, 1, true);
    Rule(0, 1, true);  // question 5: the quiz-out brings the substitute
    ASSERT_EQ("Eagles 5", Describe("name 0 1"));
    ASSERT_EQ(6, model_.GetCurrentQuestion());

    controller_.AcceptChallenge(1);

    // The ruling, all that came with it and the challenge's own row (team 1, quizzer -1) turn into
    // DE. The one live event is the error that replaces the correct answer.
    EXPECT_EQ((std::vector<std::string>{"DE|0|1", "DE|0|1", "DE|0|1", "DE|0|1", "DE|0|4", "DE|1|-1",
                                        "TE|0|1"}),
              Rows(database_, 5));
    // Everything that followed the correct answer is undone: the quizzer is back in seat 2.
    EXPECT_EQ("Eagles 2", Describe("name 0 1"));
    // Questions 2 to 4 still give 3 x 20 = 60; question 5 adds nothing and counts as the first
    // error.
    EXPECT_EQ("60", Describe("score 0"));
    EXPECT_EQ("1", Describe("errors 0 1"));
    EXPECT_EQ(6, model_.GetCurrentQuestion());
}

TEST_F(NazareneTest, AcceptedChallengeOfAnErrorJudgesItAgainAsCorrect) {
    // Answers for the view when a bonus comes up: quizzer 0 of team 1 gets it right, which records
    // the BC event checked below.
    view_.onAdjudicateBonus = [&] { controller_.JudgeBonus(1, 0, false, true); };
    model_.SetJumped(0, 0, 1);
    Rule(0, 0, false);
    ASSERT_EQ((std::vector<std::string>{"TE 0 0 Eagles 1", "BC 1 0 Hawks 1"}), EventsOf(2));
    model_.ClearJumped();

    controller_.AcceptChallenge(0);

    // The bonus existed only because of the error, so it is undone together with it: Hawks fall
    // back to 0 and Eagles get the 20 points.
    EXPECT_EQ((std::vector<std::string>{"DE|0|0", "DE|1|0", "DE|0|-1", "TC|0|0"}),
              Rows(database_, 2));
    EXPECT_EQ("20", Describe("score 0"));
    EXPECT_EQ("0", Describe("score 1"));
    EXPECT_EQ(3, model_.GetCurrentQuestion());
}

TEST_F(NazareneTest, ChallengeOfAQuestionWithoutRulingOnlyRecordsIt) {
    controller_.NoJump();
    ASSERT_EQ(3, model_.GetCurrentQuestion());
    // The challenge belongs to question 2, already left behind, and is recorded there. With no
    // ruling to turn round, the C+ row stays live and the quiz does not move.
    controller_.AcceptChallenge(2);
    EXPECT_EQ((std::vector<std::string>{"NJ|0|0", "C+|2|-1"}), Rows(database_, 2));
    EXPECT_EQ(3, model_.GetCurrentQuestion());
    EXPECT_TRUE(EventsOf(3).empty());
}

TEST_F(NazareneTest, OverruledChallengesAndIncorrectInformation) {
    // Makes the third Hawk captain. The overruled challenges below are recorded under quizzer 2
    // for that reason.
    AddEvent(1, 1, 2, "SC", "Hawks 3");
    controller_.RescoreAndShow(0);
    model_.SetCurrentQuestion(2);
    Rule(0, 0, true);
    // The quiz already stands at question 3, but the challenge is about the ruling just made, so
    // its row lands at question 2.
    controller_.OverruleChallenge(1);
    Rule(0, 1, true);
    controller_.OverruleChallenge(1);
    controller_.AddIncorrectInformation(2, 3);
    EXPECT_EQ((std::vector<std::string>{"TC|0|0", "C-|1|2"}), Rows(database_, 2));
    EXPECT_EQ((std::vector<std::string>{"TC|0|1", "C-|1|2", "II|2|3"}), Rows(database_, 3));
    // Two overruled challenges cost Hawks 10 points in all, and one piece of incorrect information
    // costs Owls the same.
    EXPECT_EQ("-10", Describe("score 1"));
    EXPECT_EQ("-10", Describe("score 2"));
    EXPECT_EQ(4, model_.GetCurrentQuestion());
}

// Question 1 holds both the set-up of the quiz and ordinary events, so deleting from it has to
// tell them apart by their codes. From question 2 on all the rows go.
TEST_F(NazareneTest, DeletingFromQuestionOneKeepsTheSetUp) {
    AddEvent(1, 0, 0, "QT", "NZ");
    AddEvent(1, 0, 0, "RM", "Practice");
    AddEvent(1, 0, 5, "OP", "QuizOut");
    AddEvent(1, 1, 2, "SC", "Hawks 3");
    AddEvent(1, 1, 3, "SS", "Hawks 4");
    AddEvent(1, 2, 0, "TO");
    controller_.RescoreAndShow(0);
    model_.SetCurrentQuestion(2);
    Rule(0, 0, true);
    Rule(1, 1, false);

    controller_.DeleteEventsFrom(1);

    // The quiz type and the time-out of question 1 go; its set-up stays.
    int deleted = 0;
    for (const std::string& row : Rows(database_, 1)) {
        const std::string code = row.substr(0, 2);
        if (code == "DE") {
            ++deleted;
            continue;
        }
        EXPECT_TRUE(code == "TN" || code == "QN" || code == "RM" || code == "OP" || code == "SC" ||
                    code == "SS")
            << row;
    }
    // The two are QT and TO. The count is needed because the loop skips DE rows and would not
    // notice one deleted too many.
    EXPECT_EQ(2, deleted);
    EXPECT_EQ((std::vector<std::string>{"DE|0|0"}), Rows(database_, 2));
    EXPECT_EQ((std::vector<std::string>{"DE|1|1"}), Rows(database_, 3));
    EXPECT_EQ("0", Describe("score 0"));
    EXPECT_EQ("0", Describe("timeouts 2"));
    // The values set up at question 1 must still work after the deletion, not merely remain as
    // rows.
    EXPECT_EQ("Practice", Describe("method"));
    EXPECT_EQ("5", Describe("quizout"));
    EXPECT_EQ("2", Describe("captain 1"));
    EXPECT_EQ("Owls", Describe("team 2"));
    EXPECT_EQ("1", Describe("question"));
}

TEST_F(NazareneTest, DeletingFromALaterQuestion) {
    // Questions 2 to 5 go to teams 0, 1, 2 and 0. Deleting from 4 takes away team 2's answer and
    // the second one of team 0, which leaves 20, 20 and 0.
    for (int i = 0; i < 4; ++i) Rule(i % 3, 0, true);
    controller_.DeleteEventsFrom(4);
    EXPECT_EQ((std::vector<std::string>{"TC|0|0"}), Rows(database_, 2));
    EXPECT_EQ((std::vector<std::string>{"DE|0|0"}), Rows(database_, 5));
    EXPECT_EQ("20", Describe("score 0"));
    EXPECT_EQ("20", Describe("score 1"));
    EXPECT_EQ("0", Describe("score 2"));
    EXPECT_EQ(4, model_.GetCurrentQuestion());
}

// The table covers both limits: three teams have one time-out each and fewer teams have two, and
// from question 19 on none may be called, even if some are left.
TEST_F(NazareneTest, TimeOutLimits) {
    struct Case {
        int teams;
        int taken;
        int question;
        bool allowed;
    } cases[] = {
        {3, 0, 18, true}, {3, 0, 19, false}, {3, 1, 5, false},  {3, 0, 1, true},
        {2, 1, 5, true},  {2, 2, 5, false},  {2, 0, 19, false}, {1, 1, 18, true},
    };
    for (const Case& c : cases) {
        model_.SetTeamCount(c.teams);
        model_.SetTeamTimeOuts(0, c.taken);
        model_.SetCurrentQuestion(c.question);
        EXPECT_EQ(c.allowed, controller_.CanCallTimeOut(0))
            << c.teams << " teams, " << c.taken << " taken, question " << c.question;
    }
}

// Places are given from question 21 on; before that each team gets 0. A team's place is one more
// than the number of teams above it, and teams with equal values get 0 while the others are still
// placed.
TEST_F(NazareneTest, OvertimePlacesAndTies) {
    struct Case {
        int question;
        std::vector<int64_t> values;
        std::vector<int> places;
    } cases[] = {
        {20, {500, 900, 700}, {0, 0, 0}},
        {21, {500, 900, 700}, {3, 1, 2}},
        {22, {900, 900, 100}, {0, 0, 0}},
        {21, {900, 100, 100}, {1, 0, 0}},
        {21, {100, 900, 100}, {0, 1, 0}},
        {21, {-5, 40999000000, 40998999001}, {3, 1, 2}},
        {21, {7, 7}, {0, 0}},
        {21, {3, 9, 1, 5, 7}, {4, 1, 5, 3, 2}},
    };
    for (const Case& c : cases) {
        model_.SetTeamCount(static_cast<int>(c.values.size()));
        model_.SetCurrentQuestion(c.question);
        for (size_t team = 0; team < c.values.size(); ++team) {
            model_.SetTeamName(static_cast<int>(team), "Team " + std::to_string(team));
            model_.SetTeamOvertimeValue(static_cast<int>(team), c.values[team]);
        }
        std::vector<int> places;
        for (size_t team = 0; team < c.values.size(); ++team) {
            places.push_back(controller_.GetOvertimePlace(static_cast<int>(team)));
        }
        EXPECT_EQ(c.places, places) << "question " << c.question << ", first " << c.values[0];
    }
}

TEST_F(NazareneTest, CompleteQuizPassesTheAuditAndATieAt21FailsIt) {
    AddEvent(1, 0, 0, "RM", "Tournament");
    controller_.RescoreAndShow(0);
    model_.SetCurrentQuestion(1);
    Rule(0, 0, true);
    Rule(1, 0, true);
    while (model_.GetCurrentQuestion() <= 20) controller_.NoJump();
    ASSERT_EQ(21, model_.GetCurrentQuestion());
    // Eagles and Hawks are tied at 20.
    EXPECT_FALSE(controller_.AuditQuiz());
    EXPECT_TRUE(model_.AuditQuiz()) << model_.GetAuditReport();

    // Quizzer 2 of team 1 answers the toss-up correctly. That breaks the tie, puts Hawks before
    // Eagles and leaves Owls third.
    controller_.JudgeTossUp(1, 2, false, true);
    EXPECT_TRUE(controller_.AuditQuiz()) << model_.GetAuditReport();
    EXPECT_EQ(1, controller_.GetOvertimePlace(1));
    EXPECT_EQ(2, controller_.GetOvertimePlace(0));
    EXPECT_EQ(3, controller_.GetOvertimePlace(2));

    // A quiz that has not reached question 21 is not complete.
    model_.SetCurrentQuestion(20);
    EXPECT_FALSE(controller_.AuditQuiz());
}

// The fifth seat (index 4) may jump in a practice round but not in a tournament one. The other
// seats are the same under both methods.
TEST_F(NazareneTest, SeatsThatMayJump) {
    struct Case {
        const char* method;
        bool fifthSeatLive;
    } cases[] = {{"Tournament", false}, {"Practice", true}};
    for (const Case& c : cases) {
        AddEvent(1, 0, 0, "RM", c.method);
        controller_.RescoreAndShow(0);
        // With a limit of one error, the single TE that follows is enough to put quizzer 3 of team
        // 1 out.
        model_.ApplyErrorOut(1);
        AddEvent(2, 1, 3, "TE");
        controller_.RescoreAndShow(0);
        controller_.UpdateSeatEnables();
        EXPECT_EQ(c.fifthSeatLive, gSeatInterface->IsSeatEnabled(0, 4)) << c.method;
        EXPECT_TRUE(gSeatInterface->IsSeatEnabled(2, 3)) << c.method;
        // Out quizzers stay off.
        EXPECT_FALSE(gSeatInterface->IsSeatEnabled(1, 3)) << c.method;
        model_.ApplyErrorOut(3);
    }
}

TEST_F(NazareneTest, ErrorsDeductedByEarlierErrors) {
    AddEvent(3, 0, 1, "TE");
    AddEvent(5, 0, 1, "TE");
    AddEvent(7, 0, 1, "TE");
    AddEvent(17, 1, 2, "TE");
    AddEvent(18, 1, 2, "TE");
    controller_.RescoreAndShow(0);
    EXPECT_FALSE(controller_.IsErrorDeducted(3, 0, 1));
    EXPECT_FALSE(controller_.IsErrorDeducted(5, 0, 1));
    // There is no error at question 4, so there is nothing to deduct.
    EXPECT_FALSE(controller_.IsErrorDeducted(4, 0, 1));
    // Counted by the earlier errors of the quizzer: the third reached the quizzer deduction.
    EXPECT_FALSE(controller_.IsErrorDeducted(7, 0, 1));
    // The errors at 3 and 5 come before the one at 7. Two earlier errors reach the lowered limit
    // of 2, so the same question now gives the other answer.
    model_.ApplyQuizzerDeduct(2);
    EXPECT_TRUE(controller_.IsErrorDeducted(7, 0, 1));
    // An earlier error of the quizzer at question 16 or later.
    EXPECT_TRUE(controller_.IsErrorDeducted(18, 1, 2));
    // The error at 17 has no earlier one by this quizzer. For the error at 18, the one at 17 is
    // the earlier error.
    EXPECT_FALSE(controller_.IsErrorDeducted(17, 1, 2));
}

// A mounted volume of the test's own.
std::string MakeMount(const std::string& name) {
    std::string path = testenv::Root() + "/" + name;
    ::mkdir(path.c_str(), 0700);
    return path;
}

// The controller takes its clock as a plain function, so the simulated time is kept in a global
// that the tests can move forward.
int64_t gDriveNow = 0;
int64_t DriveClock() { return gDriveNow; }

// Lets a drive arrive at chosen moments, with a recording notifier to catch the messages. The
// program name is part of the set-up because a drive is ignored when the program runs as the
// server.
class DriveExportTest : public NazareneTest {
  protected:
    void SetUp() override {
        // Starts from the real time because the fixture's controller already exists at this point,
        // and the first arrival below depends on how recently it was made.
        gDriveNow = time(nullptr);
        GenericController::SetClock(&DriveClock);
        savedName_ = gProgramName;
        gProgramName = "RallyHall ";
        NazareneTest::SetUp();
    }
    void TearDown() override {
        GenericController::SetClock(nullptr);
        gProgramName = savedName_;
    }

    modeltest::RecordingNotifier notifier_;
    std::string savedName_;
};

TEST_F(DriveExportTest, RecentQuizzesGoToTheRoomsFileOnTheVolume) {
    // The controller was made just now: a drive at once counts as the same notice.
    const std::string mount = MakeMount("usb0");
    controller_.OnDriveArrived(mount);
    EXPECT_TRUE(notifier_.shown.empty());

    gDriveNow += 5;
    // The room name becomes a file name: both slashes and the control character turn into
    // underscores while the dots between them stay, giving North_.._7_.csv directly on the volume.
    model_.SetRoom("North/../7\x01");
    ASSERT_TRUE(database_.InsertGame(2, "Spring", "Senior", "North", "1"));
    // An event one hour old makes this quiz recent enough to be exported, which is the one quiz in
    // the message.
    ASSERT_TRUE(database_.InsertEvents(
        2, {{1, 0, "Eagles", 0, 0, "TN", QuizTimestampText(gDriveNow - 3600)}}));
    size_t mark = testenv::LogMark();
    controller_.OnDriveArrived(mount);

    const std::string file = mount + "/North_.._7_.csv";
    EXPECT_TRUE(testenv::FileExists(file));
    EXPECT_NE(std::string::npos, testenv::ReadFile(file).find("'Eagles'"));
    EXPECT_EQ((std::vector<std::string>{"Export Quizzes: 1 quizzes were copied to " + file +
                                        " in 0 seconds"}),
              notifier_.shown);
    // A volume without a name list is only noted in the log; the export above took place all the
    // same.
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find("Unable to find/read " + mount + "/namelist.src"));

    // Within 5 seconds of the last one nothing happens.
    gDriveNow += 4;
    controller_.OnDriveArrived(mount);
    EXPECT_EQ(1u, notifier_.shown.size());
}

TEST_F(DriveExportTest, EmptyExportLeavesAnEmptyFileAndServerAndBadPathsDoNothing) {
    gDriveNow += 10;
    const std::string mount = MakeMount("usb1");
    // A room named with dots alone gets underscores in their place, so the file is __.csv and not
    // a path to the parent folder. The trailing slash of the mount makes no difference.
    model_.SetRoom("..");
    controller_.OnDriveArrived(mount + "/");
    EXPECT_TRUE(testenv::FileExists(mount + "/__.csv"));
    EXPECT_EQ("", testenv::ReadFile(mount + "/__.csv"));
    ASSERT_EQ(1u, notifier_.shown.size());

    // Moves past the waiting time, so the silence that follows comes from the paths and the
    // program name. Both bad paths arrive at the same moment and both are logged, so a rejected
    // one does not hold back the next.
    gDriveNow += 10;
    size_t mark = testenv::LogMark();
    controller_.OnDriveArrived(mount + "/missing");
    controller_.OnDriveArrived("relative/path");
    EXPECT_EQ(2, testenv::CountOf(testenv::LogSince(mark), "Not a mounted folder"));

    gProgramName = "RHServer ";
    controller_.OnDriveArrived(mount);
    EXPECT_EQ(1u, notifier_.shown.size());
}

// Under the Nazarene rules question 3 would fail the audit as incomplete; here the question has no
// influence, and neither has overtime on the places.
TEST_F(WesleyanTest, WesleyanQuizzesAlwaysPassTheAuditAndHaveNoPlaces) {
    model_.SetCurrentQuestion(21);
    EXPECT_TRUE(controller_.AuditQuiz());
    model_.SetCurrentQuestion(3);
    EXPECT_TRUE(controller_.AuditQuiz());
    for (int team = 0; team < 3; ++team) EXPECT_EQ(0, controller_.GetOvertimePlace(team));
}

TEST_F(WesleyanTest, WesleyanErrorsDeductedFromTheErrorOutLimit) {
    AddEvent(3, 0, 1, "TE");
    AddEvent(5, 0, 1, "TE");
    AddEvent(7, 0, 1, "TE");
    controller_.RescoreAndShow(0);
    // The quizzer deduction is set to 9, out of reach, to show that it plays no part here. Two
    // errors come before question 7: that meets an error-out limit of 2 but not one of 3.
    model_.ApplyQuizzerDeduct(9);
    model_.ApplyErrorOut(2);
    EXPECT_TRUE(controller_.IsErrorDeducted(7, 0, 1));
    model_.ApplyErrorOut(3);
    EXPECT_FALSE(controller_.IsErrorDeducted(7, 0, 1));
}

// A short pass over the shared behaviour: an accepted challenge turns the answer into an error,
// and question 19 is too late for a time-out.
TEST_F(WesleyanTest, WesleyanSharesTheChallengesAndTimeOuts) {
    Rule(0, 0, true);
    controller_.AcceptChallenge(1);
    EXPECT_EQ((std::vector<std::string>{"DE|0|0", "DE|1|-1", "TE|0|0"}), Rows(database_, 2));
    model_.SetCurrentQuestion(19);
    EXPECT_FALSE(controller_.CanCallTimeOut(0));
    EXPECT_EQ("Practice", controller_.GetRulesMethodName(1));
}

}  // namespace
