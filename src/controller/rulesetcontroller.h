#pragma once

// What the Nazarene and the Wesleyan rule sets share beyond the base controller: the rules
// methods they offer, the default set-up of an empty quiz, which seat pads are live, the
// time-out limits, challenges and the deletion of events. Each rule set derives from it and
// brings its own replay of the events.
//
// Main thread only, like every controller.

#include <string>

#include "controller/genericcontroller.h"

class RuleSetController : public GenericController {
  public:
    // "Tournament" for 0, "Practice" for 1, "" otherwise.
    std::string GetRulesMethodName(int index) override;
    // Every pad off, then on for each named quizzer of a team who is not quizzed, errored or
    // fouled out; in the Tournament method the fifth seat (the substitute's) stays off.
    void UpdateSeatEnables() override;
    // False after question 18; otherwise a team of a match of three or more teams may call one
    // time-out, a team of a match of two teams two.
    bool CanCallTimeOut(int team) override;
    // Every event from the question on becomes "DE" and its row is rewritten, except the
    // set-up events of question 1 ("SC", "SS", "OP", "RM", "TN", "QN"); then the quiz is
    // replayed and the seat enables renewed.
    void DeleteEventsFrom(int question) override;
    // Records "C+" at the previous question for the team's speaker. That question's toss-up
    // rulings and everything recorded after its first ruling become "DE" (rows rewritten),
    // and its last ruling is judged again the opposite way. A question without a ruling keeps
    // its "C+", judges nothing again and stays where the quiz is.
    void AcceptChallenge(int team) override;
    // Records "C-" at the previous question for the team's speaker and replays the quiz.
    void OverruleChallenge(int team) override;
    // Whether the quizzer's error at the question cost the team 10 points: the cell shows an
    // error, and an earlier error of the quizzer at question 16 or later, or with the
    // quizzer's or the team's count of earlier errors reaching its limit, was counted.
    bool IsErrorDeducted(int question, int team, int seat) override;

  protected:
    // The last question at which a time-out may be called.
    static constexpr int kLastTimeOutQuestion = 18;

    RuleSetController() = default;

    // The number of a quizzer's own errors from which an error is deducted: the quizzer
    // deduction (Nazarene) or the error-out limit (Wesleyan).
    virtual int QuizzerErrorThreshold() = 0;

  public:
    // The rule set's constructor calls it once it can replay, and so does LoadNewestQuiz: the
    // quiz the model has loaded is replayed; when it then holds no event, or no teams or no
    // seats, the default set-up goes into the model (teams "Red", "Yellow", "Green", quizzers
    // "Red #1" .. "Green #5", captain seat 0, co-captain seat 1, question 1); last the seat
    // enables are renewed.
    void SetUpLoadedQuiz() override;
};
