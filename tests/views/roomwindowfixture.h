#pragma once

// The fixture of the quiz-room window's action tests, for either rule set: a room at the
// default set-up with three named teams of five (question 1), a seat interface whose pads the
// test presses, the rule set's controller and window, and a platform whose clock the test
// moves. The window's own timer is stopped; the test ticks it. Also the answers that the
// scripted matches give the ruling and challenge dialogs.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

#include "controller/genericcontroller.h"
#include "dialogs/challengeappealfouldialog.h"
#include "dialogs/genericmsgdialog.h"
#include "dialogs/jumpdialog.h"
#include "dialogs/roomtestsupport.h"
#include "interfaces/seatinterface.h"
#include "model/genericmodel.h"
#include "support/scoreevent.h"
#include "testlib/modalanswer.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "utils/buttonaccelerators.h"
#include "views/genericview.h"
#include "views/roomwindowtestsupport.h"

namespace roomtest {

// A seat interface without hardware whose pads the test presses: each press is posted to the
// quiz-room window as a scan thread posts it.
class PressedPads : public SeatInterface {
  public:
    void Press(int seatSet, int seat) {
        PostLineChange(seatSet * kSeatsPerSet + seat + 1, true, MilliTime());
    }
    int Calibrate() override {
        ++calibrations;
        return SeatInterface::Calibrate();
    }
    int calibrations = 0;
    // The pad stays pressed, so arming is refused.
    void HoldDown(int seatSet, int seat) { lineMask = 1u << (seatSet * kSeatsPerSet + seat); }
};

// Puts the pads in the room model's place; the model deletes them.
struct PadsInstaller {
    PadsInstaller() {
        delete gSeatInterface;
        gSeatInterface = pads = new PressedPads();
    }
    PressedPads* pads;
};

// Answers a challenge, appeal or foul dialog by pressing its controls in turn.
inline testenv::AnswerModal<ChallengeAppealFoulDialog> Presses(std::vector<int> ids) {
    return testenv::AnswerModal<ChallengeAppealFoulDialog>([=](ChallengeAppealFoulDialog* dialog) {
        for (int id : ids) ClickButtonById(dialog, id);
        return dialog->GetReturnCode();
    });
}

// Answers a jump or bonus dialog with its keys (c, e) and OK.
inline testenv::AnswerModal<JumpDialog> Rules(std::vector<int> keys) {
    return testenv::AnswerModal<JumpDialog>([=](JumpDialog* dialog) {
        for (int id : keys) ClickButtonById(dialog, id);
        return wxID_OK;
    });
}

template <class Controller, class View>
class RoomWindowTest : public testing::Test {
  protected:
    struct ViewDeleter {
        void operator()(GenericView* view) const { delete view; }
    };

    void SetUp() override {
        gController = controller_.get();
        LineUp();
        view_.reset(new View("RallyHall", wxPoint(10, 10), wxSize(600, 400)));
        gMainView = view_.get();
        view_->GetTickTimer()->Stop();
        view_->SetClientSize(1000, 700);
        view_->Show();
        wxSizeEvent size(view_->GetSize());
        view_->OnSize(size);
        first_ = gModel->GetEventCount();
    }
    void TearDown() override {
        view_.reset();
        gMainView = nullptr;
        gController = nullptr;
    }

    // Three teams of five, recorded as a line-up is: "TN", "QN", captain seat 0, co-captain 1.
    static void LineUp() {
        roomtest::LineUpThreeTeams(*gModel);
        gController->RescoreAndShow(0);
        gController->UpdateSeatEnables();
    }
    // Moves the clock on and lets the window tick once.
    void Advance(int ms) {
        platform_.now += ms;
        view_->Tick();
    }
    // Ticks every 100 ms for that long.
    void Run(int ms) {
        for (int i = 0; i < ms / 100; ++i) Advance(100);
    }
    // A pad pressed at the seat set's seat: the pads post it, the window hands it on.
    void Press(int seatSet, int seat) {
        pads_.pads->Press(seatSet, seat);
        wxTheApp->ProcessPendingEvents();
    }
    void Click(int id) { ClickButtonById(view_.get(), id); }
    // Next Jump twice, and the five-second hold runs out: the question closes as "No Jump".
    void NobodyJumps() {
        Click(View::kNextJumpId);
        Click(View::kNextJumpId);
        Advance(0);
        Run(5400);
    }
    // The opening of the scripted matches. Question 1: Ann of the Eagles, correct. Question 2:
    // Gus of the Lions errs; the bonus goes to seat 1 of the others: Bo right, Lu wrong.
    void FirstTwoQuestions() {
        Click(View::kNextJumpId);
        wxTEST_DIALOG(Press(0, 0), Rules({JumpDialog::kGoodId}));
        Click(View::kNextJumpId);
        wxTEST_DIALOG(Press(1, 1), Rules({JumpDialog::kBadId}),
                      Rules({JumpDialog::kGoodId, JumpDialog::kBadId}));
    }
    // A foul recorded in the challenge dialog for the team's first quizzer.
    void Foul(int team) {
        wxTEST_DIALOG(Click(View::kChallengeId), Presses({ChallengeAppealFoulDialog::kFoulId}),
                      Presses({ChallengeAppealFoulDialog::kTeamToggleId + team,
                               ChallengeAppealFoulDialog::kQuizzerToggleId, wxID_OK}));
    }
    // The same foul when it fouls the quizzer out: the text of the large message that follows.
    std::string FoulOut(int team) {
        std::string box;
        wxTEST_DIALOG(Click(View::kChallengeId), Presses({ChallengeAppealFoulDialog::kFoulId}),
                      Presses({ChallengeAppealFoulDialog::kTeamToggleId + team,
                               ChallengeAppealFoulDialog::kQuizzerToggleId, wxID_OK}),
                      testenv::AnswerModal<GenericMsgDialog>([&](GenericMsgDialog* dialog) {
                          box = std::string(dialog->GetMessageLabel()->GetLabel().utf8_str());
                          return wxID_OK;
                      }));
        return box;
    }
    wxString Label(int id) { return view_->FindWindow(id)->GetLabel(); }
    // Spends the first ruling request after start-up, which only resets Next Jump.
    void SpendFirstAdjudication() {
        view_->AdjudicateJump(0, 0);
        ASSERT_TRUE(QuestionEvents(first_).empty());
    }

    testenv::ScopedConfig settings_{"[RallyHall]\n"};
    testenv::ScopedDatabase database_;
    RecordingPlatform platform_;
    RoomModel model_;
    PadsInstaller pads_;
    std::unique_ptr<Controller> controller_ = std::make_unique<Controller>();
    std::unique_ptr<View, ViewDeleter> view_;
    int first_ = 0;
};

}  // namespace roomtest
