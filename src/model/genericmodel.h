#pragma once

// The match model: one quiz match in memory.
//
// It holds the teams and their seats, the quizzers' names, the identity of the game
// (tournament, division, room, round and its index tdrri), the current question, the per-team
// and per-quizzer counters and score-sheet cells that the rule set's rescoring fills, the rule
// options and a few settings of the machine. Exactly one model exists per process, gModel, a
// NazareneModel or a WesleyanModel. The controllers write into it while they replay events;
// the quiz-room window, the dialogs, the statistics and the servlets read it.
//
// Counters live in records found by name: a team's record by the team's name, a quizzer's by
// the team's name and the quizzer's name together (both without regard to letter case). A
// getter makes the record it looks for; when all 500 team or 2500 quizzer entries are taken
// there is none, and then a setter does nothing and a getter gives its neutral value.
//
// Team and seat indexes run 0..4. An index outside that range is logged at ERROR and the
// operation does nothing or gives its neutral value.
//
// Threads: the model lives on the main thread; everything not said otherwise below is for the
// main thread only. The HTTP server thread may read the game identity and the machine's
// settings (the text getters, which copy under the model's own lock), the scalar state
// (tdrri, highest tdrri, current question, team count, jump armed, server side: atomics),
// and may store events of other rooms.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/eventspool.h"
#include "model/quizzerrecord.h"
#include "model/teamrecord.h"
#include "support/scoreevent.h"
#include "support/scoretable.h"

class JumpReport;

class GenericModel {
  public:
    static constexpr int kMaxTeams = 5;
    static constexpr int kMaxSeats = 5;
    static constexpr int kTeamRecordCount = 500;
    static constexpr int kQuizzerRecordCount = 2500;

    // Rule-option defaults.
    static constexpr int kDefaultQuizOut = 4;
    static constexpr int kDefaultErrorOut = 3;
    static constexpr int kDefaultFoulOut = 3;
    static constexpr int kDefaultQuizzerDeduct = 3;
    static constexpr int kDefaultTeamDeduct = 5;
    // Question-clock start delays, tenths of a second.
    static constexpr int kDefaultClockDelay = 30;
    static constexpr int kDefaultBonusClockDelay = 100;

    // Whether the event's team and seat are ones a match has: team 0..kMaxTeams-1 (or an
    // official's code on a sign-off), seat 0..kMaxSeats-1 for the codes whose quizzer field is
    // a seat (or a team's seat set). Stored events beyond that are not loaded. Any thread.
    static bool FitsMatch(const ScoreEvent& event);

    // Reads the machine's settings from gConfig (server host, tournament key, building and
    // room, clock delays, practice bonus type), tells the job queue the server host, sets the
    // rule options to their defaults and resets the quiz data. No teams and no seats until the rule
    // set's constructor sets them.
    GenericModel();
    virtual ~GenericModel();
    GenericModel(const GenericModel&) = delete;
    GenericModel& operator=(const GenericModel&) = delete;

    virtual int64_t GetQuizStartTime();
    virtual void SetQuizStartTime(int64_t when);
    // Any thread. The game the model records into; see HasGame.
    virtual int GetTdrri();
    virtual void SetTdrri(int tdrri);
    // Whether the model holds a game to record events in: a tournament game (index 2 or
    // above) that has its games row. The model comes to such an index only by loading a stored
    // game, by NewQuiz after its row is stored, or by SetTdrri; 0 (no game), 1 (the sample
    // game) and -1 (a game that could not be read) are none. Any thread.
    bool HasGame();
    // Base: do nothing and return -1; the rule sets read the database.
    virtual int LoadGames();
    virtual int LoadGame();
    // The game identity; the getters may be called on any thread.
    virtual std::string GetTournament();
    // Also renames the program unless its name begins with "RHServer".
    virtual void SetTournament(const std::string& tournament);
    virtual std::string GetDivision();
    virtual void SetDivision(const std::string& division);
    // The tournament server's host ("/Tournament/IpName").
    virtual std::string GetIpName();
    virtual void SetIpName(const std::string& ipName);
    // The tournament key ("/Tournament/Key").
    virtual std::string GetTournamentKey();
    virtual void SetTournamentKey(const std::string& key);
    virtual std::string GetRoom();
    // Also renames the program unless its name begins with "RHServer".
    virtual void SetRoom(const std::string& room);
    virtual std::string GetRound();
    virtual void SetRound(const std::string& round);
    virtual void SpareHook();
    // Asks the quiz-room window, when there is one, to re-read the names. Main thread; from
    // any other thread nothing happens.
    virtual void NotifyView();
    // Base: does nothing; the rule sets read the database.
    virtual void LoadEvents(int tdrri);
    // The team's name without white space at both ends; the stored name is trimmed too.
    virtual std::string GetTeamName(int team);
    // Stores the name and adds it to the known team names.
    virtual void SetTeamName(int team, const std::string& name);
    virtual int GetTeamCount();
    virtual void SetTeamCount(int count);
    virtual void SetTeamSeatSet(int team, int seatSet);
    virtual int GetTeamSeatSet(int team);
    virtual int GetSeatsPerTeam();
    // The seat's name; while no seat of any team has a name, the placeholder "Red #n" (team 0),
    // "Yellow #n" (team 1) or "Green #n" (the others) with n = seat + 1.
    virtual std::string GetQuizzerName(int team, int seat);
    // Stores the name and adds it to the name list under the team's name.
    virtual void SetQuizzerName(int team, int seat, const std::string& name);
    virtual int GetQuizzerCorrect(int team, int seat);
    virtual void SetQuizzerCorrect(int team, int seat, int value);
    virtual int GetQuizzerErrors(int team, int seat);
    virtual void SetQuizzerErrors(int team, int seat, int value);
    virtual int GetQuizzerErrorsAlt(int team, int seat);
    virtual void SetQuizzerErrorsAlt(int team, int seat, int value);
    virtual int GetQuizzerFouls(int team, int seat);
    virtual void SetQuizzerFouls(int team, int seat, int value);
    // 20 per correct toss-up, 10 more for a quiz-out without error, 10 less for every error
    // from the quizzer deduction on.
    virtual int GetQuizzerPoints(int team, int seat);
    virtual void SetQuizzerSpare(int team, int seat, int value);
    virtual int GetQuizzerSpare(int team, int seat);
    virtual void SetQuizzerCounterA(int team, int seat, int value);
    virtual int GetQuizzerCounterA(int team, int seat);
    virtual void SetQuizzerCounterB(int team, int seat, int value);
    virtual int GetQuizzerCounterB(int team, int seat);
    virtual int GetTeamScore(int team);
    virtual void SetTeamScore(int team, int value);
    // The value that ranks teams after overtime; 64-bit, since every ruling of question 21
    // multiplies it by 1000.
    virtual int64_t GetTeamOvertimeValue(int team);
    virtual void SetTeamOvertimeValue(int team, int64_t value);
    virtual int GetTeamCorrect(int team);
    virtual void SetTeamCorrect(int team, int value);
    virtual int GetTeamErrors(int team);
    virtual void SetTeamErrors(int team, int value);
    virtual int GetTeamFouls(int team);
    virtual void SetTeamFouls(int team, int value);
    // "0" when the team has no record.
    virtual std::string GetTeamRunningScore(int team, int question);
    virtual void SetTeamRunningScore(int team, int question, int score);
    virtual void SetTeamRunningScoreText(int team, int question, const std::string& text);
    // "0" when the team has no record.
    virtual std::string GetTeamPoints(int team, int question);
    virtual void SetTeamPoints(int team, int question, const std::string& text);
    // The cell becomes the decimal sum of the two numbers (each read as atoi reads it).
    virtual void AddTeamPoints(int team, int question, const std::string& text);
    virtual std::string GetQuizzerCell(int team, int seat, int question);
    virtual void SetQuizzerCell(int team, int seat, int question, const std::string& text);
    // Seats of the team whose quizzer has at least one correct toss-up.
    virtual int CountQuizzersWithCorrect(int team);
    virtual int GetTeamOverruledChallenges(int team);
    virtual void SetTeamOverruledChallenges(int team, int value);
    // The model keeps no captions: always "".
    virtual std::string GetCaption(int index);
    // Does nothing; the controller calls it first when a jump arrives.
    virtual void OnJumpReport(const JumpReport& report);
    virtual void SetJumpArmed(bool armed);

    // Adding an event: the event table gives it its number and time stamp, the table is
    // logged, the event's row is written to table quiz under the current tdrri (through the
    // model's EventSpool: at once, or, while the database is busy, kept in order and written
    // when it is free, without holding the window) and, when the controller reports to a
    // tournament server, the event is sent (SendScoreEvent). Returns the event's slot, or -1
    // when the table refused it (nothing is written or sent then). A write that has to wait
    // keeps the event and still sends it. Main thread.
    //
    // Without a game (HasGame false) nothing is added, written or sent: -1, and the
    // quizmaster is told once, until an event is recorded again, to start a quiz with the
    // line-up.
    //
    // At the given question (below 1 is logged and taken as 1), named after the seat's
    // quizzer; a seat outside 0..4 (coach, team, time-out) gives an empty name.
    virtual int AddEventAt(int question, int team, int seat, const std::string& eventCode);
    // At the current question with the given name and numbers.
    virtual int AddNamedEvent(const std::string& name, int team, int quizzer,
                              const std::string& eventCode);
    // At the current question, named after the seat's quizzer.
    virtual int AddSeatEvent(int team, int seat, const std::string& eventCode);
    // Queues the score-event request of the event (model/scoreeventrequest.h) as a stored,
    // ordered job that is sent every 61 seconds until the server confirms it. Nothing on the
    // server side. Main thread.
    virtual void SendScoreEvent(ScoreEvent event);

    // Rewrites the row of the event (game tdrri, its question and event number). When the
    // event belongs to the quiz under way on this room machine (tdrri is the current game and
    // the model is not the server side), the table's digest is stored in it first; events of
    // other games keep theirs. When the controller reports to a server the event is sent
    // again. An update that matches no row succeeds. With showErrors a failure is also shown
    // to the user. Any thread (the server side sends nothing); on the main thread the row
    // goes through the spool after the rows before it, and false means it is kept for later.
    virtual bool UpdateEvent(int tdrri, ScoreEvent& event, bool showErrors);
    virtual bool UpdateEvent(int tdrri, ScoreEvent& event);
    virtual bool UpdateEvent(ScoreEvent& event);
    virtual bool InsertEvent(const ScoreEvent& event);
    virtual bool InsertEvent(int tdrri, const ScoreEvent& event);
    // Writes the event's row of table quiz for game tdrri. False when the database cannot be
    // opened or the row is refused (among others when the game already has a row with that
    // question and event number). With showErrors a refusal is shown to the user, unless the
    // database was locked. Any thread.
    virtual bool InsertEvent(int tdrri, const ScoreEvent& event, bool showErrors);
    // Writes the games row of the current game (its identity, tdrri and key4server). When the
    // row is refused the failure is shown and tdrri becomes -1; when the database cannot be
    // opened tdrri stays. Main thread.
    virtual void InsertGame();
    virtual void SpareTextHook(const std::string& a, const std::string& b, const std::string& c);
    // Starts a new game. First its games row is stored, under the next free game index: one
    // above every index in the tables games and quiz and above the highest the model knows, at
    // least 2, taken and written in one transaction so that no other writer takes it
    // meanwhile. Then the model resets the quiz data, takes the game's names, empties the event
    // table, goes to question 1 and records the rules method ("RM", "QT") and every rule
    // option that differs from its default ("OP"); the options keep the values of the last
    // quiz. When the row cannot be stored (the database busy for longer than the window may
    // wait, or the row refused) the model keeps the quiz it had, the quizmaster is told why,
    // and the result is false. Main thread, outside a database bracket (inside one, the row
    // joins the caller's transaction and is stored only when that commits).
    virtual bool NewQuiz(const std::string& rulesMethod, const std::string& tournament,
                         const std::string& division, const std::string& room,
                         const std::string& round);
    // Change an option during a quiz: a changed value is recorded as an "OP" event (named
    // after the option, team 0, the value as quizzer) before it is stored. Main thread.
    virtual void SetQuizOut(int value);
    virtual void SetErrorOut(int value);
    virtual void SetFoulOut(int value);
    virtual void SetQuizzerDeduct(int value);
    virtual void SetTeamDeduct(int value);
    // Store the delay and write it to the settings file ("/ClockDelay", "/BonusClockDelay").
    virtual void SetClockDelay(int tenths);
    virtual void SetBonusClockDelay(int tenths);
    virtual int GetQuizOut();
    virtual int GetErrorOut();
    virtual int GetFoulOut();
    virtual int GetTeamDeduct();
    virtual int GetQuizzerDeduct();
    // Tenths of a second.
    virtual int GetClockDelay();
    virtual int GetBonusClockDelay();
    // Set an option without recording it; the rescoring replays "OP" events through these.
    virtual void ApplyQuizOut(int value);
    virtual void ApplyErrorOut(int value);
    virtual void ApplyFoulOut(int value);
    virtual void ApplyQuizzerDeduct(int value);
    virtual void ApplyTeamDeduct(int value);
    // Checks the loaded quiz: questions 1..20 each resolved exactly once ("TC", "TE" or "NJ")
    // with no bonus beside a correct toss-up, a rules-method event present, no event number
    // missing, and the newest stored digest equal to the table's. False with the first
    // finding as the audit report; true with an empty one. Reads only. Main thread.
    virtual bool AuditQuiz();

    // Deletes every record and resets the names, seat sets, captains and the rules method
    // ("Tournament"). Leaves the events, the game identity, the question, the options, the
    // initials, the name lists and the jump flags alone.
    void ResetQuizData();

    // Any thread.
    int GetHighestTdrri();
    void SetHighestTdrri(int tdrri);
    std::string GetKey4Server();
    void SetKey4Server(const std::string& key);
    std::string GetBldgRoom();
    void SetBldgRoom(const std::string& bldgRoom);
    int GetCurrentQuestion();
    void SetCurrentQuestion(int question);
    bool IsJumpArmed();

    void ClearJumped();
    void SetJumped(int team, int seat, unsigned char value);
    unsigned char HasJumped(int team, int seat);
    // The team's seats whose flag is 1.
    int CountJumped(int team);

    // Seats; -1 for none.
    void SetCaptain(int team, int seat);
    void SetCoCaptain(int team, int seat);
    int GetCaptain(int team);
    int GetCoCaptain(int team);

    void SetTeamTimeOuts(int team, int value);
    int GetTeamTimeOuts(int team);
    void SetTeamInitials(int team, const std::string& initials);
    std::string GetTeamInitials(int team);
    void SetQuizMasterInitials(const std::string& initials);
    void SetContentJudgeInitials(const std::string& initials);
    void SetScoreKeeperInitials(const std::string& initials);
    std::string GetQuizMasterInitials();
    std::string GetContentJudgeInitials();
    std::string GetScoreKeeperInitials();

    // Quizzer records with a quizzer name that played for the team (team names compared
    // without regard to case).
    int CountTeamQuizzers(int team);
    int CountTeamRecords();

    // The record of that name, made in the first free entry when there is none; null when
    // all entries are taken. The model keeps ownership.
    TeamRecord* FindTeamRecord(const std::string& teamName);
    QuizzerRecord* FindQuizzerRecord(const std::string& teamName, const std::string& name);

    // Any thread.
    std::string GetRulesMethod();
    // Changes the method of the quiz under way: renames its "RM" events in memory, or, when
    // it has none, records "RM" (named after the method) and "QT" (named "NZ"); then has the
    // controller, when there is one, rescore and show the quiz. Main thread.
    void SetRulesMethod(const std::string& method);
    // Stores the method only; the rescoring replays "RM" events through it.
    void ApplyRulesMethod(const std::string& method);
    // Sets the five options to their defaults without recording them.
    void ResetRuleOptions();
    // "Randomly" or "Opposing team(s)"; the setter writes "/PracticeBonusType".
    std::string GetPracticeBonusType();
    void SetPracticeBonusType(const std::string& type);

    // Writes the rows the spool keeps, waiting at most waitMs for the database; true when
    // nothing is kept afterwards. Any thread.
    bool WriteKeptEvents(int waitMs);
    // Rows of this model's events not yet stored. Any thread.
    size_t CountKeptEvents();
    // The rows not yet stored of the database file from go to the file to
    // (EventSpool::MoveRows). Any thread.
    void MoveKeptEvents(const std::string& from, const std::string& to);
    // The rows the database cannot take are kept in path from now on, so that they outlive
    // the process, and the rows an earlier run left there are written now, waiting at most
    // waitMs for the database (EventSpool::SetKeptFile, RestoreKeptFile). Main thread, at
    // start-up, before the room's quiz is loaded.
    EventSpool::Restored KeepEventsIn(const std::string& path, int waitMs);
    // The file of the kept rows; "" when they are kept in memory only.
    std::string KeptEventsFile();
    // Why the kept rows are not in that file, "" while they are (EventSpool::KeptFileFailure).
    // Any thread.
    std::string KeptEventsFileFailure();
    // The database's own words for why it did not take the kept events ("database or disk is
    // full"); "" when it was only busy, or nothing is kept (EventSpool::DatabaseRefusal).
    std::string KeptEventsRefusal();

    // The event table: count, the event in a slot (null when empty; valid until the table is
    // cleared), and emptying it. Main thread.
    int GetEventCount();
    ScoreEvent* GetEvent(int slot);
    // The event in a slot to read only (the table's digest stays known), and every stored
    // event so, in slot order, taken at once; see ScoreTable::peekEvent for their digests.
    const ScoreEvent* PeekEvent(int slot);
    std::vector<const ScoreEvent*> PeekEvents();
    void ClearEvents();

    // The report of the last audit; "" after a passing one.
    std::string GetAuditReport();

    // A new model of the rule set that the settings line "MainView=" names ("Nazarene" or
    // "Wesleyan", any case). Any other value is replaced by "Nazarene" in the settings file,
    // which is saved; no line at all also gives the Nazarene model. The caller owns the
    // model. Main thread.
    static std::unique_ptr<GenericModel> CreateModel();

    // A demo name that no team (quizzer) of the match bears (any case), drawn with rand().
    std::string RandomTeamName();
    std::string RandomQuizzerName();

    // Any thread. A model of the server side stores events and sends none.
    void SetServerSide(bool serverSide);
    bool IsServerSide();

    // Loads this room's newest game: the stored game of the highest index from 2 up whose
    // games row carries this machine's room key (GetKey4Server, "/Tournament/Key4Server"), with
    // its events. Other rooms' games, which the tournament server stores in the same tables,
    // and the sample game 1 are never taken. Without such a game the model holds none (index
    // 0, no events, empty identity). The highest index seen is kept for NewQuiz. Three teams
    // of five seats, the rule options at their defaults. An empty room key identifies no
    // room: with it no game is taken. Main thread.
    void LoadNewestQuiz();
    // After LoadNewestQuiz took no game while the file holds tournament games, a line for the
    // room window that says so and names the newest one by its room and round as they are
    // ("Not this room's game: <room>, <round>"); "" otherwise. Any thread.
    std::string GetUntakenGameNotice();

    // Imported quizzer names per team name. Team names beginning with "Top 12", "Top 16" or
    // "Top 20" (any case) share the list of that prefix. A name already in the list (any
    // case) is not added again.
    void AddNameListQuizzer(const std::string& teamName, const std::string& quizzerName);
    // A copy of the team's list; one empty name when it has none.
    std::vector<std::string> GetNameListQuizzers(const std::string& teamName);
    void ClearNameList();
    // Known team names, beginning with an empty entry; a name already known (any case) is not
    // added again.
    void AddTeamName(const std::string& teamName);
    // A copy of the list; one empty name when it is empty.
    std::vector<std::string> GetTeamNameList();
    void ClearTeamNameList();
    // The name that teams beginning with "Top 12", "Top 16" or "Top 20" (any case) share: that
    // prefix as written here; any other name unchanged. Any thread.
    static std::string SharedTeamName(const std::string& teamName);

  protected:
    // For the rule-set constructors.
    void SetSeatsPerTeam(int seats);

    // The rule sets' loaders, which read the database in a bracket of their own. A database
    // that cannot be opened is logged and leaves the model alone; a failed query is logged,
    // shown ("Lineup") and, for the games, sets tdrri to -1.
    //
    // ReadGames: the header of this room's newest game (see LoadNewestQuiz) and the highest
    // game index of all; returns tdrri (0 when the database cannot be opened). ReadGame: the
    // header of game tdrri; returns tdrri (-1 when the database cannot be opened). ReadEvents:
    // the events of game tdrri into the event table, with the rows of that game the spool
    // still keeps; rows of question 0 or less, and rows whose team or seat lies outside the
    // match, are skipped (the latter logged at ERROR).
    int ReadGames();
    int ReadGame();
    void ReadEvents(int tdrri);

  private:
    bool IsTeam(int team, const char* operation);
    bool IsSeat(int team, int seat, const char* operation);
    TeamRecord* TeamRecordOf(int team, const char* operation);
    QuizzerRecord* QuizzerRecordOf(int team, int seat, const char* operation);
    std::string ReadText(const std::string& field);
    void WriteText(std::string& field, const std::string& value);
    void RenameProgram();
    void ReadMachineSettings();
    int AddEvent(int question, const std::string& name, int team, int quizzer,
                 const std::string& eventCode);
    std::string SeatName(int team, int seat);
    bool ReportsToServer();
    void TellNoGame(const std::string& eventCode);
    void SetOption(std::atomic<int>& option, const char* name, int value);
    bool IsStoredEventInRange(const ScoreEvent& event);

    std::atomic<bool> jumpArmed_{false};
    std::atomic<int> teamCount_{0};
    std::atomic<int> seatsPerTeam_{0};
    std::string teamNames_[kMaxTeams];
    std::string quizzerNames_[kMaxTeams][kMaxSeats];
    int seatSets_[kMaxTeams] = {};
    unsigned char jumped_[kMaxTeams][kMaxSeats] = {};
    int captains_[kMaxTeams] = {};
    int coCaptains_[kMaxTeams] = {};
    ScoreTable events_;
    std::unique_ptr<TeamRecord> teamRecords_[kTeamRecordCount];
    std::unique_ptr<QuizzerRecord> quizzerRecords_[kQuizzerRecordCount];
    // The slot of each record by its name(s) without regard to case, so that finding one does
    // not walk the slots.
    std::unordered_map<std::string, size_t> teamRecordSlots_;
    std::unordered_map<std::string, size_t> quizzerRecordSlots_;
    // The record each team and seat found last and the names it was found for: the scoring
    // asks for a seat's record many times per event, and the names seldom change.
    struct TeamRecordCache {
        std::string team;
        TeamRecord* record = nullptr;
    };
    struct QuizzerRecordCache {
        std::string team, name;
        QuizzerRecord* record = nullptr;
    };
    TeamRecordCache teamRecordCache_[kMaxTeams];
    QuizzerRecordCache quizzerRecordCache_[kMaxTeams][kMaxSeats];
    std::atomic<int> tdrri_{0};
    std::atomic<int> highestTdrri_{0};

    // Guards the texts below that other threads read.
    std::mutex textMutex_;
    std::string bldgRoom_;
    std::string key4Server_;
    std::string tournament_;
    std::string division_;
    std::string room_;
    std::string round_;
    std::string ipName_;
    std::string tournamentKey_;
    std::string rulesMethod_;
    std::string practiceBonusType_;
    std::string auditReport_;
    std::string untakenGame_;

    std::atomic<int64_t> quizStartTime_{0};
    std::atomic<int> currentQuestion_{0};
    std::atomic<int> quizOut_{kDefaultQuizOut};
    std::atomic<int> errorOut_{kDefaultErrorOut};
    std::atomic<int> foulOut_{kDefaultFoulOut};
    std::atomic<int> quizzerDeduct_{kDefaultQuizzerDeduct};
    std::atomic<int> teamDeduct_{kDefaultTeamDeduct};
    std::atomic<int> clockDelay_{kDefaultClockDelay};
    std::atomic<int> bonusClockDelay_{kDefaultBonusClockDelay};
    std::map<std::string, std::vector<std::string>> nameList_;
    std::vector<std::string> knownTeamNames_;
    std::string quizMasterInitials_;
    std::string contentJudgeInitials_;
    std::string scoreKeeperInitials_;
    std::atomic<bool> serverSide_{false};
    // Whether the quizmaster has been told that events are refused for want of a game.
    bool toldNoGame_ = false;
    // Last member: destroyed first, so that its keeper thread ends before anything else goes.
    EventSpool spool_;
};

// Texts the model writes and compares.
inline constexpr char kRuleSetNazarene[] = "Nazarene";
inline constexpr char kRuleSetWesleyan[] = "Wesleyan";
inline constexpr char kRulesTournament[] = "Tournament";
inline constexpr char kRulesPractice[] = "Practice";
inline constexpr char kPracticeBonusRandomly[] = "Randomly";
inline constexpr char kPracticeBonusOpposing[] = "Opposing team(s)";

// The process's match model; set at start-up by the tournament model, then never changed.
extern GenericModel* gModel;
