/*
 * Checks the dialog that changes a quiz's limits and rules method: what it shows from the model,
 * what OK stores, and when changes are refused. The fixture starts a quiz and moves it to question
 * 5. Each modal test runs a script inside the dialog, then compares the rows stored for the game
 * with the model's values and, after an accepted change, the configuration.
 */
#include "dialogs/ruleoptionsdialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>

#include <string>
#include <vector>

#include "dialogs/lineuptestsupport.h"
#include "dialogs/roomtestsupport.h"
#include "testlib/modalanswer.h"
#include "testlib/screenshot.h"
#include "utils/wxtext.h"
#include "weblib/config.h"

namespace {

using roomtest::Click;
using testenv::AnswerModal;

// A new Tournament quiz at question 5 with a quiz-out limit of 6.
class RuleOptionsDialogTest : public lineuptest::LineupFixture {
  protected:
    // The quiz must exist before its limit and question are set. The game number is read last, so
    // StoredRows looks under the number the model then holds.
    void SetUp() override {
        LineupFixture::SetUp();
        controller_.NewQuiz("Tournament", "Cup", "", "North", "Round 1");
        model_.SetQuizOut(6);
        model_.SetCurrentQuestion(5);
        game_ = model_.GetTdrri();
    }
    void TearDown() override {
        // Takes back the limit of 6 set in SetUp, ahead of the base class's own teardown.
        model_.ApplyQuizOut(GenericModel::kDefaultQuizOut);
        LineupFixture::TearDown();
    }

    // Shows the dialog and runs script inside it; returns the dialog's answer.
    int Run(RuleOptionsDialog& dialog, std::function<void()> script) {
        // The script must be queued first, since ShowModal returns only when something in the
        // script ends the dialog.
        wxTheApp->CallAfter(script);
        return dialog.ShowModal();
    }

    int game_ = 0;
};

// The given method decides only whether the practice row exists, and its case does not matter. The
// rules box shows the model's method, "Tournament", in all three cases.
TEST_F(RuleOptionsDialogTest, ShowsTheModelAndThePracticeRowOfTheGivenMethod) {
    const struct {
        const char* given;
        bool practiceRow;
    } cases[] = {{"Tournament", false}, {"practice", true}, {"", false}};
    model_.SetPracticeBonusType("randomly");
    for (const auto& c : cases) {
        RuleOptionsDialog dialog(parent_, wxID_ANY, "RallyHall -- Change Quiz Options",
                                 wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, c.given);
        EXPECT_EQ("Tournament", FromWx(dialog.GetRulesCombo()->GetValue())) << c.given;
        EXPECT_EQ(2u, dialog.GetRulesCombo()->GetCount());
        // Spin 0 is the quiz-out limit, 6 from SetUp, spin 1 the error-out limit and spin 5 the
        // clock delay. The first five go up to 20, the last two to 200.
        const int values[] = {6, 3, 3, 5, 3, 30, 100};
        const int maxima[] = {20, 20, 20, 20, 20, 200, 200};
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(values[i], dialog.GetSpin(i)->GetValue()) << i;
            EXPECT_EQ(0, dialog.GetSpin(i)->GetMin()) << i;
            EXPECT_EQ(maxima[i], dialog.GetSpin(i)->GetMax()) << i;
        }
        // An assertion rather than an expectation, because the combo box is used right after it.
        ASSERT_EQ(c.practiceRow, dialog.GetPracticeBonusCombo() != nullptr) << c.given;
        if (c.practiceRow) {
            EXPECT_EQ("Randomly", FromWx(dialog.GetPracticeBonusCombo()->GetValue()));
        }
    }
}

TEST_F(RuleOptionsDialogTest, OkRecordsChangedOptionsAndTheRulesMethod) {
    RuleOptionsDialog dialog(parent_, wxID_ANY, "RallyHall -- Change Quiz Options",
                             wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "Practice");
    // Changes one limit, the clock delay and the practice bonus type, to show that they are kept
    // in different places.
    const int answer = Run(dialog, [&] {
        dialog.GetSpin(1)->SetValue(4);
        dialog.GetSpin(5)->SetValue(45);
        dialog.GetPracticeBonusCombo()->SetValue("Opposing Team(s)");
        Click(&dialog, wxID_OK);
    });
    EXPECT_EQ(wxID_OK, answer);
    // Only the error-out limit gets an option row; the clock delay and the bonus type reach the
    // model without one. The method stored is the one in the rules box, not the "Practice" passed
    // to the constructor.
    EXPECT_EQ((std::vector<std::string>{"OP 0 4 ErrorOut", "RM 0 0 Tournament"}),
              StoredRows(game_, 5));
    EXPECT_EQ(4, model_.GetErrorOut());
    EXPECT_EQ(45, model_.GetClockDelay());
    EXPECT_EQ("Opposing Team(s)", model_.GetPracticeBonusType());
    EXPECT_EQ("Tournament", gConfig->Get(kConfigRuleMethod));
    EXPECT_EQ("45", gConfig->Get(kConfigClockDelay));

    // OK without changes records the rules method again, and nothing else.
    RuleOptionsDialog again(parent_, wxID_ANY, "RallyHall -- Change Quiz Options",
                            wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "Tournament");
    EXPECT_EQ(wxID_OK, Run(again, [&] { Click(&again, wxID_OK); }));
    // The limit is already 4, so there is no second "OP" row, but each OK adds an "RM" row.
    EXPECT_EQ(
        (std::vector<std::string>{"OP 0 4 ErrorOut", "RM 0 0 Tournament", "RM 0 0 Tournament"}),
        StoredRows(game_, 5));
}

TEST_F(RuleOptionsDialogTest, NothingChangesAfterQuestionTwenty) {
    model_.SetCurrentQuestion(21);
    // Taken before the dialog opens, to prove later that the refused changes wrote no row.
    const std::vector<std::string> stored = StoredRows(game_);
    std::vector<std::string> shown;
    RuleOptionsDialog dialog(parent_, wxID_ANY, "RallyHall -- Change Quiz Options",
                             wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
                             "Tournament");
    const int answer = Run(dialog, [&] {
        dialog.GetRulesCombo()->SetValue("Practice");
        // Setting the box's value from code does not send the selection event, so it is built by
        // hand to reach the dialog's handler.
        wxCommandEvent chosen(wxEVT_COMBOBOX, RuleOptionsDialog::kRulesId);
        chosen.SetEventObject(dialog.GetRulesCombo());
        auto box = AnswerModal<wxMessageDialog>([&](wxMessageDialog* d) {
            shown.push_back(FromWx(d->GetCaption()) + ": " + FromWx(d->GetMessage()));
            return wxID_OK;
        });
        wxTEST_DIALOG(dialog.GetRulesCombo()->ProcessWindowEvent(chosen), box);
        dialog.GetSpin(0)->SetValue(9);
        // Two limits apply: choosing another method is refused after question 1, and OK refuses
        // the option changes after question 20. At question 21 each gives its own message.
        wxTEST_DIALOG(Click(&dialog, wxID_OK), box);
    });
    // The refusal does not keep the dialog open: it still answers wxID_OK, with the limit at 6 and
    // the method unchanged.
    EXPECT_EQ(wxID_OK, answer);
    EXPECT_EQ((std::vector<std::string>{"Lineup: ???Not allowed after question # 1",
                                        "Lineup: ???Not allowed after question # 20"}),
              shown);
    EXPECT_EQ(stored, StoredRows(game_));
    EXPECT_EQ(6, model_.GetQuizOut());
    EXPECT_EQ("Tournament", model_.GetRulesMethod());
}

TEST_F(RuleOptionsDialogTest, CancelAppliesNothing) {
    const std::vector<std::string> stored = StoredRows(game_);
    RuleOptionsDialog dialog(parent_, wxID_ANY, "RallyHall -- Change Quiz Options",
                             wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
                             "Tournament");
    EXPECT_EQ(wxID_CANCEL, Run(dialog, [&] {
                  // The spin already holds 9 when Cancel is clicked, so an unchanged model shows
                  // that values are applied on OK and not while they are edited.
                  dialog.GetSpin(0)->SetValue(9);
                  Click(&dialog, wxID_CANCEL);
              }));
    EXPECT_EQ(stored, StoredRows(game_));
    EXPECT_EQ(6, model_.GetQuizOut());
}

}  // namespace

namespace {

// "Practice" is given so that the picture includes the practice bonus row.
TEST_F(RuleOptionsDialogTest, Screenshot) {
    RuleOptionsDialog dialog(parent_, wxID_ANY, "RallyHall -- Change Quiz Options",
                             wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "Practice");
    EXPECT_FALSE(testenv::SaveScreenshot(&dialog, "ruleoptionsdialog").empty());
    dialog.Hide();
}

}  // namespace
