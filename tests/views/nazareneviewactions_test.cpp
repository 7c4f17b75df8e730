/*
 * Drives a Nazarene room window the way its user would, with clicks, seat presses and clock ticks,
 * and checks what reaches the model, the labels, the sounds and the dialogs. Modal dialogs are
 * answered in place: wxTEST_DIALOG runs an action and hands the dialogs it opens, in order, to the
 * listed handlers. Most tests compare strings from QuestionEvents(first_), where first_ is the
 * event count from which reading starts and a string such as "1 TC 1 2" gives question, code, team
 * and seat, with teams and seats counted from 0. Next Jump has to be armed before a press, and the
 * first won jump after start-up opens no dialog, so tests that need a ruling spend that one first.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

#include "controller/chatclient.h"
#include "controller/nazarenecontroller.h"
#include "dialogs/challengeappealfouldialog.h"
#include "dialogs/genericmsgdialog.h"
#include "dialogs/helpmsgdialog.h"
#include "dialogs/jumpdialog.h"
#include "dialogs/lineupdialog.h"
#include "dialogs/roomtestsupport.h"
#include "dialogs/scoresheetdialog.h"
#include "dialogs/setupdialog.h"
#include "dialogs/substitutiondialog.h"
#include "dialogs/timeoutdialog.h"
#include "interfaces/hardwarereport.h"
#include "interfaces/jumpreport.h"
#include "support/scoreevent.h"
#include "support/scriptedpeer.h"
#include "testlib/modalanswer.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/scopedshortwaits.h"
#include "testlib/screenshot.h"
#include "testlib/testfiles.h"
#include "utils/buttonaccelerators.h"
#include "utils/wxusernotifier.h"
#include "views/nazareneview.h"
#include "views/roomwindowfixture.h"
#include "views/roomwindowtestsupport.h"

namespace {

using roomtest::QuestionEvents;
using testenv::AnswerModal;

// A Nazarene room (views/roomwindowfixture.h).
using RoomActionsTest = roomtest::RoomWindowTest<NazareneController, NazareneView>;

// The first press arms the jump and the second starts the hold. The hold is then followed to its
// end one tick at a time, because the order matters: label "1", then "0" with the beep, and the No
// Jump event one tick after that.
TEST_F(RoomActionsTest, NextJumpArmsThenHoldsAndTheHoldClosesTheQuestionAsNoJump) {
    ASSERT_EQ(1, gModel->GetCurrentQuestion());
    Click(NazareneView::kNextJumpId);
    EXPECT_TRUE(gModel->IsJumpArmed());
    EXPECT_EQ("Waiting for Jump", Label(NazareneView::kNextJumpId));
    EXPECT_EQ(wxColour(255, 153, 0),
              view_->FindWindow(NazareneView::kNextJumpId)->GetBackgroundColour());

    Click(NazareneView::kNextJumpId);
    EXPECT_EQ("&Hold", Label(NazareneView::kNoJumpId));
    EXPECT_TRUE(view_->GetClock().IsHold());
    // Drops the sounds made by arming and starting the hold, so that the exact list checked below
    // holds the beep of the countdown and nothing older.
    platform_.sounds.clear();
    // Ticks of exactly 100 ms lag one step behind: 51 steps after 52 ticks.
    Advance(0);
    // Advance(0) has given one tick and this adds 51, so 52 ticks make 51 steps and the label
    // still reads 1. The next 100 ms bring the 0 and the beep, and the 100 ms after that close the
    // question.
    Run(5100);
    EXPECT_EQ("1", view_->GetClockLabel()->GetLabel());
    EXPECT_TRUE(platform_.sounds.empty());
    Run(100);
    EXPECT_EQ("0", view_->GetClockLabel()->GetLabel());
    EXPECT_TRUE(QuestionEvents(first_).empty()) << "the beep at 0 comes first";
    EXPECT_EQ(std::vector<std::string>{"sounds/Beepone.wav"}, platform_.sounds);
    Run(100);
    EXPECT_EQ(std::vector<std::string>{"1 NJ 0 0"}, QuestionEvents(first_));
    EXPECT_EQ(2, gModel->GetCurrentQuestion());
    EXPECT_EQ("2", view_->GetQuestionLabel()->GetLabel());
    EXPECT_EQ("Next& Jump", Label(NazareneView::kNextJumpId));
    EXPECT_EQ("No\n&Jump\n(&5 sec)", Label(NazareneView::kNoJumpId));
    EXPECT_FALSE(gModel->IsJumpArmed());
    // Runs well past a second hold's length: a clock left running after the question closed would
    // add another No Jump here.
    Run(10000);
    EXPECT_EQ(1u, QuestionEvents(first_).size()) << "one No Jump only";
}

TEST_F(RoomActionsTest, AWonJumpIsRuledInTheDialogAndGoesToTheController) {
    // The first won jump after start-up only resets Next Jump.
    Click(NazareneView::kNextJumpId);
    // Team 1, seat 2. No dialog is expected, so the press stands outside wxTEST_DIALOG; the button
    // going back to its resting label shows that the press was taken.
    Press(1, 2);
    EXPECT_TRUE(QuestionEvents(first_).empty());
    EXPECT_EQ("Next& Jump", Label(NazareneView::kNextJumpId));

    Click(NazareneView::kNextJumpId);
    int dialogs = 0;
    std::string title;
    std::vector<std::string> names;
    // The same press as before now opens the dialog, since Next Jump was armed again and the first
    // won jump is used up. The timer is read inside the handler because the ruling ends it: the
    // countdown is 300 here and kEnding afterwards.
    wxTEST_DIALOG(Press(1, 2), AnswerModal<JumpDialog>([&](JumpDialog* dialog) {
                      ++dialogs;
                      title = std::string(dialog->GetTitle().utf8_str());
                      names.push_back(std::string(dialog->GetNameLabel(1)->GetLabel().utf8_str()));
                      EXPECT_EQ(30, view_->GetTimerDelay());
                      EXPECT_EQ(300, view_->GetTimerCountdown());
                      // OK waits for a ruling; the key c rules the jumper correct.
                      ClickButtonById(dialog, wxID_OK);
                      // Had the OK click above closed the dialog, no correct ruling could follow
                      // and the "1 TC 1 2" event below would be missing.
                      ClickButtonById(dialog, JumpDialog::kGoodId);
                      EXPECT_TRUE(dialog->GetCorrectToggle(1)->GetValue());
                      return wxID_OK;
                  }));
    EXPECT_EQ(1, dialogs);
    EXPECT_EQ("RallyHall What a Jump!", title);
    EXPECT_EQ(std::vector<std::string>{"Hal"}, names);
    EXPECT_EQ(std::vector<std::string>{"1 TC 1 2"}, QuestionEvents(first_));
    EXPECT_EQ(20, gModel->GetTeamScore(1));
    EXPECT_EQ("20", view_->GetTeamScoreLabel(1)->GetLabel());
    EXPECT_EQ(2, gModel->GetCurrentQuestion());
    EXPECT_EQ(QuestionClock::kEnding, view_->GetTimerCountdown());
    EXPECT_FALSE(gModel->IsJumpArmed());
    // Looks at the last sound alone, as the list was not cleared and still holds what the earlier
    // presses played.
    EXPECT_EQ("sounds/Beep.wav alone", platform_.sounds.back());
}

// Tries to slip a second ruling in from four sides while the first is open, then lets a hold run
// out under the dialog. The event list at the end proves that just the toss-up error and its two
// bonuses were recorded.
TEST_F(RoomActionsTest, NothingElseIsRecordedWhileTheJumpDialogIsOpen) {
    SpendFirstAdjudication();
    // The row cursor belongs to the class and not to one dialog, so a position left by an earlier
    // test would carry over and send the rulings to another row.
    JumpDialog::SetRowCursor(0);
    Click(NazareneView::kNextJumpId);
    int dialogs = 0;
    wxTEST_DIALOG(Press(0, 1), AnswerModal<JumpDialog>([&](JumpDialog* dialog) {
                      ++dialogs;
                      EXPECT_TRUE(view_->IsRulingOpen());
                      // Another pad, a seat button, Next Jump: no second ruling, no arming.
                      Press(2, 3);
                      view_->AdjudicateJump(2, 3);
                      // Seat button ids run five to a team, so team 2, seat 3 is offset 5 * 2 + 3
                      // = 13, the same seat as the pad pressed above.
                      Click(NazareneView::kSeatButtonId + 5 * 2 + 3);
                      Click(NazareneView::kNextJumpId);
                      EXPECT_FALSE(gModel->IsJumpArmed());
                      // Timer Reset clears the jumped flags; the ruling stays the one shown.
                      ClickButtonById(dialog, JumpDialog::kResetTimerId);
                      // A hold started and run out under the dialog leaves the question open.
                      ClickButtonById(dialog, JumpDialog::kHoldId);
                      EXPECT_TRUE(view_->GetClock().IsHold());
                      Advance(0);
                      // Longer than the 5300 ms after which a hold closes the question as No Jump
                      // in the first test. Here no "NJ" event may appear, as the ruling still owns
                      // question 1.
                      Run(7000);
                      ClickButtonById(dialog, JumpDialog::kBadId);
                      return wxID_OK;
                  }),
                  // The error gives the other teams' seat 1 the bonus: c, then e.
                  AnswerModal<JumpDialog>([&](JumpDialog* dialog) {
                      EXPECT_EQ("Bonus!", dialog->GetTitle());
                      EXPECT_TRUE(view_->IsRulingOpen());
                      EXPECT_FALSE(dialog->FindWindow(wxID_CANCEL)->IsShown());
                      EXPECT_EQ(100, view_->GetTimerDelay());
                      ClickButtonById(dialog, JumpDialog::kGoodId);
                      ClickButtonById(dialog, JumpDialog::kBadId);
                      return wxID_OK;
                  }));
    // Counts the toss-up dialog alone, because the bonus handler does not raise the counter. That
    // the bonus dialog opened is checked by wxTEST_DIALOG and by the two bonus events.
    EXPECT_EQ(1, dialogs);
    // The bonus rows are ruled in team order: the first key, correct, goes to team 1 and the
    // second, error, to team 2. Seat 1 is the seat of the jumper who erred.
    const std::vector<std::string> ruled = {"1 TE 0 1", "1 BC 1 1", "1 BE 2 1"};
    EXPECT_EQ(ruled, QuestionEvents(first_));
    EXPECT_EQ(2, gModel->GetCurrentQuestion());
    Run(10000);
    EXPECT_EQ(ruled, QuestionEvents(first_));
}

}  // namespace

namespace {

using Dialog = ChallengeAppealFoulDialog;
using roomtest::Presses;
using roomtest::Rules;

// Plays three questions, two challenges and a foul-out through the window's own buttons, then
// compares the whole event list and the scores. The steps build on one another: the challenge
// needs Gus's error on question 2, and the third foul needs the two before it.
TEST_F(RoomActionsTest, AScriptedMatch) {
    gModel->SetRulesMethod("Tournament");
    // Moves the mark past whatever setting up the room and the rules has recorded, so the list
    // compared below starts with question 1.
    first_ = gModel->GetEventCount();
    SpendFirstAdjudication();
    JumpDialog::SetRowCursor(0);

    // Questions 1 and 2.
    FirstTwoQuestions();
    // Stops the test here if the first two questions did not close, since the challenges and fouls
    // below would land on the wrong question.
    ASSERT_EQ(3, gModel->GetCurrentQuestion());
    // The Lions challenge Gus's error, and it is accepted.
    wxTEST_DIALOG(Click(NazareneView::kChallengeId), Presses({Dialog::kChallengeId}),
                  Presses({Dialog::kTeamToggleId + 1}), Presses({Dialog::kAcceptedId}));
    // Question 3: nobody jumps.
    NobodyJumps();
    // The Bears challenge that, and are overruled.
    wxTEST_DIALOG(Click(NazareneView::kChallengeId), Presses({Dialog::kChallengeId}),
                  Presses({Dialog::kTeamToggleId + 2}), Presses({Dialog::kOverruledId}));
    // Kit of the Bears fouls three times; the third fouls her out and Oz comes in.
    Foul(2);
    Foul(2);
    // FoulOut makes the third foul itself and returns the text shown for it, which is why there
    // are three "F-" events for two calls of Foul.
    EXPECT_EQ("Foul out", FoulOut(2));
    EXPECT_EQ("Oz", gModel->GetQuizzerName(2, 0));

    // The accepted challenge withdrew Gus's error with the bonus after it and judged him
    // right; Kit's foul-out brought Oz in.
    const std::vector<std::string> expected = {"1 TC 0 0", "2 TC 1 1", "3 NJ 0 0", "3 C- 2 0",
                                               "4 F- 2 0", "4 F- 2 0", "4 F- 2 0", "4 SB 2 0",
                                               "4 QN 2 0", "4 QN 2 4", "4 SC 2 4"};
    EXPECT_EQ(expected, QuestionEvents(first_));
    EXPECT_EQ(20, gModel->GetTeamScore(0));
    EXPECT_EQ(20, gModel->GetTeamScore(1));
    // Worked out: the overruled challenge and the first foul cost nothing, then -10 and -10 make
    // -20. Teams 0 and 1 have one correct toss-up each, worth 20.
    EXPECT_EQ(-20, gModel->GetTeamScore(2)) << "the second and third fouls cost 10 each";
    // Fouls and the substitution are recorded on question 4 but do not close it.
    EXPECT_EQ(4, gModel->GetCurrentQuestion());
    // Compares the labels with the model and not with fixed numbers, so this loop fails when the
    // window was not redrawn after the last rescore.
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(wxString::Format("%d", gModel->GetTeamScore(t)),
                  view_->GetTeamScoreLabel(t)->GetLabel());
    }
    EXPECT_EQ("Oz", view_->GetQuizzerLabel(2, 0)->GetLabel());
    EXPECT_EQ("4", view_->GetQuestionLabel()->GetLabel());
    std::string picture = testenv::SaveScreenshot(view_.get(), "scriptedmatch");
    EXPECT_TRUE(testenv::FileExists(picture)) << picture;
}

}  // namespace

namespace {

// A server that takes the connection and never answers.
class SilentServer {
  public:
    // Listens on the loopback address without ever calling accept. The system completes the
    // connection from the listen queue, so a client connects normally and then waits for a reply
    // that does not come.
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, which leaves the port at 0: bind then picks a free port, and getsockname reads
        // back which one it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 4);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        // The port comes back in network byte order and must be converted before it goes into a
        // host:port string.
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    int Port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// Opens the line-ups while the server stays silent. The check-in has to give up by itself, write
// its failure to the log and still show the dialog, with the window handling events in the
// meantime.
TEST_F(RoomActionsTest, AnUnansweredCheckInDoesNotHoldUpTheRoom) {
    SilentServer server;
    ScopedShortWaits shortWaits(1500);
    controller_->SetIpName("127.0.0.1:" + std::to_string(server.Port()));
    controller_->SetUseServer(true);
    bool loopRan = false;
    // Queued before the click, this can run only when the event loop gets a turn. The handler
    // finds it true only if events were handled before the dialog was answered.
    wxTheApp->CallAfter([&] { loopRan = true; });
    // Marks the log before the click, so a message left by an earlier test cannot satisfy the
    // search at the end.
    const size_t mark = testenv::LogMark();
    bool lineUpsShown = false;
    wxTEST_DIALOG(Click(NazareneView::kLineUpsId),
                  AnswerModal<LineupDialog>([&](LineupDialog* dialog) {
                      lineUpsShown = true;
                      EXPECT_TRUE(loopRan) << "the window's events went on during the check-in";
                      EXPECT_EQ("RallyHall Line Ups", dialog->GetTitle());
                      return wxID_CANCEL;
                  }));
    // Switched off while the silent server still exists, so nothing after this point waits for it.
    controller_->SetUseServer(false);
    EXPECT_TRUE(lineUpsShown);
    EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("Unable to contact server"));
}

TEST_F(RoomActionsTest, KeysAndButtonsOfTheWindow) {
    // Info opens the server's page; Knock it off plays its sound and pauses.
    controller_->SetIpName("10.1.2.3");
    Click(NazareneView::kInfoId);
    EXPECT_EQ(std::vector<std::string>{"http://10.1.2.3"}, platform_.urls);
    platform_.sounds.clear();
    Click(NazareneView::kKnockItOffId);
    // Once turkey.wav is among the platform's files, the second press plays it in place of
    // Knock.wav. Both presses pause for 2000.
    platform_.files = {"sounds/turkey.wav"};
    Click(NazareneView::kKnockItOffId);
    EXPECT_EQ((std::vector<std::string>{"sounds/Knock.wav", "sounds/turkey.wav"}),
              platform_.sounds);
    EXPECT_EQ((std::vector<int>{2000, 2000}), platform_.pauses);

    // Reset Timer stops a running clock; the speaker switch beeps through the speaker.
    view_->SetTimer(120, 0);
    Click(NazareneView::kResetTimerId);
    EXPECT_EQ(QuestionClock::kEnding, view_->GetTimerCountdown());
    view_->SetUseSystemSpeakerBeep(true);
    // Two presses, one to arm and one to hold. The beep at 0 falls 5200 ms into the hold, so 5300
    // ms is enough to count it once.
    Click(NazareneView::kNextJumpId);
    Click(NazareneView::kNextJumpId);
    Advance(0);
    Run(5300);
    EXPECT_EQ(1, platform_.speakerBeeps);
    view_->SetUseSystemSpeakerBeep(false);

    // A seat box lost and found.
    std::vector<std::string> shown;
    // Shared by the boxes below. It appends each message, so the vector shows both the texts and
    // their order, and it has to be cleared before the round check.
    auto record = [&](GenericMsgDialog* box) {
        shown.push_back(std::string(box->GetMessageLabel()->GetLabel().utf8_str()));
        return wxID_OK;
    };
    HardwareReport lost(1);
    HardwareReport found(2);
    wxTEST_DIALOG(view_->ShowHardwareEvent(lost), AnswerModal<GenericMsgDialog>(record));
    wxTEST_DIALOG(view_->ShowHardwareEvent(found), AnswerModal<GenericMsgDialog>(record));
    EXPECT_EQ((std::vector<std::string>{"USB Kivo Disconnected", "USB Kivo Connected"}), shown);

    // Round 0 is refused after question 5.
    shown.clear();
    // The blanks around the 0 are deliberate input: the round must be recognised as 0 in spite of
    // them.
    gModel->SetRound(" 0 ");
    // Question 6 is the first one after the limit of 5, so the press must bring the refusal and
    // leave the jump unarmed.
    gModel->SetCurrentQuestion(6);
    wxTEST_DIALOG(Click(NazareneView::kNextJumpId), AnswerModal<GenericMsgDialog>(record));
    EXPECT_EQ(std::vector<std::string>{"Round 0 can not be used!"}, shown);
    EXPECT_FALSE(gModel->IsJumpArmed());
}

// Setup/Exit (the key x) asks whether to change the setup. Escape closes that box as a cancel:
// no setup and no exit question. No asks whether to exit, and No there keeps the window.
TEST_F(RoomActionsTest, EscapeOnTheSetupQuestionAsksNothingMore) {
    // Brings up real wxMessageDialog boxes for the handlers to answer. It is a local object, so
    // the notifier is set back to null before the test ends; otherwise the global pointer would
    // outlive it.
    WxUserNotifier notifier;
    SetUserNotifier(&notifier);
    std::vector<std::string> asked;
    auto answer = [&](int button) {
        // Takes button by value because the returned handler runs after answer() has returned,
        // when the parameter is gone. The vector lives in the test body and can be taken by
        // reference.
        return AnswerModal<wxMessageDialog>([&asked, button](wxMessageDialog* box) {
            asked.push_back(std::string(box->GetMessage().utf8_str()));
            return button;
        });
    };
    const std::string setup = "Do you really want to change the setup?\nSelect \"No\" to exit.";
    const std::string exit = "Do you really want to exit?";

    // One handler is listed, so an exit question after the cancel would be an unexpected dialog
    // and fail the test.
    wxTEST_DIALOG(Click(NazareneView::kSetupExitId), answer(wxID_CANCEL));
    EXPECT_EQ(std::vector<std::string>{setup}, asked);
    EXPECT_EQ(gMainView, view_.get());

    asked.clear();
    wxTEST_DIALOG(Click(NazareneView::kSetupExitId), answer(wxID_NO), answer(wxID_NO));
    EXPECT_EQ((std::vector<std::string>{setup, exit}), asked);
    EXPECT_EQ(gMainView, view_.get());
    SetUserNotifier(nullptr);
}

// Presses the match buttons one after another and collects the titles of the dialogs, which are
// compared in one go at the end. The chat part also counts requests at a scripted server to tell
// when polling runs.
TEST_F(RoomActionsTest, MatchButtonsOpenTheirDialogs) {
    std::vector<std::string> titles;
    // Time Out: the dialog's Timer steps the window's clock from off to 15 seconds.
    wxTEST_DIALOG(Click(NazareneView::kTimeOutId),
                  AnswerModal<TimeOutDialog>([&](TimeOutDialog* dialog) {
                      titles.push_back(std::string(dialog->GetTitle().utf8_str()));
                      ClickButtonById(dialog, TimeOutDialog::kTimerId);
                      // The countdown is in tenths of a second: 150 is 15 seconds.
                      EXPECT_EQ(150, view_->GetTimerCountdown());
                      return wxID_CANCEL;
                  }));
    wxTEST_DIALOG(Click(NazareneView::kSubstitutionId),
                  AnswerModal<SubstitutionDialog>([&](SubstitutionDialog* dialog) {
                      titles.push_back(std::string(dialog->GetTitle().utf8_str()));
                      return wxID_CANCEL;
                  }));
    // Msg: one chat dialog, made on the first press and kept; the window's tick polls the
    // server's chat only while the dialog is open.
    ScriptedPeer server(
        [](const std::string&) { return HttpReply("200 OK", "Content-Length: 4\r\n", "chat"); });
    gModel->SetIpName("127.0.0.1:" + std::to_string(server.Port()));
    HelpMsgDialog* chat = nullptr;
    for (int press = 0; press < 2; ++press) {
        wxTEST_DIALOG(Click(NazareneView::kMsgId),
                      AnswerModal<HelpMsgDialog>([&](HelpMsgDialog* dialog) {
                          titles.push_back(std::string(dialog->GetTitle().utf8_str()));
                          if (chat != nullptr) {
                              EXPECT_EQ(chat, dialog);
                          }
                          chat = dialog;
                          // Together with the single tick below, this makes kPollEvery ticks for
                          // each opening. The wait between them lets the request finish on its own
                          // thread of work before the window's next tick, so two openings give
                          // exactly two requests.
                          Run(100 * (HelpMsgDialog::kPollEvery - 1));
                          EXPECT_TRUE(dialog->GetChatClient().WaitUntilIdle(30000));
                          Run(100);
                          return wxID_CANCEL;
                      }));
    }
    ASSERT_NE(nullptr, chat);
    EXPECT_EQ(2u, server.Requests().size());
    // Reading the dialog here relies on it being kept after it closes; the pointer was taken
    // inside the handler.
    EXPECT_EQ("chat", std::string(chat->GetResponseText()->GetValue().utf8_str()));
    // Three full polling periods with the dialog closed. The wait after them lets a stray request
    // finish, so that it would show up in the count.
    Run(100 * 3 * HelpMsgDialog::kPollEvery);
    EXPECT_TRUE(chat->GetChatClient().WaitUntilIdle(30000));
    EXPECT_EQ(2u, server.Requests().size()) << "no polling once the dialog is closed";
    // Score Sheet: the score-sheet window over the room window, resizable.
    wxTEST_DIALOG(Click(NazareneView::kScoreSheetId),
                  AnswerModal<ScoreSheetDialog>([&](ScoreSheetDialog* dialog) {
                      titles.push_back(std::string(dialog->GetTitle().utf8_str()));
                      EXPECT_EQ(view_.get(), dialog->GetParent());
                      EXPECT_TRUE(dialog->GetWindowStyleFlag() & wxRESIZE_BORDER);
                      return wxID_OK;
                  }));
    // Setup/Exit answered Yes opens the setup dialog.
    wxTEST_DIALOG(Click(NazareneView::kSetupExitId),
                  AnswerModal<SetupDialog>([&](SetupDialog* dialog) {
                      titles.push_back(std::string(dialog->GetTitle().utf8_str()));
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ((std::vector<std::string>{"RallyHall Timeout", "RallyHall Substitution",
                                        "RallyHall Send Message", "RallyHall Send Message",
                                        "RallyHall Score Sheets", "RallyHall Properties"}),
              titles);
}

}  // namespace

namespace {

using testenv::AnswerModal;

// The bonus after a toss-up error of the Eagles' Bo, with three, four and five teams: a row for
// each other team's seat 1, at the largest window on the display.
class BonusDialogTest : public RoomActionsTest, public testing::WithParamInterface<int> {};

// Builds a room with the number of teams given as parameter, leads it into a bonus and measures
// the dialog. Its rectangle must lie within the display, and the names must stay apart, unclipped
// and over their own toggles.
TEST_P(BonusDialogTest, FitsTheDisplayWithEachNameOverItsOwnToggles) {
    const int teams = GetParam();
    // Row t - 3 names team t, so team 3 takes the first row and team 4 the second; with three
    // teams neither is used. The long name stands at index 1 because the bonus goes to seat 1,
    // which puts it in the dialog being measured.
    const char* more[2][5] = {{"Pat", "Quincy-Bartholomew", "Ros", "Sam", "Tad"},
                              {"Uma", "Vic", "Wes", "Xia", "Yul"}};
    for (int t = 3; t < teams; ++t) {
        const int i = t - 3;
        roomtest::NameTeam(*gModel, t, t == 3 ? "Doves" : "Hawks",
                           {more[i][0], more[i][1], more[i][2], more[i][3], more[i][4]});
        gModel->AddNamedEvent(more[i][0], t, 0, kEventSetCaptain);
        gModel->AddNamedEvent(more[i][1], t, 1, kEventSetCoCaptain);
    }
    gController->RescoreAndShow(0);
    gController->UpdateSeatEnables();
    ASSERT_EQ(teams, gModel->GetTeamCount());
    // Taken after the added teams have recorded their names and captains, so those events stay out
    // of the comparison at the end.
    first_ = gModel->GetEventCount();
    view_->Move(0, 0);
    view_->SetClientSize(1280, 1024);
    wxSizeEvent size(view_->GetSize());
    // Calls the size handler directly, so the window is laid out at the new size before the dialog
    // takes its measurements from it.
    view_->OnSize(size);
    SpendFirstAdjudication();
    JumpDialog::SetRowCursor(0);

    const wxRect display = wxDisplay(0u).GetGeometry();
    // The team that erred gets no bonus row: 3, 4 and 5 teams give 2, 3 and 4 rows.
    const int rows = teams - 1;
    Click(NazareneView::kNextJumpId);
    wxTEST_DIALOG(
        Press(0, 1), roomtest::Rules({JumpDialog::kBadId}),
        AnswerModal<JumpDialog>([&](JumpDialog* dialog) {
            EXPECT_EQ("Bonus!", dialog->GetTitle());
            std::string picture =
                testenv::SaveScreenshot(dialog, "bonusdialog_" + std::to_string(rows) + "rows");
            EXPECT_TRUE(testenv::FileExists(picture)) << picture;
            const wxRect placed = dialog->GetRect();
            EXPECT_TRUE(display.Contains(placed))
                << placed.x << "," << placed.y << " " << placed.width << "x" << placed.height;
            // 1280 / 8 * 7 is 1120, and 40 more for the borders makes 1160 the widest allowed.
            EXPECT_LE(placed.width, 1280 / 8 * 7 + 40) << "7/8 of the window, and the borders";
            // Starts left of the client area, so a first name at x = 0 still passes the strict
            // comparison.
            int previousRight = -1;
            for (int team = 1; team < teams; ++team) {
                wxStaticText* name = dialog->GetNameLabel(team);
                // Reports the missing name and goes on, so the other teams are still measured and
                // the null pointer is not used.
                if (name == nullptr) {
                    ADD_FAILURE() << "no name for team " << team;
                    continue;
                }
                const wxRect label = name->GetRect();
                const wxRect correct = dialog->GetCorrectToggle(team)->GetRect();
                const wxRect error = dialog->GetErrorToggle(team)->GetRect();
                // The middle of the name has to fall between the left edge of the team's correct
                // toggle and the right edge of its error toggle. A name shifted over a neighbour's
                // toggles fails.
                const int centre = label.x + label.width / 2;
                EXPECT_GE(centre, correct.x) << team;
                EXPECT_LE(centre, error.GetRight()) << team;
                EXPECT_GT(label.x, previousRight) << team << ": names side by side";
                EXPECT_LE(label.GetRight(), dialog->GetClientSize().x) << team;
                previousRight = label.GetRight();
                // Measures the text in the label's own font; text wider than the label would be
                // cut off on screen even though the label's rectangle fits.
                wxClientDC dc(name);
                dc.SetFont(name->GetFont());
                EXPECT_LE(dc.GetTextExtent(name->GetLabelText()).x, name->GetClientSize().x)
                    << name->GetLabelText();
            }
            // One press rules one row and moves on to the next, so as many presses as rows rule
            // them all correct.
            for (int row = 0; row < rows; ++row) ClickButtonById(dialog, JumpDialog::kGoodId);
            return wxID_OK;
        }));
    // With three teams this becomes "1 TE 0 1", "1 BC 1 1", "1 BC 2 1": the error first, then a
    // correct bonus for the other teams in order.
    std::vector<std::string> ruled = {"1 TE 0 1"};
    for (int team = 1; team < teams; ++team) ruled.push_back("1 BC " + std::to_string(team) + " 1");
    EXPECT_EQ(ruled, QuestionEvents(first_));
}

// The values are team counts; the suite's name counts the bonus rows, one fewer.
INSTANTIATE_TEST_SUITE_P(TwoThreeAndFourRows, BonusDialogTest, testing::Values(3, 4, 5));

}  // namespace
