#pragma once

// Reading the name-list file (teams, quizzers and scheduled quizzes) into the match model's
// imported name lists and the schedule registry.
//
// The file is text, one row per line; fields are separated by commas and may be enclosed in
// double quotes. A row whose first field is a round time stamp (see IsRoundTimeStamp) is a
// schedule row: round time, tournament, division, room, round, three teams, quizmaster,
// content judge, scorekeeper, then the names of statistics up to the first empty field.
// Every other row is a name row: team name, quizzer name.
//
// Main thread (the model's lists and the schedule entries belong to it); the registry
// operations take the registry's own lock. Progress goes to the progress sink of
// support/usernotifier.h.

#include <cstdint>
#include <string>

class GenericModel;

// Imports "<dataFolder>namelist.0". *digest holds the MD5 (32 lower-case hex digits) of the
// file imported last, "" for none. When the file's digest equals it (letter case ignored)
// nothing is imported: the lists are current. Otherwise the model's imported name list and
// known team names are emptied and refilled from the file's name rows; each schedule row
// updates the registry's entry of that round time and room or adds a new one (entries are
// never removed here). The progress window "Importing Name Lists" counts the lines; when the
// quizmaster cancels it the reading stops, the lists keep what was read and *digest stays as
// it was, so the next import reads the file again. A complete import stores the file's digest
// in *digest. False only when the file cannot be opened (logged INFO
// "Unable to open namelist.0 file %d\n%s" with errno and path; the lists stay as they were).
bool ImportNameList(GenericModel& model, const std::string& dataFolder, std::string* digest);

// True when field has the form of a round time "YYYY-MM-DD-HH:MM:SS.FFFFFF": 26 characters
// with "-" at the 5th, 8th and 11th, ":" at the 14th and 17th and "." at the 20th.
bool IsRoundTimeStamp(const std::string& field);

// The local time (seconds since 1970) of the stamp's minute: year, month, day, hour and
// minute each read as a decimal number as far as its digits go, second 0, with the
// daylight-saving rule of that date. 0 or less when no time can be made of it.
int64_t RoundTimeOfStamp(const std::string& field);
