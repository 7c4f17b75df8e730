#pragma once

// Importing a name-list file (teams, quizzers, scheduled quizzes) into the data folder.

#include <string>

// Copies source byte for byte to "<dataFolder>namelist.1" and then renames that over
// "<dataFolder>namelist.0" in one step, so the current list is replaced only by a complete,
// non-empty copy and there is always a list. dataFolder ends in "/" (GetDataFolder()).
// True when the copy is now the current list; false (logged) when the source cannot be read,
// the copy cannot be written, the source is empty, or the rename fails. Main thread.
bool ImportNameListFile(const std::string& dataFolder, const std::string& source);
