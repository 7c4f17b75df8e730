// The match actions of the Nazarene quiz-room window: its buttons, keys, seat buttons, the
// ruling dialogs, the question clock on the 100 ms tick and its side duties.

#include <wx/busyinfo.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "controller/genericcontroller.h"
#include "controller/namelistdownload.h"
#include "dialogs/challengeappealfouldialog.h"
#include "dialogs/helpmsgdialog.h"
#include "dialogs/jumpdialog.h"
#include "dialogs/lineupdialog.h"
#include "dialogs/newcaptaindialog.h"
#include "dialogs/scoresheetdialog.h"
#include "dialogs/setupdialog.h"
#include "dialogs/substitutiondialog.h"
#include "dialogs/timeoutdialog.h"
#include "interfaces/hardwarereport.h"
#include "interfaces/seatinterface.h"
#include "model/genericmodel.h"
#include "support/database.h"
#include "support/textcompare.h"
#include "support/usernotifier.h"
#include "utils/displayarea.h"
#include "views/backgroundtask.h"
#include "views/nazareneview.h"
#include "views/roomdemo.h"
#include "views/roomplatform.h"
#include "weblib/logger.h"

namespace {

// The longest question recording, in milliseconds.
constexpr int kLongestRecordingMs = 300000;
// Handed to Pause() right after the knock or turkey sound is started; the Next Jump button gets
// the focus back only once the pause is over.
constexpr int kKnockPauseMs = 2000;
constexpr int kTieJumpDelay = 20;
// With the noOvertimeBonus feature on, question 20 still gets its bonus dialog, while
// AdjudicateBonus returns at once for question 21 and up.
constexpr int kLastRegularQuestion = 20;
// After this question a press of Next Jump in round "0" is refused.
constexpr int kLastQuestionOfRoundZero = 5;

// Strips blanks only, so tabs and line ends stay. " 0 " gives first = 1 and last = 1, hence a
// length of 1 and "0"; a text of blanks alone gives an empty string.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Whether a modal dialog is up anywhere in the program.
bool ModalDialogShown() {
    // The toolkit's list also holds frames, so the cast picks out the dialogs, and a dialog shown
    // modelessly does not count.
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog != nullptr && dialog->IsModal()) return true;
    }
    return false;
}

// Marks a ruling dialog open for its scope.
class RulingScope {
  public:
    // Keeps a reference to the caller's flag and clears it on every way out of the block, an
    // exception included. The destructor writes false rather than the earlier value, so scopes
    // must not be nested; the ruling methods test rulingOpen_ before they make one.
    explicit RulingScope(bool& open) : open_(open) { open_ = true; }
    ~RulingScope() { open_ = false; }
    RulingScope(const RulingScope&) = delete;
    RulingScope& operator=(const RulingScope&) = delete;

  private:
    bool& open_;
};

}  // namespace

// ---- clock ----

void NazareneView::SetTimer(int countdown, int delay) { clock_.Set(countdown, delay); }

int NazareneView::GetTimerCountdown() { return clock_.Countdown(); }

int NazareneView::GetTimerDelay() { return clock_.Delay(); }

// The seats are disarmed and the Next Jump button restored before the clock is touched, so a press
// also ends the waiting state that OnNextJump set up. Only the controller may be missing here; the
// button is restored without it too.
void NazareneView::ResetTimer(wxCommandEvent&) {
    if (gController != nullptr) gController->ArmSeats(false);
    ShowNextJump();
    if (clock_.Reset() && gController != nullptr) {
        gController->ArmSeats(false);
        ShowNextJump();
    }
    nextJumpButton_->SetFocus();
}

// Also what the No Jump button does. The hold caption set here goes away in ApplyClockStep, when a
// clock step asks for the normal caption back.
void NazareneView::HoldForNoJump(wxCommandEvent&) {
    clock_.HoldForNoJump();
    noJumpButton_->SetLabel(kHoldCaption);
    nextJumpButton_->SetFocus();
}

void NazareneView::CycleTimerLength(int) {
    clock_.CycleLength();
    nextJumpButton_->SetFocus();
}

void NazareneView::OnTimer(wxTimerEvent&) { Tick(); }

// Works in one of two ways. Without catchUpAndDuties a tick is one clock step and nothing more
// than the demo change. With it, the clock is told the present time and says how many steps are
// due, and the recording, ping and chat duties follow.
void NazareneView::Tick() {
    if (!features_.catchUpAndDuties) {
        // One step a tick, however late it comes.
        ApplyClockStep(clock_.TakeStep());
        if (GetDemoMode()) ShowDemoChange();
        return;
    }
    const int steps = clock_.CatchUp(GetRoomPlatform().NowMillis());
    // Each step owed is applied singly instead of jumping to the last one, so a beep or the close
    // of a no-jump hold that falls in a skipped tick still happens. If CatchUp returns 3, three
    // steps are taken; if 0, the display stays as it is.
    for (int i = 0; i < steps; ++i) ApplyClockStep(clock_.TakeStep());

    const bool serverSide = gModel == nullptr || gModel->IsServerSide();
    const bool useServer = gController != nullptr && gController->IsUseServer();
    // The duties are ticked even without a controller, so their counting goes on; what they report
    // as due is then simply dropped.
    const RoomTickDuties::Due due = duties_.Tick(serverSide, useServer);
    if (gController != nullptr) {
        if (due.stopRecording) gController->StopQuestionRecording();
        if (due.ping) gController->SendPingInBackground();
    }
    // Called on each tick once the chat dialog exists, also while it is hidden; OnSendMessage
    // switches its polling on and off around the time it is up.
    if (chatDialog_ != nullptr) chatDialog_->PollChat();
    if (GetDemoMode()) ShowDemoChange();
}

// Draws one of four cases: a new question number, a new score, a new seat counter, or no change.
// The next value is worked out from the text now on the label, so the labels themselves hold the
// demo's state and the model is not touched.
void NazareneView::ShowDemoChange() {
    const int teams = TeamCount();
    const int seats = SeatCount();
    switch (std::rand() % 4) {
        case 0:
            questionLabel_->SetLabel(
                roomdemo::NextQuestion(std::string(questionLabel_->GetLabel().utf8_str())));
            break;
        case 1: {
            // Guards the remainder below, since a division by zero teams would crash.
            if (teams == 0) break;
            wxStaticText* score = teamScoreLabels_[std::rand() % teams];
            score->SetLabel(roomdemo::NextScore(std::string(score->GetLabel().utf8_str())));
            break;
        }
        case 2: {
            if (teams == 0) break;
            const int team = std::rand() % teams;
            const int seat = std::rand() % seats;
            wxStaticText* counter = counterLabels_[team][seat];
            counter->SetLabel(roomdemo::NextCounter(std::string(counter->GetLabel().utf8_str()),
                                                    std::rand() % 3));
            break;
        }
        default:
            break;
    }
}

// Carries out what one clock step asks for. The parts are independent flags, so one step may beep,
// show new seconds and close the question together, in that order.
void NazareneView::ApplyClockStep(const QuestionClock::Step& step) {
    if (step.beep) Beep(kBeepOneSound, false);
    if (step.showSeconds) clockLabel_->SetLabel(wxString::Format("%d", step.seconds));
    if (step.closeNoJump) {
        // The tick goes on while a modal dialog runs its own event loop, so a hold can run out in
        // the middle of a ruling or a challenge. Closing the question then would change it under
        // the dialog; rulingOpen_ covers the ruling dialogs, the search covers the others.
        if (rulingOpen_ || ModalDialogShown()) {
            // The quizmaster is in a dialog about this question; it stays open.
            LogWarning("No-jump hold ran out while a dialog was open; question %d stays open",
                       gModel != nullptr ? gModel->GetCurrentQuestion() : 0);
        } else {
            // The question is closed as a no-jump first, then the button is restored and the seats
            // disarmed. The button is restored even when there is no controller.
            if (gController != nullptr) gController->NoJump();
            ShowNextJump();
            if (gController != nullptr) gController->ArmSeats(false);
        }
    }
    // Stands outside the test above, so the caption returns to normal even when an open dialog
    // kept the question from being closed.
    if (step.restoreNoJumpLabel) noJumpButton_->SetLabel(kNoJumpCaption);
}

// The speaker is used only when both the feature and the user's setting allow it. The alone flag
// is merely passed on to PlaySound and has no effect on a speaker beep.
void NazareneView::Beep(const char* soundFile, bool alone) {
    if (features_.systemSpeaker && CheckSpeakerBeepDefault()) {
        GetRoomPlatform().SpeakerBeep();
    } else {
        GetRoomPlatform().PlaySound(soundFile, alone);
    }
}

void NazareneView::RestoreNextJump() {
    ShowNextJump();
    nextJumpButton_->SetFocus();
}

// ---- jumps and rulings ----

void NazareneView::PlaceRulingDialog(wxDialog& dialog, int rowTwelfths) {
    // Sizes are taken from the client area and turned into screen coordinates, as a dialog is
    // placed on the screen. The division by 12 comes first and drops the remainder: for a client
    // area of 1280 by 770 and row 7, the dialog starts 80 across and 64 * 7 = 448 down, 160 * 7 =
    // 1120 wide. Its own height is kept.
    int width = 0;
    int height = 0;
    GetClientSize(&width, &height);
    dialog.SetSize(wxRect(ClientToScreen(wxPoint(width / 16, height / 12 * rowTwelfths)),
                          wxSize(width / 8 * 7, dialog.GetSize().GetHeight())));
    // The dialog is never narrower than its rows need; what the window's place and size leave
    // off the display is moved onto it.
    DisplayArea::KeepOn(dialog);
}

// One button with two meanings, told apart by the model: with no jump armed it arms the seats for
// a question, and pressed again while they are armed it starts the no-jump hold. It is ignored
// while a ruling dialog is open.
void NazareneView::OnNextJump(wxCommandEvent&) {
    if (gModel == nullptr || gController == nullptr || rulingOpen_) return;
    // The message comes up on each press in round "0", but up to question 5 the press then goes on
    // as usual; from question 6 on it ends here. Blanks around the round's name do not matter.
    if (features_.roundZeroCheck && Trimmed(gModel->GetRound()) == "0") {
        ShowLargeMessage("RallyHall!", "Round 0 can not be used!",
                         wxTheColourDatabase->Find("BLUE"));
        if (gModel->GetCurrentQuestion() > kLastQuestionOfRoundZero) return;
    }
    if (gModel->IsJumpArmed()) {
        // Nobody jumped: five seconds, then the question closes as "No Jump".
        clock_.StartHold();
        noJumpButton_->SetLabel(kHoldCaption);
        nextJumpButton_->SetFocus();
        return;
    }
    // Only a successful arming stops the clock and gives the button its waiting look. On failure
    // the user hears a beep, the seats are disarmed again, and the button keeps the look it had.
    if (gController->ArmSeats(true)) {
        clock_.Stop();
        if (features_.questionRecording) {
            duties_.StartRecordingCountdown();
            // Stopped before the new start, so a recording still running from an earlier question
            // is ended first.
            gController->StopQuestionRecording();
            gController->StartQuestionRecording(kLongestRecordingMs);
        }
        nextJumpButton_->SetBackgroundColour(wxColour(kWaitingRed, kWaitingGreen, kWaitingBlue));
        nextJumpButton_->SetLabel(kWaitingCaption);
        if (features_.questionRecording) gController->SetSeatSlowScan(false);
    } else {
        Beep(kBeepSound, false);
        gController->ArmSeats(false);
    }
}

// Rules on a jump by mouse instead of by seat hardware, through the same AdjudicateJump. The
// button ids must run team by team from kSeatButtonId: with 5 seats a team, the button 7 places
// after the first is team 7 / 5 = 1, seat 7 % 5 = 2, both counted from 0.
void NazareneView::OnSeatButton(wxCommandEvent& event) {
    if (gModel == nullptr || gController == nullptr || rulingOpen_) return;
    gController->ArmSeats(false);
    const int seats = SeatCount();
    const int k = event.GetId() - kSeatButtonId;
    const int team = k / seats;
    const int seat = k % seats;
    // Earlier marks are wiped first, so the pressed seat is the only one marked as jumped when the
    // ruling dialog is built.
    gModel->ClearJumped();
    gModel->SetJumped(team, seat, 1);
    AdjudicateJump(team, seat);
    nextJumpButton_->SetFocus();
}

// Runs a toss-up ruling from the jump to the restored button: start the answer clock, ask the
// quizmaster, pass the rulings to the controller, disarm the seats. A second jump that comes in
// during a ruling is logged and dropped, not queued.
void NazareneView::AdjudicateJump(int team, int seat) {
    if (rulingOpen_) {
        LogWarning("Jump of %d %d while a ruling is open: not ruled", team, seat);
        return;
    }
    // The first call after the flag was set only restores the button and shows no dialog.
    // AdjudicateTieJump uses the same flag, so whichever of the two comes first uses it up for
    // both.
    if (firstAdjudication_) {
        ShowNextJump();
        firstAdjudication_ = false;
        return;
    }
    if (gModel == nullptr || gController == nullptr) return;
    // Started before the dialog, so the answer time is already running while the dialog is put
    // together and shown.
    clock_.StartAnswer(gModel->GetClockDelay());
    if (!features_.beepWithJumpDialog) Beep(kBeepSound, false);

    int width = 0;
    int height = 0;
    GetClientSize(&width, &height);
    // The rulings are copied out because the dialog is gone at the end of the block, and the
    // controller should hear of them only after the ruling is marked closed.
    std::vector<JumpRulingRows::Result> results;
    int answer = wxID_CANCEL;
    {
        RulingScope open(rulingOpen_);
        JumpDialog dialog(false, this, wxID_ANY, "RallyHall What a Jump!", wxDefaultPosition,
                          wxSize(width, height), wxBORDER_DOUBLE);
        PlaceRulingDialog(dialog, 7);
        if (features_.beepWithJumpDialog) Beep(kBeepSound, true);
        answer = dialog.ShowModal();
        // The position GetNextResult keeps between calls; it has to start at 0, and the loop ends
        // when the call returns false.
        int iterator = 0;
        JumpRulingRows::Result result;
        while (dialog.GetNextResult(iterator, result.team, result.seat, result.correct)) {
            results.push_back(result);
        }
    }
    // A cancel judges nothing and does not finish the toss-up; it only stops the clock. With any
    // other answer all rows are judged before FinishTossUp is called, and a dialog without results
    // still finishes the toss-up.
    if (answer == wxID_CANCEL) {
        clock_.Stop();
    } else {
        for (const JumpRulingRows::Result& result : results) {
            gController->JudgeTossUp(result.team, result.seat, false, result.correct);
        }
        clock_.Stop();
        gController->FinishTossUp();
        gController->ArmSeats(false);
    }
    RestoreNextJump();
}

// Shows the jump dialog for a tie but reads no rows from it, so nothing is judged here; the answer
// only decides whether the seats are disarmed. For that reason it works without a model.
void NazareneView::AdjudicateTieJump() {
    if (rulingOpen_) return;
    if (firstAdjudication_) {
        ShowNextJump();
        firstAdjudication_ = false;
        return;
    }
    clock_.Set(300, kTieJumpDelay);
    // Drops a no-jump hold that may still be running, which would otherwise go on beside the tie
    // clock.
    clock_.ClearHold();
    Beep(kBeepSound, false);
    int width = 0;
    int height = 0;
    GetClientSize(&width, &height);
    int answer = wxID_CANCEL;
    {
        RulingScope open(rulingOpen_);
        JumpDialog dialog(false, this, wxID_ANY, "RallyHall: Tie Jump!", wxDefaultPosition,
                          wxSize(width, height), wxCAPTION | wxBORDER_DOUBLE);
        PlaceRulingDialog(dialog, 6);
        // Flashes the dialog before it turns modal: five rounds of 75 and 50 ms, a little over 0.6
        // seconds in all.
        for (int flash = 0; flash < 5; ++flash) {
            dialog.Show();
            GetRoomPlatform().Pause(75);
            dialog.Hide();
            GetRoomPlatform().Pause(50);
        }
        answer = dialog.ShowModal();
    }
    clock_.Stop();
    if (answer != wxID_CANCEL && gController != nullptr) gController->ArmSeats(false);
    RestoreNextJump();
}

void NazareneView::AdjudicateBonus() {
    if (gModel == nullptr || gController == nullptr) return;
    // Tested before the open-ruling check, so an overtime bonus is passed over without a log line.
    if (features_.noOvertimeBonus && gModel->GetCurrentQuestion() > kLastRegularQuestion) return;
    if (rulingOpen_) {
        LogWarning("Bonus while a ruling is open: not ruled");
        return;
    }
    int width = 0;
    int height = 0;
    GetClientSize(&width, &height);
    std::vector<JumpRulingRows::Result> results;
    {
        RulingScope open(rulingOpen_);
        JumpDialog dialog(true, this, wxID_ANY, "Bonus!", wxDefaultPosition, wxSize(width, height),
                          wxCAPTION | wxBORDER_DOUBLE);
        PlaceRulingDialog(dialog, 6);
        // Unlike in AdjudicateJump, the clock starts only when the dialog is built and placed, so
        // the bonus time is not spent on setting it up.
        clock_.StartAnswer(gModel->GetBonusClockDelay());
        dialog.ShowModal();
        int iterator = 0;
        JumpRulingRows::Result result;
        while (dialog.GetNextResult(iterator, result.team, result.seat, result.correct)) {
            results.push_back(result);
        }
    }
    for (const JumpRulingRows::Result& result : results) {
        gController->JudgeBonus(result.team, result.seat, false, result.correct);
    }
    // Called after the rows are judged, however the dialog was closed and even if it gave no
    // results.
    gController->AfterBonus();
    clock_.Stop();
    gController->ArmSeats(false);
    RestoreNextJump();
}

void NazareneView::OnNoJumpButton(wxCommandEvent& event) { HoldForNoJump(event); }

void NazareneView::OnResetTimerButton(wxCommandEvent& event) { ResetTimer(event); }

// ---- challenge, appeal and foul ----

void NazareneView::OnChallengeAppealFoul(wxCommandEvent&) {
    ChallengeAppealFoulDialog::RunChain(ChallengeChain::kChoose, "RallyHall Challenge/Appeal/Foul");
    nextJumpButton_->SetFocus();
}

namespace {

// The new-captain dialog's "Challenge/Appeal/Foul" button.
void OpenChallengeChain(wxWindow* /*parent*/) {
    ChallengeAppealFoulDialog::RunChain(ChallengeChain::kChoose, "RallyHall Challenge/Appeal/Foul");
}

}  // namespace

void NazareneView::InstallMatchActions() {
    // A plain function pointer holds nothing of this window, so it stays valid after the window is
    // gone.
    NewCaptainDialog::SetChallengeOpener(&OpenChallengeChain);
}

// ---- the other dialogs ----

void NazareneView::OnLineUps(wxCommandEvent&) {
    if (gController == nullptr || gModel == nullptr) return;
    if (features_.questionRecording) gController->StopQuestionRecording();
    // The name list comes off the window's thread, so an unreachable server never holds up
    // the room; the import is the controller's, here.
    bool downloaded = true;
    // Without a server there is nothing to fetch and downloaded stays true, so FinishCheckIn runs
    // in either case and gets false only for a failed download.
    if (gController->IsUseServer()) {
        // Copied into locals and captured by value, so the background work reads neither the model
        // nor this window.
        const std::string server = gModel->GetIpName();
        const std::string dataFolder = GetDataFolder();
        // Lives to the end of this block, so the notice is gone before the line-up dialog opens.
        wxBusyInfo busy("Check in with Server", this);
        downloaded = RunWhileWindowsWait(
            [server, dataFolder] { return DownloadNameListFile(server, dataFolder, false); });
    }
    gController->FinishCheckIn(downloaded);
    LineupDialog dialog(this, wxID_ANY, "RallyHall Line Ups", wxDefaultPosition, wxSize(400, 400),
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    if (dialog.ShowModal() == wxID_OK) {
        // Calls the size handler directly with the present size, so the layout is redone although
        // the window itself has not been resized.
        wxSizeEvent size(GetSize());
        OnSize(size);
    }
    RefreshAll();
    nextJumpButton_->SetFocus();
}

// The dialog has a block of its own, so it is destroyed before the focus moves to the Next Jump
// button. The timeout and score sheet handlers do the same.
void NazareneView::OnSubstitution(wxCommandEvent&) {
    if (gModel == nullptr || gController == nullptr) return;
    {
        SubstitutionDialog dialog(this, wxID_ANY, "RallyHall Substitution", wxDefaultPosition,
                                  wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
        dialog.ShowModal();
    }
    nextJumpButton_->SetFocus();
}

void NazareneView::OnTimeOut(wxCommandEvent&) {
    if (gModel == nullptr || gController == nullptr) return;
    {
        TimeOutDialog dialog(this, wxID_ANY, "RallyHall Timeout", wxDefaultPosition, wxDefaultSize,
                             wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
        dialog.ShowModal();
    }
    nextJumpButton_->SetFocus();
}

void NazareneView::OnScoreSheet(wxCommandEvent&) {
    if (gModel == nullptr || gController == nullptr) return;
    {
        ScoreSheetDialog dialog(this, wxID_ANY, "RallyHall Score Sheets", wxDefaultPosition,
                                GetClientSize(),
                                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
        if (dialog.ShowModal() == wxID_OK) {
            wxSizeEvent size(GetSize());
            OnSize(size);
        }
    }
    nextJumpButton_->SetFocus();
}

void NazareneView::OnSendMessage(wxCommandEvent&) {
    if (!features_.infoAndMsg || gModel == nullptr || gController == nullptr) return;
    // Made on the first press and kept for the window's life.
    if (chatDialog_ == nullptr) {
        // No delete is needed: the window is its parent, and the toolkit destroys children along
        // with it.
        chatDialog_ = new HelpMsgDialog(this, wxID_ANY, "RallyHall Send Message", wxDefaultPosition,
                                        wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    }
    // Polling is on only while the dialog is up, since Tick calls PollChat for as long as the
    // dialog object exists.
    chatDialog_->SetPolling(true);
    chatDialog_->ShowModal();
    chatDialog_->SetPolling(false);
    nextJumpButton_->SetFocus();
}

// ---- setup, quit and the rest ----

void NazareneView::OnSetupExit(wxCommandEvent&) {
    // One question with two uses: Yes opens the setup, while No leads to the separate exit
    // question in AskQuit.
    const int setup = NotifyUser("Do you really want to change the setup?\nSelect \"No\" to exit.",
                                 "Quit?", wxYES_NO | wxYES_DEFAULT | wxCENTRE, wxYES);
    if (setup == wxYES) {
        {
            SetupDialog dialog("", this, wxID_ANY, "RallyHall Properties");
            dialog.ShowModal();
        }
        if (features_.seatEnablesAfterSetup && gController != nullptr) {
            gController->UpdateSeatEnables();
        }
        // Done after any setup, whatever its dialog returned, and independently of the seat
        // enables feature above.
        if (gSeatInterface != nullptr) gSeatInterface->Calibrate();
    } else if (setup == wxNO) {
        AskQuit();
    }
    // Escape closes the box as a cancel: no setup and no exit question either.

    // The quiz may have ended the program and closed this window.
    if (gMainView == this) nextJumpButton_->SetFocus();
}

// The default is No, so a stray Enter does not end the program. The actual ending is left to the
// controller; without one, a Yes does nothing.
void NazareneView::AskQuit() {
    const int answer = NotifyUser("Do you really want to exit?", "Quit?",
                                  wxYES_NO | wxNO_DEFAULT | wxCENTRE, wxNO);
    if (answer == wxYES && gController != nullptr) gController->Quit(-1);
}

void NazareneView::OnClose(wxCloseEvent& event) {
    if (!event.CanVeto()) {
        // The program is ending anyway.
        event.Skip();
        return;
    }
    // The close is refused before the question is asked, so this event never destroys the window;
    // if the user agrees, the controller's Quit takes over.
    event.Veto();
    AskQuit();
}

void NazareneView::OnChar(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    // Only the printable codes 32 to 126 are logged as characters: 65 shows as "A", while 13 shows
    // as "?".
    LogInfo("Key board event %d %c", code, code > 31 && code < 127 ? static_cast<char>(code) : '?');
    if (code == WXK_ESCAPE) {
        // The Escape key is not skipped, so it stops here and no other control acts on it.
        AskQuit();
        return;
    }
    // Every other key goes on to the accelerators and the focused control.
    event.Skip();
}

void NazareneView::OnKnockItOff(wxCommandEvent&) {
    RoomPlatform& platform = GetRoomPlatform();
    // The turkey sound needs both the feature and its file; if either is missing, the knock sound
    // is played.
    const bool turkey = features_.turkeySound && platform.FileExists(kTurkeySound);
    platform.PlaySound(turkey ? kTurkeySound : kKnockSound, false);
    platform.Pause(kKnockPauseMs);
    nextJumpButton_->SetFocus();
}

void NazareneView::OnInfo(wxCommandEvent&) {
    if (!features_.infoAndMsg || gModel == nullptr) return;
    GetRoomPlatform().OpenBrowser("http://" + gModel->GetIpName());
    nextJumpButton_->SetFocus();
}

void NazareneView::ShowHardwareEvent(const HardwareReport& report) {
    // Status 1 means disconnected; any other value is reported as connected.
    const char* text = report.GetStatus() == 1 ? "USB Kivo Disconnected" : "USB Kivo Connected";
    ShowLargeMessage(std::string(wxGetTranslation("Hardware Event!").utf8_str()), text,
                     wxTheColourDatabase->Find("ORANGE"));
}
