/*
 * Tests the dialog in which a quizmaster rules on jumpers. Each test marks jumped seats in the
 * room model, builds the dialog as a toss-up (first argument false) or a bonus (true), and rules
 * by toggle, key or button. A toss-up has a row for each team that jumped; a bonus has rows for
 * the other teams. Rulings are read back one at a time through GetNextResult. The row cursor is
 * static and the controller and room view are global, so they are set and cleared around the
 * tests.
 */
#include "dialogs/jumpdialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controller/nazarenecontroller.h"
#include "dialogs/playdialog.h"
#include "dialogs/roomtestsupport.h"
#include "model/roomview.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/screenshot.h"
#include "testlib/testfiles.h"
#include "utils/buttonaccelerators.h"
#include "utils/readablecolour.h"

namespace {

// Compares member by member, so the tests can check a whole list of rulings, order included, in
// one expectation.
struct Ruling {
    int team, seat;
    bool correct;
    bool operator==(const Ruling& other) const = default;
};

// The iterator starts at 0 and is moved on by GetNextResult, which returns false when no ruling is
// left. Each ruling is copied before the same variable is filled again.
std::vector<Ruling> ResultsOf(JumpDialog& dialog) {
    std::vector<Ruling> results;
    int iterator = 0;
    Ruling r{};
    while (dialog.GetNextResult(iterator, r.team, r.seat, r.correct)) results.push_back(r);
    return results;
}

// A key as the accelerator table delivers it.
void Key(wxWindow* window, int id) {
    wxCommandEvent key(wxEVT_MENU, id);
    window->ProcessWindowEvent(key);
}

// The room window's team colours, by seat set, for the dialog's names.
class ColouredRoom : public RoomView {
  public:
    // Installs itself as the global room view for its lifetime. Tests declare it before the
    // dialog, so it is still there when the dialog goes.
    ColouredRoom() { gRoomView = this; }
    ~ColouredRoom() override { gRoomView = nullptr; }
    wxColour GetTeamColour(int seatSet) override {
        // Indexed unchecked, so the seat set must be 0 to 4. Set 3, used below, is blue.
        const char* names[] = {"RED", "YELLOW", "GREEN", "BLUE", "MAGENTA"};
        return wxTheColourDatabase->Find(names[seatSet]);
    }
};

class JumpDialogTest : public testing::Test {
  protected:
    JumpDialogTest() {
        const char* names[3][5] = {{"Ann", "Bartholomew", "Cy", "Di", ""},
                                   {"Eve", "Fay", "Gus", "Hal", "Ike"},
                                   {"Jo", "Kit", "Lu", "Mo", "Ned"}};
        for (int t = 0; t < 3; ++t) {
            for (int s = 0; s < 5; ++s) model_.SetQuizzerName(t, s, names[t][s]);
        }
        gController = &controller_;
        parent_ = new wxFrame(nullptr, wxID_ANY, "room");
        // The cursor is static and would otherwise carry its row over from an earlier test.
        JumpDialog::SetRowCursor(0);
    }
    ~JumpDialogTest() override {
        parent_->Destroy();
        gController = nullptr;
    }

    // A toss-up dialog over these jumped seats (team, seat).
    std::unique_ptr<JumpDialog> TossUpOf(std::vector<std::pair<int, int>> jumped,
                                         const char* title) {
        model_.ClearJumped();
        for (auto [team, seat] : jumped) model_.SetJumped(team, seat, 1);
        return std::make_unique<JumpDialog>(false, parent_, wxID_ANY, title, wxDefaultPosition,
                                            wxSize(800, 600), wxCAPTION | wxBORDER_DOUBLE);
    }

    testenv::ScopedConfig settings_{"[RallyHall]\n"};
    testenv::ScopedDatabase database_;
    roomtest::RoomModel model_;
    NazareneController controller_;
    wxFrame* parent_ = nullptr;
};

TEST_F(JumpDialogTest, OneJumperOneRowThatOKWaitsForAndCancelLeavesUnruled) {
    model_.ClearJumped();
    model_.SetJumped(2, 1, 1);
    JumpDialog dialog(false, parent_, wxID_ANY, "RallyHall What a Jump!", wxDefaultPosition,
                      wxSize(800, 600), wxBORDER_DOUBLE);
    ASSERT_NE(nullptr, dialog.GetNameLabel(2));
    EXPECT_EQ("Kit", dialog.GetNameLabel(2)->GetLabel());
    // 800 * 7 / 8 = 700. With a border of 5 on both sides, the label itself must be at least 690
    // wide.
    EXPECT_GE(dialog.GetNameLabel(2)->GetSize().GetWidth() + 2 * 5, 700)
        << "7/8 of 800 with the label's border, one team";
    // The ids go by row, not by team: team 2 is in the first row here and has 6822 and 6823, while
    // in the next test 6825 rules an error in the second row.
    EXPECT_EQ(6822, dialog.GetCorrectToggle(2)->GetId());
    EXPECT_EQ(6823, dialog.GetErrorToggle(2)->GetId());
    wxTheApp->CallAfter([&] {
        ClickButtonById(&dialog, wxID_OK);  // nothing ruled: stays open
        EXPECT_TRUE(dialog.IsShown());
        // Error, then Correct: only Correct stays down.
        for (int id : {6823, 6822}) {
            auto* toggle = static_cast<wxToggleButton*>(dialog.FindWindow(id));
            // SetValue sends no event, so the toggle is put down first and its command is
            // delivered by hand.
            toggle->SetValue(true);
            wxCommandEvent event(wxEVT_TOGGLEBUTTON, id);
            event.SetEventObject(toggle);
            toggle->ProcessWindowEvent(event);
        }
        EXPECT_TRUE(dialog.GetCorrectToggle(2)->GetValue());
        EXPECT_FALSE(dialog.GetErrorToggle(2)->GetValue());
        EXPECT_NE(dialog.GetCorrectToggle(2)->GetBackgroundColour(),
                  dialog.GetErrorToggle(2)->GetBackgroundColour())
            << "the pressed one stands out";
        std::string picture = testenv::SaveScreenshot(&dialog, "jumpdialog");
        EXPECT_TRUE(testenv::FileExists(picture)) << picture;
        Key(&dialog, wxID_CANCEL);  // n
    });
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
}

TEST_F(JumpDialogTest, TwoJumpersOfATeamGiveAChoiceAndOnlyTheChosenIsRuled) {
    model_.ClearJumped();
    model_.SetJumped(0, 1, 1);
    model_.SetJumped(0, 3, 1);
    model_.SetJumped(1, 0, 1);
    JumpDialog dialog(false, parent_, wxID_ANY, "RallyHall What a Jump!", wxDefaultPosition,
                      wxSize(800, 600), wxBORDER_DOUBLE);
    ASSERT_NE(nullptr, dialog.GetNameChoice(0));
    EXPECT_EQ(2u, dialog.GetNameChoice(0)->GetCount());
    // The choice lists only the jumpers, in seat order: Bartholomew from seat 1, then Di from seat
    // 3.
    EXPECT_EQ("Di", dialog.GetNameChoice(0)->GetString(1));
    EXPECT_EQ(nullptr, dialog.GetNameLabel(0));
    // Entry 1 of the choice stands for seat 3, which is the seat in the first ruling below;
    // Bartholomew gets none.
    dialog.GetNameChoice(0)->SetSelection(1);
    Key(&dialog, JumpDialog::kGoodId);  // c: the first row
    // The event alone rules the row; the toggle's own value is not set beforehand.
    wxCommandEvent error(wxEVT_TOGGLEBUTTON, 6825);
    dialog.FindWindow(6825)->ProcessWindowEvent(error);
    EXPECT_EQ((std::vector<Ruling>{{0, 3, true}, {1, 0, false}}), ResultsOf(dialog));
}

TEST_F(JumpDialogTest, TheTieLayoutsNamesReadOnItsBlackInTheirTeamsColours) {
    ColouredRoom room;
    model_.SetTeamSeatSet(0, 3);  // blue, which reads poorly on black as it is
    model_.SetQuizzerName(0, 3, "Di & Dan");
    std::unique_ptr<JumpDialog> dialog = TossUpOf({{0, 1}, {0, 3}, {1, 0}}, "RallyHall: Tie Jump!");
    const wxColour black = wxTheColourDatabase->Find("BLACK");
    // Team 1 has a single jumper and still gets a radio box in this layout, where the ordinary one
    // shows a plain label.
    for (int team : {0, 1}) {
        wxRadioBox* names = dialog->GetNameChoice(team);
        ASSERT_NE(nullptr, names) << team;
        const wxColour text = names->GetForegroundColour();
        EXPECT_EQ(black, names->GetBackgroundColour()) << team;
        EXPECT_GE(ContrastRatio(text, names->GetBackgroundColour()), kReadableContrast)
            << team << ": " << text.GetAsString();
    }
    const wxColour blueTeam = dialog->GetNameChoice(0)->GetForegroundColour();
    EXPECT_GT(blueTeam.Blue(), blueTeam.Red()) << "still the team's blue";
    // Yellow already reads well on black and is used unchanged; only the blue was adjusted.
    EXPECT_EQ(wxTheColourDatabase->Find("YELLOW"), dialog->GetNameChoice(1)->GetForegroundColour());
    std::string picture = testenv::SaveScreenshot(dialog.get(), "jumpdialog_tie");
    EXPECT_TRUE(testenv::FileExists(picture)) << picture;
}

TEST_F(JumpDialogTest, NamesAreShownAsTheyAreInTheirTeamsReadableColour) {
    ColouredRoom room;
    model_.SetTeamSeatSet(1, 3);
    model_.SetQuizzerName(1, 2, "Gus & Co");
    std::unique_ptr<JumpDialog> dialog = TossUpOf({{1, 2}}, "RallyHall What a Jump!");
    wxStaticText* name = dialog->GetNameLabel(1);
    ASSERT_NE(nullptr, name);
    // GetLabelText leaves out mnemonic marks, so the ampersand is found here only if the dialog
    // escaped it.
    EXPECT_EQ("Gus & Co", name->GetLabelText());
    EXPECT_GE(ContrastRatio(name->GetForegroundColour(), name->GetBackgroundColour()),
              kReadableContrast);
}

TEST_F(JumpDialogTest, ABonusCannotBeCancelledAndItsKeysWalkTheRows) {
    model_.ClearJumped();
    model_.SetJumped(0, 2, 1);
    JumpDialog dialog(true, parent_, wxID_ANY, "Bonus!", wxDefaultPosition, wxSize(800, 600),
                      wxCAPTION | wxBORDER_DOUBLE);
    // The button exists but is hidden, so the n key still has an id to arrive under and must be
    // ignored separately.
    EXPECT_FALSE(dialog.FindWindow(wxID_CANCEL)->IsShown());
    wxTheApp->CallAfter([&] {
        Key(&dialog, wxID_CANCEL);  // n does nothing here
        Key(&dialog, JumpDialog::kGoodId);
        Key(&dialog, JumpDialog::kBadId);
        Key(&dialog, wxID_OK);  // Enter
    });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    // Team 0's seat 2 jumped, so the rows are seat 2 of teams 1 and 2. The first key rules row 0
    // correct and moves on, the second rules row 1 an error and wraps the cursor to 0, and Enter
    // closes the dialog now that both rows are ruled.
    EXPECT_EQ((std::vector<Ruling>{{1, 2, true}, {2, 2, false}}), ResultsOf(dialog));
    EXPECT_EQ(0, JumpDialog::GetRowCursor());
    Key(&dialog, JumpDialog::kGoodId);
    EXPECT_EQ(1, JumpDialog::GetRowCursor()) << "the cursor is kept between bonus dialogs";
}

TEST_F(JumpDialogTest, PlayOpensTheQuestionPlaybackOverTheRuling) {
    model_.ClearJumped();
    model_.SetJumped(1, 0, 1);
    JumpDialog dialog(false, parent_, wxID_ANY, "RallyHall What a Jump!", wxDefaultPosition,
                      wxSize(800, 600), wxBORDER_DOUBLE);
    bool isPlayback = false;
    wxWindow* playParent = nullptr;
    // Has to be in place before the click, so that the playback window is recorded when it opens.
    // The callback runs while that window exists, so its type and parent are noted there.
    roomtest::ModalRecorder opened([&](wxDialog* shown) {
        isPlayback = dynamic_cast<PlayDialog*>(shown) != nullptr;
        playParent = shown->GetParent();
    });
    ClickButtonById(&dialog, JumpDialog::kPlayId);
    EXPECT_EQ(std::vector<std::string>{"dialog RallyHall Play Question Answer"}, opened.seen);
    EXPECT_TRUE(isPlayback);
    // The playback must belong to the ruling dialog, not to the room's frame, to open over it.
    EXPECT_EQ(&dialog, playParent);
    EXPECT_FALSE(dialog.GetCorrectToggle(1)->GetValue()) << "playing back rules nothing";
    EXPECT_FALSE(dialog.GetErrorToggle(1)->GetValue());
}

}  // namespace
