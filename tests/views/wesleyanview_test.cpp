/*
 * Drives a Wesleyan room window with clicks, seat presses and clock ticks, and checks its labels,
 * dialogs, sounds and recorded events. Input goes in through view_, controller_ or pads_; its
 * effects are read from the window, from platform_ and from the globals gModel and gSeatInterface.
 * A call that opens a modal dialog is wrapped in wxTEST_DIALOG, whose answer also checks the state
 * while that dialog is open. Lists of sounds are cleared just before the step under test, so an
 * exact comparison covers that step alone. SpendFirstAdjudication comes before the rulings whose
 * dialogs or events are checked.
 */
#include "views/wesleyanview.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

#include "controller/fakeaudiorecorder.h"
#include "controller/wesleyancontroller.h"
#include "dialogs/challengeappealfouldialog.h"
#include "dialogs/genericmsgdialog.h"
#include "dialogs/jumpdialog.h"
#include "dialogs/roomtestsupport.h"
#include "dialogs/setupdialog.h"
#include "dialogs/substitutiondialog.h"
#include "interfaces/hardwarereport.h"
#include "testlib/modalanswer.h"
#include "testlib/screenshot.h"
#include "testlib/testfiles.h"
#include "views/nazarenelayout.h"
#include "views/roomwindowfixture.h"
#include "views/roomwindowtestsupport.h"

namespace {

using roomtest::QuestionEvents;
using roomtest::Rules;
using testenv::AnswerModal;

// A Wesleyan room (views/roomwindowfixture.h).
using WesleyanRoomTest = roomtest::RoomWindowTest<WesleyanController, WesleyanView>;

// Converts a layout rectangle so that it can be compared with a window's GetRect() in one check.
wxRect RectOf(const LayoutRect& r) { return wxRect(r.x, r.y, r.width, r.height); }

TEST_F(WesleyanRoomTest, ASubButtonTakesTheInfoButtonsPlaceAndThereIsNoMsgButton) {
    // OnSize is called directly so that the layout runs at once, while the server is switched on.
    // The switch goes back off before the checks.
    controller_->SetUseServer(true);
    wxSizeEvent size(view_->GetSize());
    view_->OnSize(size);
    controller_->SetUseServer(false);

    EXPECT_EQ(nullptr, view_->FindWindow(NazareneView::kInfoId));
    EXPECT_EQ(nullptr, view_->FindWindow(NazareneView::kMsgId));
    // The cast gives null for a missing window and for one that is not a button, so the assertion
    // covers both.
    auto* sub = dynamic_cast<wxButton*>(view_->FindWindow(NazareneView::kSubstitutionId));
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ("&Sub", sub->GetLabel());
    EXPECT_TRUE(sub->IsShown());
    int width = 0;
    int height = 0;
    view_->GetClientSize(&width, &height);
    // The expected place comes from a layout worked out for the present client size, so the check
    // does not depend on how large the window came out.
    NazareneLayout layout(width, height, 3, 5);
    EXPECT_EQ(RectOf(layout.buttons[NazareneLayout::kInfo]), sub->GetRect());
    // Nine buttons in the row, the hidden Knock it off button besides.
    int buttons = 0;
    for (wxWindow* child : view_->GetChildren()) {
        auto* button = dynamic_cast<wxButton*>(child);
        if (button == nullptr) continue;
        // Seat buttons have ids from kSeatButtonId upward (5 * team + seat is added to it), so
        // this leaves them out of the count.
        if (button->GetId() >= NazareneView::kSeatButtonId) continue;
        if (button->IsShown()) ++buttons;
    }
    EXPECT_EQ(9, buttons);
    EXPECT_FALSE(view_->FindWindow(NazareneView::kKnockItOffId)->IsShown());

    // Commands with the Info and Msg ids open neither the server's page nor the chat.
    roomtest::ModalRecorder dialogs;
    // With an address set, the missing URL cannot be put down to a missing server name.
    controller_->SetIpName("10.1.2.3");
    Click(NazareneView::kInfoId);
    Click(NazareneView::kMsgId);
    EXPECT_TRUE(platform_.urls.empty());
    EXPECT_TRUE(dialogs.seen.empty());
}

TEST_F(WesleyanRoomTest, TheSubButtonAndTheSKeyOpenTheSubstitutionDialog) {
    std::vector<std::string> titles;
    // One answer serves both dialogs. It notes the title and cancels, so titles ends with one
    // entry for each dialog opened, and two equal entries prove that both routes lead there.
    auto answer = AnswerModal<SubstitutionDialog>([&](SubstitutionDialog* dialog) {
        titles.push_back(std::string(dialog->GetTitle().utf8_str()));
        return wxID_CANCEL;
    });
    // The button's own click, then the key's command as the accelerator table sends it.
    wxTEST_DIALOG(roomtest::Click(view_.get(), NazareneView::kSubstitutionId), answer);
    wxCommandEvent key(wxEVT_MENU, NazareneView::kSubstitutionId);
    wxTEST_DIALOG(view_->ProcessWindowEvent(key), answer);
    EXPECT_EQ((std::vector<std::string>{"RallyHall Substitution", "RallyHall Substitution"}),
              titles);
}

TEST_F(WesleyanRoomTest, AfterTheSetupDialogTheSeatsAreOnlyCalibrated) {
    // One seat is switched off beforehand as a marker: enabling the seats anew after the dialog
    // would switch it on again.
    gSeatInterface->SetSeatEnabled(0, 3, false);
    bool shown = false;
    wxTEST_DIALOG(Click(NazareneView::kSetupExitId),
                  AnswerModal<SetupDialog>([&](SetupDialog* dialog) {
                      shown = true;
                      EXPECT_EQ("RallyHall Properties", dialog->GetTitle());
                      return wxID_CANCEL;
                  }));
    EXPECT_TRUE(shown);
    // The calibration comes even though the dialog was cancelled, and it comes once.
    EXPECT_EQ(1, pads_.pads->calibrations);
    EXPECT_FALSE(gSeatInterface->IsSeatEnabled(0, 3)) << "the seat enables are not renewed";
    EXPECT_TRUE(gSeatInterface->IsSeatEnabled(0, 2));
}

TEST_F(WesleyanRoomTest, EveryTickIsOneClockStepAndBeepsThroughTheSoundFile) {
    // However late a tick comes it takes one step, and missed ticks are never made up.
    view_->SetTimer(100, 0);
    // The gaps run from no time at all to a whole minute. Each costs one step, so the six ticks
    // take the countdown from 100 to 94.
    const int gaps[] = {0, 1000, 250, 100, 30000, 60000};
    int expected = 100;
    for (int gap : gaps) {
        Advance(gap);
        EXPECT_EQ(--expected, view_->GetTimerCountdown()) << "after a gap of " << gap << " ms";
    }
    // A delay is used up one tenth a tick as well.
    view_->SetTimer(10, 3);
    for (int tick = 0; tick < 3; ++tick) Advance(5000);
    EXPECT_EQ(0, view_->GetTimerDelay());
    // Three ticks use up the delay of 3 and leave the countdown at 10, so no tick lowers both.
    EXPECT_EQ(10, view_->GetTimerCountdown());

    // The beep at 0 is the sound file even with the system speaker switched on.
    view_->SetUseSystemSpeakerBeep(true);
    platform_.sounds.clear();
    // Two ticks from 1 carry the clock to its end. The checks ask for exactly one sound, so a beep
    // repeated on the tick after would fail.
    view_->SetTimer(1, 0);
    Advance(100);
    Advance(100);
    EXPECT_EQ("0", view_->GetClockLabel()->GetLabel());
    EXPECT_EQ(std::vector<std::string>{"sounds/Beepone.wav"}, platform_.sounds);
    EXPECT_EQ(0, platform_.speakerBeeps);

    // In demo mode the ticks change the labels, never the match.
    const int events = gModel->GetEventCount();
    view_->SetDemoMode(true);
    Run(20000);
    view_->SetDemoMode(false);
    // Which label the demo touches is not fixed, so a change in the question number or in one of
    // the three scores is enough.
    bool changed = view_->GetQuestionLabel()->GetLabel() != "1";
    for (int t = 0; t < 3; ++t) {
        changed = changed || view_->GetTeamScoreLabel(t)->GetLabel() != "0";
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(events, gModel->GetEventCount());
    EXPECT_EQ(1, gModel->GetCurrentQuestion());
}

TEST_F(WesleyanRoomTest, NextJumpHasNoRoundCheckNoRecordingAndTheRoomNeverPings) {
    controllertest::FakeAudioRecorder recorder;
    roomtest::ModalRecorder dialogs;
    controller_->SetIpName("127.0.0.1:9");
    controller_->SetUseServer(true);
    // The mark limits the later LogSince to what is logged from here on.
    const size_t mark = testenv::LogMark();

    // Round "0" at question 6: armed, with no message.
    gModel->SetRound(" 0 ");
    gModel->SetCurrentQuestion(6);
    // The scan is set to fast first, so the slow scan found after the click must come from arming
    // and not from an earlier state.
    gSeatInterface->SetSlowScan(false);
    Click(NazareneView::kNextJumpId);
    EXPECT_TRUE(gModel->IsJumpArmed());
    EXPECT_EQ("Waiting for Jump", Label(NazareneView::kNextJumpId));
    EXPECT_EQ(wxColour(255, 153, 0),
              view_->FindWindow(NazareneView::kNextJumpId)->GetBackgroundColour());
    EXPECT_TRUE(dialogs.seen.empty());
    // Arming leaves the seats' scan as the seat interface set it, and records nothing.
    EXPECT_TRUE(gSeatInterface->IsSlowScan());
    EXPECT_TRUE(recorder.steps.empty());

    // A jump ruled: its score event goes to the server. Then two minutes and more of ticks.
    SpendFirstAdjudication();
    Click(NazareneView::kNextJumpId);
    wxTEST_DIALOG(Press(0, 2), Rules({JumpDialog::kGoodId}));
    // An event reads question, code, team, seat, with team and seat counted from 0: the press of
    // (0, 2) ruled good on question 6 gives "6 TC 0 2".
    EXPECT_EQ(std::vector<std::string>{"6 TC 0 2"}, QuestionEvents(first_));
    Run(130000);
    controller_->SetUseServer(false);
    const std::string log = testenv::LogSince(mark);
    // The logged score event shows that messages were going out, so the missing ping means that
    // the room does not ping, not that nothing was sent.
    EXPECT_NE(std::string::npos, log.find("scoreevent")) << log;
    EXPECT_EQ(std::string::npos, log.find("pingmsg")) << log;
    EXPECT_TRUE(recorder.steps.empty());
}

TEST_F(WesleyanRoomTest, WithTheSpeakerSwitchOnTheBeepsStillPlayTheirSoundFiles) {
    view_->SetUseSystemSpeakerBeep(true);
    // Arming refused: the beep, and the seats disarmed.
    pads_.pads->HoldDown(1, 3);
    // The seat held down is what makes the click fail to arm; the button therefore keeps its idle
    // text instead of "Waiting for Jump".
    platform_.sounds.clear();
    Click(NazareneView::kNextJumpId);
    EXPECT_FALSE(gSeatInterface->IsArmed());
    EXPECT_EQ("Next& Jump", Label(NazareneView::kNextJumpId));
    EXPECT_EQ(std::vector<std::string>{"sounds/Beep.wav"}, platform_.sounds);

    // The tie jump.
    SpendFirstAdjudication();
    platform_.sounds.clear();
    // The beep belongs to the opening of the tie jump, not to its ruling: it is there although the
    // dialog is cancelled.
    wxTEST_DIALOG(view_->AdjudicateTieJump(), AnswerModal<JumpDialog>([&](JumpDialog* dialog) {
                      EXPECT_EQ("RallyHall: Tie Jump!", dialog->GetTitle());
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(std::vector<std::string>{"sounds/Beep.wav"}, platform_.sounds);
    EXPECT_EQ(0, platform_.speakerBeeps);
}

TEST_F(WesleyanRoomTest, TheJumpRulingBeepsAsItsClockStartsAndTheSeatsStayDisarmed) {
    SpendFirstAdjudication();
    view_->SetUseSystemSpeakerBeep(true);
    // A seat button pressed while the seats are armed.
    Click(NazareneView::kNextJumpId);
    // Stops the test if arming failed, since the checks inside the dialog are about an armed jump
    // being switched off.
    ASSERT_TRUE(gModel->IsJumpArmed());
    platform_.sounds.clear();
    int dialogs = 0;
    // A seat button's id is kSeatButtonId + 5 * team + seat, so 5 * 1 + 2 is seat 2 of team 1, the
    // pair that the event "1 TC 1 2" records.
    wxTEST_DIALOG(Click(NazareneView::kSeatButtonId + 5 * 1 + 2),
                  AnswerModal<JumpDialog>([&](JumpDialog* dialog) {
                      ++dialogs;
                      EXPECT_EQ("RallyHall What a Jump!", dialog->GetTitle());
                      // These checks run while the dialog is still open and before Good is
                      // clicked. That proves the order: beep, clock and disarming come before the
                      // ruling, not as a result of it.
                      EXPECT_EQ(std::vector<std::string>{"sounds/Beep.wav"}, platform_.sounds);
                      // Both values are in tenths of a second: 30 is a delay of 3 seconds, and 300
                      // is a countdown of 30 seconds.
                      EXPECT_EQ(30, view_->GetTimerDelay());
                      EXPECT_EQ(300, view_->GetTimerCountdown());
                      EXPECT_FALSE(gModel->IsJumpArmed());
                      EXPECT_FALSE(gSeatInterface->IsArmed());
                      ClickButtonById(dialog, JumpDialog::kGoodId);
                      return wxID_OK;
                  }));
    // An answer that never ran would check nothing, so the count proves that the dialog opened,
    // and opened once.
    EXPECT_EQ(1, dialogs);
    EXPECT_EQ(0, platform_.speakerBeeps);
    EXPECT_EQ(std::vector<std::string>{"1 TC 1 2"}, QuestionEvents(first_));
    EXPECT_EQ("20", view_->GetTeamScoreLabel(1)->GetLabel());
}

TEST_F(WesleyanRoomTest, TheQuestionLabelNeverReadsDone) {
    // The Wesleyan controller's audit always finds the quiz complete.
    ASSERT_TRUE(gController->AuditQuiz());
    EXPECT_EQ("1", view_->GetQuestionLabel()->GetLabel());
    // The numbers lie before, at and beyond 20, and each is checked after both ways of redrawing
    // the label.
    for (int question : {1, 19, 20, 21, 25}) {
        gModel->SetCurrentQuestion(question);
        view_->ShowQuestionNumber();
        EXPECT_EQ(wxString::Format("%d", question), view_->GetQuestionLabel()->GetLabel());
        view_->RefreshAll();
        EXPECT_EQ(wxString::Format("%d", question), view_->GetQuestionLabel()->GetLabel());
    }
}

TEST_F(WesleyanRoomTest, SeatBoxEventsShowNothingAndKnockItOffIsAlwaysTheKnock) {
    roomtest::ModalRecorder dialogs;
    HardwareReport lost(1);
    HardwareReport found(2);
    // The reports are first handed straight to the view; one is then posted as an event, so both
    // routes are covered.
    view_->ShowHardwareEvent(lost);
    view_->ShowHardwareEvent(found);
    // As the seat box's thread posts them.
    view_->GetEventTarget()->AddPendingEvent(lost);
    // A posted event waits in a queue until the application handles it. Without this call the
    // empty list of dialogs would say nothing about the posted report.
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(dialogs.seen.empty());

    platform_.sounds.clear();
    // The turkey sound is listed among the platform's files, and the knock must still be the one
    // sound played.
    platform_.files = {"sounds/turkey.wav"};
    Click(NazareneView::kKnockItOffId);
    EXPECT_EQ(std::vector<std::string>{"sounds/Knock.wav"}, platform_.sounds);
    EXPECT_EQ(std::vector<int>{2000}, platform_.pauses);
}

TEST_F(WesleyanRoomTest, AScriptedMatch) {
    gModel->SetRulesMethod("Tournament");
    // Remembers how many events exist already, so that QuestionEvents(first_) returns only those
    // of the script.
    first_ = gModel->GetEventCount();
    SpendFirstAdjudication();
    // The row cursor is set on the class and not on one dialog, so the script fixes its starting
    // row before the first dialog opens.
    JumpDialog::SetRowCursor(0);

    // Questions 1 and 2.
    FirstTwoQuestions();
    ASSERT_EQ(3, gModel->GetCurrentQuestion());
    // Question 3: nobody jumps.
    NobodyJumps();
    // Kit of the Bears fouls three times; the third fouls her out and Oz comes in.
    Foul(2);
    Foul(2);
    // The third foul goes through FoulOut, whose result names the outcome. The substitution that
    // follows it accounts for the SB, QN and SC entries in the expected list.
    EXPECT_EQ("Foul out", FoulOut(2));
    // Question 4: the quizmaster enters Hal's jump by hand; correct.
    Click(NazareneView::kNextJumpId);
    wxTEST_DIALOG(Click(NazareneView::kSeatButtonId + 5 * 1 + 2), Rules({JumpDialog::kGoodId}));
    // Questions 5 to 20: nobody jumps.
    for (int question = 5; question <= 20; ++question) {
        // Stops at the first question that did not move on, instead of letting every later step
        // fail with it.
        ASSERT_EQ(question, gModel->GetCurrentQuestion());
        NobodyJumps();
    }
    // Question 21: Mo of the Bears errs, and the bonus is still ruled: Cy right, Hal wrong.
    ASSERT_EQ(21, gModel->GetCurrentQuestion());
    EXPECT_EQ("21", view_->GetQuestionLabel()->GetLabel());
    int bonusDialogs = 0;
    Click(NazareneView::kNextJumpId);
    // This press opens two dialogs in turn, and the answers are used in the order listed: the jump
    // is ruled bad, then the bonus is ruled.
    wxTEST_DIALOG(Press(2, 2), Rules({JumpDialog::kBadId}),
                  AnswerModal<JumpDialog>([&](JumpDialog* dialog) {
                      ++bonusDialogs;
                      EXPECT_EQ("Bonus!", dialog->GetTitle());
                      // One bonus dialog takes both rulings, in team order: Good goes to team 0
                      // and Bad to team 1, recorded as "21 BC 0 2" and "21 BE 1 2".
                      ClickButtonById(dialog, JumpDialog::kGoodId);
                      ClickButtonById(dialog, JumpDialog::kBadId);
                      return wxID_OK;
                  }));
    EXPECT_EQ(1, bonusDialogs);

    // The fouls stand under question 4 because the ruling of no jump on question 3 had already
    // moved the match on.
    std::vector<std::string> expected = {"1 TC 0 0", "2 TE 1 1", "2 BC 0 1", "2 BE 2 1", "3 NJ 0 0",
                                         "4 F- 2 0", "4 F- 2 0", "4 F- 2 0", "4 SB 2 0", "4 QN 2 0",
                                         "4 QN 2 4", "4 SC 2 4", "4 TC 1 2"};
    for (int question = 5; question <= 20; ++question) {
        expected.push_back(std::to_string(question) + " NJ 0 0");
    }
    for (const char* event : {"21 TE 2 2", "21 BC 0 2", "21 BE 1 2"}) expected.push_back(event);
    EXPECT_EQ(expected, QuestionEvents(first_));
    // Only every second foul costs the Bears; bonuses after question 20 score nothing.
    EXPECT_EQ(30, gModel->GetTeamScore(0));
    // The 30 of team 0 is 20 for question 1 and 10 for the bonus on question 2. Team 1 has 20 for
    // question 4 alone, so its error on question 2 and its wrong bonus cost nothing.
    EXPECT_EQ(20, gModel->GetTeamScore(1));
    EXPECT_EQ(-10, gModel->GetTeamScore(2));
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(wxString::Format("%d", gModel->GetTeamScore(t)),
                  view_->GetTeamScoreLabel(t)->GetLabel());
    }
    EXPECT_EQ("Oz", view_->GetQuizzerLabel(2, 0)->GetLabel());
    // A counter reads correct jumps, then errors. Seat (1, 2) stays at 1/0 although its bonus on
    // question 21 was ruled wrong, so bonuses are not counted here.
    EXPECT_EQ("1/0", view_->GetCounterLabel(0, 0)->GetLabel());
    EXPECT_EQ("0/1", view_->GetCounterLabel(1, 1)->GetLabel());
    EXPECT_EQ("1/0", view_->GetCounterLabel(1, 2)->GetLabel());
    EXPECT_EQ(wxString::Format("%d", gModel->GetCurrentQuestion()),
              view_->GetQuestionLabel()->GetLabel());
    std::string picture = testenv::SaveScreenshot(view_.get(), "wesleyanscriptedmatch");
    EXPECT_TRUE(testenv::FileExists(picture)) << picture;
}

}  // namespace
