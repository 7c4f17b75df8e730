#pragma once

// The tournament office's operations on statistics, buildings, rooms and stored quizzes:
// adding and deleting named statistics, buildings and rooms (registry and table together),
// auditing a stored quiz, asking room machines to send a quiz again, renaming a team or a
// quizzer in the stored quizzes of a statistic, and telling whether a team or quizzer plays in
// a quiz.
//
// Stored quizzes are replayed in a match model of the office's own (TournamentReplay), so the
// quiz that the room window shows never changes.
//
// Failures of the add and delete operations are shown in an error box through NotifyUser
// (caption "Error"); the table functions log their own failures. Names of buildings, rooms,
// statistics, teams and quizzers are compared without regard to case; every name reaches SQL
// as a bound parameter.
//
// Main thread only (the replay model belongs to it). RenameTeamOrQuizzer and
// QuizHasTeamOrQuizzer hold gStatisticsMutex while they work.

#include <cstdint>
#include <memory>
#include <string>

class TournamentReplay;

class TournamentOffice {
  public:
    TournamentOffice();
    ~TournamentOffice();
    TournamentOffice(const TournamentOffice&) = delete;
    TournamentOffice& operator=(const TournamentOffice&) = delete;

    void AddStatistic(const std::string& name);
    // A negative tdrri deletes the statistic and all its rows; otherwise only that game's row.
    void DeleteStatistic(const std::string& name, int32_t tdrri);
    void AddBuilding(const std::string& name);
    void DeleteBuilding(const std::string& name);
    // A building holds at most 99 rooms; a 100th is refused before anything is written.
    void AddRoom(const std::string& building, const std::string& room);
    void DeleteRoom(const std::string& building, const std::string& room);

    void AuditQuiz(const std::string& tournament, const std::string& division,
                   const std::string& room, const std::string& round);
    // Replays the game and stores its question, done and data-verified flags and audit report
    // in its games-registry record; marks the statistics that count it for recomputation and
    // files it into the statistics its schedule entry names. A game that then belongs to no
    // statistic has its information begin "Counts in no statistic: " and why (not in the
    // schedule, naming the one name that differs from a scheduled quiz's when there is one; its
    // schedule entry names no statistic; the statistics it names do not exist), followed by
    // "; " and the audit report when there is one. Nothing for an unknown game.
    void AuditQuizByTdrri(int32_t tdrri);

    // Queues the re-send command for every room machine that reports this room.
    void RequestResend(const std::string& tournament, const std::string& division,
                       const std::string& room, const std::string& round);
    void ResendQuizByTdrri(int32_t tdrri);

    // A quizzer rename when both quizzer names are given, else a team rename, in every game of
    // the statistic, with a cancellable progress display.
    void RenameTeamOrQuizzer(const std::string& statistic, const std::string& oldTeam,
                             const std::string& oldQuizzer, const std::string& newTeam,
                             const std::string& newQuizzer);
    // Whether the team (and, when given, the quizzer of that team) plays in the game.
    bool QuizHasTeamOrQuizzer(int32_t tdrri, const std::string& team, const std::string& quizzer);

  private:
    std::unique_ptr<TournamentReplay> replay_;
};
