#pragma once

// The controller of the Nazarene rule set: the controller that CreateController makes when
// "MainView" says "Nazarene" (or names no known rule set). It scores a quiz by replaying its
// events with the Nazarene rules, overtime included (ScoreReplay), ranks the teams after
// overtime, tells whether a quiz is complete, and copies a room's recent quizzes to a
// removable drive.
//
// Main thread only, like every controller.

#include <cstdint>
#include <string>

#include "controller/rulesetcontroller.h"

class GenericModel;

class NazareneController : public RuleSetController {
  public:
    // Replays the quiz the model has loaded, or writes the default set-up (see
    // RuleSetController::SetUpLoadedQuiz). Notes the time as the last drive handling.
    NazareneController();
    ~NazareneController() override;

    // From question 21 on, the team's place 1.. by the teams' overtime values; 0 before
    // question 21 and 0 when the ranking down to the team's place meets a tie.
    int GetOvertimePlace(int team) override;
    void Rescore(int from, bool show) override;
    void RescoreAndShow(int from) override;
    // True when the model's audit passes, the quiz has reached question 21 and every team has
    // a place.
    bool AuditQuiz() override;
    // On a room machine (not the tournament server), at most once in 5 seconds: exports the
    // quizzes of the last 48 hours into "<room>.csv" at the top of the mounted volume (the
    // room's name reduced to one file-name component), tells the quizmaster how many, and
    // imports the volume's "namelist.src" into the data folder.
    void OnDriveArrived(const std::string& mountPath) override;

    // The two answers above for any model (the virtual operations ask them of gModel); the
    // standings ask them of a model of their own.
    static int OvertimePlaceIn(GenericModel& model, int team);
    static bool IsCompleteIn(GenericModel& model);

    // The room's name as one file-name component: "/", "\" and control characters become
    // "_", and a name of dots only becomes underscores.
    static std::string FileNameComponent(const std::string& name);

  protected:
    int QuizzerErrorThreshold() override;

    // When a drive was last handled (seconds since 1970).
    int64_t lastDriveTime = 0;
};
