#pragma once

// Importing a name-list file (teams, quizzers, scheduled quizzes) into the data folder.

#include <cstdio>
#include <string>

// The name-list files of the data folder: the current list and the copy being written.
inline constexpr char kNameListFileName[] = "namelist.0";
inline constexpr char kNameListCopyName[] = "namelist.1";

// Copies source byte for byte to "<dataFolder>namelist.1" and then renames that over
// "<dataFolder>namelist.0" in one step, so the current list is replaced only by a complete,
// non-empty copy and there is always a list. dataFolder ends in "/" (GetDataFolder()).
// True when the copy is now the current list; false (logged) when the source cannot be read,
// the copy cannot be written, the source is empty, or the rename fails. Main thread.
bool ImportNameListFile(const std::string& dataFolder, const std::string& source);

// Flushes a name-list copy being written, makes its bytes durable and closes it. False when
// any of that failed (the file is closed either way).
bool FinishNameListCopy(FILE* copy);

// Makes a finished "<dataFolder>namelist.1" the current "<dataFolder>namelist.0" in one step
// (the old list is replaced, never missing). False, logged as INFO
// "Unable to rename file Errno = %d\n%s\n%s" (errno, copy path, list path), when that fails.
bool InstallNameListCopy(const std::string& dataFolder);
