/*
 * Turns the outcome of each dialog into score events in the model and a rescore through the
 * controller. Fouls and appeals confirmed with OK are entered with AddSeatEvent, while appeal
 * rulings go with AddEventAt to the question before the current one. Challenges are left to the
 * controller once the incorrect information is in.
 */
#include "dialogs/challengechain.h"

#include "controller/genericcontroller.h"
#include "model/genericmodel.h"
#include "support/scoreevent.h"

std::string ChallengeChain::TitleOf(int mode) {
    switch (mode) {
        case kChallenge:
        case kChallengeRuling:
            return "RallyHall Challenge";
        case kAppeal:
        case kAppealRuling:
            return "RallyHall Appeal";
        case kFoul:
            return "RallyHall Foul";
        default:
            return "RallyHall Challenge/Appeal/Foul";
    }
}

int ChallengeChain::RulingAfter(int mode) {
    if (mode == kChallenge) return kChallengeRuling;
    if (mode == kAppeal) return kAppealRuling;
    return -1;
}

int ChallengeChain::SpeakerOrTeam(int team) {
    const int seat = gController->GetSpeakerSeat(team);
    return seat >= 0 ? seat : kTeamSeat;
}

std::string ChallengeChain::SpeakerName(int team) {
    const int seat = gController->GetSpeakerSeat(team);
    return seat >= 0 ? gModel->GetQuizzerName(team, seat) : std::string();
}

// With five seats, index 2 gives a quizzer's foul and 5 or 6 a coach foul. The slot of the new
// event is passed on as the start of the rescore, and CheckFoulOut comes after that rescore.
void ChallengeChain::RecordFoul(int team, int quizzerIndex) {
    const bool coachOrTeam = quizzerIndex >= gModel->GetSeatsPerTeam();
    const int slot =
        gModel->AddSeatEvent(team, quizzerIndex, coachOrTeam ? kEventCoachFoul : kEventFoul);
    gController->RescoreAndShow(slot);
    gController->CheckFoulOut(team, quizzerIndex);
}

void ChallengeChain::RecordAppeal(int team) {
    gController->RescoreAndShow(
        gModel->AddSeatEvent(team, SpeakerOrTeam(team), kEventAppealAccepted));
}

// At question 8 this deletes the events from question 7 on and then enters the accepted appeal at
// 7. The order matters: an event added first would be deleted with the rest.
void ChallengeChain::AppealAccepted(int team) {
    const int question = gModel->GetCurrentQuestion() - 1;
    gController->DeleteEventsFrom(question);
    gController->RescoreAndShow(
        gModel->AddEventAt(question, team, SpeakerOrTeam(team), kEventAppealAccepted));
}

void ChallengeChain::AppealOverruled(int team) {
    const int question = gModel->GetCurrentQuestion() - 1;
    gController->RescoreAndShow(
        gModel->AddEventAt(question, team, SpeakerOrTeam(team), kEventAppealOverruled));
}

namespace {

void AddIncorrectInformation(const std::vector<int>& teams) {
    for (int team : teams) {
        gController->AddIncorrectInformation(team, ChallengeChain::SpeakerOrTeam(team));
    }
}

}  // namespace

void ChallengeChain::ChallengeAccepted(int team, const std::vector<int>& incorrectInformation) {
    AddIncorrectInformation(incorrectInformation);
    gController->AcceptChallenge(team);
}

void ChallengeChain::ChallengeOverruled(int team, const std::vector<int>& incorrectInformation) {
    AddIncorrectInformation(incorrectInformation);
    gController->OverruleChallenge(team);
}
