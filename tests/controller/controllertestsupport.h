#pragma once

// Shared pieces of the controller tests: a quiz-room window that records what the controller
// asks of it and answers its dialogs as a test scripts them, a quiz of three named teams on a
// scratch database, and a reader of the model's visible state.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/seatinterface.h"
#include "model/genericmodel.h"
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

}  // namespace controllertest
