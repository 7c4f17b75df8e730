#pragma once

// The replay that scores a quiz: every score, count and score-sheet cell of the quiz under way
// comes out of replaying its score events, in table order, into the match model gModel.
// Nothing else adds points. The Nazarene and the Wesleyan rules share it and differ in a few
// codes (overtime, errors, fouls, team names).
//
// A replay from slot 0 (or below) clears the model's quiz data first and rebuilds the whole
// quiz, the set-up included (team and quizzer names, captains, rules method, options,
// sign-offs); it is idempotent. A replay from a later slot applies only the events from that
// slot on, on top of the model's state; it is for events just appended at the end.
//
// Overtime (Nazarene): a team's overtime value follows its score; every toss-up ruling and
// no-jump of question 21 multiplies all values by 1000, and overtime answers add or subtract
// 1020 minus the question. Values are 64-bit and saturate instead of overflowing, so a long
// question 21 ranks by its first answers rather than wrapping around.
//
// Main thread only (it writes the model and may redraw the quiz-room window). A replay into a
// model of its own is run with show false.

#include <cstdint>
#include <string>

class GenericModel;
class ScoreEvent;

class ScoreReplay {
  public:
    enum class Rules { kNazarene, kWesleyan };

    // Questions from this one on are overtime.
    static constexpr int kFirstOvertimeQuestion = 21;
    // Errors from this question on always cost.
    static constexpr int kAlwaysDeductQuestion = 16;
    // The largest and smallest overtime values; the smallest 64-bit value itself is never
    // reached, so rankings may use it as "nobody".
    static constexpr int64_t kMaxOvertimeValue = INT64_MAX;
    static constexpr int64_t kMinOvertimeValue = INT64_MIN + 1;

    explicit ScoreReplay(Rules rules) : rules_(rules) {}
    // A replay into another model than gModel (the standings replay games into a model of
    // their own, so that the room's quiz stays as it is).
    ScoreReplay(Rules rules, GenericModel& model) : rules_(rules), model_(&model) {}

    // Replays the events from slot `from` on. With show the quiz-room window (when there is
    // one) is redrawn and shows the question number at the end. A full replay whose last
    // question was resolved (a toss-up ruling, overtime included, or a no-jump) moves to the
    // next question, where live play stands after it; a partial replay never does.
    void Run(int from, bool show);

  private:
    void Apply(const ScoreEvent& event);
    void ChangeScore(int team, int question, int delta);
    void ScaleOvertimeValues();
    void AddOvertimeValue(int team, int64_t delta);
    void TossUpCorrect(int team, int seat, int question);
    void TossUpError(int team, int seat, int question);
    void Foul(int team, int seat, int question);
    void TeamName(const ScoreEvent& event);

    GenericModel* Target() const;

    const Rules rules_;
    // The model replayed into; null for gModel.
    GenericModel* const model_ = nullptr;
    // The replay's team count: the model's at the start, then as the team-name events set it.
    int teamCount_ = 0;
    int seatsPerTeam_ = 0;
    bool resolved_ = false;
};
