#pragma once

// The tournament server's controller: the office's operations over the tournament database,
// the registries and the match model, which serves the office as its replay engine.
//
// One instance exists, gTournamentController, made at start-up right after the
// TournamentModel. Its constructor makes the rule set's match controller (gController, owned
// by this object; its construction registers "/quizzes") and registers the tournament
// server's servlets with the web server, each under its path, once per process.
//
// Long office tasks (the audit pass, the automatic export, the web-site build) each have a
// state word: 0 idle, 1 requested, higher values the task's own phases. A request only moves
// a state from 0 to 1 (RequestAudit(false) excepted); the tournament window's idle handler
// calls DoIdleWork, which advances exactly one task by one step, in strict rotation. The
// background thread (BackGroundWork, controller/tournamentbackgroundwork.h) runs DoTimedWork
// once a minute.
//
// Threads:
//  - main thread: construction, LoadTournament, ResetTournament, DeleteQuiz, DoIdleWork and
//    the steps it runs, and every office operation unless its section says otherwise;
//  - BackGroundWork thread: DoTimedWork;
//  - HTTP server thread: RequestAudit (from the score-event servlet);
//  - any thread: the Start* requests and the state words, which are atomic.
//
// Locks: gStatisticsMutex (a re-entrant timed mutex, waited for at most
// kStatisticsLockWaitMs; a time-out logs "StatInfo deadlock") serialises the statistics and
// the timed work against the standings computation, the score-sheet export and the renames.
// It may be taken again by the thread that holds it. Order: gStatisticsMutex before a
// database bracket and before a registry's lock, never the other way round. Neither it nor
// a database bracket is ever held across network I/O or a wait for the user.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "weblib/mutexguard.h"

class GenericController;
class TournamentReports;
class TournamentStandings;
class TournamentWebBuild;
class TournamentOffice;
class TournamentQuizImport;
struct QuizImportCounts;
enum class ScheduleImport;
struct ScheduleLineCounts;

// The statistics lock and its wait.
extern RHMutex gStatisticsMutex;
inline constexpr int kStatisticsLockWaitMs = 300000;

class TournamentController {
  public:
    // The three tasks of the idle rotation, in the rotation's order.
    enum IdleStep { kIdleAudit = 0, kIdleAutoExport = 1, kIdleBuildWeb = 2 };

    // Sets the state words (audit 1, so that a full audit pass runs soon after start-up),
    // makes gController through the rule-set factory and registers the servlets. Sets
    // gTournamentController to this object.
    TournamentController();
    // Clears gController and gTournamentController when they are this object's.
    ~TournamentController();
    TournamentController(const TournamentController&) = delete;
    TournamentController& operator=(const TournamentController&) = delete;

    // ==== state words (any thread) ====
    std::atomic<int> auditState{1};
    std::atomic<bool> auditAgain{false};
    std::atomic<int> webBuildState{0};
    std::atomic<int> autoExportState{0};

    // ==== set-up and settings ====
    // Loads the schedule file ("namesched.src" in the data folder) and the games, then game 2
    // into the match model without showing it; progress in status field 3. The games are read
    // as long office work (RunOfficeWork, "Loading Quiz"): off the window thread when the
    // window is there.
    void LoadTournament();
    // Another tournament database has been opened: under the statistics lock the registries
    // are emptied, the property store is bound to the new file and the settings, statistics
    // and buildings are read from it (TournamentModel::OpenDatabase); a new audit pass is
    // requested from its beginning; the window's tree is rebuilt. LoadTournament follows.
    void ResetTournament();
    // Makes path the program's database and loads the tournament from it, as File > Open does
    // once the file has passed its check: the games registry is emptied first, so that no game
    // number of the old file reaches the new one, then SetDatabasePath, ResetTournament and
    // LoadTournament. Main thread.
    void OpenTournamentFile(const std::string& path);
    // Once for each time the tournament file is found deleted or replaced under the program
    // (the database is displaced, support/database.h); nothing otherwise. As long office work
    // (RunOfficeWork, off the window thread): what the program held of the file is kept as its
    // newest backup generation (KeepDisplacedDatabase), and the file now at the path, if any,
    // is checked as File > Open checks a file, on connections of its own. Then the room's
    // score events not yet stored go where the held file is kept (its games are theirs); a
    // file at the path that passed is opened (OpenTournamentFile), else the database stays
    // displaced, the rooms' events refused, until the director opens a file. The director is
    // told what happened and where the file is kept (NotifyOffice). True when a file was opened.
    // Main thread, outside a bracket, with no dialog open (the tournament is loaded anew).
    bool FollowDisplacedDatabase();
    // Ends the process at once with the code (EndProcess: no thread is stopped and no static
    // destructor runs under the threads' feet).
    [[noreturn]] void Exit(int code);
    // The folder typed as the web root; templates are always read from the web root's
    // "templates" folder, so nothing is done with it.
    void SetTemplateFolder(const std::string& folder);

    // ==== timed work (BackGroundWork thread) ====
    // Under gStatisticsMutex: rotates the log and counts the export and web-site countdowns
    // down by one minute, requesting a task whose countdown runs out; then, with the lock
    // released, runs the online-service import tick. A lock time-out logs "StatInfo deadlock"
    // and skips the whole tick.
    void DoTimedWork();

    // ==== idle steps (main thread) ====
    // Runs one step of audit, export and web build in turn; always false. None runs while the
    // database is displaced: each would only fail.
    bool DoIdleWork();
    // The step the last DoIdleWork ran; -1 before the first.
    int GetLastIdleStep() const { return lastIdleStep_; }
    // Requests a web-site build / an automatic export unless one is under way. Any thread.
    void StartWebBuild();
    void StartAutoExport();
    // From the score-event servlet with true: starts a pass unless one runs, and asks for one
    // more full pass after it. With false: starts a pass from its beginning. Any thread.
    void RequestAudit(bool fromScoreEvent);

    // ==== office operations ====
    // Statistics, buildings, rooms and stored quizzes (controller/tournamentoffice.h). Main
    // thread. A statistic added requests an audit pass (RequestAudit(false)), which files the
    // quizzes played already into it.
    void AddStatistic(const std::string& name);
    void DeleteStatistic(const std::string& name, int32_t tdrri);
    void AddBuilding(const std::string& name);
    void DeleteBuilding(const std::string& name);
    void AddRoom(const std::string& building, const std::string& room);
    void DeleteRoom(const std::string& building, const std::string& room);
    void AuditQuiz(const std::string& tournament, const std::string& division,
                   const std::string& room, const std::string& round);
    void AuditQuizByTdrri(int32_t tdrri);
    void RequestResend(const std::string& tournament, const std::string& division,
                       const std::string& room, const std::string& round);
    void ResendQuizByTdrri(int32_t tdrri);
    void RenameTeamOrQuizzer(const std::string& statistic, const std::string& oldTeam,
                             const std::string& oldQuizzer, const std::string& newTeam,
                             const std::string& newQuizzer);
    bool QuizHasTeamOrQuizzer(int32_t tdrri, const std::string& team, const std::string& quizzer);
    // Removes the game (names compared without regard to case) from the registry, its events
    // and its games row from the database, and from every statistic and its statitems row.
    // A game the registry does not hold is left alone.
    void DeleteQuiz(const std::string& tournament, const std::string& division,
                    const std::string& room, const std::string& round);
    // One step of the audit pass: state 1 counts the games and shows "Auditing Quizzes", state
    // 2 audits one game (from the last registered to the first) and shows "Auditing Quizzes
    // (%d/%d)", state 3 shows "Auditing Quizzes Done" and ends the pass, or starts another
    // when auditAgain was set. False when no pass is under way. A game's read failures are
    // office messages (NotifyOffice, over the tournament window); a pass shows the first of
    // them and only logs the rest, however many of its games fail.
    bool AuditStep();

    // ==== imports ====
    // Quiz files and event lines (controller/tournamentquizimport.h), main thread unless said.
    // One event line inside the caller's database bracket (the calling thread's).
    bool ImportEventLine(const std::string& line, int& quizzesMet, int& highestGame,
                         const std::string& path, int& eventsStored);
    // A quiz CSV file in one transaction; the number of quizzes met. counts, when given,
    // receives the lines read and refused.
    int ImportQuizzesCsv(const std::string& path, QuizImportCounts* counts = nullptr);
    // Refills the games registry from table games.
    void ReloadQuizzes();
    // The online results service (controller/tournamentselkinimport.h), on the background
    // work's thread: the minute's tick, the name list and one events request.
    void SelkinImportTick();
    void FetchSelkinNameList();
    void ImportSelkinEvents();

    // ==== standings ====
    // Marks the statistic for computing again (controller/tournamentstandings.h).
    void InvalidateStatistic(const std::string& statistic);
    // Computes the statistic's standings when it is dirty; the room's quiz stays loaded. Any
    // thread (the window's long office work runs it on a worker); progress, when given, is
    // told the games replayed so far on the computing thread.
    void ComputeStatistic(const std::string& statistic,
                          const std::function<void(int done, int total)>& progress = {});

    // ==== exports ====
    // One step of the automatic export of the quiz data of the last five days into
    // "QuizData<YYYYMMDDhhmmss>.csv" of the export folder (controller/tournamentreports.h):
    // state 1 makes the file (state 0 when it cannot be made, as shown), state 2 writes the
    // next games for TournamentTiming::officeStepMs (at least one) and, once the export has
    // been through every game or was cut short, sets autoExportState back to 0. No progress
    // dialog: the progress is shown in status field 1, and neither window waits on the export
    // nor loses its input. False: no further step.
    bool AutoExportStep();
    // A statistic's standings as a file (format 0 CSV, 1 HTML, 2 text): 0 when written, -1
    // when the statistic does not exist or the file cannot be written (shown).
    int ExportTeamStats(const std::string& statistic, const std::string& path, int format);
    int ExportIndividualStats(const std::string& statistic, const std::string& path, int format);
    int ExportIndividualRoundStats(const std::string& statistic, const std::string& path,
                                   int format);
    // Not offered: tells the user so ("Not Implemented") and writes nothing.
    void ExportTeamRoundStats(const std::string& statistic, const std::string& path, int format);
    // The score sheets of the statistics' games (every game from 2 on for an empty list) in
    // one CSV file; progress and the result in status field 1 (or, when progress is given,
    // games done of all to progress: the window runs the export off its thread), failures in a
    // message box. True when the file is complete.
    bool ExportScoreSheetsCsv(const std::vector<std::string>& statistics, const std::string& path,
                              const std::function<void(int done, int total)>& progress = {});
    // Writes tournament, division, room and round of every stored game from 2 on that is not
    // ignored into the next row of the window's quizzes grid.
    void RefreshQuizRows();
    // The score sheet of a stored game in the window's score-sheet window
    // (OfficeView::ShowScoreSheet): the game is loaded into the match model, whose fix and
    // sign-off then write to it. A game below 2, above the highest, without a row or ignored
    // shows nothing. Afterwards the quiz the model held before is loaded again, so a match under
    // way in the room window goes on where it was. The window's result, kScoreSheetOk when
    // nothing was shown (model/tournamentofficeview.h); the window's score-sheet commands stop
    // at the first kScoreSheetCancel.
    int ShowScoreSheets(int32_t gameNumber);

    // ==== web build ====
    // One phase of the web-site build (tournamentwebbuild.h) into the web root; true when a
    // phase was performed, false when no build is under way.
    bool BuildWebStep();

    // ==== schedules ====
    // The schedule file and registry (controller/tournamentschedules.h). Main thread.
    // Loads a schedule file into the schedule registry; the number of lines read.
    int LoadSchedules(const std::string& path);
    // Imports a chosen schedule file as the data folder's "namesched.src" and loads it; true
    // when it was copied and loaded whole and held a schedule row (else nothing changed). An
    // imported schedule requests an audit pass, which files the quizzes played already.
    bool ImportScheduleCsv(const std::string& path, ScheduleImport* outcome = nullptr,
                           ScheduleLineCounts* counts = nullptr);
    // Writes the schedule registry to path; 0 when written, -1 otherwise.
    int ExportScheduleCsv(const std::string& path);
    // Writes the test tournament's schedule file.
    void GenerateTestTournament();
    // Appends one 2008 source spreadsheet's schedule rows to the data folder's "output".
    int ConvertScheduleCsv2008(const std::string& path);

    // ==== mail ====
    // Mails a help request (every chat message) to the general coordinator and to the
    // coordinator of the room's building, each when notified, through the mail server of
    // "/SMTPHOST". Reads the settings on the caller's thread and leaves the sending to the mail
    // worker (servlets/helprequestmail.h), so the HTTP server thread never waits for SMTP.
    void SendHelpRequestMail(const std::string& sender, const std::string& room,
                             const std::string& message);

  private:
    // Registers each servlet of the tournament server under its path, in the table's order.
    void RegisterServlets();

    TournamentStandings& Standings();
    TournamentReports& Reports();
    // The web build's computation of a statistic: long office work when the statistic is
    // dirty (RunOfficeWork), else at once.
    void ComputeForWebBuild(const std::string& statistic);

    std::unique_ptr<GenericController> matchController_;
    std::unique_ptr<TournamentStandings> standings_;
    std::unique_ptr<TournamentReports> reports_;
    std::unique_ptr<TournamentWebBuild> webBuild_;
    // The line import, shared by the file import (main thread) and the online-service import
    // (background work); both use it only while they hold the database bracket.
    std::unique_ptr<TournamentQuizImport> quizImport_;
    std::unique_ptr<TournamentOffice> office_;
    // The audit pass: games counted at its start and the registry index audited next.
    int auditQuizCount_ = 0;
    int auditNextIndex_ = -1;
    // Whether the pass has shown a message.
    bool auditMessageShown_ = false;
    int idleStepCounter_ = 0;
    int lastIdleStep_ = -1;
    // Whether the present displacement of the database has been followed.
    bool displacementFollowed_ = false;
};

// The process's tournament controller; null before start-up made it.
extern TournamentController* gTournamentController;
