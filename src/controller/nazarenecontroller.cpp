#include "controller/nazarenecontroller.h"

#include "controller/scorereplay.h"

NazareneController::NazareneController() : lastDriveTime(Now()) { SetUpLoadedQuiz(); }

NazareneController::~NazareneController() = default;

void NazareneController::Rescore(int from, bool show) {
    ScoreReplay(ScoreReplay::Rules::kNazarene).Run(from, show);
}

void NazareneController::RescoreAndShow(int from) { Rescore(from, true); }
