/*
 * Forwards the overridden load calls to Read functions and hands back their results unchanged.
 */
#include "model/wesleyanmodel.h"

WesleyanModel::WesleyanModel() { LoadNewestQuiz(); }

int WesleyanModel::LoadGames() { return ReadGames(); }

int WesleyanModel::LoadGame() { return ReadGame(); }

void WesleyanModel::LoadEvents(int tdrri) { ReadEvents(tdrri); }
