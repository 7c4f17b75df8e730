#pragma once

// Stored quizzes for the tournament office's tests: a game row and its score events, built in
// a score table so that every event carries the digest a room would have sent, then written to
// the test's database. Events carry fixed time stamps, so reports never depend on the clock.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testlib/scopeddatabase.h"

namespace tournamenttest {

// The first event's time stamp of every stored quiz: 2009-03-14 10:00:00 local time.
int64_t QuizStart();

// One team of a stored quiz: its name, its quizzers by seat, the seats that answer a toss-up
// correctly ("0012": seat 0 twice, then 1 and 2) and the seats that answer one wrongly.
struct FixtureTeam {
    std::string name;
    std::vector<std::string> quizzers;
    std::string correct;
    std::string errors;
};

// A quiz in the Nazarene layout: the correct answers fill questions 1 to 15 team by team, the
// errors questions 16 to 20 (where every error costs 10), and every other question of 1..20 is
// a no-jump. So a team scores 20 per correct answer, 10 more when three or more of its
// quizzers answer correctly, and loses 10 per error; each quizzer scores 20 per correct answer
// (10 more at four without error) and loses nothing for a first or second error.
struct FixtureQuiz {
    std::string tournament = "Spring Meet";
    std::string division = "Open";
    std::string room = "Room 1";
    std::string round;
    std::vector<FixtureTeam> teams;
    // Questions 1..n are played; fewer than 20 leaves the quiz unfinished.
    int questions = 20;
    // Correct answers of question 21 (overtime), as (team, seat).
    std::vector<std::pair<int, int>> overtime;
};

// Stores the quiz as game tdrri; false when a row was refused.
bool StoreQuiz(const testenv::ScopedDatabase& database, int32_t tdrri, const FixtureQuiz& quiz);

// Three quizzers "<team> A", "<team> B", "<team> C" and the given answers.
FixtureTeam Team(const std::string& name, const std::string& correct,
                 const std::string& errors = "");

}  // namespace tournamenttest
