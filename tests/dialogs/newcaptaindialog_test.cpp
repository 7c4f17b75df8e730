/*
 * Drives the dialog that picks a team's captain and co-captain, alone and as the controller opens
 * it at the end of a question. The fixture plays a match through recorded events until the Eagles'
 * two leaders are out, then rescores, so the dialogs are built from that state. Modal tests queue
 * a script with CallAfter before the blocking call; the dialog's own event loop then runs it.
 * Results are read back from the dialog, from the global model's event list and from the
 * controller's speaker seat.
 */
#include "dialogs/newcaptaindialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

#include "controller/nazarenecontroller.h"
#include "dialogs/roomtestsupport.h"
#include "support/scoreevent.h"
#include "testlib/modalanswer.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "views/genericview.h"

namespace {

using roomtest::Click;
using testenv::AnswerModal;

// Typed as int, so a lambda that returns it also has the return type int.
constexpr int kOk = wxID_OK;

// The events of a question as "<code> <team> <seat>".
std::vector<std::string> EventsOf(int question) {
    // Walks the slots of gModel, which the fixture's RoomModel sets in its constructor, and skips
    // null slots. The result keeps slot order: making seat 3 of team 0 captain gives "SC 0 3".
    std::vector<std::string> found;
    for (int slot = 0; slot < gModel->GetEventCount(); ++slot) {
        const ScoreEvent* event = gModel->GetEvent(slot);
        if (event == nullptr || event->getQuestion() != question) continue;
        found.push_back(event->getEventCode() + " " + std::to_string(event->getTeam()) + " " +
                        std::to_string(event->getQuizzer()));
    }
    return found;
}

// Team 0 ("Eagles"): its captain (seat 0) erred out, its co-captain (seat 1) fouled out, seat
// 4 is empty; quizzers 3 and 4 may lead. Team 1 ("Hawks") has its captain. The match is at
// question 12, Tournament method.
class NewCaptainDialogTest : public testing::Test {
  protected:
    // The order matters: names and roles are recorded at question 1, the errors and fouls later,
    // and the rescoring comes last so that it sees every event.
    void SetUp() override {
        gController = &controller_;
        model_.SetCurrentQuestion(1);
        const char* names[] = {"Ann", "Bo", "Cy", "Di", ""};
        // A team-name event carries the team number in the seat argument too: 0, 0 for the Eagles
        // and 1, 1 for the Hawks.
        model_.AddNamedEvent("Eagles", 0, 0, kEventTeamName);
        for (int seat = 0; seat < 5; ++seat) {
            model_.AddNamedEvent(names[seat], 0, seat, kEventQuizzerName);
        }
        model_.AddNamedEvent("Hawks", 1, 1, kEventTeamName);
        const char* hawks[] = {"Hal", "Ivy", "Jo", "Kit", "Lu"};
        for (int seat = 0; seat < 5; ++seat) {
            model_.AddNamedEvent(hawks[seat], 1, seat, kEventQuizzerName);
        }
        model_.AddNamedEvent("Hal", 1, 0, kEventSetCaptain);
        model_.AddNamedEvent("Ann", 0, 0, kEventSetCaptain);
        model_.AddNamedEvent("Bo", 0, 1, kEventSetCoCaptain);
        // One error in each of questions 9, 10 and 11 puts Ann out. The model stands at 11 after
        // the loop, and the rescoring below brings it to 12.
        for (int question = 9; question <= 11; ++question) {
            model_.SetCurrentQuestion(question);
            model_.AddSeatEvent(0, 0, kEventTossUpError);
        }
        for (int i = 0; i < 3; ++i) model_.AddSeatEvent(0, 1, kEventFoul);
        controller_.RescoreAndShow(0);
        parent_ = new wxFrame(nullptr, wxID_ANY, "room");
    }
    // Runs before the members are destroyed, so gController is cleared while the controller it
    // points to still exists.
    void TearDown() override {
        parent_->Destroy();
        gController = nullptr;
    }

    // Members are destroyed in reverse order: the controller goes before the model, and the model
    // before the database and settings.
    testenv::ScopedConfig settings_{"[RallyHall]\n"};
    testenv::ScopedDatabase database_;
    roomtest::RoomModel model_;
    NazareneController controller_;
    wxFrame* parent_ = nullptr;
};

// Seats 0 and 1 are out and seat 4 has no name, which leaves only seats 2 and 3 enabled, for both
// roles alike.
TEST_F(NewCaptainDialogTest, OnlyNamedQuizzersWhoAreNotOutCanBeChosen) {
    ASSERT_EQ(12, model_.GetCurrentQuestion());
    NewCaptainDialog dialog(0, parent_, wxID_ANY, "Select a new Captain");
    EXPECT_EQ("Select a new Captain", dialog.GetTitle());
    const bool enabled[] = {false, false, true, true, false};
    for (int seat = 0; seat < 5; ++seat) {
        EXPECT_EQ(enabled[seat], dialog.GetCaptainBox(seat)->IsEnabled()) << seat;
        EXPECT_EQ(enabled[seat], dialog.GetCoCaptainBox(seat)->IsEnabled()) << seat;
    }
    // The present captain and co-captain start ticked.
    EXPECT_TRUE(dialog.GetCaptainBox(0)->GetValue());
    // Bo's box is ticked although it is disabled: being out blocks a new choice but does not clear
    // the present one.
    EXPECT_TRUE(dialog.GetCoCaptainBox(1)->GetValue());
    EXPECT_NE(nullptr, dialog.FindWindow(NewCaptainDialog::kChallengeAppealFoulId));
}

// An "&" in the team's or a quizzer's name is shown, not taken for a mnemonic mark.
TEST_F(NewCaptainDialogTest, NamesShowAsTheyAre) {
    // ShowsText compares the label with its mnemonic marks removed, so a name passes only if the
    // dialog doubled its "&".
    model_.SetTeamName(0, "Saints & Sinners");
    model_.SetQuizzerName(0, 2, "Cy & Di");
    NewCaptainDialog dialog(0, parent_, wxID_ANY, "Select a new Captain");
    EXPECT_TRUE(roomtest::ShowsText(&dialog, "Saints & Sinners"));
    EXPECT_TRUE(roomtest::ShowsText(&dialog, "Cy & Di"));
}

TEST_F(NewCaptainDialogTest, EachRoleHasOneHolderAndEachQuizzerOneRole) {
    NewCaptainDialog dialog(0, parent_, wxID_ANY, "Select a new Captain");
    // A box's id is the base id of its role plus the seat, so this ticks Cy as captain and must
    // untick Ann.
    Click(&dialog, NewCaptainDialog::kCaptainId + 2);
    EXPECT_TRUE(dialog.GetCaptainBox(2)->GetValue());
    EXPECT_FALSE(dialog.GetCaptainBox(0)->GetValue());

    // The captain ticked as co-captain moves to co-captain and leaves no captain.
    Click(&dialog, NewCaptainDialog::kCoCaptainId + 2);
    EXPECT_TRUE(dialog.GetCoCaptainBox(2)->GetValue());
    EXPECT_FALSE(dialog.GetCoCaptainBox(1)->GetValue());
    EXPECT_FALSE(dialog.GetCaptainBox(2)->GetValue());

    // A click on the ticked box keeps it ticked; an empty seat cannot be ticked.
    Click(&dialog, NewCaptainDialog::kCoCaptainId + 2);
    EXPECT_TRUE(dialog.GetCoCaptainBox(2)->GetValue());
    Click(&dialog, NewCaptainDialog::kCaptainId + 4);
    EXPECT_FALSE(dialog.GetCaptainBox(4)->GetValue());
}

// Ann starts ticked but is out, so a ticked captain box alone is not enough to leave the dialog.
TEST_F(NewCaptainDialogTest, ACaptainMustBeChosenBeforeTheDialogCloses) {
    NewCaptainDialog dialog(0, parent_, wxID_ANY, "Select a new Captain");
    std::vector<std::string> shown;
    auto warning = [&](wxMessageDialog* box) {
        shown.push_back(std::string(box->GetCaption().utf8_str()) + ": " +
                        std::string(box->GetMessage().utf8_str()));
        return kOk;
    };
    // Queued before ShowModal, which blocks until the script's last click ends the dialog. The
    // captures by reference stay valid because ShowModal returns within this scope.
    wxTheApp->CallAfter([&] {
        // OK, and the window's close box, with only out quizzers ticked.
        wxTEST_DIALOG(Click(&dialog, wxID_OK), AnswerModal<wxMessageDialog>(warning));
        wxTEST_DIALOG(dialog.Close(), AnswerModal<wxMessageDialog>(warning));
        EXPECT_TRUE(dialog.IsShown());
        // Di becomes captain and Cy co-captain, both still able to play, so this time OK closes
        // the dialog without a warning.
        Click(&dialog, NewCaptainDialog::kCaptainId + 3);
        Click(&dialog, NewCaptainDialog::kCoCaptainId + 2);
        Click(&dialog, wxID_OK);
    });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    const std::string warned = "New Captain: A new captain must be selected.";
    EXPECT_EQ((std::vector<std::string>{warned, warned}), shown);
    // The choice is recorded, so that a later rescoring keeps it.
    EXPECT_EQ((std::vector<std::string>{"SC 0 3", "SS 0 2"}), EventsOf(12));
    EXPECT_EQ(3, model_.GetCaptain(0));
    EXPECT_EQ(2, model_.GetCoCaptain(0));
    controller_.RescoreAndShow(0);
    EXPECT_EQ(3, controller_.GetSpeakerSeat(0));
}

// RecordOpener captures nothing, so it leaves the window it was given in this variable for the
// test to compare.
wxWindow* gOpenerParent = nullptr;
void RecordOpener(wxWindow* parent) { gOpenerParent = parent; }

TEST_F(NewCaptainDialogTest, ChallengeAppealFoulLeavesWithoutStoring) {
    // The opener is static state of the dialog class; it is set back to null below so that later
    // tests do not call RecordOpener.
    NewCaptainDialog::SetChallengeOpener(&RecordOpener);
    NewCaptainDialog dialog(0, parent_, wxID_ANY, "Select a new Captain");
    wxTheApp->CallAfter([&] {
        Click(&dialog, NewCaptainDialog::kCaptainId + 3);
        Click(&dialog, NewCaptainDialog::kChallengeAppealFoulId);
    });
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    NewCaptainDialog::SetChallengeOpener(nullptr);
    EXPECT_EQ(&dialog, gOpenerParent);
    // Di was ticked before leaving, yet no event was stored and Ann, seat 0, is still the model's
    // captain.
    EXPECT_TRUE(EventsOf(12).empty());
    EXPECT_EQ(0, model_.GetCaptain(0));
}

TEST_F(NewCaptainDialogTest, TheEndOfAQuestionAsksTheQuizmaster) {
    GenericView view(6700, "RallyHall", wxPoint(10, 10), wxSize(600, 400));
    view.Show();
    std::string title;
    // The quizmaster, in the dialog the window opens, makes Di the Eagles' captain.
    wxTheApp->CallAfter([&] {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<NewCaptainDialog*>(window);
            if (dialog == nullptr || !dialog->IsModal()) continue;
            title = std::string(dialog->GetTitle().utf8_str());
            Click(dialog, NewCaptainDialog::kCaptainId + 3);
            Click(dialog, wxID_OK);
        }
    });
    controller_.JudgeTossUp(1, 0, false, true);
    controller_.FinishTossUp();
    EXPECT_EQ("Select a new Captain", title);
    // The choice lands in question 13, the one after the question just finished, and only the
    // captain's event is stored.
    EXPECT_EQ(std::vector<std::string>{"SC 0 3"}, EventsOf(13));
    EXPECT_EQ(3, controller_.GetSpeakerSeat(0));
}

}  // namespace
