#pragma once

// The rows of the jump ruling dialog, without a window: who may be ruled on, the exclusive
// Correct/Error pair of each team row, the Good/Bad keys, and the rulings read back.
//
// A seat is a candidate of its team in toss-up mode when its jumped flag is set in the model,
// in bonus mode when the controller says it may answer the bonus. The candidates, their
// names and the layout are taken once, when the rows are made, so what the quizmaster rules
// on is what the dialog showed, whatever happens to the jumped flags while it is open (Reset
// Timer, for one, clears them). Seats without a quizzer name are no candidates.
//
// The tie layout (a choice of quizzer per team) is used when any team has more than one
// jumped seat; then each team row rules only its selected quizzer. Otherwise a row rules
// every candidate of its team.
//
// Rows are the teams with a candidate, in team order; row i's toggles have the ids
// kFirstToggleId + 2i (Correct) and kFirstToggleId + 2i + 1 (Error), for every row.
//
// Reads gModel (and gController in bonus mode) when made; main thread.

#include <string>
#include <vector>

class JumpRulingRows {
  public:
    static constexpr int kFirstToggleId = 6822;

    struct Candidate {
        int seat = 0;
        std::string name;
    };
    struct Row {
        int team = 0;
        std::vector<Candidate> candidates;  // in seat order, at least one
        bool correct = false;               // Correct is down
        bool error = false;                 // Error is down
        int selection = 0;                  // tie layout: the chosen candidate
        int CorrectId(int index) const { return kFirstToggleId + 2 * index; }
        int ErrorId(int index) const { return kFirstToggleId + 2 * index + 1; }
    };
    struct Result {
        int team = 0;
        int seat = 0;
        bool correct = false;
        bool operator==(const Result& other) const = default;
    };

    explicit JumpRulingRows(bool bonusMode);

    bool IsBonusMode() const { return bonusMode_; }
    bool IsTieLayout() const { return tieLayout_; }
    // The rows, never below 1: the name labels share the width. A bonus has a row for each
    // team that may answer, though only one team jumped.
    int LabelShare() const { return labelShare_; }
    const std::vector<Row>& Rows() const { return rows_; }

    // A toggle of row `index` went down: that one stays down and its partner goes up.
    void SetCorrect(int index, bool correct);
    // The toggle with this id, if it is one of the rows'; false otherwise.
    bool PressToggle(int id);
    // The tie layout's choice for a row.
    void Select(int index, int selection);

    // The keys c (good) and e (bad): rule the row at the cursor, then move the cursor. In
    // toss-up mode the cursor is 0 before and after, so the keys rule the first row; in bonus
    // mode it moves on over the rows (modulo team count - 1 with more than two teams, else
    // back to 0) and is kept for the next bonus. The cursor is the caller's (one per process).
    void GoodBad(bool good, int& cursor, int teamCount);

    // Every row has Correct or Error down: OK may close the dialog.
    bool AllRuled() const;
    // The rulings in team, then seat order; in the tie layout one per row.
    std::vector<Result> Results() const;

  private:
    bool bonusMode_;
    bool tieLayout_ = false;
    int labelShare_ = 1;
    std::vector<Row> rows_;
};
