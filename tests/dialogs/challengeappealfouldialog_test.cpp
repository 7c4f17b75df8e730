/*
 * Drives the chain of dialogs behind challenges, appeals and fouls and checks the events it
 * records. RunChain opens the dialogs one after another, and wxTEST_DIALOG meets them with its
 * answers in the order listed; an answer presses controls and hands back the dialog's return code.
 * The fixture first plays question 1 with an error, so that rulings have something to act on.
 * Tests note the event count beforehand and compare only what was recorded from there on.
 */
#include "dialogs/challengeappealfouldialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/statbox.h>
#include <wx/tglbtn.h>

#include <string>
#include <vector>

#include "controller/nazarenecontroller.h"
#include "dialogs/genericmsgdialog.h"
#include "dialogs/playdialog.h"
#include "dialogs/roomtestsupport.h"
#include "support/scoreevent.h"
#include "testlib/modalanswer.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/screenshot.h"
#include "testlib/testfiles.h"
#include "utils/buttonaccelerators.h"
#include "views/roomwindowtestsupport.h"

namespace {

using Dialog = ChallengeAppealFoulDialog;
using Events = std::vector<std::string>;
using testenv::AnswerModal;

// Each string gives question, event, team and quizzer, with indexes from 0: "2 F- 2 2" is a foul
// on question 2 by the third quizzer of the third team.
Events EventsFrom(int from) { return roomtest::QuestionEvents(from, false); }

// A key of the choose mode, as the accelerator table delivers it.
void Key(wxWindow* window, int id) {
    wxCommandEvent key(wxEVT_MENU, id);
    // The handler runs before this call returns, so a caller can read the dialog's return code
    // right after Key.
    window->ProcessWindowEvent(key);
}

// An answer that presses the controls with these ids in turn and returns what the dialog
// ended with; it also notes the dialog's title.
AnswerModal<Dialog> Presses(std::vector<int> ids, std::vector<std::string>* titles,
                            const char* screenshot = nullptr) {
    // The ids and both pointers are copied, as the lambda runs long after this function has
    // returned. The vector behind titles must therefore outlive the dialog chain.
    return AnswerModal<Dialog>([=](Dialog* dialog) {
        titles->push_back(std::string(dialog->GetTitle().utf8_str()));
        for (int id : ids) ClickButtonById(dialog, id);
        if (screenshot != nullptr) {
            std::string picture = testenv::SaveScreenshot(dialog, screenshot);
            EXPECT_TRUE(testenv::FileExists(picture)) << picture;
        }
        return dialog->GetReturnCode();
    });
}

// Eagles, Lions, Bears of five; Gus of the Lions erred on question 1; question 2.
class ChallengeAppealFoulDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        // The global has to point at this controller before a test opens a dialog, and the teams
        // must be lined up before the first rescore.
        gController = &controller_;
        roomtest::LineUpThreeTeams(model_, "");
        controller_.RescoreAndShow(0);
        // Taken after the line-up but before the toss-up, so a list from first_ starts with Gus's
        // error, "1 TE 1 1", unless a ruling has removed it.
        first_ = model_.GetEventCount();
        controller_.JudgeTossUp(1, 1, false, false);
        // Moves the match on to question 2. Fouls are then recorded on question 2, but rulings on
        // question 1.
        controller_.FinishTossUp();
        ASSERT_EQ(2, model_.GetCurrentQuestion());
    }
    // The controller is destroyed with the fixture, so the global must not keep its address.
    void TearDown() override { gController = nullptr; }

    // Members are built in this order and destroyed in reverse, so the settings and the database
    // exist before the model and the controller and outlast them.
    testenv::ScopedConfig settings_{"[RallyHall]\n"};
    testenv::ScopedDatabase database_;
    roomtest::RoomModel model_;
    NazareneController controller_;
    int first_ = 0;
};

TEST_F(ChallengeAppealFoulDialogTest, FoulOfAChosenQuizzer) {
    std::vector<std::string> titles;
    int answer = 0;
    wxTEST_DIALOG(
        answer = Dialog::RunChain(ChallengeChain::kChoose, "RallyHall Challenge/Appeal/Foul"),
        Presses({Dialog::kFoulId}, &titles), AnswerModal<Dialog>([&](Dialog* foul) {
            titles.push_back(std::string(foul->GetTitle().utf8_str()));
            EXPECT_EQ(ChallengeChain::kFoul, foul->GetMode());
            EXPECT_TRUE(foul->GetTeamToggle(0)->GetValue());
            EXPECT_EQ("Ann", foul->GetQuizzerToggle(0)->GetLabel());
            EXPECT_EQ("Coach", foul->GetQuizzerToggle(5)->GetLabel());
            EXPECT_EQ("Team", foul->GetQuizzerToggle(6)->GetLabel());
            // The quizzer is picked before the team on purpose: index 2 must survive the change
            // from team 0 to team 2, so the foul goes to Mo and is recorded as "2 F- 2 2".
            ClickButtonById(foul, Dialog::kQuizzerToggleId + 2);
            ClickButtonById(foul, Dialog::kTeamToggleId + 2);  // the Bears
            EXPECT_EQ(2, foul->GetTeam());
            EXPECT_EQ(2, foul->GetQuizzerIndex()) << "kept across the team change";
            EXPECT_EQ("Mo", foul->GetQuizzerToggle(2)->GetLabel());
            EXPECT_FALSE(foul->GetQuizzerToggle(4)->IsShown()) << "no fifth Bear";
            EXPECT_FALSE(foul->GetTeamToggle(0)->GetValue());
            std::string picture = testenv::SaveScreenshot(foul, "foul");
            EXPECT_TRUE(testenv::FileExists(picture)) << picture;
            ClickButtonById(foul, wxID_OK);
            return foul->GetReturnCode();
        }));
    EXPECT_EQ(wxID_OK, answer);
    EXPECT_EQ((std::vector<std::string>{"RallyHall Challenge/Appeal/Foul", "RallyHall Foul"}),
              titles);
    EXPECT_EQ((Events{"1 TE 1 1", "2 F- 2 2"}), EventsFrom(first_));
}

TEST_F(ChallengeAppealFoulDialogTest, CoachAndTeamFoulsAndApplyWithoutAChoice) {
    struct Case {
        std::vector<int> presses;
        std::string event;
    };
    // Quizzer indexes 5 and 6 stand for the coach and the team and give "FC"; the others give
    // "F-". With nothing pressed, OK charges the preselected first quizzer of the first team.
    const Case cases[] = {
        {{Dialog::kQuizzerToggleId + 5}, "2 FC 0 5"},
        {{Dialog::kTeamToggleId + 1, Dialog::kQuizzerToggleId + 6}, "2 FC 1 6"},
        {{}, "2 F- 0 0"},
    };
    for (const Case& c : cases) {
        // Counted anew for each row, since the rows share one model and each adds an event.
        const int before = gModel->GetEventCount();
        std::vector<std::string> titles;
        std::vector<int> presses = c.presses;
        presses.push_back(wxID_OK);
        wxTEST_DIALOG(Dialog::RunChain(ChallengeChain::kFoul, "RallyHall Foul"),
                      Presses(presses, &titles));
        EXPECT_EQ(Events{c.event}, EventsFrom(before));
    }
}

TEST_F(ChallengeAppealFoulDialogTest, KeysOfTheChooseModeAndCancel) {
    std::vector<std::string> titles;
    int answer = 0;
    // a opens the appeal; in the appeal dialog the keys do nothing; the Lions' toggle opens
    // the ruling, and Accepted deletes Gus's error before "A+".
    wxTEST_DIALOG(
        answer = Dialog::RunChain(ChallengeChain::kChoose, "RallyHall Challenge/Appeal/Foul"),
        AnswerModal<Dialog>([&](Dialog* choose) {
            Key(choose, Dialog::kAppealId);
            return choose->GetReturnCode();
        }),
        AnswerModal<Dialog>([&](Dialog* appeal) {
            titles.push_back(std::string(appeal->GetTitle().utf8_str()));
            // Had either key worked here, the dialog would have ended before the toggle was
            // pressed, and the chain could not reach the ruling with wxID_OK.
            Key(appeal, Dialog::kChallengeId);
            Key(appeal, wxID_CANCEL);
            ClickButtonById(appeal, Dialog::kTeamToggleId + 1);
            return appeal->GetReturnCode();
        }),
        Presses({Dialog::kAcceptedId}, &titles, "appealruling"));
    EXPECT_EQ(wxID_OK, answer);
    EXPECT_EQ((std::vector<std::string>{"RallyHall Appeal", "RallyHall Appeal"}), titles);
    // The list starts at first_, so the missing "1 TE 1 1" shows that the error was deleted and
    // not merely followed by the ruling.
    EXPECT_EQ((Events{"1 A+ 1 0"}), EventsFrom(first_));

    // n cancels the choice; nothing is recorded.
    const int before = gModel->GetEventCount();
    wxTEST_DIALOG(answer = Dialog::RunChain(ChallengeChain::kChoose, "x"),
                  AnswerModal<Dialog>([&](Dialog* choose) {
                      Key(choose, wxID_CANCEL);
                      return choose->GetReturnCode();
                  }));
    EXPECT_EQ(wxID_CANCEL, answer);
    EXPECT_EQ(before, gModel->GetEventCount());
}

// In a label a single ampersand marks the access key, and GetLabelText strips it. Names must have
// theirs doubled to come back whole.
TEST_F(ChallengeAppealFoulDialogTest, NamesWithAnAmpersandAreShownAsTheyAre) {
    model_.SetTeamName(0, "Salt & Light");
    model_.SetQuizzerName(0, 1, "Bo & Al");
    Dialog foul(ChallengeChain::kFoul, 0, nullptr, wxID_ANY, "RallyHall Foul");
    EXPECT_EQ("Salt & Light", foul.GetTeamToggle(0)->GetLabelText());
    EXPECT_EQ("Bo & Al", foul.GetQuizzerToggle(1)->GetLabelText());
    Dialog ruling(ChallengeChain::kChallengeRuling, 0, nullptr, wxID_ANY, "RallyHall Challenge");
    std::vector<std::string> boxes;
    // The boxes are found by walking the ruling dialog's direct children. These are listed in
    // creation order, so front() is the box created first.
    for (wxWindow* child : ruling.GetChildren()) {
        if (auto* box = dynamic_cast<wxStaticBox*>(child)) {
            boxes.push_back(std::string(box->GetLabelText().utf8_str()));
        }
    }
    // Stops the test here when no box was found, because front() on an empty vector is undefined.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ("Salt & Light (Challenger)", boxes.front());
}

TEST_F(ChallengeAppealFoulDialogTest, AChallengeRulingWithIncorrectInformation) {
    std::vector<std::string> titles;
    wxTEST_DIALOG(Dialog::RunChain(ChallengeChain::kChoose, "RallyHall Challenge/Appeal/Foul"),
                  Presses({Dialog::kChallengeId}, &titles),
                  Presses({Dialog::kTeamToggleId + 1}, &titles),
                  AnswerModal<Dialog>([&](Dialog* ruling) {
                      titles.push_back(std::string(ruling->GetTitle().utf8_str()));
                      EXPECT_EQ(ChallengeChain::kChallengeRuling, ruling->GetMode());
                      EXPECT_EQ(1, ruling->GetTeam());
                      // The third of these buttons belongs to team 2, and its "1 II 2 0" lands
                      // ahead of the ruling. Overruled gives "C-" and leaves the challenged error
                      // in place, unlike an accepted appeal.
                      ClickButtonById(ruling, Dialog::kIncorrectInfoId + 2);
                      std::string picture = testenv::SaveScreenshot(ruling, "challengeruling");
                      EXPECT_TRUE(testenv::FileExists(picture)) << picture;
                      ClickButtonById(ruling, Dialog::kOverruledId);
                      return ruling->GetReturnCode();
                  }));
    EXPECT_EQ((std::vector<std::string>{"RallyHall Challenge/Appeal/Foul", "RallyHall Challenge",
                                        "RallyHall Challenge"}),
              titles);
    EXPECT_EQ((Events{"1 TE 1 1", "1 II 2 0", "1 C- 1 0"}), EventsFrom(first_));
}

TEST_F(ChallengeAppealFoulDialogTest, AThirdFoulFoulsOutAndTheSubstituteComesIn) {
    model_.SetRulesMethod("Tournament");
    // Two fouls are recorded directly, without a dialog, so the one entered below is the quizzer's
    // third.
    for (int i = 0; i < 2; ++i) ChallengeChain::RecordFoul(1, 2);
    // Without a window the "Foul Out!" box is only logged.
    wxTEST_DIALOG(Dialog::RunChain(ChallengeChain::kFoul, "RallyHall Foul"),
                  AnswerModal<Dialog>([&](Dialog* foul) {
                      ClickButtonById(foul, Dialog::kTeamToggleId + 1);
                      ClickButtonById(foul, Dialog::kQuizzerToggleId + 2);
                      ClickButtonById(foul, wxID_OK);
                      return foul->GetReturnCode();
                  }));
    // The substitution is finished by the time the chain returns: nothing is left pending, and the
    // quizzers at indexes 2 and 4 have changed places.
    EXPECT_FALSE(controller_.HasPendingFoulOut());
    EXPECT_EQ("Jo", model_.GetQuizzerName(1, 2)) << "the fifth Lion took Hal's seat";
    EXPECT_EQ("Hal", model_.GetQuizzerName(1, 4));
}

TEST_F(ChallengeAppealFoulDialogTest, PlayOpensTheQuestionPlaybackAndRecordsNothing) {
    const int before = gModel->GetEventCount();
    // This dialog is only constructed, never shown modally; pressing its play button is enough to
    // open the playback.
    Dialog dialog(ChallengeChain::kChallenge, 0, nullptr, wxID_ANY, "RallyHall Challenge");
    bool isPlayback = false;
    wxWindow* playParent = nullptr;
    roomtest::ModalRecorder opened([&](wxDialog* shown) {
        // Type and parent are noted while the playback dialog is being shown, so the checks below
        // need no pointer to it.
        isPlayback = dynamic_cast<PlayDialog*>(shown) != nullptr;
        playParent = shown->GetParent();
    });
    ClickButtonById(&dialog, Dialog::kPlayId);
    EXPECT_EQ(std::vector<std::string>{"dialog RallyHall Play Question Answer"}, opened.seen);
    EXPECT_TRUE(isPlayback);
    EXPECT_EQ(&dialog, playParent);
    EXPECT_EQ(before, gModel->GetEventCount());
}

}  // namespace
