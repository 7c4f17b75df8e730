/*
 * Rescoring here is one ScoreReplay run under the Wesleyan rules, and the error threshold is the
 * model's error-out value, read afresh at each call.
 */
#include "controller/wesleyancontroller.h"

#include "controller/scorereplay.h"
#include "model/genericmodel.h"

WesleyanController::WesleyanController() { SetUpLoadedQuiz(); }

WesleyanController::~WesleyanController() = default;

void WesleyanController::Rescore(int from, bool show) {
    ScoreReplay(ScoreReplay::Rules::kWesleyan).Run(from, show);
}

void WesleyanController::RescoreAndShow(int from) { Rescore(from, true); }

int WesleyanController::QuizzerErrorThreshold() { return gModel->GetErrorOut(); }
