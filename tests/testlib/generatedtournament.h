#pragma once

// A generated tournament as the office meets it at its largest: every round, the teams meet
// three to a room (two to a room where the count leaves a pair), each game a row of table games
// with its score events in table quiz, every game in the statistic "Prelims", and the schedule
// file that names the teams' quizzers and every game. Tests and benchmarks make one of the size
// they need.

#include <random>
#include <string>
#include <vector>

class SqlConnection;

namespace testenv {

// One score event of a generated quiz.
struct GeneratedEvent {
    int question;
    int eventnum;
    std::string name;
    int team;
    int quizzer;
    const char* code;
};

// A quiz of two or three teams ("Team <n>", quizzers "Quizzer <n>-<seat>"): the line-up, twenty
// rulings with bonus answers after errors, time-outs, and deleted events up to 60 to 80 events.
std::vector<GeneratedEvent> MakeGeneratedQuiz(const std::vector<int>& teams, std::mt19937& random);

// Stores such a quiz as game's rows of table quiz, each stamped ts, on an open connection: the
// number of events stored, or -1 when a write failed.
long InsertGeneratedQuiz(const SqlConnection& db, int game, const std::vector<int>& teams,
                         std::mt19937& random, const std::string& ts);

struct TournamentShape {
    int teams = 100;
    int rounds = 100;
    bool events = true;  // false: the games without score events
};

struct GeneratedTournament {
    int games = 0;
    long events = 0;
    int scheduleLines = 0;
};

// Fills the tables games, quiz and statitems of the database file (a checked tournament
// database) and writes the schedule file (name rows first, then one schedule row per game).
// False when a write failed.
bool GenerateTournament(const std::string& database, const std::string& scheduleFile,
                        const TournamentShape& shape, GeneratedTournament* made);

}  // namespace testenv
