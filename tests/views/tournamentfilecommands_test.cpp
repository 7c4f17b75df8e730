// The tournament window's database file commands on real database files, with a scripted
// operator.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <string>
#include <vector>

#include "controller/tournamentcontroller.h"
#include "controller/tournamenttestsupport.h"
#include "support/database.h"
#include "support/databasecheck.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "views/officewindow.h"
#include "views/recentfiles.h"
#include "weblib/config.h"

namespace {

using viewtest::OfficeWindowTest;
using viewtest::ScriptedPrompter;

const char kWildcard[] = "Quiz db Files (*.sdb)|*.sdb";

std::string Folder() { return testenv::Root() + "/tournaments"; }

class FileCommandsTest : public OfficeWindowTest {
  protected:
    FileCommandsTest() { wxFileName::Mkdir(Folder(), 0700, wxPATH_MKDIR_FULL); }

    std::string RowText(int row, int column) const {
        if (row < 0) return "(no row)";
        return view_->GetGrid()->GetCellValue(row, column).utf8_string();
    }

    std::vector<std::string> Recent() {
        std::vector<std::string> names;
        for (int i = 0; i < TournamentView::kRecentFiles; ++i) {
            names.push_back(view_->RecentFile(i).GetName().utf8_string());
        }
        return names;
    }
};

TEST_F(FileCommandsTest, NewCreatesAValidTournamentFileAndTitlesTheWindow) {
    const std::string previous = GetDatabasePath();
    struct Case {
        const char* file;
        const char* title;
    } cases[] = {
        {"Nationals 2026.sdb", "RallyHall Server : Nationals 2026"},
        // The title is cut at the first ".sdb" of any case.
        {"Finals.SDB.sdb", "RallyHall Server : Finals"},
    };
    for (const Case& c : cases) {
        const std::string path = Folder() + "/" + c.file;
        operator_.Clear();
        operator_.files.push_back(ScriptedPrompter::Chosen(path));
        operator_.buttons.push_back(wxID_YES);
        Command(TournamentView::kNewId);

        EXPECT_EQ(path, GetDatabasePath()) << c.file;
        EXPECT_TRUE(VerifyDatabase(path)) << c.file;
        EXPECT_FALSE(testenv::FileExists(path + ".0")) << "nothing was there to keep";
        EXPECT_EQ(c.title, view_->GetTitle());
        ASSERT_EQ(2u, operator_.transcript.size());
        EXPECT_EQ("save Open Tournament database file|" + wxGetHomeDir().utf8_string() +
                      "|QuizzesDB|" + kWildcard,
                  operator_.transcript[0])
            << "a new name is typed into a save dialog that starts in the home folder";
        EXPECT_EQ(std::string("message Open Quiz Database|") + c.file + " doesn't exist. Create?",
                  operator_.transcript[1]);
        EXPECT_EQ(view_, operator_.parents[0]);
        EXPECT_EQ(view_, operator_.parents[1]) << "the question stands over the window";
        EXPECT_EQ(wxYES_NO | wxICON_ERROR | wxCENTRE, operator_.styles[1]);
        EXPECT_EQ(Folder(), gConfig->Get("/DefaultDir"));
        // The next dialog starts in the folder just used.
        operator_.Clear();
        Command(TournamentView::kOpenId);
        EXPECT_EQ("open Open Tournament database file|" + Folder() + "|QuizzesDB|" + kWildcard,
                  operator_.transcript.at(0));
        gConfig->Set("/DefaultDir", "");
    }
    EXPECT_NE(previous, GetDatabasePath());
    // The File menu lists the two files, newest first.
    wxMenu* file = view_->GetMenuBar()->GetMenu(0);
    EXPECT_EQ("Finals.SDB", file->FindItem(5052)->GetItemLabelText());
    EXPECT_EQ("Nationals 2026", file->FindItem(5053)->GetItemLabelText());
}

TEST_F(FileCommandsTest, NoToAQuestionKeepsTheDatabaseInUse) {
    const std::string previous = GetDatabasePath();
    const std::string text = Folder() + "/Notes.sdb";
    ASSERT_TRUE(testenv::WriteFile(text, "Room 3 needs a new pad.\n"));
    struct Case {
        int command;
        std::string chosen;  // empty: no dialog
        const char* question;
    } cases[] = {
        {TournamentView::kNewId, Folder() + "/Missing.sdb", "Missing.sdb doesn't exist. Create?"},
        {TournamentView::kOpenId, text, "is corrupted.  Rebuild?"},
        // The default file does not exist yet in a fresh data folder.
        {TournamentView::kDefaultFileId, "", "RallyHall2.sdb doesn't exist. Create?"},
    };
    for (const Case& c : cases) {
        operator_.Clear();
        if (!c.chosen.empty()) operator_.files.push_back(ScriptedPrompter::Chosen(c.chosen));
        operator_.buttons.push_back(wxID_NO);
        Command(c.command);
        EXPECT_EQ(previous, GetDatabasePath()) << c.question;
        ASSERT_FALSE(operator_.transcript.empty());
        EXPECT_NE(std::string::npos, operator_.transcript.back().find(c.question))
            << operator_.transcript.back();
        EXPECT_EQ("RallyHall Server : (default)", view_->GetTitle());
    }
    EXPECT_FALSE(testenv::FileExists(Folder() + "/Missing.sdb"));
    EXPECT_EQ("Room 3 needs a new pad.\n", testenv::ReadFile(text));
}

TEST_F(FileCommandsTest, ACorruptedFileAgreedToRebuildIsKeptAsTheNewestBackup) {
    const std::string path = Folder() + "/Notes.sdb";
    ASSERT_TRUE(testenv::WriteFile(path, "Room 3 needs a new pad.\n"));
    operator_.files.push_back(ScriptedPrompter::Chosen(path));
    operator_.buttons.push_back(wxID_YES);
    Command(TournamentView::kOpenId);

    EXPECT_EQ((std::vector<std::string>{
                  "open Open Tournament database file|" + wxGetHomeDir().utf8_string() +
                      "|QuizzesDB|" + kWildcard,
                  "message Open/New Quiz Database|" + path + " is corrupted.  Rebuild?"}),
              operator_.transcript);
    EXPECT_EQ("Room 3 needs a new pad.\n", testenv::ReadFile(path + ".0"));
    EXPECT_TRUE(VerifyDatabase(path));
    EXPECT_EQ(path, GetDatabasePath());
    EXPECT_EQ("RallyHall Server : Notes", view_->GetTitle());
}

TEST_F(FileCommandsTest, OpeningLoadsTheTournamentOfTheFile) {
    // Another tournament file with a statistic of its own.
    const std::string path = Folder() + "/Regionals.sdb";
    ASSERT_TRUE(testenv::WriteFile(path, testenv::ReadFile(tournament_.Database().Path())));
    {
        SqlConnection db(path);
        ASSERT_TRUE(SqlStatement(db,
                                 "insert into statitems (statname, tdrri) values "
                                 "('Regional Prelims', -1)")
                        .Run());
    }
    ASSERT_EQ(nullptr, StatInfo::FindByName("Regional Prelims"));
    operator_.files.push_back(ScriptedPrompter::Chosen(path));
    Command(TournamentView::kOpenId);
    EXPECT_EQ(path, GetDatabasePath());
    EXPECT_NE(nullptr, StatInfo::FindByName("Regional Prelims"));
    EXPECT_EQ(1u, operator_.transcript.size())
        << "an existing good file is opened without a question";

    // Opening it again: "Database already open", nothing is loaded, the list holds it twice.
    StatInfo::RemoveByName("Regional Prelims");
    operator_.files.push_back(ScriptedPrompter::Chosen(path));
    Command(TournamentView::kOpenId);
    EXPECT_EQ("message Open Quiz Database|Database already open", operator_.transcript.back());
    EXPECT_EQ(nullptr, StatInfo::FindByName("Regional Prelims")) << "not loaded again";
    EXPECT_EQ(path, GetDatabasePath());
    EXPECT_EQ("Regionals", Recent()[0]);
    EXPECT_EQ("Regionals", Recent()[1]);
}

TEST_F(FileCommandsTest, CancelAndCloseChangeNothing) {
    const std::string previous = GetDatabasePath();
    gConfig->Set("/DefaultDir", Folder());
    for (int command :
         {TournamentView::kNewId, TournamentView::kOpenId, TournamentView::kCloseDatabaseId}) {
        Command(command);
    }
    EXPECT_EQ(2u, operator_.transcript.size()) << "two dialogs, both cancelled; Close asks nothing";
    EXPECT_EQ(previous, GetDatabasePath());
    EXPECT_EQ(Folder(), gConfig->Get("/DefaultDir"));
    EXPECT_EQ("", Recent()[0]);
}

TEST_F(FileCommandsTest, ARecentFileItemOpensItsEntryAndMovesItToTheHead) {
    std::vector<std::string> paths;
    for (const char* name : {"C", "B", "A"}) {
        paths.push_back(Folder() + "/" + name + ".sdb");
        ASSERT_TRUE(
            testenv::WriteFile(paths.back(), testenv::ReadFile(tournament_.Database().Path())));
        operator_.files.push_back(ScriptedPrompter::Chosen(paths.back()));
        Command(TournamentView::kOpenId);
    }
    ASSERT_EQ("A", Recent()[0]);
    // C is the third entry: item 5054.
    Command(TournamentView::kFirstRecentFileId + 2);
    EXPECT_EQ((std::vector<std::string>{"C", "A", "B", "", "", "", "", "", "", ""}), Recent());
    EXPECT_EQ(paths[0], GetDatabasePath());
    EXPECT_EQ("RallyHall Server : C", view_->GetTitle());
}

// Whatever the questions' answers, the File menu shows the recent list as it is: each item
// opens the file it names.
TEST_F(FileCommandsTest, TheFileMenuMatchesTheRecentListAfterADeclinedOpen) {
    std::vector<std::string> paths;
    for (const char* name : {"Regionals", "Districts"}) {
        paths.push_back(Folder() + "/" + name + ".sdb");
        ASSERT_TRUE(
            testenv::WriteFile(paths.back(), testenv::ReadFile(tournament_.Database().Path())));
        operator_.files.push_back(ScriptedPrompter::Chosen(paths.back()));
        Command(TournamentView::kOpenId);
    }
    // A new name, declined; then a dialog cancelled.
    operator_.files.push_back(ScriptedPrompter::Chosen(Folder() + "/Finals.sdb"));
    operator_.buttons.push_back(wxID_NO);
    Command(TournamentView::kNewId);
    Command(TournamentView::kOpenId);
    EXPECT_EQ(paths[1], GetDatabasePath());

    auto menuLabels = [&] {
        std::vector<std::string> labels;
        wxMenu* file = view_->GetMenuBar()->GetMenu(0);
        for (int id = TournamentView::kFirstRecentFileId; id <= TournamentView::kLastRecentFileId;
             ++id) {
            if (wxMenuItem* item = file->FindItem(id)) {
                labels.push_back(item->GetItemLabelText().utf8_string());
            }
        }
        return labels;
    };
    EXPECT_EQ((std::vector<std::string>{"Finals", "Districts", "Regionals"}), menuLabels());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(menuLabels()[i], Recent()[i]);

    // The item labelled "Regionals" opens Regionals, without a question.
    operator_.Clear();
    Command(TournamentView::kFirstRecentFileId + 2);
    EXPECT_EQ(paths[0], GetDatabasePath());
    EXPECT_TRUE(operator_.transcript.empty()) << operator_.transcript.front();
    EXPECT_EQ("RallyHall Server : Regionals", view_->GetTitle());
    EXPECT_EQ((std::vector<std::string>{"Regionals", "Finals", "Districts"}), menuLabels());

    // "Finals" is still offered and asks again; declined, the menu follows the list again.
    operator_.buttons.push_back(wxID_NO);
    Command(TournamentView::kFirstRecentFileId + 1);
    EXPECT_EQ("message Open Quiz Database|Finals.sdb doesn't exist. Create?",
              operator_.transcript.back());
    EXPECT_EQ(paths[0], GetDatabasePath());
    EXPECT_EQ((std::vector<std::string>{"Finals", "Regionals", "Districts"}), menuLabels());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(menuLabels()[i], Recent()[i]);
}

// Opening another file audits its quizzes from the start, and the page and status fields show
// the new file at once.
TEST_F(FileCommandsTest, OpeningAnotherFileRestartsTheAuditAndShowsItAtOnce) {
    tournamenttest::FixtureQuiz quiz;
    quiz.round = "1";
    quiz.teams = {tournamenttest::Team("Eagles", "0012"), tournamenttest::Team("Hawks", "01"),
                  tournamenttest::Team("Owls", "0", "1")};
    ASSERT_TRUE(tournamenttest::StoreQuiz(tournament_.Database(), 2, quiz));
    // The other file holds that quiz only; this one gets a second, unfinished quiz.
    const std::string path = Folder() + "/Regionals.sdb";
    ASSERT_TRUE(testenv::WriteFile(path, testenv::ReadFile(tournament_.Database().Path())));
    quiz.room = "Room 2";
    quiz.questions = 12;
    ASSERT_TRUE(tournamenttest::StoreQuiz(tournament_.Database(), 3, quiz));

    TournamentController* office = gTournamentController;
    auto runIdleUntilAudited = [&] {
        for (int step = 0; step < 300 && office->auditState.load() != 0; ++step) {
            wxIdleEvent idle;
            view_->ProcessWindowEvent(idle);
        }
        return office->auditState.load() == 0;
    };
    office->LoadTournament();
    ASSERT_TRUE(runIdleUntilAudited());
    view_->GetTree()->SelectItem(view_->GetTree()->GetFixedNode(TournamentTreeCtrl::kQuizzes));
    ASSERT_EQ(2, view_->GetGrid()->GetNumberRows());
    EXPECT_EQ("13", RowText(RowReading(2, "Room 2"), 4)) << "twelve questions played";
    view_->SetStatus(0, "Building Web 4/9");
    view_->SetStatus(1, "Exporting 2/7");

    operator_.files.push_back(ScriptedPrompter::Chosen(path));
    Command(TournamentView::kOpenId);
    ASSERT_EQ(path, GetDatabasePath());
    // At once, at the event loop's next turn and before any idle work: the other file's one
    // quiz, not yet audited; no old progress texts.
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(1, view_->GetGrid()->GetNumberRows());
    EXPECT_EQ("Room 1", RowText(0, 2));
    EXPECT_EQ("", view_->GetStatusBar()->GetStatusText(0));
    EXPECT_EQ("", view_->GetStatusBar()->GetStatusText(1));
    EXPECT_EQ(1, office->auditState.load()) << "a new audit pass is under way";

    ASSERT_TRUE(runIdleUntilAudited());
    EXPECT_EQ("Auditing Quizzes Done", view_->GetStatusBar()->GetStatusText(3));
    view_->ShowQuizzes("");
    ASSERT_EQ(1, view_->GetGrid()->GetNumberRows());
    EXPECT_EQ("21", RowText(0, 4)) << "all twenty questions played, found by the audit";
    EXPECT_EQ("Y", RowText(0, 5)) << "done";
}

TEST(RecentFiles, TheNewestStandsFirstAndTheListKeepsTen) {
    wxFileName files[TournamentView::kRecentFiles];
    for (int i = 0; i < 11; ++i) {
        PutAtHeadOfRecentFiles(files, TournamentView::kRecentFiles,
                               wxFileName("/t/" + std::to_string(i) + ".sdb"));
    }
    EXPECT_EQ("10", files[0].GetName());
    EXPECT_EQ("1", files[9].GetName()) << "the oldest of eleven dropped out";

    // A gap left by a recent item that was taken out closes behind the new head.
    wxFileName list[4] = {wxFileName("/t/A.sdb"), wxFileName("/t/B.sdb"), wxFileName(),
                          wxFileName()};
    list[0].Clear();
    PutAtHeadOfRecentFiles(list, 4, wxFileName("/t/A.sdb"));
    EXPECT_EQ("A", list[0].GetName());
    EXPECT_EQ("B", list[1].GetName());
    EXPECT_EQ("", list[2].GetName());
}

}  // namespace
