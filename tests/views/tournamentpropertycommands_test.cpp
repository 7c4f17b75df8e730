// The tournament window's commands that open the office's dialogs, and the rename of a team or
// a quizzer in the stored score events.

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/testing.h>
#include <wx/treectrl.h>

#include <string>
#include <vector>

#include "controller/tournamenttestsupport.h"
#include "dialogs/bldgproperties.h"
#include "dialogs/generalproperties.h"
#include "dialogs/renamequizzerteamdialog.h"
#include "dialogs/scheduledialog.h"
#include "dialogs/statproperties.h"
#include "support/bldginfo.h"
#include "support/scheduleinfo.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "support/statinfo.h"
#include "testlib/modalanswer.h"
#include "views/officewindow.h"

namespace {

using testenv::AnswerModal;
using tournamenttest::Team;
using viewtest::OfficeWindowTest;

// The fixture stores two quizzes with the same teams as games 2 and 3, loads them and puts both
// into the statistic "Prelims", so that its pages have rows to select. A test draws a page, runs a
// menu command and answers the modal dialog from a lambda while the command is still running. What
// the command stored is then read back from the quiz table, and what it shows is read from the
// grid. The destructor takes back what the constructor registered by name.
class PropertyCommandsTest : public OfficeWindowTest {
  protected:
    PropertyCommandsTest() {
        for (int game = 2; game <= 3; ++game) {
            tournamenttest::FixtureQuiz quiz;
            quiz.room = "Room " + std::to_string(game);
            quiz.round = "1";
            quiz.teams = {Team("Alpha", "0001"), Team("Bravo", "01")};
            EXPECT_TRUE(tournamenttest::StoreQuiz(tournament_.Database(), game, quiz));
        }
        // The quizzes must be stored before this load; the statistic then refers to them by the
        // game numbers used above.
        tournament_.Controller().LoadTournament();
        tournament_.Controller().AddStatistic("Prelims");
        statistic_ = StatInfo::FindByName("Prelims");
        statistic_->AddGame(2);
        statistic_->AddGame(3);
        wxTreeCtrl* tree = view_->GetTree();
        node_ = tree->AppendItem(tree->GetRootItem(), "Prelims");
        // Slot 1 is given the node's ID, and the destructor clears the same slot. The properties
        // test selects this node to reach the statistic.
        statistic_->SetTreeItem(1, node_.GetID());
    }
    ~PropertyCommandsTest() override {
        // statistic_ is used here for the last time, before the statistic is removed by name.
        statistic_->SetTreeItem(1, nullptr);
        StatInfo::RemoveByName("Prelims");
    }

    // Draws a page of "Prelims" and selects the rows whose column 1 reads one of the names.
    void ShowPage(int page, const std::vector<std::string>& names) {
        DrawPage(page, "Prelims");
        wxGrid* grid = view_->GetGrid();
        // Rows selected for an earlier page are dropped first, so an empty list of names leaves no
        // row selected.
        grid->ClearSelection();
        for (const std::string& name : names) {
            const int row = RowReading(1, name);
            ASSERT_GE(row, 0) << name;
            // With true the row is added to the selection; without it only the row of the last
            // name would stay selected.
            grid->SelectRow(row, true);
        }
    }

    // Counts the events carrying exactly this name over a connection of its own, so the result
    // comes from the database file and not from what the window holds. A count query yields a row
    // even when nothing matches, so -1 marks a failed read and can't be mistaken for "no events".
    int Count(const std::string& name) {
        SqlConnection db(tournament_.Database().Path());
        SqlStatement count(db, "select count(*) as n from quiz where name = ?");
        count.Bind(1, name);
        return count.Next() ? count.GetInt("n") : -1;
    }

    StatInfo* statistic_ = nullptr;
    wxTreeItemId node_;
};

// The cases run one after the other on the same data, so their order matters: the first turns
// "Alpha" into "Alpha Academy", which the two quizzer cases then expect as the team in column 2.
TEST_F(PropertyCommandsTest, RenameChangesEveryEventOfTheStatisticsGames) {
    // Team and quizzer names stand in the name events and in the events of the answers.
    const int team = Count("Alpha");
    const int quizzer = Count("Alpha A");
    const int second = Count("Alpha B");
    const int other = Count("Bravo");
    ASSERT_GE(team, 2);
    // Two games are stored, so a count above 2 can't come from one name event per game alone. The
    // rename therefore has answer events to change as well.
    ASSERT_GT(quizzer, 2);
    ASSERT_GE(second, 2);

    struct Case {
        int page;
        std::vector<std::string> selected;  // column-1 names of the rows selected
        std::string title;
        bool quizzerShown;
        std::string newName;
        std::string renamed;    // the name whose events move to newName
        std::string shownTeam;  // the team named in column 2 of newName's row, if any
    };
    const Case cases[] = {
        {kPageTeamStandings, {"Alpha"}, "Team Rename", false, "Alpha Academy", "Alpha", ""},
        // Quizzer mode keeps the team; of several selected rows the first one is renamed.
        {kPageIndividualStandings,
         {"Alpha A", "Alpha B"},
         "Quizzer Rename",
         true,
         "Alpha Ace",
         "Alpha A",
         "Alpha Academy"},
        {kPageIndividualStandingsByRound,
         {"Alpha B"},
         "Quizzer Rename",
         true,
         "Alpha Bee",
         "Alpha B",
         "Alpha Academy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newName);
        ShowPage(c.page, c.selected);
        const int before = Count(c.renamed);
        // Only the case with two selected rows has a name that must stay as it is; for the others
        // the 0 is not used.
        const int untouched = c.selected.size() > 1 ? Count(c.selected[1]) : 0;
        wxString title;
        // Starts as the opposite of what is expected, so the check below fails if the lambda never
        // sets it.
        bool quizzerShown = !c.quizzerShown;
        // The command returns only after the dialog is answered, so the lambda copies what it sees
        // into locals that are checked afterwards.
        wxTEST_DIALOG(Command(TournamentView::kRenameId),
                      AnswerModal<RenameQuizzerTeamDialog>([&](RenameQuizzerTeamDialog* dialog) {
                          title = dialog->GetTitle();
                          quizzerShown = dialog->GetQuizzerCombo()->IsShown();
                          (c.quizzerShown ? dialog->GetQuizzerCombo() : dialog->GetTeamCombo())
                              ->SetValue(wxString::FromUTF8(c.newName));
                          return wxID_OK;
                      }));
        EXPECT_EQ(c.title, title.utf8_string());
        EXPECT_EQ(c.quizzerShown, quizzerShown);
        EXPECT_EQ(0, Count(c.renamed));
        // No event carried the new name before, so an equal count shows that the events moved
        // without loss and without merging with others.
        EXPECT_EQ(before, Count(c.newName));
        if (c.selected.size() > 1) {
            EXPECT_EQ(untouched, Count(c.selected[1]));
        }
        EXPECT_EQ(other, Count("Bravo"));
        // The page is shown again, computed from the renamed events.
        EXPECT_EQ(c.page, view_->GetPage());
        EXPECT_EQ("Prelims", view_->GetPageTitle());
        // The row is looked up again by its new name, since the page was redrawn and its order may
        // differ.
        const int row = RowReading(1, c.newName);
        ASSERT_GE(row, 0);
        if (!c.shownTeam.empty()) {
            EXPECT_EQ(c.shownTeam, view_->GetGrid()->GetCellValue(row, 2).utf8_string());
        }
    }
    // The totals from before the first rename are compared once more: the quizzer renames must not
    // have taken events from the team, nor from each other.
    EXPECT_EQ(team, Count("Alpha Academy"));
    EXPECT_EQ(quizzer, Count("Alpha Ace"));
    EXPECT_EQ(second, Count("Alpha Bee"));
}

TEST_F(PropertyCommandsTest, RenameOnTheResultsByRoundTakesTheTeamOfTheRow) {
    // The page shows no names: the row stands for the statistic's team of the same place.
    ShowPage(kPageTeamResultsByRound, {});
    ASSERT_EQ(2, view_->GetGrid()->GetNumberRows());
    // This call replaces the selection, so row 1 is the only selected row and matches index 1 in
    // the next line.
    view_->GetGrid()->SelectRow(1);
    // The name is read from the statistic instead of being written here, because the test doesn't
    // fix which of the two teams stands second.
    const std::string renamed = statistic_->GetTeamName(1);
    ASSERT_FALSE(renamed.empty());
    const int before = Count(renamed);
    wxTEST_DIALOG(Command(TournamentView::kRenameId),
                  AnswerModal<RenameQuizzerTeamDialog>([&](RenameQuizzerTeamDialog* dialog) {
                      EXPECT_EQ("Team Rename", dialog->GetTitle());
                      // "Charlie" plays in no stored quiz, so its count afterwards comes from the
                      // rename alone.
                      dialog->GetTeamCombo()->SetValue("Charlie");
                      return wxID_OK;
                  }));
    EXPECT_EQ(0, Count(renamed));
    EXPECT_EQ(before, Count("Charlie"));
    EXPECT_EQ(kPageTeamResultsByRound, view_->GetPage());
}

TEST_F(PropertyCommandsTest, RenameChangesNothingWithoutARowOrAnOk) {
    const int other = Count("Bravo");
    // Cancel.
    ShowPage(kPageTeamStandings, {"Bravo"});
    wxTEST_DIALOG(Command(TournamentView::kRenameId),
                  AnswerModal<RenameQuizzerTeamDialog>([](RenameQuizzerTeamDialog* dialog) {
                      // A new name is typed before Cancel, so the final count of "Nobody" shows
                      // that the input was dropped and not merely left unchanged.
                      dialog->GetTeamCombo()->SetValue("Nobody");
                      return wxID_CANCEL;
                  }));
    // No selected row, and a page without names: no dialog at all.
    ShowPage(kPageTeamStandings, {});
    // No dialog answer is prepared around this command, as none is expected to open; the same
    // holds for the rooms page below.
    Command(TournamentView::kRenameId);
    ShowPage(kPageRooms, {});
    Command(TournamentView::kRenameId);
    EXPECT_EQ(other, Count("Bravo"));
    EXPECT_EQ(0, Count("Nobody"));
}

TEST_F(PropertyCommandsTest, PropertyDialogsOpenForTheSelectedNode) {
    tournament_.Controller().AddBuilding("Annex");
    BldgInfo* annex = BldgInfo::FindByName("Annex");
    wxTreeCtrl* tree = view_->GetTree();
    wxTreeItemId building = tree->AppendItem(tree->GetRootItem(), "Annex");
    annex->SetTreeItem(0, building.GetID());
    // The properties commands work on the selected node, so the building's node is selected here
    // and the statistic's node further down.
    tree->SelectItem(building);
    wxString title;
    wxTEST_DIALOG(Command(TournamentView::kBuildingPropertiesId),
                  AnswerModal<BldgProperties>([&](BldgProperties* dialog) {
                      title = dialog->GetTitle();
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ("Bldg Properties", title);

    // The statistic's properties: cancelled, and still the statistic is computed again.
    tree->SelectItem(node_);
    // Cleared first, so that a dirty statistic afterwards can only be the work of the command,
    // even though its dialog is cancelled.
    statistic_->SetDirty(false);
    wxTEST_DIALOG(Command(TournamentView::kStatPropertiesId),
                  AnswerModal<StatProperties>([&](StatProperties* dialog) {
                      title = dialog->GetTitle();
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ("Stats Properties", title);
    EXPECT_TRUE(statistic_->IsDirty());

    // The schedule entries' dialog changes nothing.
    int shown = 0;
    for (int id : {TournamentView::kAddScheduleId, TournamentView::kModifyScheduleId,
                   TournamentView::kDeleteScheduleId}) {
        wxTEST_DIALOG(Command(id), AnswerModal<ScheduleDialog>([&](ScheduleDialog* dialog) {
                          EXPECT_EQ("Schedule", dialog->GetTitle());
                          // Counted inside the dialog's answer, so the total of 3 proves that each
                          // of the three commands opened it.
                          ++shown;
                          return wxID_OK;
                      }));
    }
    EXPECT_EQ(3, shown);

    // The general properties, also behind About.
    for (int id : {TournamentView::kGeneralPropertiesId, TournamentView::kAboutId}) {
        // Emptied on each pass, so the title left by the first command can't satisfy the check for
        // the second.
        title.clear();
        wxTEST_DIALOG(Command(id), AnswerModal<GeneralProperties>([&](GeneralProperties* dialog) {
                          title = dialog->GetTitle();
                          return wxID_CANCEL;
                      }));
        EXPECT_EQ("General Properties", title) << id;
    }
    // The schedule dialog was answered with OK three times, yet the schedule still has no first
    // entry.
    EXPECT_EQ(nullptr, ScheduleInfo::GetAt(0));
    annex->SetTreeItem(0, nullptr);
}

}  // namespace
