/*
 * Runs the controller's actions around a quiz: naming teams and quizzers, rules, identity,
 * foul-outs, substitutions, captains, quitting and loading. An action can leave traces in several
 * places, so the tests compare the events recorded for a question, the model, the calls made to a
 * scripted view and the seats enabled in the global seat interface. Most use a fixture that
 * supplies model, view, controller and database; the loading test builds its own and has to set
 * and clear the globals itself.
 */
#include <gtest/gtest.h>
#include <wx/defs.h>

#include <string>
#include <vector>

#include "controller/controllertestsupport.h"
#include "controller/fakeaudiorecorder.h"
#include "controller/nazarenecontroller.h"
#include "model/nazarenemodel.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

using controllertest::AddEvent;
using controllertest::Describe;
using controllertest::EventsOf;

using QuizSetUpTest = controllertest::QuizFixture<NazareneController>;

// Names are compared without regard to case, so "EAGLES" neither records an event nor changes the
// stored spelling. A real change records a TN event whose seat field carries the seat set, here 3.
TEST_F(QuizSetUpTest, RenamingATeamRecordsOnlyARealChange) {
    model_.SetCurrentQuestion(1);
    const size_t before = EventsOf(1).size();
    controller_.RenameTeam(0, 3, "EAGLES");
    EXPECT_EQ("Eagles", model_.GetTeamName(0));
    EXPECT_EQ(before, EventsOf(1).size());

    controller_.RenameTeam(0, 3, "Hawks");
    EXPECT_EQ("TN 0 3 Hawks", EventsOf(1).back());
    EXPECT_EQ("Hawks", Describe("team 0"));
    EXPECT_EQ("3", Describe("seatset 0"));
}

// A change of case alone records no event here either, but unlike a team's name the new spelling
// is kept. The seat follows the name: an empty one disables it, and the next name enables it
// again.
TEST_F(QuizSetUpTest, RenamingAQuizzerSwitchesThePad) {
    model_.SetCurrentQuestion(1);
    const size_t before = EventsOf(1).size();
    controller_.RenameQuizzer(1, 2, "HAWKS 3");
    EXPECT_EQ("HAWKS 3", model_.GetQuizzerName(1, 2));
    EXPECT_EQ(before, EventsOf(1).size());

    controller_.RenameQuizzer(1, 2, "");
    EXPECT_EQ("QN 1 2 ", EventsOf(1).back());
    EXPECT_FALSE(gSeatInterface->IsSeatEnabled(1, 2));
    controller_.RenameQuizzer(1, 2, "Zed");
    EXPECT_EQ("QN 1 2 Zed", EventsOf(1).back());
    EXPECT_TRUE(gSeatInterface->IsSeatEnabled(1, 2));
}

TEST_F(QuizSetUpTest, RulesMethodChangeEndsWithItsOwnEvent) {
    controller_.SetRulesMethod("Practice");
    // Only the last event is compared, so the change may record others before its own.
    EXPECT_EQ("RM 0 0 Practice", EventsOf(2).back());
    EXPECT_EQ("Practice", controller_.GetRulesMethod());
    EXPECT_EQ("Practice", Describe("method"));
}

TEST_F(QuizSetUpTest, IdentityTeamsAndRedrawing) {
    controller_.SetTournament("Spring Cup");
    controller_.SetDivision("Senior");
    controller_.SetRoom("North 7");
    controller_.SetRound("3");
    controller_.SetTeamCount(2);
    controller_.SetTeamSeatSet(1, 2);
    controller_.Refresh();
    EXPECT_EQ("Spring Cup", model_.GetTournament());
    EXPECT_EQ("Senior", model_.GetDivision());
    EXPECT_EQ("North 7", model_.GetRoom());
    EXPECT_EQ("3", model_.GetRound());
    EXPECT_EQ(2, model_.GetTeamCount());
    EXPECT_EQ(2, model_.GetTeamSeatSet(1));
    // The whole list is compared, so a further redraw by one of the setters would fail the test.
    EXPECT_EQ((std::vector<std::string>{"ShowTournamentName Spring Cup", "ShowRoomTitle Senior",
                                        "RefreshNames", "Repaint"}),
              view_.calls);
    // Team 2 is beyond the count now; the second team sits at seat set 2.
    EXPECT_FALSE(gSeatInterface->IsSeatEnabled(1, 0));
    EXPECT_TRUE(gSeatInterface->IsSeatEnabled(2, 0));

    controller_.SetSeatSlowScan(true);
    EXPECT_TRUE(gSeatInterface->IsSlowScan());
}

// The new game takes the highest number and becomes the model's current one. Its rules method is
// recorded before the QT event, and exactly one row for the tournament is stored.
TEST_F(QuizSetUpTest, NewQuizStartsTheNextGame) {
    EXPECT_TRUE(controller_.NewQuiz("Practice", "Spring Cup", "Senior", "North 7", "4"));
    EXPECT_EQ(model_.GetHighestTdrri(), model_.GetTdrri());
    EXPECT_EQ(1, model_.GetCurrentQuestion());
    EXPECT_EQ((std::vector<std::string>{"RM 0 0 Practice", "QT 0 0 NZ"}), EventsOf(1));
    EXPECT_EQ(1u, database_.Rows("select * from games where tournament = 'Spring Cup'").size());
}

// Three fouls make a foul-out pending, two do not. Seats 5 and -1 belong to no quizzer, so even
// nine fouls leave nothing pending.
TEST_F(QuizSetUpTest, FoulOutsAreHandedToTheWindow) {
    struct Case {
        int seat;
        int fouls;
        bool pending;
    } cases[] = {{2, 3, true}, {2, 2, false}, {5, 9, false}, {-1, 9, false}};
    for (const Case& c : cases) {
        // For a seat outside 0 to 4 the fouls go to seat 0, which keeps the model's index in range
        // while CheckFoulOut still gets the odd seat.
        model_.SetQuizzerFouls(1, c.seat < 5 && c.seat >= 0 ? c.seat : 0, c.fouls);
        controller_.CheckFoulOut(1, c.seat);
        EXPECT_EQ(c.pending, controller_.HasPendingFoulOut()) << c.seat << " " << c.fouls;
        if (c.pending) {
            EXPECT_EQ(1, controller_.GetFoulOutTeam());
            EXPECT_EQ(2, controller_.GetFoulOutSeat());
            // A pending foul-out stays until it is cleared; left in place, it would make the next
            // case, with two fouls, fail.
            controller_.ClearPendingFoulOut();
            EXPECT_FALSE(controller_.HasPendingFoulOut());
        }
    }
}

// The empty name at seat 4 leaves team 2 with nobody to bring in, so the call only logs and
// question 2 gets no event.
TEST_F(QuizSetUpTest, SubstitutionNeedsBothQuizzers) {
    controllertest::AddEvent(1, 2, 4, "QN", "");
    controller_.RescoreAndShow(0);
    model_.SetCurrentQuestion(2);
    size_t mark = testenv::LogMark();
    controller_.Substitute(2, 2);
    EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("Illegal substitution 5 2"));
    EXPECT_TRUE(EventsOf(2).empty());
}

// Three errors put the captain out and three fouls the co-captain, so the team has no speaker. The
// window is asked only under "Tournament" at question 12, not at question 20 or under "Practice".
// SelectNewCaptain returns true in all three cases, and the captain stays at seat 0 because the
// view picks nobody.
TEST_F(QuizSetUpTest, NewCaptainWhenCaptainAndCoCaptainAreOut) {
    // Eagles' captain erred out, the co-captain fouled out.
    AddEvent(1, 0, 0, "SC", "Eagles 1");
    AddEvent(1, 0, 1, "SS", "Eagles 2");
    for (int question = 9; question <= 11; ++question) AddEvent(question, 0, 0, "TE");
    for (int i = 0; i < 3; ++i) AddEvent(11, 0, 1, "F-");
    controller_.RescoreAndShow(0);
    ASSERT_EQ(12, model_.GetCurrentQuestion());
    ASSERT_EQ(-1, controller_.GetSpeakerSeat(0));

    struct Case {
        int question;
        const char* method;
        bool asked;
    } cases[] = {{12, "Tournament", true}, {20, "Tournament", false}, {12, "Practice", false}};
    for (const Case& c : cases) {
        model_.ApplyRulesMethod(c.method);
        model_.SetCurrentQuestion(c.question);
        view_.calls.clear();
        EXPECT_TRUE(controller_.SelectNewCaptain(0)) << c.question << " " << c.method;
        EXPECT_EQ(c.asked, !view_.Calls("SelectNewCaptain 0").empty())
            << c.question << " " << c.method;
        EXPECT_EQ(0, model_.GetCaptain(0));
    }

    // The quizmaster went on to a challenge instead: the team is asked again after a rescoring.
    model_.ApplyRulesMethod("Tournament");
    model_.SetCurrentQuestion(12);
    int asked = 0;
    // Plays the quizmaster: the first question about team 0 is cancelled, the second makes seat 3
    // captain. Other teams get OK without a choice, so only team 0 is counted.
    view_.onSelectNewCaptain = [&](int team) {
        if (team != 0) return static_cast<int>(wxID_OK);
        if (++asked == 1) return static_cast<int>(wxID_CANCEL);
        controller_.SetCaptain(team, 3);
        return static_cast<int>(wxID_OK);
    };
    Rule(1, 0, true);
    EXPECT_EQ(2, asked);
    // The captain's event belongs to question 13, since the ruling on 12 has already moved the
    // quiz on.
    EXPECT_EQ("SC 0 3 Eagles 4", EventsOf(13).back());
    EXPECT_EQ(3, model_.GetCaptain(0));
    EXPECT_EQ(3, controller_.GetSpeakerSeat(0));
}

// Seats 1 to 4 are emptied, the captain errs out with three errors, and then seat 3 gets a name
// again. That leaves one candidate, who is made captain with no call to the window and no event.
TEST_F(QuizSetUpTest, OnlyEligibleQuizzerBecomesCaptainWithoutEvent) {
    AddEvent(1, 1, 0, "SC", "Hawks 1");
    for (int seat = 1; seat < 5; ++seat) AddEvent(1, 1, seat, "QN", "");
    for (int i = 0; i < 3; ++i) AddEvent(1, 1, 0, "TE");
    // Has to come after the loop that empties the seats, because events replay in order and the
    // later name wins.
    AddEvent(1, 1, 3, "QN", "Late");
    controller_.RescoreAndShow(0);
    model_.SetCurrentQuestion(5);
    const size_t before = EventsOf(5).size();
    EXPECT_TRUE(controller_.SelectNewCaptain(1));
    EXPECT_EQ(3, model_.GetCaptain(1));
    EXPECT_EQ(before, EventsOf(5).size());
    EXPECT_TRUE(view_.Calls("SelectNewCaptain").empty());
}

// Starts at a value other than the -1 passed to Quit, so finding -1 proves that the exit function
// ran.
int gExitCode = 99;
// Takes the place of ending the process, so that Quit returns and the test can look at what it
// did.
void RecordExit(int code) { gExitCode = code; }

// A seat interface that records being asked to stop.
class StoppableSeats : public SeatInterface {
  public:
    int RequestStop(int stop) override {
        requested = stop;
        return 0;
    }
    int requested = 0;
};

// Quit must save a running recording, ask the seats to stop and close the window, then hand its
// own code to the exit function.
TEST_F(QuizSetUpTest, QuitStopsTheRecordingAndTheSeatsBeforeTheEnd) {
    controllertest::FakeAudioRecorder recorder;
    // The global pointer is replaced here, so the old interface is freed first or it would leak.
    delete gSeatInterface;
    auto* seats = new StoppableSeats();
    gSeatInterface = seats;
    ASSERT_EQ(0, controller_.StartQuestionRecording(300000));
    GenericController::SetProcessExit(&RecordExit);
    controller_.Quit(-1);
    GenericController::SetProcessExit(nullptr);
    EXPECT_EQ(-1, seats->requested);
    EXPECT_EQ(std::vector<std::string>{"CloseWindow"}, view_.Calls("CloseWindow"));
    // Guards the end() - 3 below, which would be out of range with fewer steps.
    ASSERT_GE(recorder.steps.size(), 3u);
    std::vector<std::string> expected = {"Stop 1", "Save 1", "Close 1"};
    std::vector<std::string> last(recorder.steps.end() - 3, recorder.steps.end());
    // Compared as beginnings only, because a save step also carries the file's path.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(0u, last[i].find(expected[i])) << last[i];
    EXPECT_EQ(0, recorder.open);
    // The model layer's tests run without an application object.
    EXPECT_EQ(-1, gExitCode);
}

TEST(LoadQuizTest, StoredQuizIsReplayedAndTheWindowShowsIt) {
    modeltest::ScopedSettings settings("[RallyHall]\n");
    modeltest::ScopedDatabase database;
    ASSERT_TRUE(database.InsertGame(7, "Spring Cup", "Senior", "North 7", "2"));
    // Two correct answers, at questions 2 and 3, give the 40 points and the current question 4
    // expected below.
    ASSERT_TRUE(database.InsertEvents(7, {{1, 0, "Eagles", 0, 0, "TN"},
                                          {1, 1, "Ann", 0, 0, "QN"},
                                          {2, 0, "Ann", 0, 0, "TC"},
                                          {3, 0, "Ann", 0, 0, "TC"}}));
    NazareneModel model;
    gModel = &model;
    gSeatInterface = new SeatInterface();
    NazareneController controller;
    controllertest::ScriptedRoomView view;
    model.ClearEvents();
    controller.LoadQuiz(7, false);
    // The replay draws nothing as it goes, but the window shows the quiz once it is loaded:
    // it never shows one quiz while the model records into another.
    EXPECT_EQ(std::vector<std::string>{"ShowLoadedQuiz"}, view.calls);
    view.calls.clear();
    EXPECT_EQ(7, model.GetTdrri());
    EXPECT_EQ("Spring Cup", model.GetTournament());
    EXPECT_EQ(40, model.GetTeamScore(0));
    EXPECT_EQ(4, model.GetCurrentQuestion());
    EXPECT_TRUE(gSeatInterface->IsSeatEnabled(0, 0));

    // Empties the model's events, so that the second load has to bring the quiz back from the
    // database.
    model.ClearEvents();
    controller.LoadQuizAndShow(7);
    EXPECT_EQ((std::vector<std::string>{"RefreshAll", "ShowQuestionNumber 4", "ShowLoadedQuiz"}),
              view.calls);
    EXPECT_EQ(40, model.GetTeamScore(0));
    // The model lives on this test's stack, so both globals are reset before it goes and no later
    // test meets a dangling pointer.
    delete gSeatInterface;
    gSeatInterface = nullptr;
    gModel = nullptr;
}

}  // namespace
