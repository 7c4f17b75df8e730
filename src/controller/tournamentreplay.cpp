#include "controller/tournamentreplay.h"

#include "controller/nazarenecontroller.h"
#include "model/genericmodel.h"
#include "model/wesleyanmodel.h"
#include "support/jobhandler.h"

TournamentReplay::TournamentReplay() {
    // A new model tells the job queue the server host of the settings file; the room's own
    // choice stays.
    const std::string serverHost = GetJobServerHost();
    model_ = GenericModel::CreateModel();
    SetJobServerHost(serverHost);
    model_->SetServerSide(true);
    // New games enter the registry under this machine's identity, as the room's model has it.
    if (gModel != nullptr) model_->SetKey4Server(gModel->GetKey4Server());
    if (dynamic_cast<WesleyanModel*>(model_.get()) != nullptr) {
        rules_ = ScoreReplay::Rules::kWesleyan;
    }
}

TournamentReplay::~TournamentReplay() = default;

bool TournamentReplay::Load(int32_t tdrri) {
    GenericModel& model = *model_;
    model.ClearEvents();
    model.ResetRuleOptions();
    // A game without a row keeps no identity of the game loaded before.
    model.SetTournament("");
    model.SetDivision("");
    model.SetRoom("");
    model.SetRound("");
    model.SetQuizStartTime(0);
    model.SetTdrri(tdrri);
    model.LoadGame();
    model.LoadEvents(tdrri);
    ScoreReplay(rules_, model).Run(0, false);
    return model.GetEventCount() > 0;
}

int TournamentReplay::GetOvertimePlace(int team) {
    if (rules_ != ScoreReplay::Rules::kNazarene) return 0;
    return NazareneController::OvertimePlaceIn(*model_, team);
}

bool TournamentReplay::AuditQuiz() {
    if (rules_ != ScoreReplay::Rules::kNazarene) return true;
    return NazareneController::IsCompleteIn(*model_);
}
