// The tournament window's database file commands on real database files, with a scripted
// operator.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "controller/tournamentcontroller.h"
#include "controller/tournamenttestsupport.h"
#include "servlets/scoreeventclient.h"
#include "servlets/servlettestserver.h"
#include "support/database.h"
#include "support/databasecheck.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "testlib/filewritelock.h"
#include "testlib/scopeddatabase.h"
#include "testlib/screenshot.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "utils/wxusernotifier.h"
#include "views/officewindow.h"
#include "views/recentfiles.h"
#include "views/servedofficewindow.h"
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

// A file written before the program had its indexes gets them when it is opened, while the
// window goes on: here another program holds the file's write lock until the window's next
// turn, which comes only while the check waits for the lock off the window thread.
TEST_F(FileCommandsTest, AFileWithoutTheIndexesGetsThemWhileTheWindowGoesOn) {
    const std::string path = Folder() + "/Before Indexes.sdb";
    ASSERT_TRUE(testenv::WriteFile(path, testenv::ReadFile(tournament_.Database().Path())));
    const char* kIndexes =
        "select name from sqlite_master where type = 'index' and name in "
        "('quizprim', 'gamestdrri', 'gamesnames') order by name";
    {
        SqlConnection db(path);
        for (const char* drop : {"drop index if exists quizprim", "drop index if exists gamestdrri",
                                 "drop index if exists gamesnames"}) {
            ASSERT_TRUE(SqlStatement(db, drop).Run()) << drop;
        }
    }
    testenv::FileWriteLock lock(path, std::chrono::seconds(60));
    ASSERT_TRUE(lock.Held());
    std::vector<std::string> order;
    wxTheApp->CallAfter([&] {
        order.push_back("the window's next turn");
        lock.Release();
    });
    operator_.files.push_back(ScriptedPrompter::Chosen(path));
    Command(TournamentView::kOpenId);
    order.push_back("opened");

    EXPECT_EQ((std::vector<std::string>{"the window's next turn", "opened"}), order);
    EXPECT_FALSE(lock.ReleasedByTime());
    EXPECT_EQ(path, GetDatabasePath());
    EXPECT_EQ(1u, operator_.transcript.size()) << operator_.transcript.back();
    std::vector<std::string> indexes;
    {
        SqlConnection db(path);
        SqlStatement names(db, kIndexes);
        while (names.Next()) indexes.push_back(names.GetText("name"));
    }
    EXPECT_EQ((std::vector<std::string>{"gamesnames", "gamestdrri", "quizprim"}), indexes);
}

// ---- "(default)" while the audit runs, the rooms send and the boxes are real ----

// The message boxes of a test, shown for real and answered by it. The first is the command's
// question: while it is open, whileAsked runs every 20 ms (the box's own loop turns meanwhile,
// and the window's idle work with it) until it returns true, and the question is then answered.
// Every later box is answered OK once painted; the first of them is kept as a picture over its
// parent window. Past kMostBoxes boxes each is answered at once.
class AnsweredBoxes : public wxModalDialogHook {
  public:
    static constexpr size_t kMostBoxes = 40;

    struct Box {
        std::string text;
        wxWindow* parent;
        size_t openUnder;  // boxes open when it came
    };

    AnsweredBoxes(int answer, std::function<bool()> whileAsked, std::string picture)
        : answer_(answer), whileAsked_(std::move(whileAsked)), picture_(std::move(picture)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTick(); });
        Register();
    }
    ~AnsweredBoxes() override {
        timer_.Stop();
        Unregister();
    }

    std::vector<Box> boxes;
    std::string saved;

  protected:
    int Enter(wxDialog* dialog) override {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (box == nullptr) return wxID_NONE;
        boxes.push_back({box->GetMessage().utf8_string(), box->GetParent(), open_.size()});
        open_.push_back({box, boxes.size() == 1});
        timer_.Start(20);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        std::erase_if(open_, [dialog](const Open& open) { return open.box == dialog; });
        if (open_.empty()) timer_.Stop();
    }

  private:
    struct Open {
        wxMessageDialog* box;
        bool question;
        int ticks = 0;
    };

    void OnTick() {
        if (open_.empty()) return;
        // The program's window ticks all the time; here the test's timer brings the idle work.
        wxWakeUpIdle();
        Open& top = open_.back();
        auto* widget = static_cast<GtkWidget*>(top.box->GetHandle());
        if (widget == nullptr || !gtk_widget_get_mapped(widget)) return;
        const bool flooded = boxes.size() > kMostBoxes;
        if (top.question) {
            if (!flooded && !whileAsked_()) return;
            gtk_dialog_response(GTK_DIALOG(widget),
                                answer_ == wxID_YES ? GTK_RESPONSE_YES : GTK_RESPONSE_NO);
            return;
        }
        // A few rounds for the box to lay itself out and paint.
        if (!flooded && ++top.ticks < 5) return;
        if (saved.empty() && !picture_.empty()) {
            saved = testenv::SaveBoxOverWindow(top.box, top.box->GetParent(), picture_);
        }
        gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_OK);
    }

    int answer_;
    std::function<bool()> whileAsked_;
    std::string picture_;
    std::vector<Open> open_;
    wxTimer timer_;
};

// Runs a statement on the file in use, through the program's own connection.
bool RunOnFileInUse(const char* sql) {
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) return false;
    bool ran = false;
    {
        SqlStatement statement(sql);
        ran = statement.Run();
    }
    return db.Close() && ran;
}

// The served tournament window with the toolkit's own boxes. The default file of the data
// folder, which only a Yes here makes, is taken away again.
class DefaultFileDuringTheAudit : public viewtest::ServedOfficeWindowTest,
                                  public testing::WithParamInterface<int> {
  protected:
    DefaultFileDuringTheAudit() : ServedOfficeWindowTest(wxSize(900, 600)) {
        view_->Show();
        SetUserNotifier(&notifier_);
    }
    ~DefaultFileDuringTheAudit() override {
        SetUserNotifier(nullptr);
        TakeDown();
        tournamenttest::Tournament::EmptyRegistries();
        const std::string made = GetDefaultDatabasePath();
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            std::remove((made + suffix).c_str());
        }
    }

    WxUserNotifier notifier_;
};

TEST_P(DefaultFileDuringTheAudit, TheFileInUseStaysInUseUntilTheAnswerAndTheAuditWaitsToSpeak) {
    const int answer = GetParam();
    const std::string inUse = database_.Path();
    for (int game = 2; game <= 9; ++game) {
        tournamenttest::FixtureQuiz quiz;
        quiz.room = "Room " + std::to_string(game);
        quiz.round = "1";
        quiz.teams = {tournamenttest::Team("Eagles", "0012"), tournamenttest::Team("Hawks", "01")};
        ASSERT_TRUE(tournamenttest::StoreQuiz(database_, game, quiz));
    }
    gTournamentController->LoadTournament();
    view_->GetTree()->SelectItem(view_->GetTree()->GetFixedNode(TournamentTreeCtrl::kQuizzes));
    testenv::LetWindowsPaint();

    // While the question is open: the file's events cannot be read for a few quizzes of a new
    // audit pass, then they can again and a room sends an event.
    std::set<std::string> pathsSeen;
    int phase = 0;
    int failingSteps = 0;
    std::string progress;
    servlettest::EventFields event;
    event.bldgroom = "North 7";
    event.key = "7";
    event.rm = "Room 7";
    event.n = "Falcons";
    std::string reply;
    std::atomic<bool> sent{false};
    std::thread room;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto whileAsked = [&] {
        pathsSeen.insert(GetDatabasePath());
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the question stayed open in phase " << phase;
            return true;
        }
        const std::string shown = view_->GetStatusBar()->GetStatusText(3).utf8_string();
        switch (phase) {
            case 0:
                EXPECT_TRUE(RunOnFileInUse("alter table quiz rename to quiz_aside"));
                gTournamentController->RequestAudit(false);
                progress = shown;
                phase = 1;
                return false;
            case 1:
                if (shown != progress && shown.rfind("Auditing Quizzes (", 0) == 0) ++failingSteps;
                progress = shown;
                if (failingSteps < 3) return false;
                EXPECT_TRUE(RunOnFileInUse("alter table quiz_aside rename to quiz"));
                room = std::thread([&] {
                    reply = servlettest::Get(servlettest::EventPath(event));
                    sent = true;
                });
                phase = 2;
                return false;
            default:
                return sent.load();
        }
    };
    const bool no = answer == wxID_NO;
    AnsweredBoxes boxes(answer, whileAsked,
                        no ? "audit_read_failure_over_the_tournament_window" : "");
    wxCommandEvent command(wxEVT_MENU, TournamentView::kDefaultFileId);
    command.SetEventObject(view_);
    view_->ProcessWindowEvent(command);
    if (room.joinable()) room.join();

    EXPECT_EQ(2, phase) << "the question was answered before its work was done";
    EXPECT_EQ((std::set<std::string>{inUse}), pathsSeen)
        << "every thread used the file in use while the question was open";
    EXPECT_NE(std::string::npos, reply.find(servlettest::ExpectedReply(event.nonce))) << reply;
    EXPECT_EQ((std::vector<std::string>{"Falcons"}),
              database_.Rows("select name from quiz where name = 'Falcons'"))
        << "the room's event is in the file that was in use";
    EXPECT_EQ(no ? inUse : GetDefaultDatabasePath(), GetDatabasePath());

    // The audit's message comes once no other box is open: one for the pass.
    for (int turn = 0; turn < 2000; ++turn) {
        if (boxes.boxes.size() >= 2 && gTournamentController->auditState.load() == 0) break;
        wxTheApp->ProcessIdle();
        wxTheApp->Yield(true);
    }
    EXPECT_EQ(0, gTournamentController->auditState.load());
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ("RallyHall2.sdb doesn't exist. Create?", boxes.boxes[0].text);
    ASSERT_EQ(2u, boxes.boxes.size());
    EXPECT_EQ("Error while reading database.\nno such table: quiz", boxes.boxes[1].text);
    EXPECT_EQ(view_, boxes.boxes[1].parent) << "over the tournament window";
    for (const AnsweredBoxes::Box& box : boxes.boxes) {
        EXPECT_EQ(0u, box.openUnder) << "inside another box: " << box.text;
    }
    if (no) EXPECT_TRUE(testenv::FileExists(boxes.saved)) << boxes.saved;
}

INSTANTIATE_TEST_SUITE_P(AnsweredNoAndYes, DefaultFileDuringTheAudit,
                         testing::Values(wxID_NO, wxID_YES),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == wxID_NO ? "No" : "Yes");
                         });

// The served tournament window while the director replaces and then deletes its tournament
// file, with no room sending at those moments: the window's own second finds the file gone.
class FileTakenAwayWindowTest : public viewtest::ServedOfficeWindowTest {
  protected:
    FileTakenAwayWindowTest() { view_->Show(); }

    // The window's timer through one of its polls, then its idle turn.
    void LetTheWindowLook() {
        wxTimerEvent tick;
        for (int i = 0; i < TournamentView::kTicksPerPoll; ++i) view_->OnTimer(tick);
        wxIdleEvent idle;
        view_->OnIdle(idle);
        testenv::LetWindowsPaint();
    }
    static bool Sent(int question) {
        servlettest::EventFields event;
        event.qn = std::to_string(question);
        event.nonce = "5150" + std::to_string(question);
        return servlettest::Get(servlettest::EventPath(event)).find("HTTP/1.1 200 OK") == 0;
    }
    std::vector<std::string> Told() const { return operator_.Lines("notify Tournament File|"); }

    ScriptedPrompter operator_;
};

TEST_F(FileTakenAwayWindowTest, TheWindowFindsItTellsItOnceAndOpensTheFileThereOrWaits) {
    const std::string path = database_.Path();
    ASSERT_TRUE(Sent(1));
    {
        SqlConnection db(path);
        SqlStatement copy(db, "vacuum into ?");
        copy.Bind(1, path + ".copy");
        ASSERT_TRUE(copy.Run());
    }
    ASSERT_TRUE(Sent(2));
    ASSERT_EQ(0, std::rename((path + ".copy").c_str(), path.c_str()));

    // Replaced by the backup: opened at once, the quizzes page showing its game.
    LetTheWindowLook();
    ASSERT_EQ(1u, Told().size());
    EXPECT_NE(std::string::npos, Told()[0].find(" was replaced by another file")) << Told()[0];
    EXPECT_FALSE(IsDatabaseFileDisplaced());
    ASSERT_TRUE(Sent(3));
    EXPECT_EQ("ok", testenv::IntegrityOf(path));
    view_->GetTree()->SelectItem(view_->GetTree()->GetFixedNode(TournamentTreeCtrl::kQuizzes));
    testenv::LetWindowsPaint();
    ASSERT_EQ(1, view_->GetGrid()->GetNumberRows());
    EXPECT_EQ("Spring", view_->GetGrid()->GetCellValue(0, 0).utf8_string());
    EXPECT_FALSE(testenv::SaveScreenshot(view_, "tournament-file-replaced").empty());
    EXPECT_EQ((std::vector<std::string>{"1", "3"}),
              testenv::RowsOf(path, "select question from quiz where tdrri <> 1"));
    EXPECT_EQ((std::vector<std::string>{"1", "2"}),
              testenv::RowsOf(path + ".0", "select question from quiz where tdrri <> 1"));

    // Deleted: the rooms are refused until the director puts the kept file back and opens it.
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
    operator_.Clear();
    LetTheWindowLook();
    LetTheWindowLook();
    ASSERT_EQ(1u, Told().size()) << "told once";
    EXPECT_NE(std::string::npos, Told()[0].find(" was deleted while RallyHall had it open.\n"))
        << Told()[0];
    EXPECT_NE(std::string::npos, Told()[0].find("move " + path + ".0 to " + path + " and open it"))
        << Told()[0];
    EXPECT_TRUE(IsDatabaseFileDisplaced());
    EXPECT_FALSE(Sent(4));
    EXPECT_EQ((std::vector<std::string>{"1", "3"}),
              testenv::RowsOf(path + ".0", "select question from quiz where tdrri <> 1"));
    EXPECT_FALSE(testenv::SaveScreenshot(view_, "tournament-file-deleted").empty());

    ASSERT_EQ(0, std::rename((path + ".0").c_str(), path.c_str()));
    operator_.files.push_back(ScriptedPrompter::Chosen(path));
    wxCommandEvent open(wxEVT_MENU, TournamentView::kOpenId);
    open.SetEventObject(view_);
    view_->ProcessWindowEvent(open);
    EXPECT_TRUE(operator_.Lines("message Open Quiz Database|Database already open").empty());
    EXPECT_FALSE(IsDatabaseFileDisplaced());
    EXPECT_TRUE(Sent(4));
    EXPECT_EQ((std::vector<std::string>{"1", "3", "4"}),
              testenv::RowsOf(path, "select question from quiz where tdrri <> 1"));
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
