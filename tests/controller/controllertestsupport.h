#pragma once

// Shared pieces of the controller tests: a quiz-room window that records what the controller
// asks of it and answers its dialogs as a test scripts them, a quiz of three named teams on a
// scratch database, and a reader of the model's visible state.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/seatinterface.h"
#include "model/genericmodel.h"
#include "model/modeltestsupport.h"
#include "model/roomview.h"

namespace controllertest {

// Installs itself as gRoomView for its lifetime. Every call is recorded as a line such as
// "AdjudicateJump 1 2" or "Box Quiz Out!|Ann quizzed out without error.|0,0,255".
class ScriptedRoomView : public RoomView {
  public:
    ScriptedRoomView();
    ~ScriptedRoomView() override;

    void ShowSeatState(int team, int seat, bool pressed) override;
    void AdjudicateJump(int team, int seat) override;
    void ShowHardwareEvent(const HardwareReport& report) override;
    void ShowNextJump() override;
    void ShowQuestionNumber() override;
    // Seat set n has the colour (0, 0, 100 + n).
    wxColour GetTeamColour(int seatSet) override;
    void RefreshAll() override;
    void AdjudicateBonus() override;
    void ShowLargeMessage(const std::string& title, const std::string& text,
                          const wxColour& colour) override;
    int SelectNewCaptain(int team) override;
    void RefreshNames() override;
    void ShowTournamentName(const std::string& text) override;
    void ShowRoomTitle(const std::string& text) override;
    void Repaint() override;
    void ShowLoadedQuiz() override;
    void CloseWindow() override;

    // The recorded lines that begin with prefix.
    std::vector<std::string> Calls(const std::string& prefix) const;

    std::vector<std::string> calls;
    // What the window does when asked to rule a jump or a bonus, or to choose a captain.
    std::function<void(int team, int seat)> onAdjudicateJump;
    std::function<void()> onAdjudicateBonus;
    std::function<int(int team)> onSelectNewCaptain;
};

// The model's visible state as text, for a fact written "<what> <indices>", for example
// "score 0", "cell 1 2 21", "points 0 3", "question", "name 0 4". Unknown facts give "?".
std::string Describe(const std::string& fact);

// A model of three teams of five seats that the tests make gModel, and a plain seat
// interface as gSeatInterface, for the object's lifetime.
class QuizModel : public GenericModel {
  public:
    QuizModel();
    ~QuizModel() override;
};

// Adds an event at a question, named as given (or after the seat's quizzer when name is
// null). Returns its slot.
int AddEvent(int question, int team, int seat, const char* code, const char* name = nullptr);

// Names teams 0..2 "Eagles", "Hawks", "Owls" (seat sets 0..2) with quizzers "<team> <seat+1>"
// through set-up events of question 1.
void AddLineUp();

// "<code> <team> <seat> <name>" of every event of a question, in table order.
std::vector<std::string> EventsOf(int question);

// A quiz of three named teams (AddLineUp) on a scratch database, game 5, under the rule set
// of Controller, at question 2, with a recording window that rules nothing unless a test
// says so.
template <class Controller>
class QuizFixture : public testing::Test {
  protected:
    void SetUp() override {
        model_.SetTdrri(5);
        AddLineUp();
        controller_.RescoreAndShow(0);
        model_.SetCurrentQuestion(2);
        view_.calls.clear();
    }

    // One toss-up as the window runs it: the ruling, then the end of the question.
    void Rule(int team, int seat, bool correct) {
        controller_.JudgeTossUp(team, seat, false, correct);
        controller_.FinishTossUp();
    }

    modeltest::ScopedSettings settings_{"[RallyHall]\n"};
    modeltest::ScopedDatabase database_;
    QuizModel model_;
    Controller controller_;
    ScriptedRoomView view_;
};

// One event of a replay case; name null for none.
struct Ev {
    int question;
    int team;
    int seat;
    const char* code;
    const char* name = nullptr;
};

// A replay case: what it shows, its events, and "<fact>=<value>" with the fact as Describe
// reads it.
struct ReplayCase {
    const char* what;
    std::vector<Ev> events;
    std::vector<std::string> facts;
};

// Replays fresh games of the line-up (AddLineUp) and given events under the rule set of
// Controller, each under a new game index, and checks facts of the model.
template <class Controller>
class ReplayFixture : public testing::Test {
  protected:
    // Replays a fresh game holding the line-up and the given events from slot 0.
    void Replay(const std::vector<Ev>& events) {
        model_.ClearEvents();
        model_.SetTdrri(++game_);
        AddLineUp();
        for (const Ev& e : events) AddEvent(e.question, e.team, e.seat, e.code, e.name);
        controller_->RescoreAndShow(0);
    }

    void Check(const ReplayCase& c) {
        Replay(c.events);
        for (const std::string& fact : c.facts) {
            size_t equals = fact.rfind('=');
            ASSERT_NE(std::string::npos, equals) << fact;
            EXPECT_EQ(fact.substr(equals + 1), Describe(fact.substr(0, equals)))
                << c.what << ": " << fact;
        }
    }

    modeltest::ScopedSettings settings_{"[RallyHall]\n"};
    modeltest::ScopedDatabase database_;
    QuizModel model_;
    std::unique_ptr<Controller> controller_ = std::make_unique<Controller>();
    int game_ = 10;
};

}  // namespace controllertest
