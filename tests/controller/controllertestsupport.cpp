/*
 * Gives controller tests a room view that records calls instead of showing anything, a model with
 * its seat interface, and helpers that add score events and read facts back as text.
 * ScriptedRoomView and QuizModel put themselves into the globals gRoomView, gModel and
 * gSeatInterface and clear them when destroyed, so only one of each should live at a time. The
 * helpers work through gModel, which must be set before they are used. Tests compare the recorded
 * lines, and hooks let them act in place of the person answering a dialog.
 */
#include "controller/controllertestsupport.h"

#include <wx/defs.h>

#include <sstream>

#include "interfaces/hardwarereport.h"
#include "support/scoreevent.h"

namespace controllertest {

namespace {

// An invalid colour has no components to read and gets a word of its own; wxColour(255, 0, 0)
// gives "255,0,0".
std::string ColourText(const wxColour& colour) {
    if (!colour.IsOk()) return "unset";
    return std::to_string(colour.Red()) + "," + std::to_string(colour.Green()) + "," +
           std::to_string(colour.Blue());
}

}  // namespace

ScriptedRoomView::ScriptedRoomView() { gRoomView = this; }

ScriptedRoomView::~ScriptedRoomView() { gRoomView = nullptr; }

void ScriptedRoomView::ShowSeatState(int team, int seat, bool pressed) {
    calls.push_back("ShowSeatState " + std::to_string(team) + " " + std::to_string(seat) + " " +
                    (pressed ? "pressed" : "released"));
}

// The call is recorded before the hook runs, so whatever the hook causes appears after it in
// calls.
void ScriptedRoomView::AdjudicateJump(int team, int seat) {
    calls.push_back("AdjudicateJump " + std::to_string(team) + " " + std::to_string(seat));
    if (onAdjudicateJump) onAdjudicateJump(team, seat);
}

void ScriptedRoomView::ShowHardwareEvent(const HardwareReport& report) {
    calls.push_back("ShowHardwareEvent " + std::to_string(report.GetStatus()));
}

void ScriptedRoomView::ShowNextJump() { calls.push_back("ShowNextJump"); }

void ScriptedRoomView::ShowQuestionNumber() {
    // The number comes from the model at the moment of the call, so the line shows whether the
    // question had already been advanced.
    calls.push_back("ShowQuestionNumber " + std::to_string(gModel->GetCurrentQuestion()));
}

// Not recorded. The blue part carries the seat set, so set 2 shows up as "0,0,102" in a recorded
// box and tells whose colour was passed.
wxColour ScriptedRoomView::GetTeamColour(int seatSet) { return wxColour(0, 0, 100 + seatSet); }

void ScriptedRoomView::RefreshAll() { calls.push_back("RefreshAll"); }

void ScriptedRoomView::AdjudicateBonus() {
    calls.push_back("AdjudicateBonus");
    if (onAdjudicateBonus) onAdjudicateBonus();
}

void ScriptedRoomView::ShowLargeMessage(const std::string& title, const std::string& text,
                                        const wxColour& colour) {
    calls.push_back("Box " + title + "|" + text + "|" + ColourText(colour));
}

int ScriptedRoomView::SelectNewCaptain(int team) {
    calls.push_back("SelectNewCaptain " + std::to_string(team));
    // Without a hook the answer is that of a confirmed dialog.
    return onSelectNewCaptain ? onSelectNewCaptain(team) : wxID_OK;
}

void ScriptedRoomView::RefreshNames() { calls.push_back("RefreshNames"); }

void ScriptedRoomView::ShowTournamentName(const std::string& text) {
    calls.push_back("ShowTournamentName " + text);
}

void ScriptedRoomView::ShowRoomTitle(const std::string& text) {
    calls.push_back("ShowRoomTitle " + text);
}

void ScriptedRoomView::Repaint() { calls.push_back("Repaint"); }

void ScriptedRoomView::ShowLoadedQuiz() { calls.push_back("ShowLoadedQuiz"); }

void ScriptedRoomView::CloseWindow() { calls.push_back("CloseWindow"); }

// Keeps the order of the calls. The match is on the bare beginning, so "Refresh" finds both
// RefreshAll and RefreshNames, and an empty prefix finds everything.
std::vector<std::string> ScriptedRoomView::Calls(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    }
    return found;
}

// The first word picks the fact and the numbers after it are the getter's arguments in order:
// "cell 0 2 5" asks for GetQuizzerCell(0, 2, 5). An unknown word or a missing number matches no
// line and ends in "?", which makes a mistyped fact show up in a comparison.
std::string Describe(const std::string& fact) {
    std::istringstream in(fact);
    std::string what;
    in >> what;
    int a = 0, b = 0, c = 0;
    GenericModel* m = gModel;
    auto n = [](long long value) { return std::to_string(value); };
    // The word is compared before a number is extracted, so lines that do not match leave the
    // numbers in the stream for the one that does.
    if (what == "score" && in >> a) return n(m->GetTeamScore(a));
    if (what == "ot" && in >> a) return n(m->GetTeamOvertimeValue(a));
    if (what == "running" && in >> a >> b) return m->GetTeamRunningScore(a, b);
    if (what == "points" && in >> a >> b) return m->GetTeamPoints(a, b);
    if (what == "cell" && in >> a >> b >> c) return m->GetQuizzerCell(a, b, c);
    if (what == "correct" && in >> a >> b) return n(m->GetQuizzerCorrect(a, b));
    if (what == "errors" && in >> a >> b) return n(m->GetQuizzerErrors(a, b));
    if (what == "fouls" && in >> a >> b) return n(m->GetQuizzerFouls(a, b));
    if (what == "teamcorrect" && in >> a) return n(m->GetTeamCorrect(a));
    if (what == "teamerrors" && in >> a) return n(m->GetTeamErrors(a));
    if (what == "teamfouls" && in >> a) return n(m->GetTeamFouls(a));
    if (what == "timeouts" && in >> a) return n(m->GetTeamTimeOuts(a));
    if (what == "overruled" && in >> a) return n(m->GetTeamOverruledChallenges(a));
    if (what == "captain" && in >> a) return n(m->GetCaptain(a));
    if (what == "cocaptain" && in >> a) return n(m->GetCoCaptain(a));
    if (what == "name" && in >> a >> b) return m->GetQuizzerName(a, b);
    if (what == "team" && in >> a) return m->GetTeamName(a);
    if (what == "seatset" && in >> a) return n(m->GetTeamSeatSet(a));
    if (what == "initials" && in >> a) return m->GetTeamInitials(a);
    if (what == "question") return n(m->GetCurrentQuestion());
    if (what == "teams") return n(m->GetTeamCount());
    if (what == "method") return m->GetRulesMethod();
    if (what == "quizout") return n(m->GetQuizOut());
    if (what == "errorout") return n(m->GetErrorOut());
    if (what == "foulout") return n(m->GetFoulOut());
    if (what == "quizzerdeduct") return n(m->GetQuizzerDeduct());
    if (what == "teamdeduct") return n(m->GetTeamDeduct());
    if (what == "quizmaster") return m->GetQuizMasterInitials();
    if (what == "contentjudge") return m->GetContentJudgeInitials();
    if (what == "scorekeeper") return m->GetScoreKeeperInitials();
    return "?";
}

// Three teams of five seats, the size that AddLineUp fills. The model owns the seat interface it
// creates here.
QuizModel::QuizModel() {
    SetTeamCount(3);
    SetSeatsPerTeam(5);
    gModel = this;
    gSeatInterface = new SeatInterface();
}

// gModel is cleared last and still points at this model while the seat interface is being
// destroyed.
QuizModel::~QuizModel() {
    delete gSeatInterface;
    gSeatInterface = nullptr;
    gModel = nullptr;
}

// Gives the events in slot order as "code team quizzer name", for instance "QN 1 2 Hawks 3". Empty
// slots are skipped.
std::vector<std::string> EventsOf(int question) {
    std::vector<std::string> found;
    for (int slot = 0; slot < gModel->GetEventCount(); ++slot) {
        const ScoreEvent* event = gModel->GetEvent(slot);
        if (event == nullptr || event->getQuestion() != question) continue;
        found.push_back(event->getEventCode() + " " + std::to_string(event->getTeam()) + " " +
                        std::to_string(event->getQuizzer()) + " " + event->getName());
    }
    return found;
}

// Moves the model to the given question and leaves it there. A null name stands for the quizzer's
// present name, so the line-up has to be added first for that to find one; an empty string is kept
// as an empty name.
int AddEvent(int question, int team, int seat, const char* code, const char* name) {
    gModel->SetCurrentQuestion(question);
    std::string eventName = name != nullptr ? std::string(name) : std::string();
    // Only indexes from 0 to 4 are looked up; an event without a valid team or seat keeps the
    // empty name.
    if (name == nullptr && team >= 0 && team < 5 && seat >= 0 && seat < 5) {
        eventName = gModel->GetQuizzerName(team, seat);
    }
    return gModel->AddNamedEvent(eventName, team, seat, code);
}

// Adds 18 events to question 1: for each team its name, then its five quizzers, "Eagles 1" to
// "Owls 5". The current question is 1 afterwards.
void AddLineUp() {
    const char* teams[] = {"Eagles", "Hawks", "Owls"};
    for (int team = 0; team < 3; ++team) {
        // The team's index is passed as the seat as well.
        AddEvent(1, team, team, "TN", teams[team]);
        for (int seat = 0; seat < 5; ++seat) {
            std::string name = std::string(teams[team]) + " " + std::to_string(seat + 1);
            AddEvent(1, team, seat, "QN", name.c_str());
        }
    }
}

}  // namespace controllertest
