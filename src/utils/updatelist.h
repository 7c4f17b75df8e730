#pragma once

// The update site's version list: one entry per line (LF or CR LF; empty lines skipped), each
// "<major>.<minor> <letter><build> <entry text>", for example "4.3 A1 http://host/rhi.exe New
// rooms page". One or more dots may stand between the numbers and any number of blanks between
// the parts. The entry text begins with the installer's address, ended by a blank.

#include <string>

struct ProgramVersion {
    long major = 0;
    long minor = 0;
    char letter = 0;
    long build = 0;
};

// Reads a version from the start of text ("4.2 L56"); the rest of the line goes to *rest when
// given. Missing parts read as 0.
ProgramVersion ParseProgramVersion(const std::string& text, std::string* rest = nullptr);

// True when a is newer than b: by major, then minor, then the letter's character code, then
// the build number.
bool IsNewerVersion(const ProgramVersion& a, const ProgramVersion& b);

// The entry text of the first line newer than the version given (the program's own,
// gVersionString, by default); the list's order decides, not the highest version. Empty text
// when no line is newer.
std::string ParseUpdateList(const std::string& text);
std::string ParseUpdateList(const std::string& text, const std::string& ownVersion);

// The installer's address: the entry text up to its first blank.
std::string InstallerAddress(const std::string& entry);
