// The toolkit's file chooser shown for real on the folder of the tournament file, as the
// export commands and a print to file show it, while the program holds the file: the chooser
// reads the first bytes of every file it lists, inside the program's process. Afterwards
// another program reads the file, and every event the program acknowledged before and after
// is in it.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/generic/prntdlgg.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <string>

#include "model/genericmodel.h"
#include "support/database.h"
#include "support/scoreevent.h"
#include "support/sqlstatement.h"
#include "testlib/outsidesqlite.h"
#include "testlib/postscriptprinting.h"
#include "testlib/screenshot.h"
#include "testlib/testfiles.h"
#include "utils/defaultdirectory.h"
#include "views/officewindow.h"
#include "weblib/config.h"

namespace {

using viewtest::OfficeWindowTest;

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Tells when some code of the process has read a file of the folder and closed it again.
class FolderReads {
  public:
    explicit FolderReads(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_NOWRITE);
    }
    ~FolderReads() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Ok() const { return fd_ >= 0; }
    // Whether name was closed after a read since the watch began.
    bool Closed(const std::string& name) {
        alignas(struct inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                auto* event = reinterpret_cast<struct inotify_event*>(at);
                if (event->len > 0 && name == event->name) closed_ = true;
                at += sizeof(struct inotify_event) + event->len;
            }
        }
        return closed_;
    }

  private:
    int fd_;
    bool closed_ = false;
};

// Runs the real dialogs of one command: a file chooser stays open until it has read the
// database file (or a generous time has passed) and is then cancelled, with a picture of it
// kept; the toolkit's print dialog is answered "Print to File", so that it shows its chooser,
// and is cancelled once that has closed.
class RealDialogs : public wxModalDialogHook {
  public:
    RealDialogs(const std::string& databasePath, const std::string& picture)
        : reads_(FolderOf(databasePath)), name_(NameOf(databasePath)), picture_(picture) {
        Register();
    }
    ~RealDialogs() override { Unregister(); }

    bool WatchOk() const { return reads_.Ok(); }
    bool ChooserShown() const { return chooserShown_; }
    bool DatabaseRead() const { return databaseRead_; }

  protected:
    int Enter(wxDialog* dialog) override {
        if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog)) {
            WaitForTheRead(chooser);
            return wxID_NONE;  // shown as usual
        }
        if (auto* print = dynamic_cast<wxGenericPrintDialog*>(dialog)) {
            PrintToFile(print);
            return wxID_NONE;
        }
        return wxID_OK;  // the message that the command was cancelled, not shown
    }
    void Exit(wxDialog*) override {}

  private:
    void WaitForTheRead(wxFileDialog* chooser) {
        chooserShown_ = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        timer_.Bind(wxEVT_TIMER, [this, chooser, deadline](wxTimerEvent&) {
            databaseRead_ = databaseRead_ || reads_.Closed(name_);
            if (!databaseRead_ && std::chrono::steady_clock::now() < deadline) return;
            timer_.Stop();
            if (!picture_.empty()) testenv::SaveScreenshot(chooser, picture_);
            chooser->EndModal(wxID_CANCEL);
        });
        timer_.Start(50);
    }
    void PrintToFile(wxGenericPrintDialog* print) {
        print->CallAfter([print] {
            if (auto* toFile =
                    dynamic_cast<wxCheckBox*>(print->FindWindow(wxPRINTID_PRINTTOFILE))) {
                toFile->SetValue(true);
            }
            // Its OK button: the chooser of the print file opens inside, and was cancelled.
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(print);
            print->ProcessWindowEvent(ok);
            if (print->IsModal()) print->EndModal(wxID_CANCEL);
        });
    }

    FolderReads reads_;
    std::string name_;
    std::string picture_;
    wxTimer timer_;
    bool chooserShown_ = false;
    bool databaseRead_ = false;
};

class FileChooserDatabaseTest : public OfficeWindowTest {
  protected:
    FileChooserDatabaseTest() : path_(GetDataFolder() + "RHServer2.sdb") {
        // The tournament file lies in the data folder and is held as start-up holds it, and
        // the dialogs start in that folder.
        EXPECT_TRUE(tournament_.Database().InsertGame(kGame, "Spring", "Senior", "A", "1", "k"));
        EXPECT_TRUE(testenv::WriteFile(path_, testenv::ReadFile(tournament_.Database().Path())));
        SetDatabasePath(path_);
        KeepDatabaseConnection(true);
        RememberDefaultDirectory(GetDataFolder());
    }
    ~FileChooserDatabaseTest() override {
        KeepDatabaseConnection(false);
        SetDatabasePath(tournament_.Database().Path());
    }

    const std::string& Path() { return path_; }

    // A room's event stored as the score-event servlet stores it; true once acknowledged.
    bool Acknowledge(int question) {
        ScoreEvent event(question, 0, "Ann", 0, 0, "TC", "", "", 1237040553, "");
        return gModel->InsertEvent(kGame, event, false);
    }

    // The events of the game as another program reads the file, and its integrity check.
    std::string ReadElsewhere() {
        return testenv::RunOutsideSqlite(Path(),
                                         "select count(*) from quiz where tdrri = 9; "
                                         "pragma integrity_check;")
            .output;
    }

    // The same count through the program's own connection; -1 when the read failed.
    int ReadHere() {
        DbBracket db(__FILE__, __LINE__);
        SqlStatement count("select count(*) as n from quiz where tdrri = 9", "Unable to read db");
        return db.IsOpen() && count.Next() ? count.GetInt("n") : -1;
    }

    // Runs a command with the toolkit's real dialogs.
    void WithRealDialogs(int command, const std::string& picture, bool& read) {
        RealDialogs dialogs(Path(), picture);
        ASSERT_TRUE(dialogs.WatchOk());
        SetPrompter(nullptr);
        Command(command);
        SetPrompter(&operator_);
        EXPECT_TRUE(dialogs.ChooserShown());
        read = dialogs.DatabaseRead();
    }

    static constexpr int kGame = 9;
    std::string path_;
};

TEST_F(FileChooserDatabaseTest, ChoosersOnTheFilesFolderLoseNoAcknowledgedEvent) {
    for (int question = 1; question <= 5; ++question) ASSERT_TRUE(Acknowledge(question));
    bool read = false;
    WithRealDialogs(TournamentView::kExportTeamStatsId, "file-chooser-on-data-folder", read);
    EXPECT_TRUE(read) << "the chooser never read the tournament file";
    EXPECT_EQ("5\nok\n", ReadElsewhere());
    EXPECT_TRUE(testenv::FileExists(Path() + "-wal")) << "the live log was taken away";

    for (int question = 6; question <= 10; ++question) ASSERT_TRUE(Acknowledge(question));
    EXPECT_EQ(10, ReadHere());
    testenv::UsePostScriptPrinting();
    WithRealDialogs(wxID_PRINT, "", read);
    EXPECT_TRUE(read) << "the print-to-file chooser never read the tournament file";
    EXPECT_EQ("10\nok\n", ReadElsewhere());

    for (int question = 11; question <= 12; ++question) ASSERT_TRUE(Acknowledge(question));
    EXPECT_EQ(12, ReadHere());
    EXPECT_EQ(std::string::npos, testenv::LogText().find("disk I/O error"));
    // The program lets go of the file as at its end: everything is in the file.
    KeepDatabaseConnection(false);
    EXPECT_EQ("12\nok\n", ReadElsewhere());
}

}  // namespace
