#pragma once

// A scheduled quiz (which teams meet in which room at what time, under which officials, for
// which statistics), and the process-wide schedule registry.
//
// An entry is identified by its round time together with its room; rooms, tournaments,
// divisions and rounds are compared exactly here. The registry keeps insertion order and
// follows registry.h: it does not own the entries, every registry operation waits at most
// 30000 ms for the lock and on failure logs "ScheduleInfo deadlock" and returns null or
// nothing, changing nothing.
//
// Threads: the registry operations may be called from any thread; an entry's own fields are
// read and written on the main thread (the schedule import, the grid, the line-up dialog).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "weblib/mutexguard.h"

class ScheduleInfo {
  public:
    static constexpr int kTeams = 5;

    // teams gives team 0..2 and officials the quizmaster, content judge and scorekeeper;
    // entries missing from a shorter list stay empty. Teams 3 and 4 start empty.
    ScheduleInfo(int64_t roundTime, const std::string& tournament, const std::string& division,
                 const std::string& room, const std::string& round,
                 const std::vector<std::string>& teams, const std::vector<std::string>& officials,
                 const std::vector<std::string>& stats);

    // Seconds since 1970 (UTC).
    int64_t GetRoundTime() const { return roundTime_; }
    void SetRoundTime(int64_t roundTime) { roundTime_ = roundTime; }
    // The round time in local time as "MM/DD/YYYY hh:mm".
    std::string GetRoundTimeText() const;
    std::string GetTournament() const { return tournament_; }
    void SetTournament(const std::string& tournament) { tournament_ = tournament; }
    std::string GetDivision() const { return division_; }
    void SetDivision(const std::string& division) { division_ = division; }
    std::string GetRoom() const { return room_; }
    void SetRoom(const std::string& room) { room_ = room; }
    std::string GetRound() const { return round_; }
    void SetRound(const std::string& round) { round_ = round; }
    // Teams 0..4; any other index logs CRITICAL "Illegal team # %d", gives "" and changes
    // nothing.
    std::string GetTeam(int i) const;
    void SetTeam(int i, const std::string& name);
    // Copies the first entries of the list, at most five, into teams 0, 1, ...; teams beyond
    // the list's length keep their names.
    void SetTeams(const std::vector<std::string>& teams);
    std::vector<std::string> GetStats() const { return stats_; }
    void SetStats(const std::vector<std::string>& stats) { stats_ = stats; }
    // Each statistic name in double quotes, joined by commas: "\"A\",\"B\"" ("" for none).
    std::string GetStatsText() const;
    std::string GetQuizmaster() const { return quizmaster_; }
    void SetQuizmaster(const std::string& name) { quizmaster_ = name; }
    std::string GetContentJudge() const { return contentJudge_; }
    void SetContentJudge(const std::string& name) { contentJudge_ = name; }
    std::string GetScorekeeper() const { return scorekeeper_; }
    void SetScorekeeper(const std::string& name) { scorekeeper_ = name; }
    void SetMark(bool mark) { mark_ = mark; }
    bool IsMarked() const { return mark_; }

    // Registry.
    static void Init();
    static ScheduleInfo* GetAt(int index);
    static void Add(ScheduleInfo* entry);
    // The first entry with that round time and room, or null.
    static ScheduleInfo* Find(int64_t roundTime, const std::string& room);
    // Takes the first entry with that round time and room out of the list.
    static void Remove(int64_t roundTime, const std::string& room);
    // The first entry whose tournament, division, room and round equal the given ones.
    static ScheduleInfo* FindByTDRR(const std::string& tournament, const std::string& division,
                                    const std::string& room, const std::string& round);
    // Among the entries of that room starting later than time, the earliest (the first in the
    // list among equals), or null.
    static ScheduleInfo* FindNextInRoom(const std::string& room, int64_t time);
    // Marks every entry; RemoveMarked then takes every entry still marked out of the list.
    static void MarkAll();
    static void RemoveMarked();

    // Empties the registry when another tournament database is opened: every record leaves
    // the list but is kept alive (Registry::RetireAll), since another thread may still hold it.
    static void RetireAll();

    // The registry's lock (for holding it across several calls) and its wait in ms.
    static RHMutex* GetMutex();
    static void SetLockWait(int ms);

  private:
    static bool IsTeamIndex(int i);

    int64_t roundTime_;
    std::string tournament_;
    std::string division_;
    std::string room_;
    std::string round_;
    std::array<std::string, kTeams> team_;
    std::string quizmaster_;
    std::string contentJudge_;
    std::string scorekeeper_;
    std::vector<std::string> stats_;
    bool mark_ = false;
};
