#pragma once

// A replay of stored games for the tournament office (standings, score-sheet export) in a
// match model of its own, so that the quiz the room window shows (gModel) never changes.
//
// The model is of the configured rule set ("MainView=", like gModel) and on the server side,
// so it sends nothing. Loading a game reads its header and events from the database (each in
// its own bracket, or in the caller's when the thread holds one) and replays them with the
// rule set's scoring; the places and the completeness check are the rule set's (Nazarene:
// places after overtime and the quiz audit; Wesleyan: no places, every quiz counts).
//
// Main thread only, like every model. The object owns its model.

#include <cstdint>
#include <memory>
#include <string>

#include "controller/scorereplay.h"

class GenericModel;

class TournamentReplay {
  public:
    TournamentReplay();
    ~TournamentReplay();
    TournamentReplay(const TournamentReplay&) = delete;
    TournamentReplay& operator=(const TournamentReplay&) = delete;

    // Empties the model, resets its rule options, loads game tdrri and replays it. False (the
    // model then holds no quiz) when the game has no events.
    bool Load(int32_t tdrri);

    // The loaded quiz: the team's place 1.. (0 for none) and whether it counts.
    int GetOvertimePlace(int team);
    bool AuditQuiz();

    GenericModel& Model() { return *model_; }
    ScoreReplay::Rules Rules() const { return rules_; }

  private:
    std::unique_ptr<GenericModel> model_;
    ScoreReplay::Rules rules_ = ScoreReplay::Rules::kNazarene;
};
