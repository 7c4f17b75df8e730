#include "controller/genericcontroller.h"

#include "support/textcompare.h"
#include "weblib/config.h"

GenericController* gController = nullptr;

GenericController::GenericController() {
    useServer_ =
        gConfig != nullptr && EqualsNoCase(gConfig->Get(kConfigTournamentUseServer), "TRUE");
}

GenericController::~GenericController() = default;

void GenericController::Rescore(int from, bool show) {}

void GenericController::RescoreAndShow(int from) { Rescore(from, true); }
