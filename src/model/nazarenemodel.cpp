/*
 * Making the model loads the newest quiz; the loaders forward to the readers.
 */
#include "model/nazarenemodel.h"

NazareneModel::NazareneModel() { LoadNewestQuiz(); }

int NazareneModel::LoadGames() { return ReadGames(); }

int NazareneModel::LoadGame() { return ReadGame(); }

void NazareneModel::LoadEvents(int tdrri) { ReadEvents(tdrri); }
