#pragma once

// The quiz controller of the room screen: it turns the seat pads' jumps and the quizmaster's
// rulings into score events on the match model gModel and tells the quiz-room window what to
// show next. After every event it asks for a rescoring of the quiz; the scoring itself belongs
// to the rule sets (NazareneController, WesleyanController), which derive from this class. The
// base class scores nothing.
//
// One controller exists per process, gController, made at start-up with CreateController after
// the model has loaded the newest quiz; it lives until the process ends.
//
// The window is reached through gRoomView (model/roomview.h) only when it exists. Its modal
// message boxes (quiz-out, error-out, person bonus, the new-captain dialog) block the calling
// operation until the quizmaster closes them. Without a window the texts are logged.
//
// The room machine's side of its link with the tournament server lives here too: the two
// switches, the check-in that downloads and imports the tournament's name list and schedule,
// and the recording of each question's audio (controller/questionrecording.h).
//
// Threads: every operation runs on the main thread, except IsUseServer, which any thread may
// call. The seat threads never call the controller: they post their events to the window,
// whose handlers call OnJumpReport and OnHardwareReport.

#include <wx/colour.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "controller/questionrecording.h"

class HardwareReport;
class HttpServlet;
class JumpReport;

class GenericController {
  public:
    // The substitute's seat of a team in the Tournament rules method (the last of five).
    static constexpr int kSubstituteSeat = 4;

    // Sets the fields to their initial values, makes the scheduled-quiz registry's lock, reads
    // "/Tournament/UseServer" and "/UseImportedNames" ("TRUE" in any case switches each on),
    // gives "/Tournament/Key4Server" to the model (when there is one) as its identity, and
    // registers the quiz list servlet at "/quizzes" when it is not yet
    // registered (see SetQuizListServletMaker).
    GenericController();
    virtual ~GenericController();
    GenericController(const GenericController&) = delete;
    GenericController& operator=(const GenericController&) = delete;

    // The controller of the rule set that the settings line "MainView=" names: "Nazarene" or
    // "Wesleyan" (any case). Any other value, or none, is replaced by "Nazarene" in the settings
    // file (saved at once) and gives the Nazarene controller. The caller owns the result.
    static GenericController* CreateController();

    // The servlet at "/quizzes" lives in the server layer; start-up installs its maker before
    // the first controller is made. Without a maker nothing is registered.
    using QuizListServletMaker = HttpServlet* (*)();
    static void SetQuizListServletMaker(QuizListServletMaker maker);

    // ---- virtual operations, in the design's order ----

    // Renames a team unless the name differs from the present one only in letter case: the
    // name is stored and recorded ("TN", the seat set in the quizzer field).
    virtual void RenameTeam(int team, int seatSet, const std::string& name);
    // Switches the seat's pad on for a name and off for none. A name that differs from the
    // present one only in letter case is stored without an event; any other is recorded
    // ("QN").
    virtual void RenameQuizzer(int team, int seat, const std::string& name);
    // The model's round, room, team count and a team's seat set.
    virtual void SetRound(const std::string& round);
    virtual void SetRoom(const std::string& room);
    virtual void SetTeamCount(int count);
    virtual void SetTeamSeatSet(int team, int seatSet);
    // The window re-reads the names, the seat enables are renewed, the window is repainted.
    virtual void Refresh();

    // Hands the report to the window (seat box found or lost).
    virtual void OnHardwareReport(const HardwareReport& report);
    // The jump handler: maps the report's seat set to a team, shows the pad and, while the jump
    // is armed, gives the winning seat to the window for its ruling. Only a pad pressed wins
    // or marks a jump; a pad's released report only shows the pad.
    virtual void OnJumpReport(const JumpReport& report);
    // Arms or disarms the seat interface; true when it accepted. On acceptance every seat's
    // jumped mark is cleared. The model's armed flag follows arm in any case.
    virtual bool ArmSeats(bool arm);
    // Ends the program once MayEndWithKeptEvents agrees (else returns and the quiz goes on):
    // stops a running question recording, asks the seat interface to stop, closes the window,
    // asks the application to end and ends the process (exit code 0; -1 when there is no
    // application object).
    virtual void Quit(int stop);
    // Whether the program may end as far as the room's score events go: true when the model
    // keeps none after one more try (waiting at most kWindowDatabaseWaitMs), or when the
    // quizmaster, asked "Quit?" with how many are kept and where they are kept until the next
    // start (or, when the kept file could not take them, why not and that quitting loses
    // them), answers Yes; false when the quizmaster answers No, to go back and let them be
    // written. Main thread, from either window's quit.
    static bool MayEndWithKeptEvents();
    // The index-th rules method offered; base: "" for every index.
    virtual std::string GetRulesMethodName(int index);
    virtual std::string GetRulesMethod();
    // Changes the model's rules method (which records its own events) and records one more
    // "RM" event named after the method.
    virtual void SetRulesMethod(const std::string& method);
    // One ruling of a toss-up: "TC" (with "QO" at the quiz-out limit) or "TE" (with "EO" at the
    // error-out limit, and a bonus question for the other teams). With skipped only the seat
    // enables and the window are renewed.
    virtual void JudgeTossUp(int team, int seat, bool skipped, bool correct);
    // One bonus ruling: "BC" or "BE" unless skipped.
    virtual void JudgeBonus(int team, int seat, bool skipped, bool correct);
    // Ends the question after its toss-up rulings: the bonus question, a pending "Error Out!"
    // box, the next question and the captains' check.
    virtual void FinishTossUp();
    // Called after the bonus rulings; does nothing.
    virtual void AfterBonus();
    // A question nobody jumped on: "NJ" named "No Jump", then the next question.
    virtual void NoJump();
    // The team's place after overtime; base: 0.
    virtual int GetOvertimePlace(int team);
    // Marks the events from that question on deleted; base: nothing.
    virtual void DeleteEventsFrom(int question);
    // Replays the events from slot `from` on (from 0 or below: the whole quiz from a cleared
    // model); with show the window is redrawn. Base: nothing.
    virtual void Rescore(int from, bool show);
    // Rescore(from, true).
    virtual void RescoreAndShow(int from);
    // Starts a new game in the model (GenericModel::NewQuiz), renews the seat enables and has
    // the window show the new quiz (RoomView::ShowLoadedQuiz). False, with the model and the
    // window as they were, when the game could not be stored (the model has told the
    // quizmaster why).
    virtual bool NewQuiz(const std::string& rulesMethod, const std::string& tournament,
                         const std::string& division, const std::string& room,
                         const std::string& round);
    // Makes the stored game current, loads its identity and events, replays them (with show
    // the replay redraws as it goes) and renews the seat enables; then, in either case, the
    // window shows the quiz the model now holds (RoomView::ShowLoadedQuiz), so that the screen
    // never shows one quiz while the model records into another.
    virtual void LoadQuiz(int tdrri, bool show);
    virtual void LoadQuizAndShow(int tdrri);
    // The room's own newest game of the current database (GenericModel::LoadNewestQuiz), set up
    // (SetUpLoadedQuiz) and shown by the window (RoomView::ShowLoadedQuiz). Start-up and the
    // opening of another database call it.
    void LoadNewestQuiz();
    // Replays the loaded quiz and renews the seat enables; the rule sets also give an empty
    // quiz their default set-up.
    virtual void SetUpLoadedQuiz();
    // Switches off every pad, then on for every named quizzer of a team.
    virtual void UpdateSeatEnables();
    // Whether the seat answers the bonus of the current question.
    virtual bool IsBonusSeat(int team, int seat);
    // The team's substitute takes the seat ("SB", "QN", "QN", and "SC"/"SS" in the Tournament
    // method when a captain moves).
    virtual void Substitute(int team, int seat);
    // Base: true.
    virtual bool CanCallTimeOut(int team);
    // The quizzer's correct answers, errors or fouls have reached the match's limit.
    virtual bool IsQuizzedOut(int team, int seat);
    virtual bool IsErroredOut(int team, int seat);
    // Notes a pending foul-out when a quizzer's fouls have reached the limit; clears it
    // otherwise (a coach, seat 5, never fouls out).
    virtual void CheckFoulOut(int team, int seat);
    virtual bool IsFouledOut(int team, int seat);
    virtual bool HasPendingFoulOut();
    virtual int GetFoulOutTeam();
    virtual int GetFoulOutSeat();
    virtual void ClearPendingFoulOut();
    // After a foul was recorded (the challenge, appeal and foul dialog, from the room window or
    // the jump dialog): when the foul made a quizzer foul out, tells the quizmaster ("Foul
    // Out!", "Foul out" in the team's colour) and brings the substitute in or switches the
    // quizzer's pad off, as for a quiz-out. Then, in any case, forgets the foul-out, replays
    // the quiz, renews the seat enables and repaints the window.
    void FollowUpFoul();
    // The captain's seat unless the captain is out, else the co-captain's unless out, else -1.
    virtual int GetSpeakerSeat(int team);
    // Base: false.
    virtual bool IsErrorDeducted(int question, int team, int seat);
    // Base: nothing.
    virtual void AcceptChallenge(int team);
    virtual void OverruleChallenge(int team);
    // Whether the loaded quiz is complete; base: true.
    virtual bool AuditQuiz();
    // True; nothing asks it.
    virtual bool SpareFlag();
    // A removable volume was mounted at mountPath; base: nothing.
    virtual void OnDriveArrived(const std::string& mountPath);

    // ---- captains ----

    // Sets the team's captain (co-captain) and records "SC" ("SS") named after the quizzer
    // when it changes.
    void SetCaptain(int team, int seat);
    void SetCoCaptain(int team, int seat);
    int GetCaptain(int team);
    int GetCoCaptain(int team);
    // Whether the quizzer is quizzed, errored or fouled out.
    bool IsOut(int team, int seat);
    // "II" at the question before the current one, then a full rescoring.
    void AddIncorrectInformation(int team, int seat);
    // In the Tournament method, when the team has no speaker: asks the quizmaster for a new
    // captain (two or more eligible quizzers before question 20) or makes the only eligible
    // quizzer captain. False when the quizmaster went on to a challenge, appeal or foul.
    bool SelectNewCaptain(int team);

    // ---- game identity and seats ----

    // The model's tournament (division), then the window's header shows it.
    void SetTournament(const std::string& tournament);
    void SetDivision(const std::string& division);
    // The seat interface's slow scan.
    void SetSeatSlowScan(bool slow);

    // ---- room identity and server check-in ----

    // Whether score events, pings and help messages go to the tournament server. Switching it
    // on with an empty or malformed server name says why no score event will go out
    // (CanReportTo).
    bool IsUseServer() const { return useServer_; }
    void SetUseServer(bool useServer);
    // Whether a score event may be queued for the server of that name: true when the name is
    // a well-formed "host" or "host:port". Otherwise the event would never be sent and would
    // hold back every later one, so it is not queued; the reason is logged (ERROR) and shown
    // to the user once for that name, again only after the name or the switch has changed.
    // Any thread (the box shows on the main thread only).
    bool CanReportTo(const std::string& serverName);
    // Whether the names of the imported name list are offered. Switching it off empties the
    // model's imported name list and known team names and forgets the digest of the list
    // imported last.
    bool IsUseImportedNames() const { return useImportedNames; }
    void SetUseImportedNames(bool useImportedNames);
    // The tournament server's host: the model's server name and the job queue's current
    // server host (queued jobs for any other host but "localhost" are dropped unsent).
    void SetIpName(const std::string& ipName);
    // The model's tournament key, sent as tk=.
    void SetTournamentKey(const std::string& key);
    // Makes and stores this machine's identity key when the settings hold none
    // (controller/roomidentity.h). Nothing in the program calls it.
    void GenKey4Server();
    // With the server used: downloads the name list (DownloadNameList with progress); when
    // that fails, tells the quizmaster "Unable to contact server" ("Server Contact") and goes
    // on with the list already there. Then imports "namelist.0" of the data folder into the
    // model's lists and the schedule registry unless its digest equals the one imported last
    // (controller/namelistimport.h). With neither the server nor imported names used: true
    // and nothing else. False when the file cannot be opened.
    bool CheckInWithServer();
    // The rest of the check-in after the caller's own download of the name list (the room
    // window downloads off its thread): "Unable to contact server" when the server is used and
    // downloaded is false, then the import as above.
    bool FinishCheckIn(bool downloaded);
    // Fetches "http://<model's server name>/namelist" into "namelist.0" of the data folder;
    // true when a complete copy replaced it (controller/namelistdownload.h).
    bool DownloadNameList(bool showProgress);
    // Queues a ping to the tournament server (controller/roomrequests.h) with the room's
    // identity, the current question, the program's version, the time, the number of jobs
    // never tried and, when known, this machine's own address toward the server. The job is
    // not stored: an undelivered ping is lost when the program ends.
    void SendPing();
    // The same ping for the room window's tick: the room's identity is read here, the lookup
    // of this machine's address (which may wait on name resolution) and the queueing run on a
    // thread of their own, so the window never waits. While one is still on its way the next
    // is skipped (logged).
    void SendPingInBackground();
    // Blocks until no background ping is on its way. For tests.
    static void WaitForBackgroundPing();
    // Queues the quizmaster's message to the tournament server as a stored job, so that it is
    // delivered after a restart too.
    void SendHelpMessage(const std::string& message);

    // ---- question recording ----

    // Starts recording the room's sound for at most maxMs milliseconds into "rcds/Q<n>.wav"
    // of the data folder, n being the model's current question. 0, or the error number.
    int StartQuestionRecording(int maxMs);
    // Stops and saves the open recording: 0, -1 when none was open, or the error number.
    int StopQuestionRecording();

    // The clock the controller reads (seconds since 1970); null restores the system clock.
    using Clock = int64_t (*)();
    static void SetClock(Clock clock);
    // How Quit ends the process; null restores std::exit. For tests.
    using ProcessExit = void (*)(int code);
    static void SetProcessExit(ProcessExit processExit);

  protected:
    // The current time of the controller's clock.
    static int64_t Now();

    // Replays the events an operation has just added, `first` being the slot of the first of
    // `added` events. When they are the table's last events only they are replayed. When they
    // sorted in before events of a later question (a question judged again after a challenge)
    // or were refused, the whole quiz is replayed instead, so that no event counts twice, and
    // the current question is kept.
    void RescoreAdded(int first, int added = 1);
    // Replays the whole quiz and stays at the current question (a full replay would move on
    // when the last replayed question was resolved).
    void RescoreAllKeepingQuestion();
    // Switches every pad of every seat set off.
    static void SwitchAllSeatsOff();

    // The quiz room's large message box, or a log line without a window.
    static void ShowBox(const std::string& title, const std::string& text, const wxColour& colour);
    // The window's colour of the team's seat set; an unset colour without a window.
    static wxColour TeamColour(int team);
    // True for a team standing for one not yet known: "Top 12", "Top 16", "Top 20" (any case).
    static bool IsPlaceholderTeam(const std::string& teamName);

    // Quiz-out, error-out and foul-out substitution: the substitute takes the seat in the
    // Tournament method when the fifth seat has a quizzer who is not out; otherwise the
    // quizzer's pad is switched off.
    void SubstituteOrSwitchOff(int team, int seat);

    uint32_t bonusDrawMask = 0;
    int drawnBonusTeam = -1;
    int drawnBonusSeat = -1;
    bool bonusPending = false;
    bool errorOutPending = false;
    bool foulOutPending = false;
    int foulOutTeam = -1;
    int foulOutSeat = -1;
    bool useImportedNames = false;
    // The MD5 of the name list imported last; "" at start and after imported names are
    // switched off, so the first check-in after a start always imports.
    std::string nameListDigest;
    std::string errorOutMessage;
    wxColour errorOutColour;
    QuestionRecording questionRecording;

  private:
    void DrawPracticeBonusSeat();

    std::atomic<bool> useServer_{false};
    // The server name whose fault was last told, unset when none is pending.
    std::mutex serverNameWarningMutex_;
    std::optional<std::string> warnedServerName_;
};

// The process's controller; set at start-up, then never changed.
extern GenericController* gController;
