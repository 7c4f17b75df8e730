// The tournament window's commands on the quizzes selected in its grid, on a real tournament
// database.

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/treectrl.h>

#include <memory>
#include <string>
#include <vector>

#include "controller/tournamentcontroller.h"
#include "controller/tournamenttestsupport.h"
#include "support/registrytables.h"
#include "support/roominfo.h"
#include "support/scheduleinfo.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "testlib/screenshot.h"
#include "testlib/testfiles.h"
#include "views/officewindow.h"

namespace {

using tournamenttest::Team;
using viewtest::OfficeWindowTest;

// The fixture stores three quizzes, games 2 to 4, and gives the statistic "Prelims" a selected
// node in the window's tree. Most tests fill the grid by hand with ShowRows, so the commands have
// to find each quiz from the names in its row, and the last one lets the window fill the grid
// itself. Results are checked in the statistic's list in memory, in the database tables, in the
// commands queued for the rooms and in the operator's transcript.
class QuizCommandsTest : public OfficeWindowTest {
  protected:
    QuizCommandsTest() {
        for (int game = 2; game <= 4; ++game) {
            tournamenttest::FixtureQuiz quiz;
            // The room number is one less than the game number: game 3 is played in Room 2. The
            // expected lists below depend on this shift.
            quiz.room = "Room " + std::to_string(game - 1);
            quiz.round = "1";
            quiz.teams = {Team("Alpha", "0001"), Team("Bravo", "01")};
            EXPECT_TRUE(tournamenttest::StoreQuiz(tournament_.Database(), game, quiz));
        }
        tournament_.Controller().LoadTournament();
        tournament_.Controller().AddStatistic("Prelims");
        statistic_ = StatInfo::FindByName("Prelims");
        // The statistic's node in the tree, as the tree makes one.
        wxTreeCtrl* tree = view_->GetTree();
        node_ = tree->AppendItem(tree->GetRootItem(), "Prelims");
        statistic_->SetTreeItem(0, node_.GetID());
        // A node that is linked to no statistic, for the test that selects it and expects nothing
        // to change.
        other_ = tree->AppendItem(tree->GetRootItem(), "Elsewhere");
        // The quiz commands change the statistic whose node is selected, so this selection is part
        // of the setup.
        tree->SelectItem(node_);
    }
    ~QuizCommandsTest() override {
        // The link to the node is cut while statistic_ can still be used, before the statistic is
        // removed by name.
        statistic_->SetTreeItem(0, nullptr);
        StatInfo::RemoveByName("Prelims");
    }

    // Fills the grid with quiz rows of four name columns from column first, and selects rows.
    void ShowRows(int first, const std::vector<std::vector<std::string>>& rows,
                  const std::vector<int>& selected) {
        wxGrid* grid = view_->GetGrid();
        view_->ClearGrid();
        // One column more than the names need is inserted. With first = 2 the grid gets 7 columns
        // and the names stand in columns 2 to 5.
        grid->InsertCols(0, first + 5);
        grid->InsertRows(0, static_cast<int>(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t c = 0; c < rows[r].size(); ++c) {
                grid->SetCellValue(static_cast<int>(r), first + static_cast<int>(c),
                                   wxString::FromUTF8(rows[r][c]));
            }
        }
        for (int row : selected) grid->SelectRow(row, true);
    }

    std::vector<std::string> Rows(const char* sql) { return tournament_.Database().Rows(sql); }

    StatInfo* statistic_ = nullptr;
    wxTreeItemId node_;
    wxTreeItemId other_;
};

// Rows 0, 1 and 3 stand for games 2, 3 and 4, while row 2 matches none. The tests select by these
// row indexes, so a new row belongs at the end.
const std::vector<std::vector<std::string>> kQuizRows = {
    {"Spring Meet", "Open", "Room 1", "1"},
    {"spring meet", "OPEN", "room 2", "1"},  // names are compared without regard to case
    {"Spring Meet", "Open", "Room 9", "1"},  // no such quiz
    {"Spring Meet", "Open", "Room 3", "1"},
};

// Each step builds on the list left by the step before: {2, 3}, then {2, 3, 4}, then {2}. The list
// in memory and the statitems table are checked together, because the commands have to keep both
// in step.
TEST_F(QuizCommandsTest, SelectAndUnselectChangeTheOpenStatistic) {
    view_->SetPage(kPageQuizzes, "");
    ShowRows(0, kQuizRows, {0, 1, 2});
    Command(TournamentView::kSelectQuizId);
    // Three rows were selected, but row 2 names Room 9, where no quiz was played, so it adds
    // nothing.
    EXPECT_EQ((std::vector<int32_t>{2, 3}), statistic_->GetGames());
    // The row with -1 belongs to the statistic itself and not to a quiz; it stays while games come
    // and go.
    EXPECT_EQ((std::vector<std::string>{"-1", "2", "3"}),
              Rows("select tdrri from statitems where statname = 'Prelims' order by tdrri"));

    // Again, with one more row: each quiz stands once in the list and in the table.
    ShowRows(0, kQuizRows, {0, 1, 2, 3});
    Command(TournamentView::kSelectQuizId);
    EXPECT_EQ((std::vector<int32_t>{2, 3, 4}), statistic_->GetGames());
    EXPECT_EQ((std::vector<std::string>{"-1", "2", "3", "4"}),
              Rows("select tdrri from statitems where statname = 'Prelims' order by tdrri"));

    // Rows 1 and 3 are games 3 and 4, which leaves game 2.
    ShowRows(0, kQuizRows, {1, 3});
    Command(TournamentView::kUnselectQuizId);
    EXPECT_EQ((std::vector<int32_t>{2}), statistic_->GetGames());
    EXPECT_EQ((std::vector<std::string>{"-1", "2"}),
              Rows("select tdrri from statitems where statname = 'Prelims' order by tdrri"));

    // With a node selected that is no statistic's, nothing changes.
    view_->GetTree()->SelectItem(other_);
    ShowRows(0, kQuizRows, {0, 1, 3});
    Command(TournamentView::kSelectQuizId);
    // Had both commands worked on "Prelims", games 3 and 4 would have been added and then all
    // three removed. The list {2} shows that neither did.
    Command(TournamentView::kUnselectQuizId);
    EXPECT_EQ((std::vector<int32_t>{2}), statistic_->GetGames());
    EXPECT_TRUE(operator_.transcript.empty());
}

TEST_F(QuizCommandsTest, DeleteAsksForEachQuizAndStopsAtTheFirstNo) {
    // The list in memory gets games 2 and 3, but the table gets only game 2. After game 2 is
    // deleted, the list must hold {3} and the table only its -1 row.
    statistic_->AddGame(2);
    statistic_->AddGame(3);
    InsertStatItem("Prelims", 2);
    view_->SetPage(kPageQuizzes, "");
    ShowRows(0, kQuizRows, {0, 1, 3});
    // The answers are used in order: Yes deletes game 2, and No keeps game 3 and ends the run.
    // Game 4 is never asked about, so the transcript holds two messages for three selected rows.
    operator_.buttons = {wxID_YES, wxID_NO};
    Command(TournamentView::kDeleteQuizId);

    // The question repeats the names as the row spells them, so the second one reads "spring meet"
    // and "OPEN" although the quiz was stored otherwise.
    EXPECT_EQ((std::vector<std::string>{
                  "message Delete Quiz|Do you really want to delete (Tournament: Spring Meet "
                  "Division: Open Room: Room 1 Round: 1)?",
                  "message Delete Quiz|Do you really want to delete (Tournament: spring meet "
                  "Division: OPEN Room: room 2 Round: 1)?"}),
              operator_.transcript);
    // No is the default button, so pressing Enter without reading doesn't delete a quiz.
    EXPECT_EQ(wxYES_NO | wxNO_DEFAULT | wxCENTRE, operator_.styles[0]);
    EXPECT_EQ(nullptr, TDRRInfo::FindByTdrri(2));
    EXPECT_NE(nullptr, TDRRInfo::FindByTdrri(3));
    EXPECT_NE(nullptr, TDRRInfo::FindByTdrri(4));
    EXPECT_EQ((std::vector<std::string>{"3", "4"}),
              Rows("select tdrri from games where tdrri >= 2 order by tdrri"));
    EXPECT_EQ((std::vector<std::string>{"0"}), Rows("select count(*) from quiz where tdrri = 2"));
    EXPECT_EQ((std::vector<int32_t>{3}), statistic_->GetGames());
    EXPECT_EQ((std::vector<std::string>{"-1"}),
              Rows("select tdrri from statitems where statname = 'Prelims' order by tdrri"));

    // No row selected: nothing is asked.
    operator_.Clear();
    ShowRows(0, kQuizRows, {});
    Command(TournamentView::kDeleteQuizId);
    EXPECT_TRUE(operator_.transcript.empty());
}

// Each case queues commands for the rooms and then takes them. A room named by no selected row
// must have nothing pending.
TEST_F(QuizCommandsTest, ResendReachesTheRoomMachinesOfTheQuizRoom) {
    auto room1 = std::make_unique<RoomInfo>("key1", "Main/101", "Spring Meet", "Open", "Room 1",
                                            "2", "10.0.0.5");
    auto room3 = std::make_unique<RoomInfo>("key3", "Main/103", "Spring Meet", "Open", "Room 3",
                                            "4", "10.0.0.7");
    // The list of rooms gets plain pointers while the unique_ptrs in this test keep ownership, so
    // the list has to be cleared before they go out of scope.
    RoomInfo::Add(room1.get());
    RoomInfo::Add(room3.get());
    struct Case {
        int page;
        int first;
        std::vector<int> selected;
        std::string room1;
        std::string room3;
    } cases[] = {
        // The quizzes page: columns 0 to 3.
        {kPageQuizzes,
         0,
         {0, 3},
         "quizzes?cmd=Resend&tournament=Spring+Meet&division=Open&room=Room+1&round=1\n",
         "quizzes?cmd=Resend&tournament=Spring+Meet&division=Open&room=Room+3&round=1\n"},
        // The rooms page: columns 2 to 5, after building/room and checked-in.
        {kPageRooms,
         2,
         {0},
         "quizzes?cmd=Resend&tournament=Spring+Meet&division=Open&room=Room+1&round=1\n",
         ""},
        // Any other page: nothing.
        {kPageSchedule, 0, {0, 3}, "", ""},
    };
    for (const Case& c : cases) {
        view_->SetPage(c.page, "");
        ShowRows(c.first, kQuizRows, c.selected);
        Command(TournamentView::kResendQuizId);
        // Taking the commands also empties the queue. Otherwise the text of the first case would
        // show up again in the later ones, which expect nothing for Room 3.
        EXPECT_EQ(c.room1, room1->TakePendingCommands()) << c.page;
        EXPECT_EQ(c.room3, room3->TakePendingCommands()) << c.page;
    }
    RoomInfo::Clear();
    gResendCount = 0;  // taking the commands counted them
}

TEST_F(QuizCommandsTest, AuditChecksTheSelectedQuizzesAtOnce) {
    // Every quiz is marked as not done first, so a done quiz afterwards can only come from the
    // audit.
    for (int32_t game : {2, 3, 4}) TDRRInfo::FindByTdrri(game)->SetDone(false);
    view_->SetPage(kPageQuizzes, "");
    // Row 1 is game 3 and row 2 matches no quiz, so exactly one quiz is to be audited. No idle
    // work is run before the checks.
    ShowRows(0, kQuizRows, {1, 2});
    Command(TournamentView::kAuditQuizId);
    EXPECT_FALSE(TDRRInfo::FindByTdrri(2)->IsDone());
    EXPECT_TRUE(TDRRInfo::FindByTdrri(3)->IsDone()) << "a finished quiz audits as done";
    EXPECT_FALSE(TDRRInfo::FindByTdrri(4)->IsDone());
}

// The director finds the quizzes that count in no statistic where the README sends him: the
// quizzes page's "Information", filled by the audit of the window's idle work. Every quiz here
// is whole ("Done" and "DataOk" Y).
TEST_F(QuizCommandsTest, TheQuizzesPageSaysWhichQuizzesCountInNoStatistic) {
    // This entry agrees with game 2 in tournament, division, room and round, so that quiz is filed
    // in "Prelims" and its information stays blank.
    ScheduleInfo::Add(new ScheduleInfo(1000, "Spring Meet", "Open", "Room 1", "1",
                                       {"Alpha", "Bravo"}, {}, {"Prelims"}));
    // Room 2's machine was given "Open" for the division "Junior".
    ScheduleInfo::Add(new ScheduleInfo(1000, "Spring Meet", "Junior", "Room 2", "1",
                                       {"Alpha", "Bravo"}, {}, {"Prelims"}));
    // Room 3 played a round the schedule does not hold.
    ScheduleInfo::Add(new ScheduleInfo(1000, "Spring Meet", "Open", "Room 3", "2",
                                       {"Alpha", "Bravo"}, {}, {"Prelims"}));
    // A second entry for Room 3. The expected text still names round "2", from the entry with
    // 1000, and not round "3" from this one.
    ScheduleInfo::Add(new ScheduleInfo(2000, "Spring Meet", "Open", "Room 3", "3",
                                       {"Alpha", "Bravo"}, {}, {"Prelims"}));
    TournamentController& office = tournament_.Controller();
    office.RequestAudit(false);
    // The audit advances in steps of idle work. The limit of 100 makes an audit that never
    // finishes fail at the assertion below instead of hanging the test.
    for (int step = 0; step < 100 && office.auditState.load() != 0; ++step) office.DoIdleWork();
    ASSERT_EQ(0, office.auditState.load());

    view_->SetSize(1250, 400);
    view_->Show();
    view_->SetPage(kPageQuizzes, "");
    view_->ShowQuizzes("");
    const struct {
        const char* room;
        std::string information;
    } expected[] = {
        {"Room 1", ""},
        {"Room 2",
         "Counts in no statistic: not in the schedule; its division \"Open\" is "
         "\"Junior\" there"},
        {"Room 3",
         "Counts in no statistic: not in the schedule; its round \"1\" is \"2\" "
         "there"},
    };
    wxGrid* grid = view_->GetGrid();
    // The loop below reads cells by column number, so the heading is checked first; a moved column
    // then fails here with a clear message.
    ASSERT_EQ("Information", grid->GetColLabelValue(8).utf8_string());
    for (const auto& e : expected) {
        SCOPED_TRACE(e.room);
        const int row = RowReading(2, e.room);
        ASSERT_GE(row, 0);
        EXPECT_EQ("Y", grid->GetCellValue(row, 5).utf8_string());
        EXPECT_EQ("Y", grid->GetCellValue(row, 6).utf8_string());
        EXPECT_EQ(e.information, grid->GetCellValue(row, 8).utf8_string());
    }
    // This test adds no game itself, so game 2 was put into the statistic by the audit, and the
    // two quizzes that differ from the schedule were left out.
    EXPECT_EQ((std::vector<int32_t>{2}), statistic_->GetGames());
    const std::string picture = testenv::SaveScreenshot(view_, "quizzes-counting-nowhere");
    EXPECT_TRUE(testenv::FileExists(picture)) << picture;
}

}  // namespace
