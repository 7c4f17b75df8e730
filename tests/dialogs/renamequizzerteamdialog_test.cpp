/*
 * Checks the rename dialog, whose mode number decides whether it asks for a new team name or a new
 * quizzer name. The fixture fills the model's name list with two teams, and the dialog's combo
 * boxes take their items from it. The tests read the labels and lists, type new values and compare
 * the names the dialog gives back, also when the typed team changes the quizzer list.
 */
#include "dialogs/renamequizzerteamdialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

#include "dialogs/roomtestsupport.h"
#include "testlib/scopedsettings.h"

namespace {

using roomtest::Click;

// A match model whose imported name list knows two teams.
class RenameDialogTest : public testing::Test {
  protected:
    RenameDialogTest() {
        for (const char* team : {"Eagles", "Hawks"}) model_.AddTeamName(team);
        // Added out of order on purpose of the checks below, which expect the list as Ann, Bo, Cy.
        for (const char* quizzer : {"Cy", "Ann", "Bo"})
            model_.AddNameListQuizzer("Eagles", quizzer);
        for (const char* quizzer : {"Hal", "Ivy"}) model_.AddNameListQuizzer("Hawks", quizzer);
        parent_ = new wxFrame(nullptr, wxID_ANY, "office");
    }
    // The body runs before the members are destroyed, so the frame is told to go while the model
    // still exists.
    ~RenameDialogTest() override { parent_->Destroy(); }

    // The labels of the shown static texts, top to bottom.
    static std::vector<std::string> ShownTexts(wxWindow* dialog) {
        std::vector<std::string> texts;
        // Looks at direct children only, in the order the dialog created them; hidden texts are
        // left out because each mode hides the other's lines.
        for (wxWindow* child : dialog->GetChildren()) {
            auto* text = dynamic_cast<wxStaticText*>(child);
            if (text != nullptr && text->IsShown()) {
                texts.push_back(std::string(text->GetLabel().utf8_str()));
            }
        }
        return texts;
    }
    static std::vector<std::string> Items(wxComboBox* box) {
        std::vector<std::string> items;
        for (unsigned i = 0; i < box->GetCount(); ++i) {
            items.push_back(std::string(box->GetString(i).utf8_str()));
        }
        return items;
    }

    testenv::ScopedConfig settings_{"[RallyHall]\n"};
    roomtest::RoomModel model_;
    wxFrame* parent_ = nullptr;
};

// Modes 10 and 24 show the team lines, 21 and 22 the quizzer lines. The names passed in are the
// same each time, so the mode alone makes the difference.
TEST_F(RenameDialogTest, EachModeShowsItsOwnLines) {
    struct Case {
        int mode;
        std::vector<std::string> texts;
        bool teamShown;
        bool quizzerShown;
    };
    const Case cases[] = {
        {10, {"Old Team Name: Eagles", "New Team Name: "}, true, false},
        {24, {"Old Team Name: Eagles", "New Team Name: "}, true, false},
        {21, {"Old Quizzer Name: Ann", "Team Name: Eagles", "New Quizzer Name: "}, false, true},
        {22, {"Old Quizzer Name: Ann", "Team Name: Eagles", "New Quizzer Name: "}, false, true},
    };
    for (const Case& c : cases) {
        RenameQuizzerTeamDialog dialog(parent_, wxID_ANY, c.mode, "Rename", "Eagles", "Ann");
        EXPECT_EQ(c.texts, ShownTexts(&dialog)) << c.mode;
        EXPECT_EQ(c.teamShown, dialog.GetTeamCombo()->IsShown()) << c.mode;
        EXPECT_EQ(c.quizzerShown, dialog.GetQuizzerCombo()->IsShown()) << c.mode;
    }
}

TEST_F(RenameDialogTest, OkWithoutChangeGivesTheOldNames) {
    RenameQuizzerTeamDialog team(parent_, wxID_ANY, 10, "Team Rename", "Eagles", "");
    // The team list begins with an empty item, ahead of the names.
    EXPECT_EQ((std::vector<std::string>{"", "Eagles", "Hawks"}), Items(team.GetTeamCombo()));
    wxTheApp->CallAfter([&] { Click(&team, wxID_OK); });
    ASSERT_EQ(wxID_OK, team.ShowModal());
    EXPECT_EQ("Eagles", team.GetNewTeamName());
    EXPECT_EQ("", team.GetNewQuizzerName());

    // Quizzer mode: the team list is hidden, so the team stays; the quizzer list is the team's.
    RenameQuizzerTeamDialog quizzer(parent_, wxID_ANY, 21, "Quizzer Rename", "Eagles", "Ann");
    EXPECT_EQ((std::vector<std::string>{"Ann", "Bo", "Cy"}), Items(quizzer.GetQuizzerCombo()));
    wxTheApp->CallAfter([&] {
        // "Anne" is not in the list; the box accepts free text and the dialog returns it as typed.
        quizzer.GetQuizzerCombo()->SetValue("Anne");
        Click(&quizzer, wxID_OK);
    });
    ASSERT_EQ(wxID_OK, quizzer.ShowModal());
    EXPECT_EQ("Eagles", quizzer.GetNewTeamName());
    EXPECT_EQ("Anne", quizzer.GetNewQuizzerName());
}

TEST_F(RenameDialogTest, ChangingTheTeamRefillsTheQuizzerList) {
    struct Case {
        const char* quizzerText;
        const char* newTeam;
        std::vector<std::string> items;
        const char* kept;
    };
    // The quizzer text survives only if the new team has that name, ignoring case: "ivy" matches
    // "Ivy" and keeps its typed spelling, while "ann" is cleared for the Hawks. An unknown team
    // leaves a single empty item.
    const Case cases[] = {
        {"ann", "Hawks", {"Hal", "Ivy"}, ""},
        {"ivy", "Hawks", {"Hal", "Ivy"}, "ivy"},
        {"Ann", "Doves", {""}, ""},
        {"", "Eagles", {"Ann", "Bo", "Cy"}, ""},
    };
    for (const Case& c : cases) {
        RenameQuizzerTeamDialog dialog(parent_, wxID_ANY, 10, "Team Rename", "Eagles",
                                       c.quizzerText);
        dialog.GetTeamCombo()->SetValue(c.newTeam);  // as typed: sends the text event
        EXPECT_EQ(c.items, Items(dialog.GetQuizzerCombo())) << c.newTeam;
        EXPECT_EQ(c.kept, dialog.GetNewQuizzerName()) << c.quizzerText;
        EXPECT_EQ(c.newTeam, dialog.GetNewTeamName());
    }
}

}  // namespace
