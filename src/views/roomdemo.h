#pragma once

// The demonstration display of the quiz room: on every tick while demo mode is on, one random
// change of a label (question number, a team's score, a quizzer's counters) so that an
// unattended screen looks alive. It changes only texts, never the match.
//
// Pure functions over the label texts; the room window draws the random numbers.

#include <string>

namespace roomdemo {

// The question label: its number plus 1, and 1 after 20; a text that is not a number counts
// as 0.
std::string NextQuestion(const std::string& text);
// A score label: its number plus 10 while below 480, else -100.
std::string NextScore(const std::string& text);
// A counter label "c/e" (c the number at its start, e the number from its third character):
// choice 0 adds a correct answer (both back to 0 when c passes 4 or e is above 2), choice 1 an
// error (both back to 0 when e passes 3 or c is above 3), choice 2 only the reset (e above 2
// or c above 3).
std::string NextCounter(const std::string& text, int choice);

}  // namespace roomdemo
