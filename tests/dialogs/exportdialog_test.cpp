/*
 * Plays an operator at the export wizard: a test queues answers in a ScriptedPrompter, clicks a
 * button, then checks the transcript of prompts together with the files, settings and log that
 * result. Answers have to be queued before the click, because the handler asks for them while it
 * runs. Transfers work on an unshown dialog, whereas tests about ending the wizard go through Run.
 * The date window comes from the dialog's controls and decides which stored games an export
 * contains.
 */
#include "dialogs/exportdialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/calctrl.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/radiobut.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "controller/nazarenecontroller.h"
#include "dialogs/roomtestsupport.h"
#include "support/database.h"
#include "support/exportimportutils.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/screenshot.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "utils/defaultdirectory.h"
#include "views/scriptedprompter.h"

namespace {

using roomtest::Click;
using viewtest::ScriptedPrompter;

// The quiz room's machine: its settings, database, match model and controller, and the
// operator answering the wizard's questions.
class ExportDialogTest : public testing::Test {
  protected:
    // The body runs after all members are built, so controller_ is complete when the global is set
    // to it. GoogleTest creates a new fixture for each test, so settings, database and prompter
    // start afresh. The result of mkdir is ignored, which lets the folder exist already.
    explicit ExportDialogTest(const std::string& useImportedNames = "TRUE")
        : settings_("[RallyHall]\n/UseImportedNames=" + useImportedNames + "\n") {
        gController = &controller_;
        parent_ = new wxFrame(nullptr, wxID_ANY, "room");
        folder_ = testenv::Root() + "/exports";
        ::mkdir(folder_.c_str(), 0700);
    }
    // The body of a destructor runs before the members are destroyed, so the global is cleared
    // while controller_ is still alive.
    ~ExportDialogTest() override {
        parent_->Destroy();
        gController = nullptr;
    }

    // Runs the script while the wizard is shown; returns the wizard's answer.
    template <typename Script>
    static int Run(ExportDialog& dialog, Script script) {
        wxTheApp->CallAfter([&] { script(); });
        return dialog.ShowModal();
    }
    // Two games with their events on 14 March 2009 (local time).
    void StoreTwoGames() {
        for (int tdrri : {2, 3}) {
            ASSERT_TRUE(database_.InsertGame(tdrri, "T", "D", "R" + std::to_string(tdrri), "1"));
            ASSERT_TRUE(database_.InsertEvents(
                tdrri, {{1, 1, "Eagles", 0, 0, "TN"}, {1, 2, "Ann", 0, 0, "QN"}}));
        }
    }
    // Sets both calendars to the same day, which gives a range of one whole day. Radio 3 is the
    // range choice; without it the calendars would not count.
    static void PickRange(ExportDialog& dialog, int year, wxDateTime::Month month, int day) {
        dialog.GetDateRadio(3)->SetValue(true);
        dialog.GetCalendar(0)->SetDate(wxDateTime(day, month, year));
        dialog.GetCalendar(1)->SetDate(wxDateTime(day, month, year));
    }

    testenv::ScopedConfig settings_;
    testenv::ScopedDatabase database_;
    roomtest::RoomModel model_;
    NazareneController controller_;
    ScriptedPrompter operator_;
    wxFrame* parent_ = nullptr;
    std::string folder_;
};

TEST_F(ExportDialogTest, OpensOnTodayWithTheImportedNamesSwitchFromTheSettings) {
    struct Case {
        const char* stored;
        bool checked;
    };
    // The stored value is compared without regard to case, and anything other than "true", the
    // empty value included, leaves the box unchecked.
    const Case cases[] = {{"TRUE", true}, {"true", true},   {"TrUe", true},
                          {"", false},    {"FALSE", false}, {"yes", false}};
    for (const Case& c : cases) {
        // Takes the place of the fixture's settings for one pass of the loop; it must come before
        // the dialog, which reads the switch when it is built.
        testenv::ScopedConfig settings(std::string("[RallyHall]\n/UseImportedNames=") + c.stored +
                                       "\n");
        ExportDialog dialog(parent_, wxID_ANY, "RallyHall Export");
        EXPECT_EQ(c.checked, dialog.GetUseImportedNamesBox()->GetValue()) << c.stored;
        EXPECT_TRUE(dialog.GetDateRadio(0)->GetValue());
    }

    ExportDialog dialog(parent_, wxID_ANY, "RallyHall Export");
    EXPECT_FALSE(testenv::SaveScreenshot(&dialog, "exportdialog").empty());
    const time_t now = std::time(nullptr);
    const ExportDateWindow today = ExportDateWindow::Make(ExportDateWindow::kToday, now, 0, 0);
    EXPECT_EQ(today.start, dialog.GetStartTime());
    EXPECT_EQ(today.end, dialog.GetEndTime());
    // SetValue on a wxWidgets radio button sends no event, so these checks hold only if the time
    // getters read the controls when they are called. Radio 2 is the choice of all games: it
    // starts at 0 and ends at the current time, which may have moved past `now`, hence the GE.
    dialog.GetDateRadio(2)->SetValue(true);
    EXPECT_EQ(0, dialog.GetStartTime());
    EXPECT_GE(dialog.GetEndTime(), now);
    PickRange(dialog, 2009, wxDateTime::Mar, 14);
    EXPECT_EQ(ExportDateWindow::DayStart(2009, 3, 14), dialog.GetStartTime());
}

TEST_F(ExportDialogTest, ExportQuizzesAsksBeforeMakingAFileAndAppendsToAnOldOne) {
    StoreTwoGames();
    const std::string path = folder_ + "/quizzes.csv";
    ExportDialog dialog(parent_, wxID_ANY, "RallyHall Export");
    PickRange(dialog, 2009, wxDateTime::Mar, 14);

    // A new file, and No: nothing is written, but the folder is remembered.
    operator_.files.push_back(ScriptedPrompter::Chosen(path));
    // Answers the "Create?" question. It is asked only for a file that does not exist yet, so the
    // later run on the existing file queues no button.
    operator_.buttons.push_back(wxID_NO);
    Click(&dialog, ExportDialog::kExportQuizzesId);
    EXPECT_FALSE(testenv::FileExists(path));
    EXPECT_EQ(folder_, gConfig->Get("/DefaultDir"));
    EXPECT_NE(std::string::npos, settings_.Text().find("/DefaultDir=" + folder_));
    ASSERT_EQ(2u, operator_.transcript.size());
    // The folder last chosen, or the home folder of a new installation.
    EXPECT_EQ(0u, operator_.transcript[0].rfind("save Exporting Quizzes to file|", 0));
    EXPECT_NE(std::string::npos, operator_.transcript[0].find("|Quizzes|Quiz Files (*.csv)|*.csv"));
    EXPECT_EQ("message Export Quizzes|" + path + " doesn't exist. Create?",
              operator_.transcript[1]);
    EXPECT_EQ(nullptr, operator_.parents[1]);

    // Yes: both games are written.
    operator_.Clear();
    operator_.files.push_back(ScriptedPrompter::Chosen(path));
    operator_.buttons.push_back(wxID_YES);
    Click(&dialog, ExportDialog::kExportQuizzesId);
    // Three prompts: the file dialog, the "Create?" question and the closing report. The report is
    // compared only up to " in ", because what follows varies from run to run.
    ASSERT_EQ(3u, operator_.transcript.size());
    EXPECT_EQ(0u, operator_.transcript[2].rfind(
                      "message Export Quizzes|2 quizzes were copied to " + path + " in ", 0));
    const std::string first = testenv::ReadFile(path);
    // Two games with two events each give four lines.
    EXPECT_EQ(4, std::count(first.begin(), first.end(), '\n'));

    // The file exists now: no question, the lines are appended.
    operator_.Clear();
    operator_.files.push_back(ScriptedPrompter::Chosen(path));
    Click(&dialog, ExportDialog::kExportQuizzesId);
    ASSERT_EQ(2u, operator_.transcript.size());
    // Two exact copies: the second export adds the same four lines and leaves the earlier ones
    // alone.
    EXPECT_EQ(first + first, testenv::ReadFile(path));

    // Yesterday's window holds neither game.
    operator_.Clear();
    // The games date from 2009, so a window of yesterday excludes them. The file is still made and
    // the report says 0 quizzes.
    dialog.GetDateRadio(1)->SetValue(true);
    const std::string other = folder_ + "/yesterday.csv";
    operator_.files.push_back(ScriptedPrompter::Chosen(other));
    operator_.buttons.push_back(wxID_YES);
    Click(&dialog, ExportDialog::kExportQuizzesId);
    EXPECT_EQ(0u, operator_.transcript.back().rfind(
                      "message Export Quizzes|0 quizzes were copied to ", 0));
    EXPECT_EQ("", testenv::ReadFile(other));
}

TEST_F(ExportDialogTest, ImportNamesReplacesTheListOnlyWithARealFile) {
    const std::string list = GetDataFolder() + kNameListFileName;
    ASSERT_TRUE(testenv::WriteFile(list, "Hawks,Hal\n"));
    const std::string empty = folder_ + "/empty.csv";
    const std::string names = folder_ + "/names.csv";
    ASSERT_TRUE(testenv::WriteFile(empty, ""));
    ASSERT_TRUE(testenv::WriteFile(names, "Eagles,Ann\n"));
    struct Case {
        std::string chosen;
        std::string message;
        std::string list;
    };
    // The order matters, as the cases share one list file. The two that fail come first and must
    // leave "Hawks,Hal" in place; the one that succeeds overwrites it and so has to be last.
    const Case cases[] = {
        {folder_ + "/missing.csv", folder_ + "/missing.csv doesn't exist.", "Hawks,Hal\n"},
        {empty, "Failed to import name/sched file", "Hawks,Hal\n"},
        {names, "Name/Schedule file was imported in ", "Eagles,Ann\n"},
    };
    ExportDialog dialog(parent_, wxID_ANY, "RallyHall Export");
    for (const Case& c : cases) {
        operator_.Clear();
        operator_.files.push_back(ScriptedPrompter::Chosen(c.chosen));
        // The folder chosen last (the home folder before any choice).
        const std::string startFolder = DefaultDirectory();
        Click(&dialog, ExportDialog::kImportNamesId);
        ASSERT_EQ(2u, operator_.transcript.size()) << c.chosen;
        EXPECT_EQ(folder_, gConfig->Get("/DefaultDir"));
        EXPECT_EQ("open Select the file of names to import|" + startFolder +
                      "|names|Name Files (*.csv)|*.csv|All Files (*.*)|*.*",
                  operator_.transcript[0]);
        EXPECT_EQ(0u, operator_.transcript[1].rfind("message Import Names|" + c.message, 0))
            << operator_.transcript[1];
        EXPECT_EQ(c.list, testenv::ReadFile(list)) << c.chosen;
        // A failed import must release the busy state too, or the next pass of the loop would find
        // its click ignored.
        EXPECT_FALSE(dialog.IsBusy());
    }
    // A cancelled file dialog asks nothing more.
    operator_.Clear();
    // No file answer is queued, and the prompter then acts as if the operator had cancelled. The
    // one transcript entry is the file dialog itself.
    Click(&dialog, ExportDialog::kImportNamesId);
    EXPECT_EQ(1u, operator_.transcript.size());
}

TEST_F(ExportDialogTest, ExportNamesAndImportQuizzesOnlyLogTheChoice) {
    const std::string chosen = folder_ + "/chosen";
    ExportDialog dialog(parent_, wxID_ANY, "RallyHall Export");
    // A marker value: these two buttons must leave the remembered folder alone, unlike the quiz
    // export and the name import, which replace it.
    gConfig->Set("/DefaultDir", "/kept");
    // The transcript is not cleared between the clicks, so it ends up with one file dialog per
    // button and no message box after either.
    for (int id : {ExportDialog::kExportNamesId, ExportDialog::kImportQuizzesId}) {
        operator_.files.push_back(ScriptedPrompter::Chosen(chosen));
        Click(&dialog, id);
    }
    ASSERT_EQ(2u, operator_.transcript.size());
    EXPECT_EQ(0u, operator_.transcript[0].rfind("save Export Names to file|", 0));
    EXPECT_NE(std::string::npos, operator_.transcript[0].find("|names|Name Files (*.csv)|*.csv"));
    EXPECT_EQ(0u, operator_.transcript[1].rfind("open Import Quizzes from file|", 0));
    EXPECT_FALSE(testenv::FileExists(chosen));
    EXPECT_EQ("/kept", gConfig->Get("/DefaultDir"));
    const std::string log = testenv::LogText();
    EXPECT_NE(std::string::npos, log.find("Exporting Names: " + chosen));
    EXPECT_NE(std::string::npos, log.find("Importing Quizzes: " + chosen));
}

// An operator who presses the wizard's buttons again while its file dialog is open.
class ImpatientOperator : public ScriptedPrompter {
  public:
    ExportDialog* dialog = nullptr;
    FileAnswer ChooseFile(wxWindow* parent, const FileRequest& request) override {
        const int ids[] = {ExportDialog::kExportQuizzesId, ExportDialog::kImportNamesId, wxID_OK,
                           wxID_CANCEL};
        for (int id : ids) {
            Click(dialog, id);
        }
        return ScriptedPrompter::ChooseFile(parent, request);
    }
};

TEST_F(ExportDialogTest, AButtonPressedDuringATransferDoesNothing) {
    // Built after the fixture's operator_, it receives the prompts from here on. It has no file
    // answer queued, so the outer export ends as a cancelled one.
    ImpatientOperator impatient;
    ExportDialog dialog(parent_, wxID_ANY, "RallyHall Export");
    impatient.dialog = &dialog;
    // The result is the second check on the guard: had the nested OK been obeyed, ShowModal would
    // return wxID_OK. The cancelled file dialog must also clear the busy state, or the last click,
    // which ends the wizard, would be ignored as well.
    ASSERT_EQ(wxID_CANCEL, Run(dialog, [&] {
                  Click(&dialog, ExportDialog::kExportQuizzesId);  // cancelled file dialog
                  EXPECT_TRUE(dialog.IsShown());
                  EXPECT_FALSE(dialog.IsBusy());
                  Click(&dialog, wxID_CANCEL);
              }));
    // One file dialog in all, from the outer click; the nested export and import clicks opened
    // none.
    EXPECT_EQ(1u, impatient.transcript.size());
}

TEST_F(ExportDialogTest, OkStoresTheImportedNamesSwitchAndCancelDoesNot) {
    model_.AddTeamName("Eagles");
    // Starts the controller in the same state as the settings, so that an unwanted change after
    // Cancel and the wanted one after OK both show.
    controller_.SetUseImportedNames(true);
    {
        // The inner block destroys the first dialog before the second reads the settings. Cancel
        // has left TRUE there, so the second box opens checked and a single click turns it to
        // FALSE.
        ExportDialog dialog(parent_, wxID_ANY, "RallyHall Export");
        ASSERT_EQ(wxID_CANCEL, Run(dialog, [&] {
                      Click(&dialog, dialog.GetUseImportedNamesBox()->GetId());
                      Click(&dialog, wxID_CANCEL);
                  }));
        EXPECT_EQ("TRUE", gConfig->Get("/UseImportedNames"));
        EXPECT_TRUE(controller_.IsUseImportedNames());
    }
    ExportDialog dialog(parent_, wxID_ANY, "RallyHall Export");
    ASSERT_EQ(wxID_OK, Run(dialog, [&] {
                  Click(&dialog, dialog.GetUseImportedNamesBox()->GetId());
                  Click(&dialog, wxID_OK);
                  // The wizard stays busy once it is ending.
                  EXPECT_TRUE(dialog.IsBusy());
              }));
    EXPECT_EQ("FALSE", gConfig->Get("/UseImportedNames"));
    // Checks the file as well as gConfig, so a value changed only in memory would not pass.
    EXPECT_NE(std::string::npos, settings_.Text().find("/UseImportedNames=FALSE"));
    EXPECT_FALSE(controller_.IsUseImportedNames());
    // Turning the switch off also drops the imported team "Eagles"; a cleared list is not empty
    // but holds one empty name.
    EXPECT_EQ(std::vector<std::string>{""}, model_.GetTeamNameList());
}

}  // namespace
