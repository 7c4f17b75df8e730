#pragma once

// The tournament office's main window: a menu bar, a status bar of six fields and a splitter with
// the navigation tree on the left and the grid of the chosen page on the right. It also makes the
// quiz-room window (gMainView) through GenericView::CreateView.
//
// Fields of the status bar: 0 the web-site build, 1 exports, 2 the idle and resend counters, 3
// loading and audits, 4 the web server's state as it is (checked once a second: why it cannot
// listen, kWebServerListening and the port once it listens, empty before its first try), 5 the
// network switch (gNetworkOff): kNetworkOffStatus while the rooms' score events are refused,
// kNetworkOnStatus otherwise, shown from the window's construction on and changed with the
// switch (the tree's Network node). Each field is as wide as its text where the bar has room
// (StatusFieldWidths); where it has not, the counters give way first and the network's state
// and a web server problem last.
//
// Pages (TournamentPage, model/tournamentofficeview.h) are chosen by the tree; the page functions
// fill the grid. Pages 2 (rooms), 4 (schedule) and 7 (teams) are redrawn by the window's 100 ms
// timer when they are marked dirty and shown; the rooms page is also marked every 601 ticks, since
// its late marks depend on the time. Each idle event runs one step of the office's idle work. The
// messages of a step are shown after it, and only while no modal dialog is open: a dialog's loop
// runs the idle work too, and a box shown there would stand over the dialog's question and
// bring the next step's box inside its own loop. Until then at most kMostWaitingIdleMessages wait.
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
#include "support/usernotifier.h"
#include "views/tournamentgrid.h"
#include "views/tournamenttreectrl.h"

class StatInfo;
class wxMenu;
class wxSplitterWindow;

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
    static constexpr int kScoreSheetsId = 8033;
    static constexpr int kSelectedScoreSheetsId = 8034;
    static constexpr int kSelectQuizId = 8035;
    static constexpr int kUnselectQuizId = 8036;
    static constexpr int kNetworkOffId = 8037;
    static constexpr int kNetworkOnId = 8038;
    static constexpr int kDeleteQuizId = 8039;
    static constexpr int kExportScoreSheetsId = 8040;
    static constexpr int kTimerId = 8041;
    static constexpr int kAddStatId = 8042;
    static constexpr int kDeleteStatId = 8043;
    static constexpr int kRenameId = 8044;
    static constexpr int kGeneralPropertiesId = 8045;
    static constexpr int kTreeId = 8048;
    static constexpr int kStatPropertiesId = 8052;
    static constexpr int kAuditQuizId = 8053;
    static constexpr int kAddScheduleId = 8055;
    static constexpr int kDeleteScheduleId = 8056;
    static constexpr int kModifyScheduleId = 8057;
    static constexpr int kImportSchedulesId = 8058;
    static constexpr int kExportSchedulesId = 8059;
    static constexpr int kGenerateTestDataId = 8060;
    static constexpr int kAddBuildingId = 8061;
    static constexpr int kDeleteBuildingId = 8062;
    static constexpr int kBuildingPropertiesId = 8063;
    static constexpr int kAddRoomId = 8064;
    static constexpr int kDeleteRoomId = 8065;
    static constexpr int kImportSchedulesSecondFormatId = 8067;
    static constexpr int kResendQuizId = 8070;
    static constexpr int kForceRecalcId = 8071;
    static constexpr int kGridId = 8100;
    static constexpr int kDefaultFileId = 5051;
    static constexpr int kFirstRecentFileId = 5052;
    static constexpr int kLastRecentFileId = 5059;
    static constexpr int kRecentFiles = 10;
    static constexpr int kRecentFilesShown = 7;
    static constexpr int kRedrawFlags = 10;
    // Timer ticks between two marks of the rooms page.
    static constexpr int kRoomsCountdown = 600;
    // Timer ticks between two looks at the removable volumes and the web server's state.
    static constexpr int kTicksPerPoll = 10;
    // The status field of the web server's state, and its text while it listens (followed by
    // the port).
    static constexpr int kWebServerStatusField = 4;
    static constexpr char kWebServerListening[] = "Web server listening on port ";
    // The status field of the network switch and its two texts.
    static constexpr int kNetworkStatusField = 5;
    static constexpr char kNetworkOffStatus[] = "Network OFF - rooms' score events are refused";
    static constexpr char kNetworkOnStatus[] = "Network ON";

    // Builds the window (see the event table for its commands), makes gMainView, selects the
    // quizzes page and starts the timer. Sets gTournamentView and gOfficeView.
    TournamentView(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                   const wxSize& size, int splitterPosition);
    ~TournamentView() override;
    // The window titled "RallyHall Server : (default)" at the place that "/RHServerPos" holds
    // (ServerWindowPosition: a fresh start gets 600 x 400 at (0, 0), the sash at 480).
    static TournamentView* CreateAtSavedPosition(const std::string& savedPosition);

    // ---- OfficeView ----
    // Fields 0 to 3; other numbers, the network field among them, are ignored.
    void SetStatus(int field, const std::string& text) override;
    // Sets the page's redraw flag when 0 < page < 10; other pages are ignored. Any thread.
    void MarkPageDirty(int page) override;
    // The quiz-row refresh's cell: labels columns 0 to 4 "Tournament", "Division", "Room",
    // "Round", "Selected", sets the cell when the grid has it, makes the grid read-only and not
    // resizable by dragging, and sizes its columns and rows to their contents once the calling
    // event is done (once for all the cells set meanwhile). Nothing in the program refreshes
    // the quiz rows this way: the quizzes page is drawn from the game registry.
    void SetQuizCell(int row, int column, const std::string& text) override;
    // Rebuild the tree's statistic and building branches.
    void BuildStatNodes() override;
    void BuildBuildingNodes() override;
    // The score-sheet window over this window, titled "RallyHall Score Sheets", of this window's
    // size; modal. Its result.
    int ShowScoreSheet() override;
    // The work on the office's worker (OfficeWork::Run).
    void RunLongWork(const std::string& what, const OfficeTask& work) override;
    // The same while the grid lets go of the statistic when it shows it; its page is drawn
    // again afterwards.
    void RunStatisticWork(const std::string& statistic, const std::string& what,
                          const OfficeTask& work) override;

    void SetPage(int page, const std::string& title);
    int GetPage() const { return page_; }
    std::string GetPageTitle() const { return pageTitle_; }
    TournamentGrid* GetGrid() const { return grid_; }
    TournamentTreeCtrl* GetTree() const { return tree_; }
    // The node selected in the tree (not ok when none is).
    wxTreeItemId GetSelectedTreeItem() const;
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

    // The pages (tournamentpages.cpp). ShowRooms draws only while the rooms page is the current
    // page; the others draw whenever they are called. An empty statistic name gives the
    // schedule and quizzes of the whole tournament.
    void ShowRooms();
    void ShowSchedule(const std::string& statistic);
    void ShowTeams();
    void ShowQuizzes(const std::string& statistic);
    // A statistic's standings pages; each has the statistic computed first when it is marked
    // for it, off the window thread (views/officework.h).
    void ShowTeamStats(const std::string& statistic);
    void ShowTeamRoundStats(const std::string& statistic);
    void ShowIndividualStats(const std::string& statistic);
    void ShowIndividualRoundStats(const std::string& statistic);
    void ShowStatSummary(const std::string& statistic);
    // Brings the statistic's standings up to date when it is marked for it, off the window
    // thread; a standings page of that statistic on show is drawn again afterwards.
    void ComputeStandings(const std::string& statistic);

    // ---- event handlers ----
    void OnIdle(wxIdleEvent& event);
    // Saves the position, then asks "Do you really want to exit?"; Yes ends the process with exit
    // status 0 (a quit the user asked for is a success) while every thread runs, No keeps
    // everything open.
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

    // ---- quiz commands (tournamentquizcommands.cpp) ----
    // On the grid's selected rows (a row whose column-0 cell is selected), in ascending order.
    // Select and Unselect put the rows' quizzes into / take them out of the statistic of the
    // tree's selected node (memory and table statitems); Resend asks the rooms of the quizzes
    // (quizzes page: columns 0 to 3, rooms page: 2 to 5) to send them again; Delete asks for
    // each quiz and stops at the first No; Audit audits each quiz at once.
    void OnSelectQuiz(wxCommandEvent& event);
    void OnUnselectQuiz(wxCommandEvent& event);
    void OnResendQuiz(wxCommandEvent& event);
    void OnDeleteQuiz(wxCommandEvent& event);
    void OnAuditQuiz(wxCommandEvent& event);
    // The mouse handlers of the window itself; they do nothing.
    void OnRightDown(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    // ---- building, room and statistic commands (tournamentsitecommands.cpp) ----
    // On the tree's selected node; the adds ask for a name (used as typed), the deletes ask
    // first. Every confirmed add or delete rebuilds the branch of the tree.
    void OnAddBuilding(wxCommandEvent& event);
    void OnDeleteBuilding(wxCommandEvent& event);
    void OnAddRoom(wxCommandEvent& event);
    void OnDeleteRoom(wxCommandEvent& event);
    void OnAddStat(wxCommandEvent& event);
    void OnDeleteStat(wxCommandEvent& event);
    // Marks the statistic for computing again when its standings are next needed.
    void OnForceRecalc(wxCommandEvent& event);

    // ---- schedule files, score-sheet export, test data (tournamentschedulecommands.cpp) ----
    // The schedule commands start in the tournament's property "/ScheduleCSVDir" and store the
    // folder chosen there; import and export mark the schedule page. A failure is told.
    void OnImportSchedules(wxCommandEvent& event);
    void OnImportSchedulesSecondFormat(wxCommandEvent& event);
    void OnExportSchedules(wxCommandEvent& event);
    // The score sheets of the selected statistic's games, or of every game, as one CSV file.
    void OnExportScoreSheets(wxCommandEvent& event);
    // After a Yes, writes the test tournament's names-and-schedule file (nothing is loaded).
    void OnGenerateTestData(wxCommandEvent& event);
    void OnPrintSetup(wxCommandEvent& event);

    // ---- dialogs of the office (tournamentpropertycommands.cpp) ----
    // The building properties of the selected node's building, the statistic properties of
    // the selected node's statistic (which is marked for computing again, whatever the
    // answer), and the schedule entries' dialog, which changes nothing.
    void OnBuildingProperties(wxCommandEvent& event);
    void OnStatProperties(wxCommandEvent& event);
    // The tournament's general properties; About opens them too.
    void OnGeneralProperties(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnAddSchedule(wxCommandEvent& event);
    void OnModifySchedule(wxCommandEvent& event);
    void OnDeleteSchedule(wxCommandEvent& event);
    // Renames the team (team standings; on the team results by round, which show no names,
    // the statistic's team of the row's place) or the quizzer (individual standings) of the
    // first selected row in the score events of the open statistic's games, after the rename
    // dialog's OK, and shows the page again; other pages do nothing.
    void OnRename(wxCommandEvent& event);

    // ---- score sheets (tournamentscoresheetcommands.cpp) ----
    // The score sheets of the quizzes behind the selected rows (ScoreSheetSearch): Score
    // Sheets ends at the first sheet closed with Cancel and also serves the individual
    // standings by round; the selected-only command goes on after a Cancel.
    void OnScoreSheets(wxCommandEvent& event);
    void OnSelectedScoreSheets(wxCommandEvent& event);

    // ---- printing (tournamentprintcommands.cpp) ----
    // Prints the standings page shown (TournamentViewPrintOut) in landscape on letter paper
    // after the printer dialog, keeping the dialog's settings after a successful run.
    void OnPrint(wxCommandEvent& event);
    // Opens a preview frame of the print-out over the window.
    void OnPrintPreview(wxCommandEvent& event);

    // How a confirmed quit ends the process (TournamentController::Exit by default); tests install
    // a recorder. Null restores the default.
    using ProcessExit = void (*)(int code);
    static void SetProcessExit(ProcessExit processExit);
    // Where the mount watcher reads; tests give a table and sysfs of their own.
    void SetMountWatcher(std::unique_ptr<MountWatcher> watcher);

  protected:
    // The status bar is a SqueezableStatusBar: its fields may be given no room.
    wxStatusBar* OnCreateStatusBar(int number, long style, wxWindowID id,
                                   const wxString& name) override;

  private:
    // The statistic of the tree's selected node (any of its pages); false when the node is no
    // statistic's.
    bool SelectedStatistic(std::string& name) const;
    // The building and room (the building's own name for its node) of the selected node.
    bool SelectedBuilding(std::string& building, std::string& room) const;
    void AddSelectedQuizzesToStatistic(bool add);
    // Shows the quizzes page again for the statistic (all quizzes for an empty name).
    void RedisplayQuizzes(const std::string& statistic);
    // Shows a standings page (10, 21, 22, 24) of the statistic again.
    void RedisplayStandings(int page, const std::string& statistic);
    // The standings page on show drawn again from the statistic, which the grid had let go of.
    void ShowStandingsAgain(StatInfo* statistic);
    void ShowScheduleDialog();
    // After another file was opened: the page of the tree's selected node drawn from the new
    // file (the current page when no node is selected), the web-build and export fields
    // emptied.
    void ShowOpenedTournament();
    void SearchScoreSheets(bool selectedOnly);

    void PollOnceASecond();
    // The network field of the status bar after gNetworkOff.
    void ShowNetworkState();
    // The web server's field after its listening state.
    void ShowWebServerState();
    // The status bar's field widths after their texts and the bar's width.
    void FitStatusFields();

    wxStatusBar* statusBar_ = nullptr;
    TournamentTreeCtrl* tree_ = nullptr;
    int page_ = kPageQuizzes;
    std::string pageTitle_;
    TournamentGrid* grid_ = nullptr;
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
    static constexpr size_t kMostWaitingIdleMessages = 8;
    KeptNotices idleMessages_{kMostWaitingIdleMessages};
    std::unique_ptr<MountWatcher> mountWatcher_;
    std::string shownServerState_;
    std::string shownServerProblem_;
    std::vector<int> statusWidths_;
    // A sizing of the grid after quiz cells were set waits for the event loop.
    bool quizCellsSizing_ = false;

    wxDECLARE_EVENT_TABLE();
};

// The tournament window; null until it exists.
extern TournamentView* gTournamentView;
