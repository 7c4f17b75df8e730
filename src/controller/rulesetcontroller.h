#pragma once

// What the Nazarene and the Wesleyan rule sets share beyond the base controller: the rules
// methods they offer, the default set-up of an empty quiz and which seat pads are live. Each
// rule set derives from it and brings its own replay of the events.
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

  protected:
    RuleSetController() = default;

    // The rule set's constructor calls it once it can replay: the quiz the model has loaded is
    // replayed; when it then holds no event, or no teams or no seats, the default set-up goes
    // into the model (teams "Red", "Yellow", "Green", quizzers "Red #1" .. "Green #5", captain
    // seat 0, co-captain seat 1, question 1); last the seat enables are renewed.
    void SetUpLoadedQuiz();
};
