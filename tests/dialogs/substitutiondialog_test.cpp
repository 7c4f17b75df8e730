/*
 * Drives the substitution dialog against a model and a controller, with the room-test helpers
 * supplying rosters and recording what opens. The tests choose a team and a quizzer by click or by
 * key id, apply, and then compare toggle labels, message boxes and the events added since a noted
 * count. The fixture publishes its controller through the global gController, so a dialog has to
 * live between SetUp and TearDown. The layout test also replaces the screen area, which is global
 * state as well and is put back at its end.
 */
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
#include "utils/displayarea.h"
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
    // The rosters are entered at question 1 and the match then moves to question 6, where the
    // tests substitute. The Hawks' empty seat e makes them the team without a substitute, and the
    // Owls' empty seat b leaves a gap among their toggles.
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
    // Destroy is used instead of delete because wxWidgets deletes a top-level window itself, once
    // its pending events are done. The global is cleared because the controller it points to dies
    // with the fixture.
    void TearDown() override {
        parent_->Destroy();
        gController = nullptr;
    }

    // Puts label, visibility and state of a toggle into one string, so that a single comparison
    // covers the whole row. An empty seat gives "b - " plus " hidden", hence the two spaces in "b
    // -  hidden".
    Strings Labels(SubstitutionDialog& dialog) {
        Strings labels;
        for (int seat = 0; seat < dialog.GetQuizzerToggleCount(); ++seat) {
            wxToggleButton* toggle = dialog.GetQuizzerToggle(seat);
            labels.push_back(FromWx(toggle->GetLabel()) + (toggle->IsShown() ? "" : " hidden") +
                             (toggle->GetValue() ? " down" : ""));
        }
        return labels;
    }

    // Members are constructed from top to bottom and destroyed in reverse, so the settings and the
    // database exist before the model and the controller and outlast them.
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
    // Three teams still make four cells: the fourth is labelled "Empty" and stays hidden, and the
    // first team's toggle starts down.
    for (int cell = 0; cell < 4; ++cell) {
        EXPECT_EQ(teams[cell], FromWx(dialog.GetTeamToggle(cell)->GetLabel()));
        EXPECT_EQ(cell < 3, dialog.GetTeamToggle(cell)->IsShown()) << cell;
        EXPECT_EQ(cell == 0, dialog.GetTeamToggle(cell)->GetValue()) << cell;
    }
    // Ed is missing from the row because seat e, the substitute's, has no toggle.
    EXPECT_EQ((Strings{"a - Ann", "b - Bo", "c - Cy", "d - Di"}), Labels(dialog));
    std::string picture;
    // ShowModal blocks until the dialog ends, so the picture and the closing are queued beforehand
    // and run inside the modal loop.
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
    // GetLabelText gives the label with its mnemonic marks resolved, so an "&" that the dialog had
    // not escaped would be missing here.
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
    // A substitution is one SB event for the team and seat, then a QN event for each of the two
    // seats whose names change: seat 1 becomes Ed and seat 4 becomes Bo.
    EXPECT_EQ((Strings{"SB 0 1", "QN 0 1", "QN 0 4"}), SeatEventsFrom(before));
    EXPECT_EQ("Ed", model_.GetQuizzerName(0, 1));
    EXPECT_EQ("Bo", model_.GetQuizzerName(0, 4));
    // Apply leaves the new name in the row and no toggle down, which is why the OK below has
    // nothing to record.
    EXPECT_EQ((Strings{"a - Ann", "b - Ed", "c - Cy", "d - Di"}), Labels(dialog));
    EXPECT_EQ(6, model_.GetCurrentQuestion());

    // OK with no quizzer down records nothing more.
    wxTheApp->CallAfter([&] { Click(&dialog, wxID_OK); });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    EXPECT_EQ(3u, SeatEventsFrom(before).size());
}

// Each case gets a new dialog, but the model is shared, so the one case that swaps names stands
// last. The ids are 7000 plus the team and 7010 plus the seat: 7001 then 7010 chooses the Hawks
// and their seat a.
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
        // Made after the keys are sent, so that it holds just what ApplySubstitution opens.
        ModalRecorder boxes;
        dialog.ApplySubstitution();
        EXPECT_EQ(c.boxes, boxes.seen) << c.name;
        EXPECT_EQ(c.events, SeatEventsFrom(before)) << c.name;
    }
}

// Every team's toggle lies inside the dialog, whole, and the dialog inside the screen it opens
// on, whatever the number of teams, the length of their names and the size of the screen.
TEST_F(SubstitutionDialogTest, EveryTeamToggleLiesInsideTheDialogAndTheDialogOnTheScreen) {
    const char kThirty[] = "Grace & Truth Fellowship Assn.";  // 30 characters
    const char kLongQuizzer[] = "Maximiliana Featherstonehaugh";
    const struct {
        const char* what;
        int teams;
        bool longNames;  // every name of teams 4 and 5 long, not only team 4's
        wxRect screen;   // empty: the test's own display
        const char* picture;
    } cases[] = {
        {"three teams on the test's display", 3, false, wxRect(), nullptr},
        {"five teams, a 30-character name, 1024x768", 5, false, wxRect(0, 0, 1024, 768),
         "substitutiondialog-5teams-1024x768"},
        {"five teams, long team and quizzer names, 1024x768", 5, true, wxRect(0, 0, 1024, 768),
         "substitutiondialog-5teams-longnames-1024x768"},
        {"four teams, 800x600", 4, true, wxRect(0, 0, 800, 600), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Teams 4 and 5 are named, or unnamed again (an empty name), as the case has them.
        const char* quizzer = c.longNames ? kLongQuizzer : "Uma";
        roomtest::NameTeam(model_, 3, c.teams >= 4 ? kThirty : "",
                           {quizzer, "Vic", quizzer, "Wes", "Xia"});
        roomtest::NameTeam(model_, 4, c.teams >= 5 ? (c.longNames ? kThirty : "Larks") : "",
                           {"Yul", c.longNames ? kLongQuizzer : "Zed", "Al", "Bea", ""});
        controller_.RescoreAndShow(0);
        // The model carries over from case to case, so a count of three depends on teams 4 and 5
        // having been given empty names above.
        ASSERT_EQ(c.teams, model_.GetTeamCount());
        // Set before the dialog is made, because the dialog has to fit this screen from the moment
        // it opens.
        DisplayArea::SetForTests(c.screen);
        const wxRect screen = DisplayArea::Of(parent_);

        SubstitutionDialog dialog(parent_, wxID_ANY, kTitle);
        if (c.picture != nullptr) {
            EXPECT_FALSE(testenv::SaveScreenshot(&dialog, c.picture).empty());
        } else {
            dialog.Show();
            testenv::LetWindowsPaint();
        }
        const wxRect outer = dialog.GetScreenRect();
        EXPECT_TRUE(screen.Contains(outer))
            << outer.x << "," << outer.y << " " << outer.width << "x" << outer.height;
        // The client area in screen coordinates, to match the toggles' GetScreenRect. Title bar
        // and borders are left out, so a toggle reaching under them fails.
        const wxRect inside(dialog.ClientToScreen(wxPoint(0, 0)), dialog.GetClientSize());
        for (int team = 0; team < c.teams; ++team) {
            wxToggleButton* toggle = dialog.GetTeamToggle(team);
            ASSERT_TRUE(toggle->IsShown()) << team;
            const wxRect rect = toggle->GetScreenRect();
            EXPECT_TRUE(inside.Contains(rect)) << "team " << team + 1;
            // Lying inside is not enough: a toggle squeezed below its best width would cut off the
            // team's name.
            EXPECT_GE(rect.width, toggle->GetBestSize().x) << "team " << team + 1 << " whole";
        }
        for (int seat = 0; seat < dialog.GetQuizzerToggleCount(); ++seat) {
            EXPECT_TRUE(inside.Contains(dialog.GetQuizzerToggle(seat)->GetScreenRect()))
                << "seat " << seat;
        }
        // The last team can be chosen and its quizzers are shown.
        Click(&dialog, SubstitutionDialog::kTeamToggleId + c.teams - 1);
        EXPECT_TRUE(dialog.GetTeamToggle(c.teams - 1)->GetValue());
        // Choosing a team changes the quizzer labels, and longer ones must not push the dialog off
        // the screen.
        EXPECT_TRUE(screen.Contains(dialog.GetScreenRect())) << "after a team was chosen";
        dialog.Hide();
    }
    // The test screen is not part of the fixture and would otherwise stay in force for the tests
    // that run afterwards.
    DisplayArea::SetForTests(wxRect());
}

TEST_F(SubstitutionDialogTest, TheFillerKeyShowsTheModelsThirdTeam) {
    // Two teams: the third cell is a hidden filler that key 3 still reaches.
    model_.SetTeamCount(2);
    SubstitutionDialog dialog(parent_, wxID_ANY, kTitle);
    EXPECT_FALSE(dialog.GetTeamToggle(2)->IsShown());
    ClickButtonById(&dialog, SubstitutionDialog::kTeamToggleId + 2);
    EXPECT_FALSE(dialog.GetTeamToggle(0)->GetValue());
    EXPECT_FALSE(dialog.GetTeamToggle(1)->GetValue());
    // The model still holds the Owls as its third team although the count is two, so their
    // quizzers appear while neither visible team toggle is down.
    EXPECT_EQ((Strings{"a - Oz", "b -  hidden", "c - Pia", "d - Quin"}), Labels(dialog));
    model_.SetTeamCount(3);
}

}  // namespace
