/*
 * Runs the main window of the tournament office: a frame with menus, a status bar, and a splitter
 * holding the navigation tree and the grid. The tree sets page_ and pageTitle_ through SetPage,
 * and the commands and the timer read them to know what the grid shows. Redraws are requested by
 * setting a page's flag in redraw_, which OnTimer takes and acts on, so the drawing stays in one
 * place. Idle events drive the controller's pending work, and a slower poll in the timer checks
 * the database file, the drives and the web server. Each change of a status text ends in
 * FitStatusFields.
 */
#include "views/tournamentview.h"

#include <wx/fs_inet.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <cstdlib>

#include "controller/genericcontroller.h"
#include "controller/tournamentcontroller.h"
#include "dialogs/scoresheetdialog.h"
#include "support/database.h"
#include "support/roominfo.h"
#include "support/tdrrinfo.h"
#include "utils/openmodaldialogs.h"
#include "utils/wxtext.h"
#include "views/gamesort.h"
#include "views/genericview.h"
#include "views/httppagehandler.h"
#include "views/officepopupmenus.h"
#include "views/officework.h"
#include "views/serverwindowposition.h"
#include "views/squeezablestatusbar.h"
#include "views/statusfieldwidths.h"
#include "views/tournamentgrid.h"
#include "views/tournamenttreectrl.h"
#include "weblib/config.h"
#include "weblib/httpserver.h"
#include "weblib/logger.h"
#include "weblib/programglobals.h"

// Null until a window's constructor has finished and again after that window is destroyed, so
// users test it first.
TournamentView* gTournamentView = nullptr;

// Menu commands of the office are added here beside their pages and dialogs.
wxBEGIN_EVENT_TABLE(TournamentView, wxFrame)
    EVT_IDLE(TournamentView::OnIdle)
    EVT_CLOSE(TournamentView::OnClose)
    EVT_MENU(TournamentView::kExitId, TournamentView::OnExit)
    EVT_MENU(TournamentView::kNetworkOnId, TournamentView::OnNetworkOn)
    EVT_MENU(TournamentView::kNetworkOffId, TournamentView::OnNetworkOff)
    EVT_MENU(TournamentView::kFilterId, TournamentView::OnFilter)
    EVT_TIMER(TournamentView::kTimerId, TournamentView::OnTimer)
    EVT_MENU(TournamentView::kNewId, TournamentView::OnNew)
    EVT_MENU(TournamentView::kOpenId, TournamentView::OnOpen)
    EVT_MENU_RANGE(TournamentView::kDefaultFileId, TournamentView::kLastRecentFileId,
                   TournamentView::OnOpen)
    EVT_MENU(TournamentView::kCloseDatabaseId, TournamentView::OnCloseDatabase)
    EVT_MENU(TournamentView::kImportQuizzesId, TournamentView::OnImportQuizzes)
    EVT_MENU(TournamentView::kExportTeamStatsId, TournamentView::OnExportTeamStats)
    EVT_MENU(TournamentView::kExportTeamRoundStatsId, TournamentView::OnExportTeamRoundStats)
    EVT_MENU(TournamentView::kExportIndividualStatsId, TournamentView::OnExportIndividualStats)
    EVT_MENU(TournamentView::kExportIndividualRoundStatsId,
             TournamentView::OnExportIndividualRoundStats)
    EVT_MENU(TournamentView::kSelectQuizId, TournamentView::OnSelectQuiz)
    EVT_MENU(TournamentView::kUnselectQuizId, TournamentView::OnUnselectQuiz)
    EVT_MENU(TournamentView::kResendQuizId, TournamentView::OnResendQuiz)
    EVT_MENU(TournamentView::kAuditQuizId, TournamentView::OnAuditQuiz)
    EVT_MENU(TournamentView::kDeleteQuizId, TournamentView::OnDeleteQuiz)
    EVT_RIGHT_DOWN(TournamentView::OnRightDown)
    EVT_RIGHT_UP(TournamentView::OnRightUp)
    EVT_LEFT_DOWN(TournamentView::OnLeftDown)
    EVT_LEFT_UP(TournamentView::OnLeftUp)
    EVT_MENU(TournamentView::kAddBuildingId, TournamentView::OnAddBuilding)
    EVT_MENU(TournamentView::kDeleteBuildingId, TournamentView::OnDeleteBuilding)
    EVT_MENU(TournamentView::kAddRoomId, TournamentView::OnAddRoom)
    EVT_MENU(TournamentView::kDeleteRoomId, TournamentView::OnDeleteRoom)
    EVT_MENU(TournamentView::kAddStatId, TournamentView::OnAddStat)
    EVT_MENU(TournamentView::kDeleteStatId, TournamentView::OnDeleteStat)
    EVT_MENU(TournamentView::kForceRecalcId, TournamentView::OnForceRecalc)
    EVT_MENU(TournamentView::kImportSchedulesId, TournamentView::OnImportSchedules)
    EVT_MENU(TournamentView::kImportSchedulesSecondFormatId,
             TournamentView::OnImportSchedulesSecondFormat)
    EVT_MENU(TournamentView::kExportSchedulesId, TournamentView::OnExportSchedules)
    EVT_MENU(TournamentView::kExportScoreSheetsId, TournamentView::OnExportScoreSheets)
    EVT_MENU(TournamentView::kGenerateTestDataId, TournamentView::OnGenerateTestData)
    EVT_MENU(wxID_PRINT_SETUP, TournamentView::OnPrintSetup)
    EVT_MENU(wxID_PRINT, TournamentView::OnPrint)
    EVT_MENU(TournamentView::kBuildingPropertiesId, TournamentView::OnBuildingProperties)
    EVT_MENU(TournamentView::kStatPropertiesId, TournamentView::OnStatProperties)
    EVT_MENU(TournamentView::kAddScheduleId, TournamentView::OnAddSchedule)
    EVT_MENU(TournamentView::kModifyScheduleId, TournamentView::OnModifySchedule)
    EVT_MENU(TournamentView::kDeleteScheduleId, TournamentView::OnDeleteSchedule)
    EVT_MENU(TournamentView::kRenameId, TournamentView::OnRename)
    EVT_MENU(TournamentView::kGeneralPropertiesId, TournamentView::OnGeneralProperties)
    EVT_MENU(TournamentView::kAboutId, TournamentView::OnAbout)
    EVT_MENU(TournamentView::kScoreSheetsId, TournamentView::OnScoreSheets)
    EVT_MENU(TournamentView::kSelectedScoreSheetsId, TournamentView::OnSelectedScoreSheets)
    EVT_MENU(wxID_PREVIEW, TournamentView::OnPrintPreview)
wxEND_EVENT_TABLE()

namespace {

// The office's four fields (OfficeStatusField), then the web server's and the network switch's.
constexpr int kOfficeStatusFields = 4;
constexpr int kStatusFields = 6;
constexpr int kStatusBarId = 1;
// The timer's period in milliseconds. The rooms countdown and the slower poll count these ticks,
// so changing it changes their pace too.
constexpr int kTickMs = 100;
constexpr int kMinimumPaneSize = 20;

// std::exit ends the process when there is no controller, or when the controller's Exit returns.
void ExitThroughController(int code) {
    if (gTournamentController != nullptr) gTournamentController->Exit(code);
    std::exit(code);
}

// Kept as a pointer so that OnClose can end the process in another way, set through
// SetProcessExit. Passing null there restores this default.
TournamentView::ProcessExit gProcessExit = &ExitThroughController;

// Orientation and paper id are numbers in the settings; "1" (portrait, letter) when empty.
int PrintSetting(const char* key) {
    // A missing configuration counts as an empty setting and gives 1. Text that is not a number
    // gives 0 from atoi, and the constructor casts the result without a range check.
    std::string value = gConfig != nullptr ? gConfig->Get(key) : std::string();
    return std::atoi(value.empty() ? "1" : value.c_str());
}

}  // namespace

void TournamentView::SetProcessExit(ProcessExit processExit) {
    gProcessExit = processExit != nullptr ? processExit : &ExitThroughController;
}

// The order matters. The status bar must exist before the network and web server states are
// written into it, and the tree and grid before the splitter takes them. SetPage records the
// quizzes page without filling the grid. The timer starts once the panes are in place, and its
// first tick arrives through the event loop, after construction.
TournamentView::TournamentView(wxWindow* parent, wxWindowID id, const wxString& title,
                               const wxPoint& pos, const wxSize& size, int splitterPosition)
    : wxFrame(parent, id, title, pos, size, wxDEFAULT_FRAME_STYLE, "frame"),
      timer_(this, kTimerId),
      mountWatcher_(std::make_unique<MountWatcher>()) {
    printData_.SetOrientation(
        static_cast<wxPrintOrientation>(PrintSetting(kConfigPrintoutOrientation)));
    printData_.SetPaperId(static_cast<wxPaperSize>(PrintSetting(kConfigPaperSize)));

    gMainView = GenericView::CreateView();

    CreateToolBar(wxTB_DEFAULT_STYLE, wxID_ANY, "toolbar");
    // A text cut short for want of room ends in an ellipsis and is shown whole as its tip.
    statusBar_ = CreateStatusBar(kStatusFields, wxSTB_ELLIPSIZE_END | wxSTB_SHOW_TIPS, kStatusBarId,
                                 "StatBar");
    statusBar_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Skipping lets the status bar do its own size handling as well; without it this handler
        // would swallow the event.
        event.Skip();
        FitStatusFields();
    });
    ShowNetworkState();
    ShowWebServerState();
    CreateMenuBar();

    splitter_ =
        new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D, "Split");
    tree_ = new TournamentTreeCtrl(splitter_, kTreeId, wxDefaultPosition, wxDefaultSize,
                                   wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT);
    grid_ = new TournamentGrid(splitter_, kGridId, wxPoint(0, 0), wxSize(splitterPosition, size.y));
    // The size given at creation would also be the grid's minimum size, and the splitter keeps
    // a pane at least that wide: the sash would be pushed left of its position (to 115 in a
    // window 600 wide). The splitter sizes the grid.
    grid_->SetMinSize(wxDefaultSize);

    // The image and file system handlers are registered for the whole process, so a second window
    // must not add them again. wxFileSystem takes ownership of the handler it is given.
    static bool handlersAdded = false;
    if (!handlersAdded) {
        wxInitAllImageHandlers();
        wxFileSystem::AddHandler(new wxInternetFSHandler);
        // The pages' own handler of "http:" addresses stays ahead of the toolkit's.
        HttpPageHandler::Install();
        handlersAdded = true;
    }

    splitter_->SplitVertically(tree_, grid_, splitterPosition);
    splitter_->SetMinimumPaneSize(kMinimumPaneSize);
    SetPage(kPageQuizzes, "");
    timer_.Start(kTickMs);

    // Both pointers are set last, so code that reaches the window through them finds its panes
    // already built.
    gTournamentView = this;
    gOfficeView.store(this);
}

// The counterpart of SaveWindowPosition: it reads back the text that FormatServerWindowPosition
// produced, with position, size and sash together.
TournamentView* TournamentView::CreateAtSavedPosition(const std::string& savedPosition) {
    const ServerWindowPosition place = ParseServerWindowPosition(savedPosition);
    return new TournamentView(nullptr, wxID_ANY, "RallyHall Server : (default)",
                              wxPoint(place.x, place.y), wxSize(place.width, place.height),
                              place.splitter);
}

TournamentView::~TournamentView() {
    timer_.Stop();
    // compare_exchange_strong needs a variable it can overwrite with the value found, hence the
    // local copy. gOfficeView is cleared only if it still points to this window, so a window that
    // registered itself later stays reachable. The plain pointer below is treated the same way.
    OfficeView* self = this;
    gOfficeView.compare_exchange_strong(self, nullptr);
    if (gTournamentView == this) gTournamentView = nullptr;
}

// Builds a complete new bar on each call, so it can be called again when the recent files change.
void TournamentView::CreateMenuBar() {
    wxMenuBar* previous = GetMenuBar();
    for (wxMenu*& menu : menus_) menu = nullptr;

    wxMenu* file = new wxMenu;
    file->Append(kNewId, "New", "Create a new Tournament");
    file->Append(kOpenId, "Open", "Open an existing Tournament");
    file->Append(kCloseDatabaseId, "Close", "Close the Tournament file");
    file->AppendSeparator();
    file->Append(kDefaultFileId, "(default)", "");
    for (int n = 0; n < kRecentFilesShown; ++n) {
        // Empty entries are left out, but the id follows the entry's index, not its place in the
        // menu. With names in entries 0 and 2, the ids are kFirstRecentFileId and
        // kFirstRecentFileId + 2, so the id still leads back to the right entry.
        if (!recentFiles_[n].GetName().empty()) {
            file->Append(kFirstRecentFileId + n, recentFiles_[n].GetName(), "");
        }
    }
    file->AppendSeparator();
    file->Append(kExitId, "Exit", "Exit the program.");

    wxMenu* exchange = new wxMenu;
    exchange->Append(kImportQuizzesId, "Import Quizzes", "Import a quiz csv file");
    exchange->Append(kImportSchedulesId, "Import Names/Schedule",
                     "Import a names/Schedule csv file");
    exchange->Append(kExportQuizzesId, "Export Quizzes", "Export a quiz csv file");
    exchange->Append(kExportNamesId, "Export Names", "Export a names csv file");
    exchange->Append(kExportTeamStatsId, "Export Team Stats", "Export team stats csv file");
    exchange->Append(kExportIndividualStatsId, "Export Individual Stats",
                     "Export individual stats csv file");

    wxMenu* help = new wxMenu;
    help->Append(kHelpContentsId, "Contents", "Help Contents");
    help->Append(kHelpSearchId, "Search", "Search the help files.");
    help->AppendSeparator();
    help->Append(kAboutId, "About RHServer", "What is RHServer all about!");

    menus_[0] = file;
    menus_[1] = exchange;
    menus_[2] = help;
    wxMenuBar* bar = new wxMenuBar;
    bar->Append(file, "File");
    bar->Append(exchange, "Export/Import");
    bar->Append(help, "Help");
    // Runs once all items are in place, so a command listed as inactive is greyed out in whichever
    // menu it stands. Separators carry no command and are passed over.
    for (wxMenu* menu : {file, exchange, help}) {
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (!item->IsSeparator() && IsInactiveCommand(item->GetId())) item->Enable(false);
        }
    }
    SetMenuBar(bar);
    // The old bar is deleted only after the new one has replaced it, because the frame would
    // otherwise hold a dead pointer. Its menus go with it. On the first call previous is null and
    // the delete does nothing.
    delete previous;
}

// CreateStatusBar calls this virtual method to make the bar. The call comes from this class's own
// constructor, so this override is the one that runs. The field count must be set before a text is
// written into a field.
wxStatusBar* TournamentView::OnCreateStatusBar(int number, long style, wxWindowID id,
                                               const wxString& name) {
    auto* bar = new SqueezableStatusBar(this, id, style, name);
    bar->SetFieldsCount(number);
    return bar;
}

void TournamentView::SetStatus(int field, const std::string& text) {
    // The office may write fields 0 to 3. The two after them belong to the web server and the
    // network switch, which have their own methods, so a call for field 4 is ignored.
    if (field < 0 || field >= kOfficeStatusFields) return;
    SetStatusText(ToWx(text), field);
    FitStatusFields();
}

// Measures the text in each field and lets StatusFieldWidths share out the bar's width by need and
// rank. It runs after each text change and each resize of the bar.
void TournamentView::FitStatusFields() {
    if (statusBar_ == nullptr) return;
    // The network's state and a web server that cannot listen are what the director must
    // read; the idle counters matter least.
    static constexpr int kRanks[kStatusFields] = {2, 1, 0, 3, 4, 5};
    // One above the highest rank in the table. A web server problem lifts its field from rank 4 to
    // 6, ahead of the network's 5, and the field falls back once the problem has gone.
    constexpr int kProblemRank = 6;
    std::vector<StatusField> fields;
    for (int field = 0; field < kStatusFields; ++field) {
        const wxString text = statusBar_->GetStatusText(field);
        int rank = kRanks[field];
        if (field == kWebServerStatusField && !shownServerProblem_.empty()) rank = kProblemRank;
        // An empty field asks for no width at all, which leaves its room to the others.
        fields.push_back({text.empty() ? 0 : statusBar_->GetTextExtent(text).x, rank});
    }
    const std::vector<int> widths =
        StatusFieldWidths::Compute(fields, statusBar_->GetClientSize().x, kStatusLoading);
    // This method runs on each idle event, so unchanged widths end it here and the bar is not laid
    // out again for nothing.
    if (widths == statusWidths_) return;
    statusWidths_ = widths;
    statusBar_->SetStatusWidths(kStatusFields, widths.data());
}

void TournamentView::RunLongWork(const std::string& what, const OfficeTask& work) {
    OfficeWork::Run(what, work);
}

void TournamentView::MarkPageDirty(int page) {
    // Only sets the atomic flag; the drawing happens in OnTimer. Marks for one page that arrive
    // between two ticks merge into one redraw. Page 0 and numbers outside the array are ignored.
    if (page > 0 && page < kRedrawFlags) redraw_[page].store(true);
}

// Blocks until the dialog is closed and returns its result code. The dialog opens at this window's
// current size.
int TournamentView::ShowScoreSheet() {
    ScoreSheetDialog dialog(this, wxID_ANY, "RallyHall Score Sheets", wxDefaultPosition, GetSize(),
                            wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    return dialog.ShowModal();
}

void TournamentView::SetQuizCell(int row, int column, const std::string& text) {
    static const char* const kQuizLabels[] = {"Tournament", "Division", "Room", "Round",
                                              "Selected"};
    for (int label = 0; label < 5; ++label) grid_->SetColLabelValue(label, kQuizLabels[label]);
    // A cell outside the present grid is dropped quietly, while the labels and the editing
    // settings are still applied.
    if (row >= 0 && column >= 0 && row < grid_->GetNumberRows() &&
        column < grid_->GetNumberCols()) {
        grid_->SetCellValue(row, column, ToWx(text));
    }
    grid_->EnableCellEditControl(false);
    grid_->EnableDragGridSize(false);
    grid_->EnableEditing(false);
    // The cells of a refresh come one at a time: the grid is sized to them once, after the
    // last, not over all its rows for every cell.
    if (quizCellsSizing_) return;
    // The flag lets the first cell of a batch queue the sizing and the others skip it: 50 rows of
    // 5 columns make 250 calls and one sizing. CallAfter runs it from the event loop, after the
    // handler that writes the cells, and clears the flag so that the next batch queues its own.
    quizCellsSizing_ = true;
    CallAfter([this] {
        quizCellsSizing_ = false;
        grid_->AutoSizeColumns(true);
        grid_->AutoSizeRows(true);
    });
}

void TournamentView::BuildStatNodes() { tree_->BuildStatNodes(); }

void TournamentView::BuildBuildingNodes() { tree_->BuildBuildingNodes(); }

wxTreeItemId TournamentView::GetSelectedTreeItem() const { return tree_->GetSelection(); }

// Records the page and its title and draws nothing, so callers fill or clear the grid themselves.
void TournamentView::SetPage(int page, const std::string& title) {
    page_ = page;
    pageTitle_ = title;
}

void TournamentView::ClearGrid() {
    // Read before SetMode, so the loop below runs over the columns the grid had on entry.
    const int columns = grid_->GetNumberCols();
    grid_->ClearGrid();
    // An empty page keeps the texts written into it (the stored mode) and lists no rows.
    grid_->SetMode(kPageNetwork, {});
    for (int column = 0; column < columns; ++column) {
        grid_->SetColLabelValue(column, " ");
        // Each pass removes the front column, so the rest move up and index 0 is right each time.
        // The count is tested first so that nothing is deleted from a grid without columns.
        if (grid_->GetNumberCols() > 0) grid_->DeleteCols(0, 1);
    }
    grid_->ClearSelection();
}

// Stores the outer position and size together with the sash as one text, and does nothing without
// a configuration. OnClose calls it before asking its question, so the position is kept even when
// the operator decides to stay.
void TournamentView::SaveWindowPosition() {
    if (gConfig == nullptr) return;
    ServerWindowPosition position;
    GetPosition(&position.x, &position.y);
    GetSize(&position.width, &position.height);
    position.splitter = splitter_->GetSashPosition();
    gConfig->Set(kConfigRHServerPos, FormatServerWindowPosition(position));
    gConfig->Save();
}

void TournamentView::ToggleSortColumn(int column) {
    // -1 stands for no chosen column. Choosing column 2 sorts by it, choosing 2 again returns to
    // -1, and choosing 3 while 2 is active moves straight to 3.
    sortColumn_ = column == sortColumn_ ? -1 : column;
}

std::vector<int> TournamentView::SortRows(const std::vector<int>& ids) {
    wxBusyCursor busy;
    return SortGameRows(ids, sortColumn_, grid_->GetNumberCols(), [](int id, int column) {
        TDRRInfo* game = TDRRInfo::GetAt(id);
        // An id without a game gives an empty text for each column, so it can still be compared
        // and keeps its place in the result.
        return game != nullptr ? game->GetColumnText(column) : std::string();
    });
}

void TournamentView::OnIdle(wxIdleEvent& event) {
    // Long office work running off this thread is not joined by another piece of it.
    if (gTournamentController != nullptr && !OfficeWork::IsRunning()) {
        // A tournament file deleted or replaced under the program comes first; not under an
        // open dialog, which may hold records of the tournament that is loaded anew.
        if (!OpenModalDialogs::Any() && gTournamentController->FollowDisplacedDatabase()) {
            // Showing the newly loaded tournament is put off until this idle handler has returned.
            CallAfter([this] { ShowOpenedTournament(); });
        }
        {
            // The braces end the scope right after the idle work, so notices raised during that
            // work are collected in idleMessages_ and the scope is gone before they are shown.
            // While a dialog is open they stay there until a later idle pass.
            KeptNotices::Scope keep(idleMessages_);
            gTournamentController->DoIdleWork();
        }
        if (!OpenModalDialogs::Any()) idleMessages_.Show();
    }
    wxString idle = wxString::Format("Idle: %ld Resend: %ld", idleCount_,
                                     static_cast<long>(gResendCount.load()));
    // Room machines' records that the web server dropped to stay within its bound: many more
    // machines (or keys) called than a tournament has. First, where a narrow field shows it.
    const long long dropped = static_cast<long long>(RoomInfo::GetDroppedCount());
    // Put in front only when the count is above zero, giving for example "Rooms dropped: 3; Idle:
    // 120 Resend: 0".
    if (dropped > 0) idle = wxString::Format("Rooms dropped: %lld; ", dropped) + idle;
    SetStatusText(idle, kStatusIdle);
    FitStatusFields();
    ++idleCount_;
}

void TournamentView::OnClose(wxCloseEvent& event) {
    SaveWindowPosition();
    wxMessageDialog question(this, "Do you really want to exit?", "Quit?",
                             wxYES_NO | wxNO_DEFAULT | wxCENTRE);
    // MayEndWithKeptEvents is asked only after a Yes, because the second condition is skipped when
    // the first fails. If either one refuses, the window stays open.
    if (question.ShowModal() == wxID_YES && GenericController::MayEndWithKeptEvents()) {
        gProcessExit(0);
        // The default exit does not come back, but a function set through SetProcessExit may. The
        // return then keeps the event from being vetoed after a confirmed exit.
        return;
    }
    // A close that cannot be refused, such as a forced one, must not be vetoed, so this is tested
    // first.
    if (event.CanVeto()) event.Veto();
}

void TournamentView::OnExit(wxCommandEvent& event) {
    // The menu command reuses OnClose with a close event of its own. A veto is recorded in that
    // local event only, and refusing simply returns to the open window.
    wxCloseEvent close;
    OnClose(close);
}

void TournamentView::OnNetworkOn(wxCommandEvent& event) {
    // The flag is changed first because ShowNetworkState reads it for the status text. The tree
    // colour is set separately, so the flag, the colour and the text have to change together, here
    // and in OnNetworkOff.
    gNetworkOff = false;
    tree_->SetNodeColour(TournamentTreeCtrl::kNetwork, "BLACK");
    ShowNetworkState();
}

void TournamentView::OnNetworkOff(wxCommandEvent& event) {
    gNetworkOff = true;
    tree_->SetNodeColour(TournamentTreeCtrl::kNetwork, "RED");
    ShowNetworkState();
}

void TournamentView::ShowNetworkState() {
    SetStatusText(gNetworkOff.load() ? kNetworkOffStatus : kNetworkOnStatus, kNetworkStatusField);
    FitStatusFields();
}

void TournamentView::ShowWebServerState() {
    // The state as it is now: a problem that went away leaves no trace.
    std::string problem = GetHttpServerProblem();
    const int port = GetHttpServerPort();
    std::string state = problem;
    // The port is shown only when there is no problem: port 8080 appears as kWebServerListening
    // followed by 8080. With neither a problem nor a port the text is empty.
    if (state.empty() && port > 0) state = kWebServerListening + std::to_string(port);
    // Called with each poll, so an unchanged state ends here without touching the bar.
    if (state == shownServerState_) return;
    shownServerState_ = state;
    // Must be set before FitStatusFields, which reads it to decide the rank of this field.
    shownServerProblem_ = problem;
    SetStatusText(ToWx(state), kWebServerStatusField);
    FitStatusFields();
}

void TournamentView::OnFilter(wxCommandEvent& event) {}

void TournamentView::OnTimer(wxTimerEvent& event) {
    for (int page = 0; page < kRedrawFlags; ++page) {
        // exchange reads and clears the flag in one step, before the drawing, so a mark set while
        // the page is drawn survives for the next tick. The flag is also used up when another page
        // is showing; selecting the page later fills it anew.
        if (!redraw_[page].exchange(false)) continue;
        if (page == kPageRooms) {
            if (page_ == kPageRooms) ShowRooms();
        } else if (page == kPageSchedule) {
            if (page_ == kPageSchedule) ShowSchedule("");
        } else if (page == kPageTeams) {
            if (page_ == kPageTeams) ShowTeams();
        } else {
            LogError("Illegal screen update");
        }
    }
    // Compares first and then subtracts. After a reset to 2, the next three ticks test 2, 1 and 0,
    // and the third one marks the page: one tick more than the constant. The mark is set after the
    // loop above, so the rooms are drawn on the following tick.
    if (roomsCountdown_-- <= 0) {
        roomsCountdown_ = kRoomsCountdown;
        redraw_[kPageRooms].store(true);
    }
    // The counter is raised before the test, so the first poll comes after kTicksPerPoll full
    // ticks and not on the first one.
    if (++ticks_ % kTicksPerPoll == 0) PollOnceASecond();
}

void TournamentView::SetMountWatcher(std::unique_ptr<MountWatcher> watcher) {
    mountWatcher_ = std::move(watcher);
    // The result of this first poll is dropped, so drives it reports are not announced as
    // arrivals; later polls report changes from there. A null watcher is accepted and turns the
    // watching off.
    if (mountWatcher_) mountWatcher_->Poll();
}

void TournamentView::PollOnceASecond() {
    // A tournament file deleted or replaced while no room sends is found all the same, and its
    // write-ahead log taken away from beside the file that took its place.
    CheckDatabaseFileAtPath();
    // The watcher is polled only when there is a main view to receive the result, so changes are
    // not taken and then lost. Arrivals are passed on before removals.
    if (mountWatcher_ && gMainView != nullptr) {
        MountWatcher::Changes changes = mountWatcher_->Poll();
        for (const std::string& path : changes.arrived) gMainView->OnDriveArrival(path);
        for (const std::string& path : changes.removed) gMainView->OnDriveRemoval(path);
    }
    // Reading the state with each poll makes a problem of the web server appear, and vanish again,
    // without an event from the server.
    ShowWebServerState();
}
