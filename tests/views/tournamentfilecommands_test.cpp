// The tournament window's database file commands on real database files, with a scripted
// operator.

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <string>
#include <vector>

#include "support/database.h"
#include "support/databasecheck.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "support/statinfo.h"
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
        EXPECT_EQ(nullptr, operator_.parents[1]);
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
