#pragma once

// The controller of the Nazarene rule set: the controller that CreateController makes when
// "MainView" says "Nazarene" (or names no known rule set). It scores a quiz by replaying its
// events with the Nazarene rules, overtime included (ScoreReplay).
//
// Main thread only, like every controller.

#include <cstdint>

#include "controller/rulesetcontroller.h"

class NazareneController : public RuleSetController {
  public:
    // Replays the quiz the model has loaded, or writes the default set-up (see
    // RuleSetController::SetUpLoadedQuiz). Notes the time as the last drive handling.
    NazareneController();
    ~NazareneController() override;

    void Rescore(int from, bool show) override;
    void RescoreAndShow(int from) override;

  protected:
    // When a drive was last handled (seconds since 1970).
    int64_t lastDriveTime = 0;
};
