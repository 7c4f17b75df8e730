/*
 * Applies the shared match rules by changing the recorded events or the model and then replaying
 * the quiz, rather than by adjusting scores in place. Withdrawn events are recoded as deleted and
 * stay in their slots, where the replay passes over them. Seat pads are derived from the names,
 * the rules method and who is out, so they are renewed after the replay that rebuilds those facts.
 * The code works on the global model, and on the seat interface when there is one.
 */
#include "controller/rulesetcontroller.h"

#include "controller/scorereplay.h"
#include "interfaces/seatinterface.h"
#include "model/genericmodel.h"
#include "support/scoreevent.h"
#include "support/textcompare.h"

namespace {

constexpr int kDefaultTeamCount = 3;
const char* const kDefaultTeamNames[kDefaultTeamCount] = {"Red", "Yellow", "Green"};
// Beyond any event number: nothing of the question has been ruled yet.
constexpr int kNoEventNumber = 1000000;

// The set-up events of question 1 that a deletion of events leaves in place.
bool IsSetUpCode(const std::string& code) {
    // These events carry the names, captains and options that a full replay needs to rebuild the
    // quiz, because it starts from cleared data.
    for (const char* setUp : {kEventSetCaptain, kEventSetCoCaptain, kEventOption, kEventRulesMethod,
                              kEventTeamName, kEventQuizzerName}) {
        if (SameEventCode(code, setUp)) return true;
    }
    return false;
}

}  // namespace

std::string RuleSetController::GetRulesMethodName(int index) {
    if (index == 0) return kRulesTournament;
    if (index == 1) return kRulesPractice;
    return std::string();
}

void RuleSetController::UpdateSeatEnables() {
    if (gSeatInterface == nullptr) return;
    // Starting from all off means unnamed seats can simply be skipped below, and pads of teams no
    // longer in the match do not stay live.
    SwitchAllSeatsOff();
    const bool tournament = EqualsNoCase(gModel->GetRulesMethod(), kRulesTournament);
    const int teams = gModel->GetTeamCount();
    const int seats = gModel->GetSeatsPerTeam();
    for (int team = 0; team < teams; ++team) {
        // A team's pads are found through its seat set, which may differ from the team's own
        // index; the team-name event supplies it.
        const int set = gModel->GetTeamSeatSet(team);
        for (int seat = 0; seat < seats; ++seat) {
            if (gModel->GetQuizzerName(team, seat).empty()) continue;
            const bool live = !(tournament && seat >= kSubstituteSeat) && !IsOut(team, seat);
            gSeatInterface->SetSeatEnabled(set, seat, live);
        }
    }
}

void RuleSetController::SetUpLoadedQuiz() {
    // The replay has to come before the test, because the team count is rebuilt from the team-name
    // events.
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

bool RuleSetController::CanCallTimeOut(int team) {
    if (gModel->GetCurrentQuestion() > kLastTimeOutQuestion) return false;
    const int taken = gModel->GetTeamTimeOuts(team);
    // The count covers time-outs already taken, so with three teams the first call passes and the
    // second fails; with two teams the third fails.
    if (gModel->GetTeamCount() > 2) return taken < 1;
    return taken < 2;
}

void RuleSetController::DeleteEventsFrom(int question) {
    const int tdrri = gModel->GetTdrri();
    for (int slot = 0; slot < gModel->GetEventCount(); ++slot) {
        ScoreEvent* event = gModel->GetEvent(slot);
        if (event == nullptr || event->getQuestion() < question) continue;
        // Deleting from question 1 therefore clears the play but keeps the line-up. With a later
        // question, such as 5, these events are already passed over by the test above.
        if (event->getQuestion() == 1 && IsSetUpCode(event->getEventCode())) continue;
        event->setEventCode(kEventDeleted);
        gModel->UpdateEvent(tdrri, *event, true);
    }
    // Scores, outs and captains still reflect the deleted events until this replay, and the seat
    // enables depend on the outs.
    RescoreAndShow(0);
    UpdateSeatEnables();
}

// The challenge concerns the question before the current one: at question 8 it is recorded at
// question 7. The penalty is left to the replay, which charges 10 points from the team's second
// overruled challenge on.
void RuleSetController::OverruleChallenge(int team) {
    gModel->AddEventAt(gModel->GetCurrentQuestion() - 1, team, GetSpeakerSeat(team),
                       kEventChallengeOverruled);
    RescoreAndShow(0);
}

void RuleSetController::AcceptChallenge(int team) {
    const int challenged = gModel->GetCurrentQuestion() - 1;
    gModel->AddEventAt(challenged, team, GetSpeakerSeat(team), kEventChallengeAccepted);

    // The last toss-up ruling of the question decides who is judged again; it and everything
    // recorded after the first ruling (bonus, outs, substitutions, this "C+") are withdrawn.
    int firstRuling = kNoEventNumber;
    // Later rulings overwrite these three values, so the last one counts. If team 0 erred and team
    // 1 then answered correctly, both rulings are deleted and team 1 is judged again, this time as
    // an error.
    bool wasCorrect = true;
    int judgedTeam = -1;
    int judgedSeat = -1;
    const int tdrri = gModel->GetTdrri();
    for (int slot = 0; slot < gModel->GetEventCount(); ++slot) {
        ScoreEvent* event = gModel->GetEvent(slot);
        if (event == nullptr || event->getQuestion() != challenged) continue;
        const std::string code = event->getEventCode();
        const bool correct = SameEventCode(code, kEventTossUpCorrect);
        if (correct || SameEventCode(code, kEventTossUpError)) {
            wasCorrect = correct;
            judgedTeam = event->getTeam();
            judgedSeat = event->getQuizzer();
            event->setEventCode(kEventDeleted);
            if (firstRuling == kNoEventNumber) firstRuling = event->getEventNumber();
        }
        // Until a ruling is found the limit is above any event number, so earlier events of the
        // question survive. With an error as event 12, a bonus as 13 and the "C+" as 14, the
        // ruling is deleted above and 13 and 14 here.
        if (event->getEventNumber() > firstRuling) event->setEventCode(kEventDeleted);
        gModel->UpdateEvent(tdrri, *event, true);
    }

    if (judgedTeam < 0) {
        // Nothing was ruled on that question: the challenge stays on record, nothing is judged
        // again, and the quiz stays at its question.
        RescoreAllKeepingQuestion();
        return;
    }
    // The first replay takes the withdrawn ruling out of the scores and counts before the new
    // judgement. It may also move the current question, which is why that is set back to the
    // challenged one afterwards.
    RescoreAndShow(0);
    gModel->SetCurrentQuestion(challenged);
    JudgeTossUp(judgedTeam, judgedSeat, false, !wasCorrect);
    FinishTossUp();
    RescoreAndShow(0);
}

bool RuleSetController::IsErrorDeducted(int question, int team, int seat) {
    // Both texts mark an error: the replay writes "E" first and replaces it with "-10" when the
    // quizzer's own limit has been reached.
    auto isError = [](const std::string& cell) { return cell == "E" || cell == "-10"; };
    if (!isError(gModel->GetQuizzerCell(team, seat, question))) return false;
    const int seats = gModel->GetSeatsPerTeam();
    const int quizzerThreshold = QuizzerErrorThreshold();
    int teamErrors = 0;
    int quizzerErrors = 0;
    for (int q = 0; q < question; ++q) {
        for (int j = 0; j < seats; ++j) {
            if (!isError(gModel->GetQuizzerCell(team, j, q))) continue;
            ++teamErrors;
            // A teammate's error raises the team count but cannot itself end the search.
            if (j != seat) continue;
            ++quizzerErrors;
            if (q >= ScoreReplay::kAlwaysDeductQuestion || quizzerErrors >= quizzerThreshold ||
                teamErrors >= gModel->GetTeamDeduct()) {
                return true;
            }
        }
    }
    return false;
}
