#include "controller/rulesetcontroller.h"

#include "interfaces/seatinterface.h"
#include "model/genericmodel.h"
#include "support/textcompare.h"

namespace {

constexpr int kDefaultTeamCount = 3;
const char* const kDefaultTeamNames[kDefaultTeamCount] = {"Red", "Yellow", "Green"};

}  // namespace

std::string RuleSetController::GetRulesMethodName(int index) {
    if (index == 0) return kRulesTournament;
    if (index == 1) return kRulesPractice;
    return std::string();
}

void RuleSetController::UpdateSeatEnables() {
    if (gSeatInterface == nullptr) return;
    for (int set = 0; set < GenericModel::kMaxTeams; ++set) {
        for (int seat = 0; seat < GenericModel::kMaxSeats; ++seat) {
            gSeatInterface->SetSeatEnabled(set, seat, false);
        }
    }
    const bool tournament = EqualsNoCase(gModel->GetRulesMethod(), kRulesTournament);
    const int teams = gModel->GetTeamCount();
    const int seats = gModel->GetSeatsPerTeam();
    for (int team = 0; team < teams; ++team) {
        const int set = gModel->GetTeamSeatSet(team);
        for (int seat = 0; seat < seats; ++seat) {
            if (gModel->GetQuizzerName(team, seat).empty()) continue;
            const bool live = !(tournament && seat >= kSubstituteSeat) &&
                              !IsQuizzedOut(team, seat) && !IsErroredOut(team, seat) &&
                              !IsFouledOut(team, seat);
            gSeatInterface->SetSeatEnabled(set, seat, live);
        }
    }
}

void RuleSetController::SetUpLoadedQuiz() {
    RescoreAndShow(0);
    if (gModel->GetEventCount() <= 0 || gModel->GetTeamCount() <= 0 ||
        gModel->GetSeatsPerTeam() <= 0) {
        gModel->SetTeamCount(kDefaultTeamCount);
        gModel->SetCurrentQuestion(1);
        for (int team = 0; team < kDefaultTeamCount; ++team) {
            gModel->SetCaptain(team, 0);
            gModel->SetCoCaptain(team, 1);
            gModel->SetTeamName(team, kDefaultTeamNames[team]);
            for (int seat = 0; seat < GenericModel::kMaxSeats; ++seat) {
                gModel->SetQuizzerName(
                    team, seat,
                    std::string(kDefaultTeamNames[team]) + " #" + std::to_string(seat + 1));
            }
        }
    }
    UpdateSeatEnables();
}
