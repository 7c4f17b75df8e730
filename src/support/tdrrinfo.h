#pragma once

// A game (quiz) of the tournament, known by its tournament, division, room and round and
// numbered by its tdrri, and the process-wide games registry.
//
// The registry keeps insertion order and follows registry.h: it does not own the records,
// every registry operation waits at most 30000 ms for the lock and on failure logs
// "TDRRInfo deadlock" and returns null, -1 or nothing, changing nothing.
//
// Threads: the score-event servlet sets a game's question on the HTTP server's thread while
// the window's thread shows the games, so every accessor of a record takes the registry's
// lock too (a failed wait gives "", 0 or false and changes nothing) and texts are returned as
// copies. Records are never destroyed while listed.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "weblib/mutexguard.h"

class TDRRInfo {
  public:
    static constexpr int kTeams = 5;

    TDRRInfo(const std::string& tournament, const std::string& division, const std::string& room,
             const std::string& round, const std::string& key4server, int32_t tdrri);

    std::string GetTournament() const;
    std::string GetDivision() const;
    std::string GetRoom() const;
    std::string GetRound() const;
    std::string GetKey4Server() const;
    int32_t GetTdrri() const;
    int32_t GetQuestion() const;
    // The question number as "%d".
    std::string GetQuestionText() const;
    void SetQuestion(int32_t question);
    bool IsDone() const;
    void SetDone(bool done);
    bool IsDataOk() const;
    void SetDataOk(bool ok);
    int32_t GetTeamCount() const;
    void SetTeamCount(int32_t count);
    // Seconds since 1970 (UTC).
    int64_t GetGameTime() const;
    void SetGameTime(int64_t time);
    bool IsSelected() const;
    void SetSelected(bool selected);
    std::string GetInformation() const;
    void SetInformation(const std::string& text);
    // Teams 0..4. Any other index changes nothing, gives "" or 0 and logs CRITICAL
    // "Illegal team # %d %s" / "Illegal team # %d %d" (setters) or "Illegal team # %d".
    void SetTeamName(int i, const std::string& name);
    void SetTeamScore(int i, int32_t score);
    // What the standings learn from replaying the game, under one hold of the registry's lock:
    // the game time and, when the quiz counts, the team count and each team's name and score
    // (indexes past the teams a record holds are reported as SetTeamName reports them).
    void SetReplayed(int64_t gameTime, bool counted, const std::vector<std::string>& names,
                     const std::vector<int32_t>& scores);
    std::string GetTeamName(int i) const;
    int32_t GetTeamScore(int i) const;
    // The quizzes grid's text of a column: 0 tournament, 1 division, 2 room, 3 round,
    // 4 question, 7 "Y" when selected; "" otherwise.
    std::string GetColumnText(int column) const;

    // Registry.
    static void Init();
    static TDRRInfo* GetAt(int index);
    static void Add(TDRRInfo* game);
    // The two finds and GetMaxTdrri look the game up in an index of the listed games (not by
    // reading every game): the first listed game of that number, or of those names.
    static TDRRInfo* FindByTdrri(int32_t tdrri);
    // Names compared without regard to case.
    static TDRRInfo* FindByTDRR(const std::string& tournament, const std::string& division,
                                const std::string& room, const std::string& round);
    // The listed game of those names (without regard to case), or, when none is, a new record
    // made from the arguments and listed: under one hold of the lock, so that two threads that
    // list the same game (a room's score event and the loading of the file) list it once.
    // *added (when given) tells whether the record is new. Null when the lock failed.
    static TDRRInfo* FindOrAdd(const std::string& tournament, const std::string& division,
                               const std::string& room, const std::string& round,
                               const std::string& key4server, int32_t tdrri, bool* added);
    // The highest tdrri listed; -1 when there is none or the lock failed.
    static int32_t GetMaxTdrri();
    // Takes the first record with that number out of the list (it is not destroyed).
    static void RemoveByTdrri(int32_t tdrri);
    static void Clear();

    // Empties the registry when another tournament database is opened: every record leaves
    // the list but is kept alive (Registry::RetireAll), since another thread may still hold it.
    static void RetireAll();

    // The registry's lock (for holding it across several calls) and its wait in ms.
    static RHMutex* GetMutex();
    static void SetLockWait(int ms);

  private:
    std::string tournament_;
    std::string division_;
    std::string room_;
    std::string round_;
    int32_t question_ = 0;
    bool done_ = false;
    bool dataOk_ = false;
    std::string key4server_;
    int64_t gameTime_ = 0;
    int32_t tdrri_;
    int32_t teamCount_ = 0;
    std::array<std::string, kTeams> teamName_;
    std::array<int32_t, kTeams> teamScore_{};
    bool selected_ = false;
    std::string information_;
};
