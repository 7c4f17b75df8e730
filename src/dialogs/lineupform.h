#pragma once

// What the line-up dialog's form holds, checked and written into the match without a window.
//
// A column of the form is a seat set (the five pads a team sits at): its team name, and per
// seat the quizzer's name and whether the quizzer is the captain or the co-captain. The texts
// are the form's texts as typed; the checks and the writing clean them (CleanName).
//
// Write records the line-up through gController inside one database bracket, so the "TN",
// "QN", "SC" and "SS" events of one OK are one transaction; the bracket waits only as long as
// the window may (kWindowDatabaseWaitMs), and what the database cannot take at once is kept
// by the model and written when it is free. It needs gModel and gController. Main thread
// only.

#include <string>

// The quiz the form belongs to: tdrri -1 is a quiz that Write creates, with these names and
// rules method.
struct LineupQuiz {
    int tdrri = -1;
    std::string rulesMethod;
    std::string tournament;
    std::string division;
    std::string room;
    std::string round;
};

class LineupForm {
  public:
    // What Apply did: wrote the line-up; refused it for the form's checks or for a quiz past
    // question 20 (nothing changed); or could not start the new quiz it needed (nothing
    // changed, and the quizmaster has been told why).
    enum class Outcome { kWritten, kRefused, kNotStarted };

    static constexpr int kColumns = 3;
    static constexpr int kSeats = 5;
    // The last question whose line-up may still change.
    static constexpr int kLastLineupQuestion = 20;
    // Appended to every list of names so that no list is empty of choices; never a name.
    static constexpr char kSeparator[] = "-------------------------";

    // The name without any ' or " and without white space at both ends.
    static std::string CleanName(const std::string& name);

    // Checks the form, in this order: no two columns hold the same team name; each named
    // column has no separator as a quizzer, no two quizzers of the same name, at least one
    // quizzer, a captain among them and, with two or more quizzers, a co-captain; at least one
    // column is named. Names are compared cleaned and without regard to letter case, as the
    // model finds its records. True when all pass.
    bool IsValid() const;

    // Checks the form and writes it: creates the quiz (tdrri -1, or the model's own quiz when
    // the model holds no game yet, as on a fresh data folder: its line-up is recorded under a
    // new game with its games row and set-up events), or loads the other quiz (tdrri not the
    // model's; the model is emptied first, so that no event of the quiz left behind is kept
    // or numbered twice), or refuses the model's own quiz after question 20. Then the named
    // columns become teams 0, 1, 2 in column order with their column as seat set, the team
    // count follows, the unused teams are emptied, and the window and the pads are renewed.
    // Only changes are recorded: an unchanged form adds no event, a column without a team name
    // writes nothing, and a team that only moved to another column is recorded as renamed, so
    // that a rescoring keeps its column.
    Outcome Apply(const LineupQuiz& quiz) const;
    // Apply, true when it wrote the line-up.
    bool Write(const LineupQuiz& quiz) const;

    std::string team[kColumns];
    std::string quizzer[kColumns][kSeats];
    bool captain[kColumns][kSeats] = {};
    bool coCaptain[kColumns][kSeats] = {};
};
