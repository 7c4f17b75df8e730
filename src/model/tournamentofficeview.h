#pragma once

// What the tournament office (the tournament model and controller, the servlets and the
// office's steps) asks of the tournament window, without linking the window layer.
//
// The tournament window derives from OfficeView, sets gOfficeView to itself when it is made
// and clears it when it is destroyed. The layers below reach it only through gOfficeView:
//
//     if (OfficeView* view = gOfficeView.load()) view->SetStatus(3, "Loading Quizzes");
//
// The base operations do nothing, so the office runs the same without a window (tests
// install a recording one).
//
// Threads: MarkPageDirty may be called from any thread (the servlets call it on the HTTP
// server thread); the window only sets a flag that its timer reads. Every other operation is
// called on the main thread only.

#include <atomic>
#include <functional>
#include <string>

// The pages of the tournament window; the same numbers are the modes of its grid.
enum TournamentPage {
    kPageNetwork = 0,
    kPageQuizmasterStats = 1,
    kPageRooms = 2,
    kPageBuildings = 3,
    kPageSchedule = 4,
    kPageQuizzes = 5,
    kPageIndividuals = 6,
    kPageTeams = 7,
    kPageStatistics = 8,
    kPageHelpRequests = 9,
    kPageTeamStandings = 10,
    kPageGeneral = 11,
    kPageIndividualStandings = 21,
    kPageIndividualStandingsByRound = 22,
    kPageStatisticSummary = 23,
    kPageTeamResultsByRound = 24,
};

// The fields of the window's status bar that the office writes.
enum OfficeStatusField {
    kStatusWebBuild = 0,
    kStatusExport = 1,
    kStatusIdle = 2,
    kStatusLoading = 3,
};

// What the score-sheet window ends with: OK, or Cancel when the operator closed it otherwise.
inline constexpr int kScoreSheetOk = 5100;
inline constexpr int kScoreSheetCancel = 5101;

class OfficeView {
  public:
    virtual ~OfficeView() = default;

    // Shows text in a field (0 to 3) of the status bar.
    virtual void SetStatus(int field, const std::string& text) {}
    // Marks a page (0 < page < 20) for redrawing by the window's timer. Any thread.
    virtual void MarkPageDirty(int page) {}
    // Sets one cell of the quizzes grid (columns 0 to 3: tournament, division, room, round).
    virtual void SetQuizCell(int row, int column, const std::string& text) {}
    // Rebuild the statistic nodes, and the building and room nodes, of the tree from the
    // registries.
    virtual void BuildStatNodes() {}
    virtual void BuildBuildingNodes() {}
    // Shows the score sheet of the quiz the match model holds in the score-sheet window, modally,
    // and gives its result (kScoreSheetOk or kScoreSheetCancel).
    virtual int ShowScoreSheet() { return kScoreSheetOk; }

    // Long office work (every game of a tournament read or replayed): the work reports how far
    // it is, (done, total), through the function it is given. Returns when the work is done.
    // The window runs it on a thread of its own while it goes on handling its events, shows
    // the progress as "<what> (<done>/<total>)" in status field 3 and "<what> Done" at the end
    // (views/officework.h); the work must then touch no window and not gModel. The base runs it
    // at once on the calling thread and shows each report in status field 3 as the window
    // does.
    using OfficeProgress = std::function<void(int done, int total)>;
    using OfficeTask = std::function<void(const OfficeProgress& report)>;
    virtual void RunLongWork(const std::string& what, const OfficeTask& work);
    // Long office work that writes the named statistic's standings (RunLongWork): the window
    // lets go of the statistic while the work runs, so that no page of it is painted from
    // standings half written, and draws its standings page on show again afterwards. The base
    // runs RunLongWork.
    virtual void RunStatisticWork(const std::string& statistic, const std::string& what,
                                  const OfficeTask& work) {
        RunLongWork(what, work);
    }
};

// The tournament window while it exists; null otherwise.
extern std::atomic<OfficeView*> gOfficeView;

// SetStatus on the window when there is one.
void ShowOfficeStatus(int field, const std::string& text);
// MarkPageDirty on the window when there is one. Any thread.
void MarkOfficePageDirty(int page);
// RunLongWork on the window when there is one, else the work at once, its reports dropped.
// Main thread.
void RunOfficeWork(const std::string& what, const OfficeView::OfficeTask& work);
// RunStatisticWork on the window when there is one, else the work at once. Main thread.
void RunOfficeStatisticWork(const std::string& statistic, const std::string& what,
                            const OfficeView::OfficeTask& work);
