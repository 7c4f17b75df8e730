#include "dialogs/lineupdialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controller/roomidentity.h"
#include "dialogs/lineuptestsupport.h"
#include "dialogs/loadquizdialog.h"
#include "dialogs/roomtestsupport.h"
#include "dialogs/ruleoptionsdialog.h"
#include "dialogs/scoresheetdialog.h"
#include "support/scheduleinfo.h"
#include "testlib/filewritelock.h"
#include "testlib/modalanswer.h"
#include "testlib/screenshot.h"
#include "testlib/testenvironment.h"
#include "utils/wxtext.h"
#include "views/nazareneview.h"
#include "views/scriptedprompter.h"
#include "weblib/config.h"

namespace {

using roomtest::Click;
using testenv::AnswerModal;

constexpr char kRefusal[] =
    "There must be at least one team and at least one quizzer\n"
    "per team with a designated captain and co-captain.\n"
    "Also, check to make sure the quizzer names are unique.\n"
    "Make sure the Question # < 21.";

std::string Text(const wxComboBox* combo) { return FromWx(combo->GetValue()); }
std::string Label(const wxStaticText* label) { return FromWx(label->GetLabel()); }

std::vector<std::string> Choices(const wxComboBox* combo) {
    std::vector<std::string> choices;
    for (unsigned int i = 0; i < combo->GetCount(); ++i) {
        choices.push_back(FromWx(combo->GetString(i)));
    }
    return choices;
}

// "<caption>: <message>" of a message box, answered with answer.
AnswerModal<wxMessageDialog> Box(std::vector<std::string>& shown, int answer = wxID_OK) {
    return AnswerModal<wxMessageDialog>([&shown, answer](wxMessageDialog* box) {
        shown.push_back(FromWx(box->GetCaption()) + ": " + FromWx(box->GetMessage()));
        return answer;
    });
}

// Two stored quizzes of room "North" in tournament "Cup": game 2 "Round 1" with Eagles in
// column 1 (Ann captain, Bo co-captain), and game 3 "Round 2", the quiz under way, with Hawks
// in column 0 (Hal captain) at question 3.
class LineupDialogTest : public lineuptest::LineupFixture {
  protected:
    void SetUp() override {
        LineupFixture::SetUp();
        controller_.NewQuiz("Tournament", "Cup", "", "North", "Round 1");
        ASSERT_TRUE(
            lineuptest::EaglesForm().Write({2, "Tournament", "Cup", "", "North", "Round 1"}));
        controller_.NewQuiz("Tournament", "Cup", "", "North", "Round 2");
        LineupForm hawks;
        hawks.team[0] = "Hawks";
        hawks.quizzer[0][0] = "Hal";
        hawks.captain[0][0] = true;
        ASSERT_TRUE(hawks.Write({3, "Tournament", "Cup", "", "North", "Round 2"}));
        controller_.NoJump();
        controller_.NoJump();
        ASSERT_EQ(3, model_.GetCurrentQuestion());
    }

    // Types a team name as the quizmaster does: every change of the text is an event.
    static void TypeTeam(LineupDialog& dialog, int seatSet, const std::string& name) {
        dialog.GetTeamCombo(seatSet)->SetValue(ToWx(name));
    }
};

TEST_F(LineupDialogTest, ShowsTheMatchByColumns) {
    model_.AddTeamName("Owls");
    LineupDialog dialog(parent_, wxID_ANY, "RallyHall Line Ups");
    EXPECT_EQ("RallyHall Line Ups", dialog.GetTitle());
    EXPECT_EQ("Tournament: Cup", Label(dialog.GetTournamentLabel()));
    EXPECT_EQ("Division: ", Label(dialog.GetDivisionLabel()));
    EXPECT_EQ("Room: North", Label(dialog.GetRoomLabel()));
    EXPECT_EQ("Round: Round 2", Label(dialog.GetRoundLabel()));
    EXPECT_EQ(3, dialog.GetTdrri());
    EXPECT_EQ("Hawks", Text(dialog.GetTeamCombo(0)));
    // The quizzer's name stands although the imported name list does not hold it.
    EXPECT_EQ("Hal", Text(dialog.GetQuizzerCombo(0, 0)));
    EXPECT_TRUE(dialog.GetCaptainBox(0, 0)->GetValue());
    EXPECT_EQ("", Text(dialog.GetTeamCombo(1)));
    // Every team list offers the known names and the separator.
    // Red, Yellow and Green: the names the model gave the stored sample quiz when it loaded.
    const std::vector<std::string> teams = {
        "", LineupForm::kSeparator, "Eagles", "Green", "Hawks", "Owls", "Red", "Yellow"};
    for (int s = 0; s < 3; ++s) EXPECT_EQ(teams, Choices(dialog.GetTeamCombo(s))) << s;
    EXPECT_EQ(std::vector<std::string>{""}, Choices(dialog.GetQuizzerCombo(1, 0)));
}

TEST_F(LineupDialogTest, EachTeamHasOneCaptainAndOneCoCaptain) {
    LineupDialog dialog(parent_, wxID_ANY, "RallyHall Line Ups");
    dialog.GetQuizzerCombo(0, 1)->ChangeValue("Ivy");
    const int captain = LineupDialog::kCaptainId;
    const int coCaptain = LineupDialog::kCoCaptainId;
    Click(&dialog, captain + 1);
    EXPECT_TRUE(dialog.GetCaptainBox(0, 1)->GetValue());
    EXPECT_FALSE(dialog.GetCaptainBox(0, 0)->GetValue());
    // The captain made co-captain leaves the team without captain.
    Click(&dialog, coCaptain + 1);
    EXPECT_TRUE(dialog.GetCoCaptainBox(0, 1)->GetValue());
    EXPECT_FALSE(dialog.GetCaptainBox(0, 1)->GetValue());
    // A checked box stays checked when clicked; an empty seat cannot be checked.
    Click(&dialog, coCaptain + 1);
    EXPECT_TRUE(dialog.GetCoCaptainBox(0, 1)->GetValue());
    Click(&dialog, captain + 3);
    EXPECT_FALSE(dialog.GetCaptainBox(0, 3)->GetValue());
    // Columns do not touch each other: seat set 1, seat 0 is box 5.
    dialog.GetQuizzerCombo(1, 0)->ChangeValue("Ann");
    Click(&dialog, captain + 5);
    EXPECT_TRUE(dialog.GetCaptainBox(1, 0)->GetValue());
    EXPECT_TRUE(dialog.GetCoCaptainBox(0, 1)->GetValue());
}

TEST_F(LineupDialogTest, TypingATeamNameOffersItsQuizzers) {
    model_.AddNameListQuizzer("Owls", "Pip");
    model_.AddNameListQuizzer("Owls", "Oz");
    LineupDialog dialog(parent_, wxID_ANY, "RallyHall Line Ups");
    dialog.GetQuizzerCombo(2, 0)->ChangeValue("Oz");
    dialog.GetQuizzerCombo(2, 1)->ChangeValue("Zed");
    TypeTeam(dialog, 2, "Owls");
    EXPECT_EQ((std::vector<std::string>{LineupForm::kSeparator, "Oz", "Pip"}),
              Choices(dialog.GetQuizzerCombo(2, 4)));
    EXPECT_EQ("Oz", Text(dialog.GetQuizzerCombo(2, 0)));
    EXPECT_EQ("", Text(dialog.GetQuizzerCombo(2, 1)));
    // Other columns keep their names.
    EXPECT_EQ("Hal", Text(dialog.GetQuizzerCombo(0, 0)));
}

TEST_F(LineupDialogTest, RefusedFormsSayWhyAndWriteNothing) {
    const std::vector<std::string> stored = StoredRows(3);
    LineupDialog dialog(parent_, wxID_ANY, "RallyHall Line Ups");
    std::vector<std::string> shown;
    int answer = 0;
    wxTheApp->CallAfter([&] {
        // A second team without captain, then the same team twice.
        TypeTeam(dialog, 1, "Owls");
        dialog.GetQuizzerCombo(1, 0)->ChangeValue("Oz");
        wxTEST_DIALOG(Click(&dialog, wxID_OK), Box(shown));
        dialog.GetCaptainBox(1, 0)->SetValue(true);
        TypeTeam(dialog, 1, "hawks");
        dialog.GetQuizzerCombo(1, 0)->ChangeValue("Oz");
        wxTEST_DIALOG(Click(&dialog, wxID_OK), Box(shown));
        // Past question 20 the quiz under way keeps its line-up.
        TypeTeam(dialog, 1, "Owls");
        dialog.GetQuizzerCombo(1, 0)->ChangeValue("Oz");
        model_.SetCurrentQuestion(21);
        wxTEST_DIALOG(Click(&dialog, wxID_OK), Box(shown));
        EXPECT_TRUE(dialog.IsShown());
        answer = 1;
        Click(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    EXPECT_EQ(1, answer);
    const std::string refused = std::string("Lineup: ") + kRefusal;
    EXPECT_EQ((std::vector<std::string>{refused, refused, refused}), shown);
    EXPECT_EQ(stored, StoredRows(3));
}

TEST_F(LineupDialogTest, OkWritesTheLineUpOfTheQuizUnderWay) {
    LineupDialog dialog(parent_, wxID_ANY, "RallyHall Line Ups");
    wxTheApp->CallAfter([&] {
        TypeTeam(dialog, 2, "O'Wls ");
        dialog.GetQuizzerCombo(2, 3)->ChangeValue(" Oz");
        Click(&dialog, LineupDialog::kCaptainId + 13);
        Click(&dialog, wxID_OK);
    });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    EXPECT_EQ((std::vector<std::string>{"TN 1 2 OWls", "QN 1 3 Oz", "SC 1 3 Oz"}),
              StoredRows(3, 3));
    EXPECT_EQ(2, model_.GetTeamCount());
    EXPECT_EQ(2, model_.GetTeamSeatSet(1));
}

TEST_F(LineupDialogTest, LoadingAnotherQuizReplaysItAndOkMakesItCurrent) {
    const std::vector<std::string> game3 = StoredRows(3);
    LineupDialog dialog(parent_, wxID_ANY, "RallyHall Line Ups");
    std::string title;
    wxTEST_DIALOG(Click(&dialog, LineupDialog::kLoadQuizId),
                  AnswerModal<LoadQuizDialog>([&](LoadQuizDialog* chooser) {
                      title = FromWx(chooser->GetTitle());
                      EXPECT_EQ(nullptr, chooser->GetRulesCombo());
                      chooser->GetRoundCombo()->SetStringSelection("Round 1");
                      return wxID_OK;
                  }));
    EXPECT_EQ("RallyHall -- Load another Quiz ", title);
    EXPECT_EQ(2, dialog.GetTdrri());
    EXPECT_EQ("Round: Round 1", Label(dialog.GetRoundLabel()));
    // The form shows game 2's line-up; the match still holds game 3.
    EXPECT_EQ("", Text(dialog.GetTeamCombo(0)));
    EXPECT_EQ("", Text(dialog.GetQuizzerCombo(0, 0)));
    EXPECT_EQ("Eagles", Text(dialog.GetTeamCombo(1)));
    EXPECT_EQ("Bo", Text(dialog.GetQuizzerCombo(1, 1)));
    EXPECT_TRUE(dialog.GetCaptainBox(1, 0)->GetValue());
    EXPECT_TRUE(dialog.GetCoCaptainBox(1, 1)->GetValue());
    EXPECT_EQ(3, model_.GetTdrri());
    EXPECT_EQ(3, model_.GetCurrentQuestion());

    wxTheApp->CallAfter([&] {
        dialog.GetQuizzerCombo(1, 2)->ChangeValue("Cy");
        Click(&dialog, wxID_OK);
    });
    ASSERT_EQ(wxID_OK, dialog.ShowModal());
    EXPECT_EQ(2, model_.GetTdrri());
    EXPECT_EQ("Cy", model_.GetQuizzerName(0, 2));
    // The quiz goes on: the model holds game 2's events only, numbered as stored.
    controller_.NoJump();
    EXPECT_EQ(static_cast<size_t>(model_.GetEventCount()), StoredRows(2).size());
    EXPECT_TRUE(DoubledNumbers(2).empty());
    EXPECT_EQ("NJ 0 0 No Jump", StoredRows(2).back());
    EXPECT_EQ(game3, StoredRows(3));
}

TEST_F(LineupDialogTest, CreatingANewQuizKeepsTheFormForIt) {
    LineupDialog dialog(parent_, wxID_ANY, "RallyHall Line Ups");
    auto choose = [&](const char* method, const char* round) {
        wxTEST_DIALOG(Click(&dialog, LineupDialog::kCreateNewQuizId),
                      AnswerModal<LoadQuizDialog>([=](LoadQuizDialog* chooser) {
                          chooser->GetRulesCombo()->SetValue(method);
                          chooser->GetRoundCombo()->SetValue(round);
                          return wxID_OK;
                      }));
    };
    // The same five values change nothing.
    choose("Tournament", "round 2");
    EXPECT_EQ(3, dialog.GetTdrri());
    EXPECT_EQ("Round: Round 2", Label(dialog.GetRoundLabel()));
    choose("Practice", "Round 5");
    EXPECT_EQ(-1, dialog.GetTdrri());
    EXPECT_EQ("Practice", dialog.GetRulesMethod());
    EXPECT_EQ("Round: Round 5", Label(dialog.GetRoundLabel()));
    EXPECT_EQ("Hawks", Text(dialog.GetTeamCombo(0)));

    wxTheApp->CallAfter([&] { Click(&dialog, wxID_OK); });
    ASSERT_EQ(wxID_OK, dialog.ShowModal());
    EXPECT_EQ(4, model_.GetTdrri());
    EXPECT_EQ("Practice", model_.GetRulesMethod());
    EXPECT_EQ((std::vector<std::string>{"Cup||North|Round 5"}),
              database_.Rows("select tournament, division, room, round from games where tdrri=4"));
    const std::vector<std::string> rows = StoredRows(4);
    EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), "TN 0 0 Hawks"));
    EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), "SC 0 0 Hal"));
}

TEST_F(LineupDialogTest, NextQuizFollowsTheRoundNumber) {
    std::vector<std::string> shown;
    LineupDialog dialog(parent_, wxID_ANY, "RallyHall Line Ups");
    // Round 2 is not done; the quizmaster goes on to Round 3, which is not stored: the names
    // stay, the captains go.
    wxTEST_DIALOG(Click(&dialog, LineupDialog::kNextQuizId), Box(shown, wxID_YES));
    EXPECT_EQ(std::vector<std::string>{"Next Quiz: The current quiz isn't done.  Are you sure "
                                       "you want to go to the next quiz?"},
              shown);
    EXPECT_EQ(-1, dialog.GetTdrri());
    EXPECT_EQ("Round: Round 3", Label(dialog.GetRoundLabel()));
    EXPECT_EQ("Hawks", Text(dialog.GetTeamCombo(0)));
    EXPECT_FALSE(dialog.GetCaptainBox(0, 0)->GetValue());

    // No: nothing moves.
    wxTEST_DIALOG(Click(&dialog, LineupDialog::kNextQuizId), Box(shown, wxID_NO));
    EXPECT_EQ("Round: Round 3", Label(dialog.GetRoundLabel()));
}

TEST_F(LineupDialogTest, NextQuizReplaysAStoredRoundAndRefusesARoundWithoutNumber) {
    std::vector<std::string> shown;
    // From game 2 ("Round 1") the next round is game 3, whose line-up is replayed.
    model_.ResetQuizData();
    model_.ClearEvents();
    controller_.LoadQuizAndShow(2);
    LineupDialog dialog(parent_, wxID_ANY, "RallyHall Line Ups");
    wxTEST_DIALOG(Click(&dialog, LineupDialog::kNextQuizId), Box(shown, wxID_YES));
    EXPECT_EQ(3, dialog.GetTdrri());
    EXPECT_EQ("Hawks", Text(dialog.GetTeamCombo(0)));
    EXPECT_EQ("", Text(dialog.GetTeamCombo(1)));
    EXPECT_TRUE(dialog.GetCaptainBox(0, 0)->GetValue());

    model_.SetRound("Final");
    LineupDialog final(parent_, wxID_ANY, "RallyHall Line Ups");
    shown.clear();
    wxTEST_DIALOG(Click(&final, LineupDialog::kNextQuizId), Box(shown, wxID_YES), Box(shown));
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(
        "Next Quiz: Unable to determine what the next round # should be.\nPlease use the New "
        "Quiz Button.",
        shown[1]);
    EXPECT_EQ("Round: Final", Label(final.GetRoundLabel()));
    EXPECT_EQ(2, final.GetTdrri());
}

TEST_F(LineupDialogTest, NextQuizTakesTheScheduledTeams) {
    gConfig->Set(kConfigUseImportedNames, "True");
    model_.AddNameListQuizzer("Owls", "Oz");
    const int64_t start = 1800000000;
    std::vector<std::unique_ptr<ScheduleInfo>> entries;
    entries.push_back(std::make_unique<ScheduleInfo>(
        start, "Cup", "", "North", "Round 2", std::vector<std::string>{"Hawks", "Eagles"},
        std::vector<std::string>{}, std::vector<std::string>{}));
    entries.push_back(
        std::make_unique<ScheduleInfo>(start + 7200, "Cup", "Senior", "North", "Semi",
                                       std::vector<std::string>{"Owls", "Kites", "Hawks"},
                                       std::vector<std::string>{}, std::vector<std::string>{}));
    entries.push_back(std::make_unique<ScheduleInfo>(
        start + 3600, "Cup", "", "South", "Round 3", std::vector<std::string>{"Jays"},
        std::vector<std::string>{}, std::vector<std::string>{}));
    for (auto& entry : entries) ScheduleInfo::Add(entry.get());

    LineupDialog dialog(parent_, wxID_ANY, "RallyHall Line Ups");
    std::vector<std::string> shown;
    wxTEST_DIALOG(Click(&dialog, LineupDialog::kNextQuizId), Box(shown, wxID_YES));
    for (auto& entry : entries) ScheduleInfo::Remove(entry->GetRoundTime(), entry->GetRoom());

    EXPECT_EQ(-1, dialog.GetTdrri());
    EXPECT_EQ("Division: Senior", Label(dialog.GetDivisionLabel()));
    EXPECT_EQ("Round: Semi", Label(dialog.GetRoundLabel()));
    EXPECT_EQ("Room: North", Label(dialog.GetRoomLabel()));
    EXPECT_EQ("Owls", Text(dialog.GetTeamCombo(0)));
    EXPECT_EQ("Kites", Text(dialog.GetTeamCombo(1)));
    EXPECT_EQ("Hawks", Text(dialog.GetTeamCombo(2)));
    // Hal sat in column 0; the Owls' list does not hold him.
    EXPECT_EQ("", Text(dialog.GetQuizzerCombo(0, 0)));
    EXPECT_EQ((std::vector<std::string>{LineupForm::kSeparator, "Oz"}),
              Choices(dialog.GetQuizzerCombo(0, 0)));
}

TEST_F(LineupDialogTest, TheReplayPlacesRowsByTheirTeamsColumn) {
    // Game 20: team 1 named in column 2, a row for team 0 before any "TN" of it, a "TN" outside
    // the form, and a later line-up that overrides the first.
    ASSERT_TRUE(database_.InsertGame(20, "Cup", "", "North", "Round 9"));
    ASSERT_TRUE(database_.InsertEvents(20, {{1, 0, "Tournament", 0, 0, "RM"},
                                            {1, 1, "Zed", 0, 0, "SC"},
                                            {1, 2, "Kites", 1, 2, "TN"},
                                            {1, 3, "Kim", 1, 0, "qn"},
                                            {1, 4, "Lou", 1, 1, "QN"},
                                            {1, 5, "Kim", 1, 0, "SC"},
                                            {1, 6, "Lou", 1, 1, "SS"},
                                            {1, 7, "Far", 2, 3, "TN"},
                                            {2, 0, "Max", 1, 0, "SC"},
                                            {2, 1, "Kim", 1, 0, "QN"},
                                            {2, 2, "Kim", 1, 0, "SS"}}));
    LineupDialog dialog(parent_, wxID_ANY, "RallyHall Line Ups");
    dialog.LoadQuizEvents(20);
    EXPECT_EQ("", Text(dialog.GetTeamCombo(0)));
    EXPECT_EQ("", Text(dialog.GetQuizzerCombo(0, 0)));
    EXPECT_EQ("Kites", Text(dialog.GetTeamCombo(2)));
    EXPECT_EQ("Kim", Text(dialog.GetQuizzerCombo(2, 0)));
    EXPECT_EQ("Lou", Text(dialog.GetQuizzerCombo(2, 1)));
    EXPECT_FALSE(dialog.GetCaptainBox(2, 0)->GetValue());
    EXPECT_TRUE(dialog.GetCoCaptainBox(2, 0)->GetValue());
    EXPECT_FALSE(dialog.GetCoCaptainBox(2, 1)->GetValue());
    // Hawks' captain box from the match stays: the replay changes names, not other boxes.
    EXPECT_TRUE(dialog.GetCaptainBox(0, 0)->GetValue());
}

TEST_F(LineupDialogTest, AnUnreadableQuizIsReported) {
    ASSERT_TRUE(database_.Execute("alter table quiz rename to quizold"));
    LineupDialog dialog(parent_, wxID_ANY, "RallyHall Line Ups");
    std::vector<std::string> shown;
    wxTEST_DIALOG(dialog.LoadQuizEvents(2), Box(shown));
    ASSERT_TRUE(database_.Execute("alter table quizold rename to quiz"));
    EXPECT_EQ(
        std::vector<std::string>{"Lineup: Error while reading database.\nno such table: quiz"},
        shown);
    EXPECT_EQ("", Text(dialog.GetTeamCombo(0)));
}

TEST_F(LineupDialogTest, KeyCommandsActAsTheQuizButtons) {
    LineupDialog dialog(parent_, wxID_ANY, "RallyHall Line Ups");
    std::vector<std::string> opened;
    auto key = [&](int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(&dialog);
        dialog.ProcessWindowEvent(command);
    };
    auto chooser = AnswerModal<LoadQuizDialog>([&](LoadQuizDialog* d) {
        opened.push_back(FromWx(d->GetTitle()));
        return wxID_CANCEL;
    });
    auto options = AnswerModal<RuleOptionsDialog>([&](RuleOptionsDialog* d) {
        opened.push_back(FromWx(d->GetTitle()));
        return wxID_CANCEL;
    });
    wxTEST_DIALOG(key(LineupDialog::kLoadQuizId), chooser);
    wxTEST_DIALOG(key(LineupDialog::kCreateNewQuizId), chooser);
    wxTEST_DIALOG(key(LineupDialog::kOptionsId), options);
    EXPECT_EQ((std::vector<std::string>{"RallyHall -- Load another Quiz ",
                                        "RallyHall -- Create a New Quiz",
                                        "RallyHall -- Change Quiz Options"}),
              opened);
    EXPECT_EQ(3, dialog.GetTdrri());
}

TEST_F(LineupDialogTest, ScoresheetOpensTheScoreSheetWindowOverTheDialog) {
    LineupDialog dialog(parent_, wxID_ANY, "RallyHall Line Ups");
    std::vector<std::string> opened;
    wxTEST_DIALOG(Click(&dialog, LineupDialog::kScoreSheetId),
                  AnswerModal<ScoreSheetDialog>([&](ScoreSheetDialog* sheet) {
                      opened.push_back(FromWx(sheet->GetTitle()));
                      EXPECT_EQ(&dialog, sheet->GetParent());
                      const long style = sheet->GetWindowStyleFlag();
                      EXPECT_TRUE(style & wxRESIZE_BORDER);
                      EXPECT_TRUE(style & wxMINIMIZE_BOX);
                      EXPECT_TRUE(style & wxCAPTION);
                      return wxID_OK;
                  }));
    EXPECT_EQ(std::vector<std::string>{"RallyHall Score Sheets"}, opened);
}

TEST_F(LineupDialogTest, Screenshot) {
    LineupDialog dialog(parent_, wxID_ANY, "RallyHall Line Ups");
    TypeTeam(dialog, 1, "Eagles");
    dialog.GetQuizzerCombo(1, 0)->ChangeValue("Ann");
    dialog.GetQuizzerCombo(1, 1)->ChangeValue("Bo");
    Click(&dialog, LineupDialog::kCaptainId + 5);
    Click(&dialog, LineupDialog::kCoCaptainId + 6);
    const std::string path = testenv::SaveScreenshot(&dialog, "lineupdialog");
    EXPECT_FALSE(path.empty());
    dialog.Hide();
}

// A room on a fresh data folder: its database holds only the sample game, so the room has no
// game of its own and shows the default set-up; the room window runs beside the dialogs.
class FreshRoomTest : public lineuptest::LineupFixture {
  protected:
    struct ViewDeleter {
        void operator()(NazareneView* view) const { delete view; }
    };

    void SetUp() override {
        LineupFixture::SetUp();
        // Start-up gives a fresh data folder's machine its room key.
        model_.SetKey4Server(MakeKey4ServerIfMissing());
        room_.reset(new NazareneView("RallyHall", wxPoint(10, 10), wxSize(600, 400)));
        gMainView = room_.get();
        room_->GetTickTimer()->Stop();
        room_->SetClientSize(900, 600);
        room_->Show();
        ASSERT_FALSE(model_.HasGame());
    }
    void TearDown() override {
        gMainView = nullptr;
        room_.reset();
        LineupFixture::TearDown();
    }

    // Fills the dialog's three columns with the teams, four quizzers each ("<team> 1".."<team>
    // 4"), captain seat 0 and co-captain seat 1.
    static void FillTeams(LineupDialog& dialog, const std::vector<std::string>& teams) {
        for (int s = 0; s < static_cast<int>(teams.size()); ++s) {
            dialog.GetTeamCombo(s)->SetValue(ToWx(teams[s]));
            for (int q = 0; q < 4; ++q) {
                dialog.GetQuizzerCombo(s, q)->ChangeValue(
                    ToWx(teams[s] + " " + std::to_string(q + 1)));
            }
            Click(&dialog, LineupDialog::kCaptainId + 5 * s);
            Click(&dialog, LineupDialog::kCoCaptainId + 5 * s + 1);
        }
    }
    // The room window's Line Ups button: `fill` fills the dialog, then OK applies it. True when
    // the line-up was written.
    bool LineUpFromTheRoom(const std::function<void(LineupDialog&)>& fill) {
        bool applied = false;
        wxTEST_DIALOG(Click(room_.get(), NazareneView::kLineUpsId),
                      AnswerModal<LineupDialog>([&](LineupDialog* dialog) {
                          fill(*dialog);
                          applied = dialog->ApplyLineup();
                          return applied ? wxID_OK : wxID_CANCEL;
                      }));
        return applied;
    }
    // The line-up dialog shown modally; `work` runs inside it and presses OK.
    int RunLineUp(const std::function<void(LineupDialog&)>& work) {
        LineupDialog dialog(room_.get(), wxID_ANY, "RallyHall Line Ups");
        wxTheApp->CallAfter([&] { work(dialog); });
        return dialog.ShowModal();
    }
    // A match of 20 questions as the room window runs it, one character a question: the
    // digit of the team whose quizzer answers correctly (its seats 0 and 1 in turn, so that
    // nobody quizzes out), or "-" for no jump.
    void PlayMatch(const std::string& answers) {
        ASSERT_EQ(20u, answers.size());
        int answered[3] = {};
        for (int question = 1; question <= 20; ++question) {
            ASSERT_EQ(question, model_.GetCurrentQuestion());
            const char ruling = answers[question - 1];
            if (ruling == '-') {
                controller_.NoJump();
                continue;
            }
            const int team = ruling - '0';
            controller_.JudgeTossUp(team, answered[team]++ % 2, false, true);
            controller_.FinishTossUp();
        }
    }
    // "<code> <team> <quizzer> <name>" of the model's events, as StoredRows shows rows.
    std::vector<std::string> ModelRows() {
        std::vector<std::string> rows;
        for (int slot = 0; slot < model_.GetEventCount(); ++slot) {
            const ScoreEvent* e = model_.GetEvent(slot);
            rows.push_back(e->getEventCode() + " " + std::to_string(e->getTeam()) + " " +
                           std::to_string(e->getQuizzer()) + " " + e->getName());
        }
        return rows;
    }
    std::vector<int> Scores(GenericModel& model) {
        return {model.GetTeamScore(0), model.GetTeamScore(1), model.GetTeamScore(2)};
    }

    viewtest::ScriptedPrompter operator_;
    std::unique_ptr<NazareneView, ViewDeleter> room_;
};

// Line Ups without "Create new Quiz" on a fresh data folder start a game of their own: every
// event of the match lands under it, with its games row and set-up events, and the quiz
// audits as done. A second quiz created from the line-up takes the next number; both are
// stored whole and each loads with its own score after a restart.
TEST_F(FreshRoomTest, TwoMatchesFromAFreshDataFolderAreStoredWhole) {
    const size_t mark = testenv::LogMark();
    ASSERT_TRUE(LineUpFromTheRoom([](LineupDialog& dialog) {
        FillTeams(dialog, {"Eagles", "Hawks", "Owls"});
    }));
    const int first = model_.GetTdrri();
    EXPECT_EQ(2, first);
    EXPECT_EQ((std::vector<std::string>{"||||2"}),
              database_.Rows("select tournament, division, room, round, tdrri from games "
                             "where tdrri > 1"));
    const std::vector<std::string> setUp = {"RM 0 0 Tournament", "QT 0 0 NZ", "TN 0 0 Eagles"};
    const std::vector<std::string> lineUp = StoredRows(first);
    ASSERT_LE(3u, lineUp.size());
    EXPECT_EQ(setUp, std::vector<std::string>(lineUp.begin(), lineUp.begin() + 3));
    PlayMatch("000001112-----------");
    EXPECT_TRUE(controller_.AuditQuiz()) << model_.GetAuditReport();
    EXPECT_EQ("Done", FromWx(room_->GetQuestionLabel()->GetLabel()));
    testenv::SaveScreenshot(room_.get(), "roomwindow_done");
    const std::vector<std::string> firstMatch = ModelRows();
    const std::vector<int> firstScores = Scores(model_);
    EXPECT_EQ(firstMatch, StoredRows(first));

    // The second quiz, created from the line-up, keeps the form's teams.
    ASSERT_TRUE(LineUpFromTheRoom([](LineupDialog& dialog) {
        wxTEST_DIALOG(Click(&dialog, LineupDialog::kCreateNewQuizId),
                      AnswerModal<LoadQuizDialog>([](LoadQuizDialog* chooser) {
                          chooser->GetRoundCombo()->SetValue("Round 2");
                          return wxID_OK;
                      }));
    }));
    const int second = model_.GetTdrri();
    EXPECT_EQ(3, second);
    PlayMatch("111112220-----------");
    EXPECT_TRUE(controller_.AuditQuiz()) << model_.GetAuditReport();
    EXPECT_EQ("Done", FromWx(room_->GetQuestionLabel()->GetLabel()));
    const std::vector<std::string> secondMatch = ModelRows();
    const std::vector<int> secondScores = Scores(model_);
    EXPECT_EQ(secondMatch, StoredRows(second));
    EXPECT_EQ(firstMatch, StoredRows(first));
    EXPECT_NE(firstScores, secondScores);
    EXPECT_TRUE(DoubledNumbers(first).empty());
    EXPECT_TRUE(DoubledNumbers(second).empty());
    EXPECT_TRUE(operator_.Lines("notify").empty());
    EXPECT_EQ(std::string::npos, testenv::LogSince(mark).find("UNIQUE constraint failed"));

    // A restart goes on with the newest quiz; each quiz loads with its own score.
    {
        NazareneModel restarted;
        gModel = &restarted;
        NazareneController restartedController;
        EXPECT_EQ(second, restarted.GetTdrri());
        EXPECT_EQ(secondScores, Scores(restarted));
        restarted.ClearEvents();
        restartedController.LoadQuiz(first, false);
        EXPECT_EQ(firstScores, Scores(restarted));
        gModel = &model_;
    }
}

// The new quiz of a line-up cannot be stored while another program holds the file for
// writing: the dialog stays open with the reason shown and nothing recorded; once the file is
// free, OK records the line-up.
TEST_F(FreshRoomTest, ALineUpWhoseQuizCannotBeStoredKeepsTheDialogOpen) {
    const std::string before = database_.Rows("select count(*) from quiz").front();
    testenv::FileWriteLock lock(database_.Path(), std::chrono::seconds(60));
    ASSERT_TRUE(lock.Held());
    bool stayedOpen = false;
    std::vector<std::string> told;
    ASSERT_EQ(wxID_OK, RunLineUp([&](LineupDialog& dialog) {
                  FillTeams(dialog, {"Eagles"});
                  Click(&dialog, wxID_OK);
                  stayedOpen = dialog.IsModal();
                  told = operator_.Lines("notify");
                  EXPECT_FALSE(model_.HasGame());
                  lock.Release();
                  Click(&dialog, wxID_OK);
              }));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(1u, told.size());
    EXPECT_EQ(
        "notify Writing Scoring Event to Disk|Error while writing database.\ndatabase is "
        "locked\nThe new quiz was not started; nothing was recorded.",
        told[0]);
    EXPECT_FALSE(lock.ReleasedByTime());
    EXPECT_EQ(2, model_.GetTdrri());
    EXPECT_EQ("Eagles", model_.GetTeamName(0));
    const std::vector<std::string> rows = StoredRows(2);
    EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), "SC 0 0 Eagles 1"));
    EXPECT_EQ(std::to_string(std::stoi(before) + static_cast<int>(rows.size())),
              database_.Rows("select count(*) from quiz").front());
}

}  // namespace
