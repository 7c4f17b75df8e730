#pragma once

// Letter-case rules shared by the registries and the statistics.
//
// Names of rooms, games, teams and statistics are compared either exactly or without regard
// to the case of ASCII letters; bytes outside A-Z/a-z (UTF-8 sequences included) always
// compare exactly. Pure functions, safe on any thread.

#include <string>

// True when the two texts are equal apart from the case of ASCII letters.
bool EqualsNoCase(const std::string& a, const std::string& b);

// The text with its ASCII letters in lower case: two texts have the same key exactly when
// EqualsNoCase finds them equal. For maps keyed by names.
std::string NoCaseKey(const std::string& text);
