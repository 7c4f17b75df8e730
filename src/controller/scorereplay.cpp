/*
 * Rebuilds scores by walking the event table in order and turning each event into changes of the
 * model. Run handles what spans events: clearing, the current question, overtime scaling and the
 * final step to the next question. Apply handles a single event and passes the longer cases to
 * helpers. Counts such as errors and fouls live in the model and are raised before they are
 * tested, so the outcome of an event depends on those before it and the order must be kept. The
 * resolved flag links the two levels: rulings set it, and Run reads it at the end.
 */
#include "controller/scorereplay.h"

#include <vector>

#include "model/genericmodel.h"
#include "model/roomview.h"
#include "support/scoreevent.h"
#include "support/textcompare.h"
#include "weblib/logger.h"

namespace {

// The scale is larger than the greatest amount a single overtime answer can add, 1020 - 21 = 999,
// so at question 21 one new answer cannot outweigh a difference that existed before the scaling.
constexpr int kOvertimeScale = 1000;
constexpr int kOvertimeBase = 1020;
constexpr int kOvertimeColumn = 21;
// A seat index at or above this is the team's coach or the team itself: no quizzer is charged.
constexpr int kFirstNonQuizzerSeat = 5;

// Cell texts of the score sheet.
constexpr char kCellCorrect[] = "20";
constexpr char kCellError[] = "E";
// RuleSetController::IsErrorDeducted compares cells with this text and with "E" as literals, so a
// change here has to be made there too.
constexpr char kCellDeducted[] = "-10";
constexpr char kCellBonusCorrect[] = "B";
constexpr char kCellBonusError[] = "/";
constexpr char kCellQuizOut[] = "30";
constexpr char kPointsBonus[] = "10";
constexpr char kPointsDeduction[] = "-10";

// Takes the 128-bit result of a sum or product, so the limits are checked before anything is
// narrowed. A value of 120 multiplied by 1000 six times would be 1.2e20, beyond the 64-bit maximum
// of about 9.2e18, and stays at that maximum.
int64_t Saturate(__int128 value) {
    if (value > ScoreReplay::kMaxOvertimeValue) return ScoreReplay::kMaxOvertimeValue;
    if (value < ScoreReplay::kMinOvertimeValue) return ScoreReplay::kMinOvertimeValue;
    return static_cast<int64_t>(value);
}

bool Is(const std::string& code, const char* expected) { return SameEventCode(code, expected); }

}  // namespace

// Looked up at each use, so a replay without a model of its own follows whatever gModel points to
// at that time.
GenericModel* ScoreReplay::Target() const { return model_ != nullptr ? model_ : gModel; }

void ScoreReplay::Run(int from, bool show) {
    GenericModel* model = Target();
    // Read before the reset below sets the model's count to 0. Under the Nazarene rules the
    // team-name events then bring this copy up to date.
    teamCount_ = model->GetTeamCount();
    seatsPerTeam_ = model->GetSeatsPerTeam();
    if (from <= 0) {
        model->ResetQuizData();
        from = 0;
        // The team-name events raise the count again, so a full replay of a table without them
        // ends with no teams.
        model->SetTeamCount(0);
    }
    int previousQuestion = 0;
    resolved_ = false;
    // Taken at once: the table's lock is not taken again for every event.
    const std::vector<const ScoreEvent*> events = model->PeekEvents();
    const int count = model->GetEventCount();
    for (int slot = from; slot < count; ++slot) {
        // The count is read separately from the list of events, so a slot beyond the end of the
        // list is treated as empty.
        const ScoreEvent* event =
            slot < static_cast<int>(events.size()) ? events[static_cast<size_t>(slot)] : nullptr;
        if (event == nullptr) continue;
        // The quiz began with its first event, whatever that event is.
        if (slot == 0) model->SetQuizStartTime(event->getTimestamp());
        const std::string code = event->getEventCode();
        // Skipped before the current question is set: a question whose events are all deleted
        // neither becomes the current one nor clears the resolved flag.
        if (Is(code, kEventQuizType) || Is(code, kEventDeleted)) continue;
        const int question = event->getQuestion();
        model->SetCurrentQuestion(question);
        // The flag describes the latest question alone. A ruling at question 7 followed by a
        // time-out at question 8 leaves it false, and the quiz stays at 8; a time-out still
        // recorded at 7 leaves it true.
        if (question != previousQuestion) {
            resolved_ = false;
            previousQuestion = question;
        }
        // Scaling comes before the event is applied, so the answer lands in the three digits just
        // freed. A team at 120 goes to 120000, and a correct answer then makes it 120999; an error
        // would make it 119001. A no-jump scales as well but adds nothing.
        if (rules_ == Rules::kNazarene && question == kFirstOvertimeQuestion &&
            (Is(code, kEventTossUpCorrect) || Is(code, kEventTossUpError) ||
             Is(code, kEventNoJump))) {
            ScaleOvertimeValues();
        }
        Apply(*event);
    }
    RoomView* view = gRoomView.load();
    if (view != nullptr && show) view->RefreshAll();
    // After a full replay ending with a ruling at question 7 the model stands at 8. This precedes
    // ShowQuestionNumber, so the window shows the new number.
    if (resolved_ && from == 0) model->SetCurrentQuestion(model->GetCurrentQuestion() + 1);
    if (view != nullptr && show) view->ShowQuestionNumber();
}

// Codes that are known but change nothing here have empty branches, which keeps them from being
// logged as illegal at the end. The overtime branches must stand before the plain toss-up
// branches, as these test the code alone.
void ScoreReplay::Apply(const ScoreEvent& event) {
    GenericModel* model = Target();
    const std::string code = event.getEventCode();
    const int question = event.getQuestion();
    const int team = event.getTeam();
    const int seat = event.getQuizzer();
    const bool overtime = question >= kFirstOvertimeQuestion;

    // An overtime ruling ends its question as any ruling does: live play goes on with the
    // next one, and so does a replay that ends on it.
    if (Is(code, kEventTossUpCorrect) && overtime) {
        // All overtime questions share one column of the sheet. The team's score and the correct
        // and error counts are left as they are.
        model->SetQuizzerCell(team, seat, kOvertimeColumn, kCellCorrect);
        // An earlier answer weighs more: 999 at question 21, 998 at question 22.
        if (rules_ == Rules::kNazarene) AddOvertimeValue(team, kOvertimeBase - question);
        resolved_ = true;
    } else if (Is(code, kEventTossUpCorrect)) {
        TossUpCorrect(team, seat, question);
    } else if (Is(code, kEventTossUpError) && overtime) {
        model->SetQuizzerCell(team, seat, kOvertimeColumn, kCellError);
        if (rules_ == Rules::kNazarene) AddOvertimeValue(team, -(kOvertimeBase - question));
        resolved_ = true;
    } else if (Is(code, kEventTossUpError)) {
        TossUpError(team, seat, question);
    } else if (Is(code, kEventNoJump)) {
        // Ends the question without touching a score or a cell.
        resolved_ = true;
    } else if (Is(code, kEventBonusCorrect)) {
        if (rules_ == Rules::kWesleyan && overtime) return;
        ChangeScore(team, question, 10);
        model->AddTeamPoints(team, question, kPointsBonus);
        model->SetQuizzerCell(team, seat, question, kCellBonusCorrect);
    } else if (Is(code, kEventBonusError)) {
        if (rules_ == Rules::kWesleyan && overtime) return;
        model->SetQuizzerCell(team, seat, question, kCellBonusError);
    } else if (Is(code, kEventQuizOut)) {
        // Only a quizzer without errors earns the 10 points. The text "30" takes the place of a
        // "20" already in that cell, showing answer and bonus together.
        if (model->GetQuizzerErrors(team, seat) <= 0) {
            ChangeScore(team, question, 10);
            model->SetQuizzerCell(team, seat, question, kCellQuizOut);
        }
    } else if (Is(code, kEventErrorOut)) {
    } else if (Is(code, kEventSetCaptain)) {
        model->SetCaptain(team, seat);
        model->SetQuizzerName(team, seat, event.getName());
    } else if (Is(code, kEventSetCoCaptain)) {
        model->SetCoCaptain(team, seat);
        model->SetQuizzerName(team, seat, event.getName());
    } else if (Is(code, kEventTimeOut)) {
        // RuleSetController::CanCallTimeOut compares this count with the limit.
        model->SetTeamTimeOuts(team, model->GetTeamTimeOuts(team) + 1);
    } else if (Is(code, kEventChallengeAccepted)) {
    } else if (Is(code, kEventChallengeOverruled)) {
        const int overruled = model->GetTeamOverruledChallenges(team) + 1;
        model->SetTeamOverruledChallenges(team, overruled);
        // The first overruled challenge is free and each further one costs 10, so three cost 20 in
        // all.
        if (overruled >= 2) {
            ChangeScore(team, question, -10);
            model->AddTeamPoints(team, question, kPointsDeduction);
        }
    } else if (Is(code, kEventAppealAccepted) || Is(code, kEventAppealOverruled)) {
    } else if (Is(code, kEventFoul) || Is(code, kEventCoachFoul)) {
        Foul(team, seat, question);
    } else if (Is(code, kEventFoulOut)) {
    } else if (Is(code, kEventOption)) {
        // For an option event the name says which limit is meant and the seat field carries its
        // value.
        const std::string option = event.getName();
        if (EqualsNoCase(option, "QuizOut")) {
            model->ApplyQuizOut(seat);
        } else if (EqualsNoCase(option, "ErrorOut")) {
            model->ApplyErrorOut(seat);
        } else if (EqualsNoCase(option, "FoulOut")) {
            model->ApplyFoulOut(seat);
        } else if (EqualsNoCase(option, "QuizzerDeduct")) {
            model->ApplyQuizzerDeduct(seat);
        } else if (EqualsNoCase(option, "TeamDeduct")) {
            model->ApplyTeamDeduct(seat);
        }
    } else if (Is(code, kEventRulesMethod)) {
        model->ApplyRulesMethod(event.getName());
    } else if (Is(code, kEventArrived) || Is(code, kEventLeft)) {
    } else if (Is(code, kEventIncorrectInformation)) {
        ChangeScore(team, question, -10);
        model->AddTeamPoints(team, question, kPointsDeduction);
    } else if (Is(code, kEventTeamName)) {
        TeamName(event);
    } else if (Is(code, kEventQuizzerName)) {
        model->SetQuizzerName(team, seat, event.getName());
    } else if (Is(code, kEventSignOff)) {
        // The team field holds either a team index or one of the officials' codes. A value that is
        // neither is ignored without a log entry.
        if (team >= 0 && team < GenericModel::kMaxTeams) {
            model->SetTeamInitials(team, event.getName());
        } else if (team == kSignOffQuizMaster) {
            model->SetQuizMasterInitials(event.getName());
        } else if (team == kSignOffContentJudge) {
            model->SetContentJudgeInitials(event.getName());
        } else if (team == kSignOffScoreKeeper) {
            model->SetScoreKeeperInitials(event.getName());
        }
    } else if (Is(code, kEventSubstitution)) {
    } else {
        // An unknown code changes no score, and the replay goes on with the next event.
        LogCritical("Illegal scoring event\n%s", event.toString().c_str());
    }
}

// Adds the delta to the score and writes the new total as the running score of the question, so
// several changes within one question leave the last total there.
void ScoreReplay::ChangeScore(int team, int question, int delta) {
    GenericModel* model = Target();
    const int score = model->GetTeamScore(team) + delta;
    model->SetTeamScore(team, score);
    if (rules_ == Rules::kNazarene) model->SetTeamOvertimeValue(team, score);
    model->SetTeamRunningScore(team, question, score);
}

// Multiplying all teams by the same factor keeps their order as long as no value reaches a limit.
void ScoreReplay::ScaleOvertimeValues() {
    GenericModel* model = Target();
    for (int team = 0; team < teamCount_; ++team) {
        model->SetTeamOvertimeValue(
            team,
            Saturate(static_cast<__int128>(model->GetTeamOvertimeValue(team)) * kOvertimeScale));
    }
}

void ScoreReplay::AddOvertimeValue(int team, int64_t delta) {
    GenericModel* model = Target();
    // The sum is formed in 128 bits, because adding to a value already at the limit would overflow
    // 64 bits.
    model->SetTeamOvertimeValue(
        team, Saturate(static_cast<__int128>(model->GetTeamOvertimeValue(team)) + delta));
}

void ScoreReplay::TossUpCorrect(int team, int seat, int question) {
    GenericModel* model = Target();
    // Counts are raised first, so the search for the person bonus below includes this quizzer.
    model->SetTeamCorrect(team, model->GetTeamCorrect(team) + 1);
    const int correct = model->GetQuizzerCorrect(team, seat) + 1;
    model->SetQuizzerCorrect(team, seat, correct);
    model->SetQuizzerCell(team, seat, question, kCellCorrect);
    int score = model->GetTeamScore(team) + 20;
    model->SetTeamScore(team, score);
    if (rules_ == Rules::kNazarene) model->SetTeamOvertimeValue(team, score);
    // The third, fourth and fifth quizzer of a team to answer earn the team a person bonus.
    if (correct == 1) {
        int answered = 0;
        for (int q = 0; q < seatsPerTeam_; ++q) {
            if (model->GetQuizzerCorrect(team, q) > 0) ++answered;
        }
        if (answered >= 3) {
            score += 10;
            model->SetTeamScore(team, score);
            if (rules_ == Rules::kNazarene) model->SetTeamOvertimeValue(team, score);
            model->AddTeamPoints(team, question, kPointsBonus);
        }
    }
    // Written once the bonus is settled, so the sheet shows the total with it.
    model->SetTeamRunningScore(team, question, score);
    resolved_ = true;
}

void ScoreReplay::TossUpError(int team, int seat, int question) {
    GenericModel* model = Target();
    const int teamErrors = model->GetTeamErrors(team) + 1;
    model->SetTeamErrors(team, teamErrors);
    const int quizzerErrors = model->GetQuizzerErrors(team, seat) + 1;
    model->SetQuizzerErrors(team, seat, quizzerErrors);
    model->SetQuizzerCell(team, seat, question, kCellError);
    // The Wesleyan rules charge a quizzer's errors from the error-out limit on.
    const int quizzerThreshold =
        rules_ == Rules::kWesleyan ? model->GetErrorOut() : model->GetQuizzerDeduct();
    // Any one of the conditions is enough, and several together still cost 10 once. With a team
    // limit of 5 and a quizzer limit of 3, a team's fifth error costs even if it is the quizzer's
    // first.
    if (teamErrors >= model->GetTeamDeduct() || quizzerErrors >= quizzerThreshold ||
        question >= kAlwaysDeductQuestion) {
        ChangeScore(team, question, -10);
        // The charge is shown in one place: among the team's points when the team limit or the
        // late question caused it, in the quizzer's cell when the quizzer's own limit is reached.
        if (quizzerErrors < quizzerThreshold) {
            model->AddTeamPoints(team, question, kPointsDeduction);
        } else {
            model->SetQuizzerCell(team, seat, question, kCellDeducted);
        }
    }
    resolved_ = true;
}

void ScoreReplay::Foul(int team, int seat, int question) {
    GenericModel* model = Target();
    const int fouls = model->GetTeamFouls(team) + 1;
    // Fouls of coaches and quizzers count together here. After four fouls a team has lost 30
    // points under the Nazarene rules (second, third and fourth) and 20 under the Wesleyan (second
    // and fourth).
    model->SetTeamFouls(team, fouls);
    // Nazarene: every foul from the second on costs; Wesleyan: every second foul.
    const bool costs = rules_ == Rules::kWesleyan ? fouls % 2 == 0 : fouls >= 2;
    if (costs) {
        ChangeScore(team, question, -10);
        model->AddTeamPoints(team, question, kPointsDeduction);
    }
    if (seat < kFirstNonQuizzerSeat)
        model->SetQuizzerFouls(team, seat, model->GetQuizzerFouls(team, seat) + 1);
}

void ScoreReplay::TeamName(const ScoreEvent& event) {
    GenericModel* model = Target();
    const int team = event.getTeam();
    const std::string name = event.getName();
    model->SetTeamName(team, name);
    // For this event the quizzer field is the team's seat set, from which UpdateSeatEnables finds
    // the pads.
    model->SetTeamSeatSet(team, event.getQuizzer());
    if (rules_ == Rules::kWesleyan) {
        // The count follows the team index: naming team 2 raises it to at least 3, while an empty
        // name for team 1 lowers it to at most 1. Renaming a team already counted changes nothing.
        if (!name.empty() && team + 1 > model->GetTeamCount()) {
            model->SetTeamCount(team + 1);
        } else if (name.empty() && model->GetTeamCount() > team) {
            model->SetTeamCount(team);
        }
        return;
    }
    int named = 0;
    // Counting the names afresh gives the same result when a team is renamed or its event is
    // repeated.
    for (int slot = 0; slot < GenericModel::kMaxTeams; ++slot) {
        if (!model->GetTeamName(slot).empty()) ++named;
    }
    model->SetTeamCount(named);
    // The local copy has to follow, since ScaleOvertimeValues loops over it and would otherwise
    // miss teams named during this replay.
    teamCount_ = named;
}
