#pragma once

// The match model of the Wesleyan rule set. It differs from GenericModel only in reading its
// games and events from the database; the scoring lives in WesleyanController.
//
// Main thread, like the model.

#include "model/genericmodel.h"

class WesleyanModel : public GenericModel {
  public:
    // Three teams of five seats; loads the newest stored quiz (its header and events).
    WesleyanModel();

    int LoadGames() override;
    int LoadGame() override;
    void LoadEvents(int tdrri) override;
};
