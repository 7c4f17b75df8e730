/*
 * Drives the time-out dialog and checks both of its outputs: the events it records in the model
 * and the calls it makes on the room's clock. A pick starts the clock at once, but the time-out is
 * recorded on OK, so the tests look at the two separately. The dialog reaches the controller and
 * the room window through the globals gController and gRoomView, which the fixture sets and
 * clears. Further tests open the substitution and score sheet dialogs from it and step the room
 * clock.
 */
#include "dialogs/timeoutdialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/tglbtn.h>

#include <string>
#include <vector>

#include "controller/nazarenecontroller.h"
#include "dialogs/roomtestsupport.h"
#include "dialogs/scoresheetdialog.h"
#include "dialogs/substitutiondialog.h"
#include "model/roomview.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/screenshot.h"
#include "utils/buttonaccelerators.h"
#include "utils/wxtext.h"

namespace {

using roomtest::Click;
using roomtest::ModalRecorder;
using roomtest::SeatEventsFrom;
using Strings = std::vector<std::string>;

constexpr char kTitle[] = "RallyHall Timeout";
// A recorder notes a message box as its title, a colon and its text, so both are checked by this
// one string.
constexpr char kRefused[] = "Timeout: No Timeouts (too many timeouts or after question 18).";

// The room window's clock as the dialog drives it.
class ClockView : public RoomView {
  public:
    // Calls are kept as text in the order they come, so that a test can compare a whole sequence.
    // SetTimer also moves countdown_, whereas CycleTimerLength is just noted.
    void SetTimer(int countdown, int delay) override {
        calls.push_back("SetTimer " + std::to_string(countdown) + " " + std::to_string(delay));
        countdown_ = countdown;
    }
    void CycleTimerLength(int) override { calls.push_back("CycleTimerLength"); }
    int GetTimerCountdown() override { return countdown_; }

    Strings calls;
    int countdown_ = -2;
};

// Three teams at question 5 of a Tournament match; the room window is a ClockView.
class TimeOutDialogTest : public testing::Test {
  protected:
    // Both globals point to the fixture's own objects before a dialog is made. The rosters are
    // entered at question 1, and question 5 is early enough for time-outs to be allowed.
    void SetUp() override {
        gController = &controller_;
        gRoomView = &view_;
        model_.SetCurrentQuestion(1);
        roomtest::NameTeam(model_, 0, "Eagles", {"Ann", "Bo", "Cy", "Di", "Ed"});
        roomtest::NameTeam(model_, 1, "Hawks", {"Hal", "Ivy", "Jo", "Kit", ""});
        roomtest::NameTeam(model_, 2, "Owls", {"Oz", "Pia", "Quin", "", ""});
        controller_.RescoreAndShow(0);
        model_.SetCurrentQuestion(5);
        parent_ = new wxFrame(nullptr, wxID_ANY, "room");
    }
    // The frame goes first, while the globals are still set; then they are cleared, as the view
    // and the controller die with the fixture.
    void TearDown() override {
        parent_->Destroy();
        gRoomView = nullptr;
        gController = nullptr;
    }

    // The toggles' states in team order, so that one comparison also shows that no second team is
    // down.
    std::vector<bool> Picked(TimeOutDialog& dialog) {
        std::vector<bool> picked;
        for (int team = 0; team < 3; ++team)
            picked.push_back(dialog.GetTeamToggle(team)->GetValue());
        return picked;
    }

    testenv::ScopedConfig settings_{"[RallyHall]\n"};
    testenv::ScopedDatabase database_;
    roomtest::RoomModel model_;
    NazareneController controller_;
    ClockView view_;
    wxFrame* parent_ = nullptr;
};

TEST_F(TimeOutDialogTest, PickingATeamRunsTheTimeOutClock) {
    TimeOutDialog dialog(parent_, wxID_ANY, kTitle);
    EXPECT_EQ(kTitle, FromWx(dialog.GetTitle()));
    EXPECT_EQ("2 - Hawks", FromWx(dialog.GetTeamToggle(1)->GetLabel()));
    EXPECT_NE("", testenv::SaveScreenshot(&dialog, "timeoutdialog"));

    Click(&dialog, TimeOutDialog::kTeamToggleId + 1);
    EXPECT_EQ((std::vector<bool>{false, true, false}), Picked(dialog));
    // A pick starts the clock at 600; the call that stops it, seen further down, is "SetTimer -1
    // 0".
    EXPECT_EQ((Strings{"CycleTimerLength", "SetTimer 600 -1"}), view_.calls);
    // Another team takes over; picking it again switches the clock off.
    view_.calls.clear();
    // The change from the Hawks to the Owls starts the clock anew without a stop in between, so
    // the list below has one start and, from the second click, one stop.
    Click(&dialog, TimeOutDialog::kTeamToggleId + 2);
    EXPECT_EQ((std::vector<bool>{false, false, true}), Picked(dialog));
    Click(&dialog, TimeOutDialog::kTeamToggleId + 2);
    EXPECT_EQ((std::vector<bool>{false, false, false}), Picked(dialog));
    EXPECT_EQ((Strings{"CycleTimerLength", "SetTimer 600 -1", "SetTimer -1 0"}), view_.calls);
}

// An "&" in a team's name is shown, not taken for a mnemonic mark.
TEST_F(TimeOutDialogTest, TeamNamesShowAsTheyAre) {
    model_.SetTeamName(1, "Saints & Sinners");
    TimeOutDialog dialog(parent_, wxID_ANY, kTitle);
    EXPECT_EQ("2 - Saints & Sinners", FromWx(dialog.GetTeamToggle(1)->GetLabelText()));
    EXPECT_NE("", testenv::SaveScreenshot(&dialog, "timeoutdialog_ampersand"));
}

TEST_F(TimeOutDialogTest, KeysPickTeamsAsClicksDo) {
    const struct {
        int key;
        std::vector<bool> picked;
    } cases[] = {
        {'1', {true, false, false}},
        {'2', {false, true, false}},
        {'3', {false, false, true}},
    };
    for (const auto& c : cases) {
        TimeOutDialog dialog(parent_, wxID_ANY, kTitle);
        // The keys have toggle ids of their own, apart from the ones that are clicked. Key '3'
        // gives the offset '3' - '1' = 2, the third team.
        ClickButtonById(&dialog, TimeOutDialog::kTeamKeyToggleId + (c.key - '1'));
        EXPECT_EQ(c.picked, Picked(dialog)) << static_cast<char>(c.key);
        // The same key again sets the team up.
        ClickButtonById(&dialog, TimeOutDialog::kTeamKeyToggleId + (c.key - '1'));
        EXPECT_EQ((std::vector<bool>{false, false, false}), Picked(dialog));
    }
}

TEST_F(TimeOutDialogTest, OkRecordsOneTimeOutAndTheLimitHolds) {
    const int before = model_.GetEventCount();
    TimeOutDialog dialog(parent_, wxID_ANY, kTitle);
    // Queued before ShowModal, which blocks: the pick and the OK then run inside the modal loop,
    // where OK can end it.
    wxTheApp->CallAfter([&] {
        Click(&dialog, TimeOutDialog::kTeamToggleId + 1);
        Click(&dialog, wxID_OK);
    });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    // The event names team 1, the Hawks, and has -1 where a seat would stand, as a time-out
    // belongs to a team.
    EXPECT_EQ(Strings{"TO 1 -1"}, SeatEventsFrom(before));
    EXPECT_EQ(1, model_.GetTeamTimeOuts(1));
    EXPECT_EQ("SetTimer -1 0", view_.calls.back());

    // With three teams, one time-out each: the Hawks are refused, the Owls are not.
    TimeOutDialog again(parent_, wxID_ANY, kTitle);
    ModalRecorder boxes;
    Click(&again, TimeOutDialog::kTeamToggleId + 1);
    EXPECT_EQ(Strings{kRefused}, boxes.seen);
    EXPECT_EQ((std::vector<bool>{false, false, false}), Picked(again));
    Click(&again, TimeOutDialog::kTeamToggleId + 2);
    EXPECT_EQ((std::vector<bool>{false, false, true}), Picked(again));
    // The list still holds the one refusal, so picking the Owls opened no box.
    EXPECT_EQ(Strings{kRefused}, boxes.seen);
}

TEST_F(TimeOutDialogTest, AfterQuestion18NoTimeOutIsRecorded) {
    model_.SetCurrentQuestion(19);
    const int before = model_.GetEventCount();
    TimeOutDialog dialog(parent_, wxID_ANY, kTitle);
    // A team picked earlier does not keep the clock running when the next pick is refused.
    model_.SetCurrentQuestion(18);
    Click(&dialog, TimeOutDialog::kTeamToggleId + 2);
    model_.SetCurrentQuestion(19);
    view_.calls.clear();
    {
        ModalRecorder boxes;
        Click(&dialog, TimeOutDialog::kTeamToggleId + 1);
        EXPECT_EQ(Strings{kRefused}, boxes.seen);
    }
    EXPECT_EQ((std::vector<bool>{false, false, false}), Picked(dialog));
    // The refused pick lifts the Owls' toggle and stops the clock, without starting it for the
    // Hawks.
    EXPECT_EQ(Strings{"SetTimer -1 0"}, view_.calls);
    wxTheApp->CallAfter([&] { Click(&dialog, wxID_OK); });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    EXPECT_TRUE(SeatEventsFrom(before).empty());
}

TEST_F(TimeOutDialogTest, CancelRecordsNothingAndStopsTheClock) {
    const int before = model_.GetEventCount();
    TimeOutDialog dialog(parent_, wxID_ANY, kTitle);
    wxTheApp->CallAfter([&] {
        // A team is picked first, so that there is a running clock to stop and a choice for Cancel
        // to discard.
        Click(&dialog, TimeOutDialog::kTeamToggleId);
        ClickButtonById(&dialog, wxID_CANCEL);  // key n
    });
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    EXPECT_TRUE(SeatEventsFrom(before).empty());
    EXPECT_EQ("SetTimer -1 0", view_.calls.back());
}

TEST_F(TimeOutDialogTest, SubstitutionOpensFromTheOptions) {
    TimeOutDialog dialog(parent_, wxID_ANY, kTitle);
    std::vector<std::string> seats;
    // The callback receives each dialog as it opens. The label is copied there, while the dialog
    // surely exists, and compared after the key has been handled.
    ModalRecorder dialogs([&](wxDialog* opened) {
        if (auto* substitution = dynamic_cast<SubstitutionDialog*>(opened)) {
            seats.push_back(FromWx(substitution->GetQuizzerToggle(1)->GetLabel()));
        }
    });
    ClickButtonById(&dialog, TimeOutDialog::kSubstitutionId);  // key s
    EXPECT_EQ(Strings{"dialog RallyHall Substitution"}, dialogs.seen);
    EXPECT_EQ(Strings{"b - Bo"}, seats);
}

TEST_F(TimeOutDialogTest, TimerStepsTheRoomClockThroughItsLengths) {
    struct Case {
        int countdown, next;
    };
    // The next length is the first of 150, 300, 450 and 600 that lies more than 20 above the
    // countdown, or -1 if there is none. So 129 goes to 150, which is 21 away, while 130 is just
    // 20 away and goes on to 300.
    const Case cases[] = {{-2, 150},  {0, 150},   {129, 150}, {130, 300}, {279, 300}, {280, 450},
                          {429, 450}, {430, 600}, {579, 600}, {580, -1},  {600, -1}};
    TimeOutDialog dialog(parent_, wxID_ANY, kTitle);
    for (const Case& c : cases) {
        view_.calls.clear();
        // Set directly, so that a case does not depend on the countdown that the SetTimer call of
        // the case before left behind.
        view_.countdown_ = c.countdown;
        ClickButtonById(&dialog, TimeOutDialog::kTimerId);  // key t
        EXPECT_EQ(Strings{"SetTimer " + std::to_string(c.next) + " 0"}, view_.calls)
            << "from " << c.countdown;
    }
}

TEST_F(TimeOutDialogTest, ScoreSheetOpensFromTheOptions) {
    TimeOutDialog dialog(parent_, wxID_ANY, kTitle);
    wxWindow* sheetParent = nullptr;
    long style = 0;
    ModalRecorder dialogs([&](wxDialog* opened) {
        if (dynamic_cast<ScoreSheetDialog*>(opened) != nullptr) {
            sheetParent = opened->GetParent();
            style = opened->GetWindowStyleFlag();
        }
    });
    ClickButtonById(&dialog, TimeOutDialog::kScoreSheetId);  // key c
    EXPECT_EQ(Strings{"dialog RallyHall Score Sheets"}, dialogs.seen);
    // The sheet belongs to the time-out dialog and not to the room window, which keeps it above
    // the dialog that opened it.
    EXPECT_EQ(&dialog, sheetParent);
    EXPECT_TRUE(style & wxRESIZE_BORDER);
}

}  // namespace
