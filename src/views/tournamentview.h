#pragma once

// The tournament office's main window: a menu bar, a status bar of four fields and a splitter with
// the navigation tree on the left and the grid of the chosen page on the right. It also makes the
// quiz-room window (gMainView) through GenericView::CreateView.
//
// Fields of the status bar: 0 the web-site build, 1 exports, 2 the idle and resend counters, 3
// loading, audits and the web server's listening problem.
//
// Pages (TournamentPage, model/tournamentofficeview.h) are chosen by the tree; the page functions
// fill the grid. Pages 2 (rooms), 4 (schedule) and 7 (teams) are redrawn by the window's 100 ms
// timer when they are marked dirty and shown; the rooms page is also marked every 601 ticks, since
// its late marks depend on the time. Each idle event runs one step of the office's idle work.
//
// The menu commands of the office live with their pages and dialogs; each adds its line to the
// event table in tournamentview.cpp and its handler to this class.
//
// One instance, gTournamentView, made at start-up; it lives until the process ends. Main thread
// only, except MarkPageDirty, which any thread may call (it only sets an atomic flag).

#include <wx/cmndata.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "model/tournamentofficeview.h"
#include "platform/mountwatch.h"

class wxGrid;
class wxMenu;
class wxSplitterWindow;
class wxTreeCtrl;

class TournamentView : public wxFrame, public OfficeView {
  public:
    // Command and control ids.
    static constexpr int kNewId = 8000;
    static constexpr int kOpenId = 8001;
    static constexpr int kCloseDatabaseId = 8002;
    static constexpr int kImportQuizzesId = 8003;
    static constexpr int kExportQuizzesId = 8005;
    static constexpr int kExportNamesId = 8006;
    static constexpr int kExportTeamStatsId = 8007;
    static constexpr int kExportIndividualStatsId = 8008;
    static constexpr int kExitId = 8009;
    static constexpr int kFilterId = 8010;
    static constexpr int kExportIndividualRoundStatsId = 8011;
    static constexpr int kExportTeamRoundStatsId = 8012;
    static constexpr int kHelpContentsId = 8020;
    static constexpr int kHelpSearchId = 8021;
    static constexpr int kAboutId = 8022;
    static constexpr int kNetworkOffId = 8037;
    static constexpr int kNetworkOnId = 8038;
    static constexpr int kTimerId = 8041;
    static constexpr int kTreeId = 8048;
    static constexpr int kImportSchedulesId = 8058;
    static constexpr int kGridId = 8100;
    static constexpr int kDefaultFileId = 5051;
    static constexpr int kFirstRecentFileId = 5052;
    static constexpr int kLastRecentFileId = 5059;
    static constexpr int kRecentFiles = 10;
    static constexpr int kRecentFilesShown = 7;
    static constexpr int kRedrawFlags = 10;
    // Timer ticks between two marks of the rooms page.
    static constexpr int kRoomsCountdown = 600;

    // Builds the window (see the event table for its commands), makes gMainView, selects the
    // quizzes page and starts the timer. Sets gTournamentView and gOfficeView.
    TournamentView(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                   const wxSize& size, int splitterPosition);
    ~TournamentView() override;

    // ---- OfficeView ----
    void SetStatus(int field, const std::string& text) override;
    // Sets the page's redraw flag when 0 < page < 10; other pages are ignored. Any thread.
    void MarkPageDirty(int page) override;
    // Sets one cell of the grid when the grid has it.
    void SetQuizCell(int row, int column, const std::string& text) override;

    void SetPage(int page, const std::string& title);
    int GetPage() const { return page_; }
    std::string GetPageTitle() const { return pageTitle_; }
    wxGrid* GetGrid() const { return grid_; }
    wxTreeCtrl* GetTree() const { return tree_; }
    wxSplitterWindow* GetSplitter() const { return splitter_; }
    // Empties the grid: no rows, no columns, no selection.
    void ClearGrid();
    // Builds the menu bar (again after a database is opened, to show the recent files).
    void CreateMenuBar();
    // Writes "/RHServerPos" ("x,y,width,height,splitter") and saves the settings file.
    void SaveWindowPosition();

    // The column the quizzes pages sort by; -1 when unsorted. Choosing the sorted column again
    // unsorts.
    void ToggleSortColumn(int column);
    int GetSortColumn() const { return sortColumn_; }
    // The games (indices into the game registry) in the sort column's order.
    std::vector<int> SortRows(const std::vector<int>& ids);

    wxFileName& RecentFile(int index) { return recentFiles_[index]; }
    wxPrintData& GetPrintData() { return printData_; }
    wxPageSetupDialogData& GetPageSetupData() { return pageSetupData_; }
    long GetIdleCount() const { return idleCount_; }
    // Whether the page waits for its redraw at the next tick.
    bool IsPageDirty(int page) const {
        return page >= 0 && page < kRedrawFlags && redraw_[page].load();
    }

    // The redraws of the pages the timer keeps up to date; they live with the pages.
    void ShowRooms();
    void ShowSchedule(const std::string& statistic);
    void ShowTeams();

    // ---- event handlers ----
    void OnIdle(wxIdleEvent& event);
    // Saves the position, then asks "Do you really want to exit?"; Yes ends the process (exit code
    // -1) while every thread runs, No keeps everything open.
    void OnClose(wxCloseEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnNetworkOn(wxCommandEvent& event);
    void OnNetworkOff(wxCommandEvent& event);
    void OnFilter(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);

    // ---- database file commands (tournamentfilecommands.cpp) ----
    // New asks for a file name with a save dialog (a new name creates the file), Open with an
    // open dialog; "(default)" opens the data store's default file and a recent-file item its
    // entry. The chosen file goes to the head of the recent list, is checked (created or
    // rebuilt after the operator agreed), becomes the program's database and is loaded; the
    // title names it. Close does nothing.
    void OnNew(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnCloseDatabase(wxCommandEvent& event);

    // ---- quiz import and standings exports (tournamentexchangecommands.cpp) ----
    // The import reads every chosen quiz file and requests a full audit; each export writes
    // the standings of the statistic whose page is open, in the format of the chosen filter
    // (0 CSV, 1 HTML, 2 text), after asking before overwriting. A failed export shows an
    // error, never the closing message.
    void OnImportQuizzes(wxCommandEvent& event);
    void OnExportTeamStats(wxCommandEvent& event);
    void OnExportTeamRoundStats(wxCommandEvent& event);
    void OnExportIndividualStats(wxCommandEvent& event);
    void OnExportIndividualRoundStats(wxCommandEvent& event);

    // How a confirmed quit ends the process (TournamentController::Exit by default); tests install
    // a recorder. Null restores the default.
    using ProcessExit = void (*)(int code);
    static void SetProcessExit(ProcessExit processExit);
    // Where the mount watcher reads; tests give a table and sysfs of their own.
    void SetMountWatcher(std::unique_ptr<MountWatcher> watcher);

  private:
    // The tree's nodes until the tournament tree is built (tournamentpages.cpp).
    void BuildPlaceholderTree();
    void ColourNetworkNode(const char* colour);
    void PollOnceASecond();

    wxStatusBar* statusBar_ = nullptr;
    wxTreeCtrl* tree_ = nullptr;
    int page_ = kPageQuizzes;
    std::string pageTitle_;
    wxGrid* grid_ = nullptr;
    wxMenu* menus_[10] = {};
    wxSplitterWindow* splitter_ = nullptr;
    wxFileName recentFiles_[kRecentFiles];
    std::atomic<bool> redraw_[kRedrawFlags] = {};
    int sortColumn_ = -1;
    wxPrintData printData_;
    wxPageSetupDialogData pageSetupData_;
    wxTimer timer_;
    int roomsCountdown_ = kRoomsCountdown;
    int ticks_ = 0;
    long idleCount_ = 0;
    std::unique_ptr<MountWatcher> mountWatcher_;
    std::string shownServerProblem_;

    wxDECLARE_EVENT_TABLE();
};

// The tournament window; null until it exists.
extern TournamentView* gTournamentView;
