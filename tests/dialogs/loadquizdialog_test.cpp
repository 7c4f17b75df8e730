/*
 * Drives the dialog that picks a stored quiz or names a new one, on a scratch database with a
 * handful of games. The four combo boxes form a chain of tournament, division, room and round, in
 * which a choice refills the lists below it. The tests read the lists and texts, then ask which
 * game number the texts lead to. Load mode offers stored names only, while create mode also takes
 * typed ones and checks them before it closes.
 */
#include "dialogs/loadquizdialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>

#include <string>
#include <vector>

#include "dialogs/lineuptestsupport.h"
#include "dialogs/roomtestsupport.h"
#include "testlib/modalanswer.h"
#include "testlib/screenshot.h"
#include "utils/wxtext.h"

namespace {

using roomtest::Click;
using testenv::AnswerModal;

std::vector<std::string> Choices(const wxComboBox* combo) {
    std::vector<std::string> choices;
    for (unsigned int i = 0; i < combo->GetCount(); ++i) {
        choices.push_back(FromWx(combo->GetString(i)));
    }
    return choices;
}

// Joins the shown texts as "tournament|division|room|round", so one comparison covers the whole
// chain. A blank division appears as "(none)", as the box shows it.
std::string Texts(const LoadQuizDialog& d) {
    return FromWx(d.GetTournamentCombo()->GetValue()) + "|" +
           FromWx(d.GetDivisionCombo()->GetValue()) + "|" + FromWx(d.GetRoomCombo()->GetValue()) +
           "|" + FromWx(d.GetRoundCombo()->GetValue());
}

// Chooses an entry of a list as the quizmaster does.
void Choose(wxComboBox* combo, const char* entry) {
    // Selecting from code sends no event in wxWidgets, so the event is built and processed by hand
    // below; without it the lower lists would not be refilled. A failed assertion leaves only this
    // helper, and the calling test goes on.
    ASSERT_TRUE(combo->SetStringSelection(entry)) << entry;
    wxCommandEvent chosen(wxEVT_COMBOBOX, combo->GetId());
    chosen.SetEventObject(combo);
    chosen.SetString(entry);
    combo->ProcessWindowEvent(chosen);
}

// Beside the sample game 1: games 5 and 6 alike (Cup, no division, North, Round 1), game 7 of
// "cup" / Senior / South / Round 2, game 8 of Cup / no division / North / Round 2, game 9 of
// another tournament. The match shows game 5.
class LoadQuizDialogTest : public lineuptest::LineupFixture {
  protected:
    // The base set-up comes first because it provides the controller and the parent window. The
    // model only takes over the names of game 5; its game number is not set here.
    void SetUp() override {
        LineupFixture::SetUp();
        ASSERT_TRUE(database_.InsertGame(5, "Cup", "", "North", "Round 1"));
        ASSERT_TRUE(database_.InsertGame(6, "Cup", "", "North", "Round 1"));
        ASSERT_TRUE(database_.InsertGame(7, "cup", "Senior", "South", "Round 2"));
        ASSERT_TRUE(database_.InsertGame(8, "Cup", "", "North", "Round 2"));
        ASSERT_TRUE(database_.InsertGame(9, "Other", "X", "East", "R1"));
        model_.SetTournament("Cup");
        model_.SetDivision("");
        model_.SetRoom("North");
        model_.SetRound("Round 1");
    }
};

TEST_F(LoadQuizDialogTest, ListsWhatLiesUnderTheCurrentQuiz) {
    LoadQuizDialog dialog(LoadQuizDialog::kLoadMode, parent_, wxID_ANY,
                          "RallyHall -- Load another Quiz ");
    // The rules method matters only for a new quiz, so load mode has no such list.
    EXPECT_EQ(nullptr, dialog.GetRulesCombo());
    EXPECT_TRUE(dialog.GetTournamentCombo()->HasFlag(wxCB_READONLY));
    // "Cup" and "cup" share one entry.
    EXPECT_EQ((std::vector<std::string>{"Cup", "Other", "Sample Tournament"}),
              Choices(dialog.GetTournamentCombo()));
    // On opening, Senior is missing although game 7 of "cup" has it. It turns up once Cup is
    // chosen from the list, as ChoosingAnEntryNarrowsTheLowerLists shows.
    EXPECT_EQ(std::vector<std::string>{"(none)"}, Choices(dialog.GetDivisionCombo()));
    EXPECT_EQ(std::vector<std::string>{"North"}, Choices(dialog.GetRoomCombo()));
    EXPECT_EQ((std::vector<std::string>{"Round 1", "Round 2"}), Choices(dialog.GetRoundCombo()));
    EXPECT_EQ("Cup|(none)|North|Round 1", Texts(dialog));
    // "(none)" is display text only; callers get the empty string that the games table holds.
    EXPECT_EQ("", dialog.GetDivision());
    // Games 5 and 6 carry the same names, and the lower number wins.
    EXPECT_EQ(5, dialog.FindSelectedGame());
}

TEST_F(LoadQuizDialogTest, FindersIgnoreCaseAndTakeTheLowestGame) {
    LoadQuizDialog dialog(LoadQuizDialog::kCreateMode, parent_, wxID_ANY,
                          "RallyHall -- Create a New Quiz");
    // "(None)" finds the blank division in any case, just as the empty string does. All four names
    // must match in one game: division X exists, but only under Other, so "Cup" with "X" gives -1.
    const struct {
        const char *tournament, *division, *room, *round;
        int tdrri;
    } cases[] = {
        {"Cup", "", "North", "Round 1", 5},       {"CUP", "(None)", "north", "ROUND 1", 5},
        {"Cup", "senior", "South", "Round 2", 7}, {"Cup", "", "North", "Round 2", 8},
        {"Cup", "", "North", "Round 3", -1},      {"Cup", "X", "North", "Round 1", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.tdrri, dialog.FindGame(c.tournament, c.division, c.room, c.round))
            << c.tournament << "/" << c.division << "/" << c.room << "/" << c.round;
    }
}

TEST_F(LoadQuizDialogTest, ChoosingAnEntryNarrowsTheLowerLists) {
    LoadQuizDialog dialog(LoadQuizDialog::kLoadMode, parent_, wxID_ANY,
                          "RallyHall -- Load another Quiz ");
    // Both spellings of the tournament are gathered; the first of each list is taken.
    Choose(dialog.GetTournamentCombo(), "Cup");
    EXPECT_EQ((std::vector<std::string>{"(none)", "Senior"}), Choices(dialog.GetDivisionCombo()));
    EXPECT_EQ("Cup|(none)|North|Round 1", Texts(dialog));
    Choose(dialog.GetDivisionCombo(), "Senior");
    EXPECT_EQ(std::vector<std::string>{"South"}, Choices(dialog.GetRoomCombo()));
    EXPECT_EQ("Cup|Senior|South|Round 2", Texts(dialog));
    // Game 7 is stored under "cup", yet it is found from the entry "Cup".
    EXPECT_EQ(7, dialog.FindSelectedGame());
    // A change at the top replaces all three lower texts, so nothing of Senior, South or Round 2
    // stays behind.
    Choose(dialog.GetTournamentCombo(), "Other");
    EXPECT_EQ("Other|X|East|R1", Texts(dialog));
    Choose(dialog.GetRoomCombo(), "East");
    EXPECT_EQ(std::vector<std::string>{"R1"}, Choices(dialog.GetRoundCombo()));
    EXPECT_EQ(9, dialog.FindSelectedGame());
}

TEST_F(LoadQuizDialogTest, CreateModeOffersTheRulesMethodsAndNeedsThreeNames) {
    // The lower-case name still selects the entry "Practice".
    model_.ApplyRulesMethod("practice");
    LoadQuizDialog dialog(LoadQuizDialog::kCreateMode, parent_, wxID_ANY,
                          "RallyHall -- Create a New Quiz");
    ASSERT_NE(nullptr, dialog.GetRulesCombo());
    EXPECT_EQ((std::vector<std::string>{"Tournament", "Practice"}),
              Choices(dialog.GetRulesCombo()));
    EXPECT_EQ("Practice", dialog.GetRulesMethod());
    EXPECT_FALSE(dialog.GetRoundCombo()->HasFlag(wxCB_READONLY));

    std::vector<std::string> shown;
    // Records each message box and answers it with OK, so the two refusals can be compared
    // afterwards.
    auto box = AnswerModal<wxMessageDialog>([&](wxMessageDialog* d) {
        shown.push_back(FromWx(d->GetCaption()) + ": " + FromWx(d->GetMessage()));
        return wxID_OK;
    });
    // ShowModal blocks, so the steps are queued beforehand and run once its event loop turns.
    wxTheApp->CallAfter([&] {
        dialog.GetRoundCombo()->SetValue("  ");
        dialog.GetRoundCombo()->SetValue("");
        // Apply and OK make the same check. The refused OK leaves the dialog open, which lets the
        // steps below correct the names and press it again.
        wxTEST_DIALOG(Click(&dialog, wxID_APPLY), box);
        wxTEST_DIALOG(Click(&dialog, wxID_OK), box);
        dialog.GetTournamentCombo()->SetValue("Spring");
        dialog.GetRoundCombo()->SetValue("Round 7");
        Click(&dialog, wxID_OK);
    });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    const std::string blank = "New Quiz: The tournament, round, and room must not be blank.";
    EXPECT_EQ((std::vector<std::string>{blank, blank}), shown);
    EXPECT_EQ("Spring", dialog.GetTournament());
    EXPECT_EQ("Round 7", dialog.GetRound());
    // The accepted names belong to no stored game.
    EXPECT_EQ(-1, dialog.FindSelectedGame());
}

// With no games there is nothing to list, but the texts still come from the model, so the boxes
// show names that their lists do not contain.
TEST_F(LoadQuizDialogTest, AnEmptyGamesTableShowsTheCurrentQuiz) {
    ASSERT_TRUE(database_.Execute("delete from games"));
    LoadQuizDialog dialog(LoadQuizDialog::kCreateMode, parent_, wxID_ANY,
                          "RallyHall -- Create a New Quiz");
    EXPECT_TRUE(Choices(dialog.GetTournamentCombo()).empty());
    EXPECT_EQ("Cup|(none)|North|Round 1", Texts(dialog));
    EXPECT_EQ(-1, dialog.FindSelectedGame());
}

}  // namespace

namespace {

TEST_F(LoadQuizDialogTest, Screenshot) {
    LoadQuizDialog dialog(LoadQuizDialog::kCreateMode, parent_, wxID_ANY,
                          "RallyHall -- Create a New Quiz");
    EXPECT_FALSE(testenv::SaveScreenshot(&dialog, "loadquizdialog").empty());
    dialog.Hide();
}

}  // namespace
