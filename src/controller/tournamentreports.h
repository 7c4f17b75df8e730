#pragma once

// The tournament office's files: a statistic's team, individual and by-round standings as
// CSV, HTML or text; the score sheets of many games in one CSV file; and the automatic export
// of the recent days' quiz data.
//
// Reports write the standings as the last computation left them (they never recompute).
// Texts are written so that they cannot break the file: a CSV field is enclosed in double
// quotes with a double quote inside doubled, and text in HTML is escaped. Averages divide
// by the quizzes of the quizzer's team (1 when the team has no entry); a team without quizzes
// gives 0.00.
//
// Locking: the statistics lock (waited for at most 300000 ms; a time-out logs ERROR
// "StatInfo deadlock" and the operation fails) is held while a statistic or the games registry
// is read, never while a file is written or a game is replayed.
//
// Failures: every export that cannot write its file logs it, tells the user through
// NotifyUser (the window layer shows it on the main thread) and returns failure; the success
// status is shown only after the file is complete.
//
// Threads: one thread at a time, the main thread or the office's worker (the score-sheet
// export replays games in a match model of its own, see tournamentreplay.h, so the room's quiz
// stays as it is; off the main thread it reports progress to its caller and its messages are
// kept for the main thread, see usernotifier.h). Does not own the lock.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "weblib/mutexguard.h"

class GenericModel;
class StatInfo;
class TournamentReplay;

class TournamentReports {
  public:
    // Format codes, as the tournament window's save dialog gives them.
    static constexpr int kCsv = 0;
    static constexpr int kHtml = 1;
    static constexpr int kText = 2;
    static constexpr int kLockWaitMs = 300000;
    // The automatic export writes the quiz data of this many seconds before now.
    static constexpr time_t kAutoExportWindowSeconds = 432000;
    // Status-bar field of the exports.
    static constexpr int kExportStatusField = 1;

    // Shows a text in a field of the tournament window's status bar (main thread).
    using StatusSink = std::function<void(int field, const std::string& text)>;

    explicit TournamentReports(RHMutex* statisticsMutex);

    void SetStatusSink(StatusSink sink) { status_ = std::move(sink); }
    void SetLockWait(int ms) { lockWaitMs_.store(ms); }

    // Writes the report of the statistic to path, replacing the file: 0 when written, -1 when
    // the statistic does not exist (no message) or the file cannot be written (ERROR
    // "Unable to write file %d\n%s" and a message box).
    int ExportTeamStats(const std::string& statistic, const std::string& path, int format);
    int ExportIndividualStats(const std::string& statistic, const std::string& path, int format);
    int ExportIndividualRoundStats(const std::string& statistic, const std::string& path,
                                   int format);

    // The score sheets of the games of the named statistics (each game once, in the order of
    // the statistics and then ascending), or of every game of the registry from 2 on when the
    // list is empty, in one CSV file: written to path with the extension "tmp", then renamed
    // to path with the extension "csv". Games that cannot be loaded or do not count write
    // nothing. True when the file is complete; failures are shown in a message box titled
    // "Export Scoresheet CSV". Progress goes to the status field, or, when progress is given
    // (the export then runs off the window thread), to progress as games done of all.
    bool ExportScoreSheetsCsv(const std::vector<std::string>& statistics, const std::string& path,
                              const std::function<void(int done, int total)>& progress = {});

    // The score-sheet lines (Q per named seat, TS and TB per named team) of the game loaded in
    // the replay, each ending in "\n".
    static std::string ScoreSheetLines(TournamentReplay& replay);

    // The automatic export of the quiz data of the 5 days before now (and the day after) into
    // "<folder>/QuizData<YYYYMMDDhhmmss>.csv" (local time of now), in steps, so that no window
    // waits on it and none takes input from it: BeginAutoExport makes the file and notes the
    // database in use and its highest game; each ContinueAutoExport appends the lines of the
    // next games (from 2 up, as ExportQuizzes writes them) until stepMs have passed, at least
    // one game, and shows "Exporting Quizzes (<game>/<highest>)" in the status field at most
    // every 100 ms. The export that has been through every game shows "Exported <n> quizzes @
    // hh:mm" and logs it. An export cut short says so in the status field, "Automatic export cut
    // short (<game>/<highest>): <why>", and in the log (ERROR): when another tournament file
    // has been opened meanwhile, or when the file does not take a game's lines; what was
    // written stays. A BeginAutoExport while one is under way starts it afresh.
    // BeginAutoExport: false, logged and shown, when the folder is empty or the file cannot be
    // written. ContinueAutoExport: true while games remain, false when the export has ended (or
    // none is under way).
    bool BeginAutoExport(const std::string& folder, time_t now);
    bool ContinueAutoExport(int stepMs);
    // The whole automatic export at once: BeginAutoExport and every step. False as
    // BeginAutoExport, or when the export was cut short.
    bool AutoExport(const std::string& folder, time_t now);
    // The file name of the automatic export at a time.
    static std::string AutoExportPath(const std::string& folder, time_t now);

  private:
    // Builds one report's text from a statistic in a format.
    using ReportWriter = std::string (*)(StatInfo& statistic, int format);
    // Under the statistics lock: the named statistic's report text; then, with the lock
    // released, writes it. -1 on a lock time-out, an unknown statistic or a failed write.
    int ExportReport(const std::string& name, const std::string& path, int format,
                     ReportWriter write);
    bool Lock(MutexGuard& guard);
    int WriteReport(const std::string& path, const std::string& text);
    void ShowStatus(const std::string& text);

    // Ends the automatic export under way: done when why is empty, else cut short for why.
    void EndAutoExport(const std::string& why);

    RHMutex* statisticsMutex_;
    std::atomic<int> lockWaitMs_{kLockWaitMs};
    StatusSink status_;

    // The automatic export under way.
    struct AutoExportRun {
        std::string database;  // the tournament file it reads
        std::string path;      // the file it writes
        time_t start = 0;      // the window of event times
        time_t end = 0;
        int next = 0;  // the game it exports next
        int highest = 0;
        int exported = 0;
        std::chrono::steady_clock::time_point shown;
    };
    std::optional<AutoExportRun> autoExport_;
    // Whether the automatic export that ended last went through every game.
    bool autoExportWhole_ = false;
};
