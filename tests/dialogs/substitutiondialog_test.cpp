#include "dialogs/substitutiondialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/tglbtn.h>

#include <string>
#include <vector>

#include "controller/nazarenecontroller.h"
#include "dialogs/roomtestsupport.h"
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

constexpr char kTitle[] = "RallyHall Substitution";

// Eagles have a substitute (Ed, seat e); Hawks have none. Question 6.
class SubstitutionDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        gController = &controller_;
        model_.SetCurrentQuestion(1);
        roomtest::NameTeam(model_, 0, "Eagles", {"Ann", "Bo", "Cy", "Di", "Ed"});
        roomtest::NameTeam(model_, 1, "Hawks", {"Hal", "Ivy", "Jo", "Kit", ""});
        roomtest::NameTeam(model_, 2, "Owls", {"Oz", "", "Pia", "Quin", "Rex"});
        controller_.RescoreAndShow(0);
        model_.SetCurrentQuestion(6);
        parent_ = new wxFrame(nullptr, wxID_ANY, "room");
    }
    void TearDown() override {
        parent_->Destroy();
        gController = nullptr;
    }

    Strings Labels(SubstitutionDialog& dialog) {
        Strings labels;
        for (int seat = 0; seat < dialog.GetQuizzerToggleCount(); ++seat) {
            wxToggleButton* toggle = dialog.GetQuizzerToggle(seat);
            labels.push_back(FromWx(toggle->GetLabel()) + (toggle->IsShown() ? "" : " hidden") +
                             (toggle->GetValue() ? " down" : ""));
        }
        return labels;
    }

    testenv::ScopedConfig settings_{"[RallyHall]\n"};
    testenv::ScopedDatabase database_;
    roomtest::RoomModel model_;
    NazareneController controller_;
    wxFrame* parent_ = nullptr;
};

TEST_F(SubstitutionDialogTest, ShowsTheTeamsAndTheFirstTeamsQuizzers) {
    SubstitutionDialog dialog(parent_, wxID_ANY, kTitle);
    EXPECT_EQ(kTitle, FromWx(dialog.GetTitle()));
    const char* teams[] = {"1 - Eagles", "2 - Hawks", "3 - Owls", "Empty"};
    for (int cell = 0; cell < 4; ++cell) {
        EXPECT_EQ(teams[cell], FromWx(dialog.GetTeamToggle(cell)->GetLabel()));
        EXPECT_EQ(cell < 3, dialog.GetTeamToggle(cell)->IsShown()) << cell;
        EXPECT_EQ(cell == 0, dialog.GetTeamToggle(cell)->GetValue()) << cell;
    }
    EXPECT_EQ((Strings{"a - Ann", "b - Bo", "c - Cy", "d - Di"}), Labels(dialog));
    std::string picture;
    wxTheApp->CallAfter([&] {
        picture = testenv::SaveScreenshot(&dialog, "substitutiondialog");
        dialog.EndModal(wxID_CANCEL);
    });
    dialog.ShowModal();
    EXPECT_NE("", picture);

    // Another team's quizzers; a seat without a quizzer is hidden.
    Click(&dialog, SubstitutionDialog::kTeamToggleId + 2);
    EXPECT_FALSE(dialog.GetTeamToggle(0)->GetValue());
    EXPECT_TRUE(dialog.GetTeamToggle(2)->GetValue());
    EXPECT_EQ((Strings{"a - Oz", "b -  hidden", "c - Pia", "d - Quin"}), Labels(dialog));
}

// An "&" in a team's or a quizzer's name is shown, not taken for a mnemonic mark.
TEST_F(SubstitutionDialogTest, NamesShowAsTheyAre) {
    model_.SetTeamName(0, "Saints & Sinners");
    model_.SetQuizzerName(0, 1, "Bo & Jo");
    SubstitutionDialog dialog(parent_, wxID_ANY, kTitle);
    EXPECT_EQ("1 - Saints & Sinners", FromWx(dialog.GetTeamToggle(0)->GetLabelText()));
    EXPECT_EQ("b - Bo & Jo", FromWx(dialog.GetQuizzerToggle(1)->GetLabelText()));
}

TEST_F(SubstitutionDialogTest, ApplySwapsTheChosenQuizzerWithTheSubstitute) {
    SubstitutionDialog dialog(parent_, wxID_ANY, kTitle);
    const int before = model_.GetEventCount();
    ASSERT_TRUE(ClickButtonById(&dialog, SubstitutionDialog::kQuizzerToggleId + 1));  // key b
    EXPECT_EQ((Strings{"a - Ann", "b - Bo down", "c - Cy", "d - Di"}), Labels(dialog));
    {
        ModalRecorder boxes;
        Click(&dialog, wxID_APPLY);
        EXPECT_TRUE(boxes.seen.empty());
    }
    EXPECT_EQ((Strings{"SB 0 1", "QN 0 1", "QN 0 4"}), SeatEventsFrom(before));
    EXPECT_EQ("Ed", model_.GetQuizzerName(0, 1));
    EXPECT_EQ("Bo", model_.GetQuizzerName(0, 4));
    EXPECT_EQ((Strings{"a - Ann", "b - Ed", "c - Cy", "d - Di"}), Labels(dialog));
    EXPECT_EQ(6, model_.GetCurrentQuestion());

    // OK with no quizzer down records nothing more.
    wxTheApp->CallAfter([&] { Click(&dialog, wxID_OK); });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    EXPECT_EQ(3u, SeatEventsFrom(before).size());
}

TEST_F(SubstitutionDialogTest, ApplyRecordsOnlyAChoiceThatCanBeMade) {
    const struct {
        const char* name;
        std::vector<int> keys;  // ids reached by keys, in order
        Strings boxes;
        Strings events;
    } cases[] = {
        {"team without a substitute",
         {7001, 7010},
         {"Substitution: Not enough quizzers on this team"},
         {}},
        {"team without a quizzer chosen", {7000}, {}, {}},
        {"a hidden filler leaves no team chosen", {7003, 7011}, {}, {}},
        {"seat e has no toggle", {7014}, {}, {}},
        {"seat d", {7013}, {}, {"SB 0 3", "QN 0 3", "QN 0 4"}},
    };
    for (const auto& c : cases) {
        SubstitutionDialog dialog(parent_, wxID_ANY, kTitle);
        const int before = model_.GetEventCount();
        for (int id : c.keys) ClickButtonById(&dialog, id);
        ModalRecorder boxes;
        dialog.ApplySubstitution();
        EXPECT_EQ(c.boxes, boxes.seen) << c.name;
        EXPECT_EQ(c.events, SeatEventsFrom(before)) << c.name;
    }
}

TEST_F(SubstitutionDialogTest, TheFillerKeyShowsTheModelsThirdTeam) {
    // Two teams: the third cell is a hidden filler that key 3 still reaches.
    model_.SetTeamCount(2);
    SubstitutionDialog dialog(parent_, wxID_ANY, kTitle);
    EXPECT_FALSE(dialog.GetTeamToggle(2)->IsShown());
    ClickButtonById(&dialog, SubstitutionDialog::kTeamToggleId + 2);
    EXPECT_FALSE(dialog.GetTeamToggle(0)->GetValue());
    EXPECT_FALSE(dialog.GetTeamToggle(1)->GetValue());
    EXPECT_EQ((Strings{"a - Oz", "b -  hidden", "c - Pia", "d - Quin"}), Labels(dialog));
    model_.SetTeamCount(3);
}

}  // namespace
