#pragma once

// The controller of the Wesleyan rule set: the controller that CreateController makes when
// "MainView" says "Wesleyan". It scores a quiz by the same replay as the Nazarene rules with
// the Wesleyan differences (no overtime ranking, errors charged from the error-out limit,
// every second foul costs, team counts from the team-name events).
//
// Main thread only, like every controller.

#include "controller/rulesetcontroller.h"

class WesleyanController : public RuleSetController {
  public:
    // Replays the quiz the model has loaded, or writes the default set-up (see
    // RuleSetController::SetUpLoadedQuiz).
    WesleyanController();
    ~WesleyanController() override;

    void Rescore(int from, bool show) override;
    void RescoreAndShow(int from) override;

  protected:
    int QuizzerErrorThreshold() override;
};
