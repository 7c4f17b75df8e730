// The tournament window's database file commands: New, Open, "(default)", the recent files
// and Close.

#include <wx/msgdlg.h>

#include <functional>

#include "controller/tournamentcontroller.h"
#include "support/database.h"
#include "support/databasecheck.h"
#include "utils/defaultdirectory.h"
#include "utils/prompter.h"
#include "utils/wxtext.h"
#include "views/officework.h"
#include "views/recentfiles.h"
#include "views/tournamentview.h"
#include "weblib/logger.h"
#include "weblib/misc.h"

namespace {

constexpr char kOpenMessage[] = "Open Tournament database file";
constexpr char kOfferedName[] = "QuizzesDB";
constexpr char kDatabaseWildcard[] = "Quiz db Files (*.sdb)|*.sdb";
constexpr char kOpenCaption[] = "Open Quiz Database";
constexpr char kOpenNewCaption[] = "Open/New Quiz Database";
constexpr char kTitleFormat[] = "RallyHall Server : %s";
constexpr char kCheckingFile[] = "Checking Database";
constexpr int kErrorBox = wxOK | wxICON_ERROR | wxCENTRE;
constexpr int kErrorQuestion = wxYES_NO | wxICON_ERROR | wxCENTRE;

// "RallyHall Server : <name>", cut at the first ".sdb" in any letter case.
wxString DatabaseTitle(const wxFileName& file) {
    wxString title = wxString::Format(kTitleFormat, file.GetName());
    int cut = title.Lower().Find(".sdb");
    if (cut != wxNOT_FOUND) title.Truncate(cut);
    return title;
}

// The check of a file that lacks the program's indexes creates them, which takes a while on a
// tournament of thousands of games: the check runs off the window thread. What it does works
// on the chosen file alone, never on the file in use.
bool CheckOffTheWindowThread(const std::function<bool()>& check) {
    bool passed = false;
    OfficeWork::Run(kCheckingFile, [&](const OfficeWork::Report&) { passed = check(); });
    return passed;
}

}  // namespace

void TournamentView::OnNew(wxCommandEvent& event) { OnOpen(event); }

void TournamentView::OnCloseDatabase(wxCommandEvent& event) {}

void TournamentView::OnOpen(wxCommandEvent& event) {
    Prompter& prompter = CurrentPrompter();
    const std::string previous = GetDatabasePath();
    const int id = event.GetId();

    wxFileName file;
    if (id == kDefaultFileId) {
        // The file in use stays the program's database until the operator has answered every
        // question: the rooms' events, the audit and every other thread go on using it.
        file.Assign(ToWx(GetDefaultDatabasePath()));
    } else if (id >= kFirstRecentFileId && id <= kLastRecentFileId) {
        file = recentFiles_[id - kFirstRecentFileId];
        recentFiles_[id - kFirstRecentFileId].Clear();
        if (file.GetName().empty()) return;
    } else {
        // GTK's open dialog accepts only existing files, so a new tournament is named in a
        // save dialog.
        FileRequest request;
        request.kind = id == kNewId ? FileRequest::kSave : FileRequest::kOpen;
        request.message = kOpenMessage;
        request.folder = DefaultDirectory();
        request.fileName = kOfferedName;
        request.wildcard = kDatabaseWildcard;
        FileAnswer answer = prompter.ChooseFile(this, request);
        if (!answer.chosen) return;
        file.Assign(ToWx(answer.path));
    }

    PutAtHeadOfRecentFiles(recentFiles_, kRecentFiles, file);
    // The File menu shows the list as it is now, also when the file is not opened after all:
    // its items are opened by their place in the list.
    CreateMenuBar();

    const std::string path = FromWx(file.GetFullPath());
    // The file at the path of a tournament file that was deleted or replaced is opened anew.
    if (path == previous && !IsDatabaseFileDisplaced()) {
        prompter.ShowMessage(this, "Database already open", kOpenCaption, kErrorBox);
        return;
    }

    LogInfo("Opening Database file: %s", path.c_str());
    RememberDefaultDirectory(FromWx(file.GetPath(wxPATH_GET_VOLUME)));

    bool create = false;
    if (!file.FileExists()) {
        std::string question =
            FormatText("%s doesn't exist. Create?", FromWx(file.GetFullName()).c_str());
        if (prompter.ShowMessage(this, question, kOpenCaption, kErrorQuestion) != wxID_YES) {
            return;
        }
        create = true;
    }

    const bool passed = CheckOffTheWindowThread([&] {
        // What the program held of a displaced file is kept before anything is put at its path.
        if (IsDatabaseFileDisplaced()) KeepDisplacedDatabase();
        DisplacedFileCheck ownConnections;
        // A copy of the blank database in place; with nothing there, nothing is moved aside
        // as a backup. The check completes it.
        if (create) ResetDatabaseToBlank(path);
        return CheckDatabase(path, false);
    });
    if (!passed) {
        std::string question = FormatText("%s is corrupted.  Rebuild?", path.c_str());
        if (prompter.ShowMessage(this, question, kOpenNewCaption, kErrorQuestion) != wxID_YES) {
            return;
        }
        // The file is kept as the newest backup generation and a blank database takes its
        // place; when that did not work the old database stays in use.
        const bool rebuilt = CheckOffTheWindowThread([&] {
            DisplacedFileCheck ownConnections;
            return ResetDatabaseToBlank(path) && CheckDatabase(path, false);
        });
        if (!rebuilt) {
            prompter.ShowMessage(
                this,
                FormatText("%s could not be rebuilt; the tournament database in use stays open.",
                           path.c_str()),
                kOpenNewCaption, kErrorBox);
            return;
        }
    }

    if (gTournamentController != nullptr) {
        gTournamentController->OpenTournamentFile(path);
    } else {
        SetDatabasePath(path);
    }
    SetTitle(DatabaseTitle(file));
    // The page is drawn at the event loop's next turn: the room window has just been laid out
    // for its newest game, and the two make two short stops of the window, not one long one.
    CallAfter([this] { ShowOpenedTournament(); });
}

void TournamentView::ShowOpenedTournament() {
    // The old file's progress texts go; loading and the new audit write field 3 themselves.
    SetStatus(kStatusWebBuild, "");
    SetStatus(kStatusExport, "");
    const wxTreeItemId item = GetSelectedTreeItem();
    if (item.IsOk()) {
        tree_->SelectPage(item);
        return;
    }
    switch (page_) {
        case kPageRooms:
            ShowRooms();
            break;
        case kPageSchedule:
            ShowSchedule("");
            break;
        case kPageQuizzes:
            ShowQuizzes("");
            break;
        case kPageTeams:
            ShowTeams();
            break;
        default:
            // A statistic's page of the old file, or a page without rows.
            ClearGrid();
            break;
    }
}
