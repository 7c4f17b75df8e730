#pragma once

// Small file and text helpers for tests.

#include <string>

namespace testenv {

// The whole file ("" when it cannot be read).
std::string ReadFile(const std::string& path);
// Writes text to path, replacing it. Returns false on failure.
bool WriteFile(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);
// The text the global logger has written so far.
std::string LogText();
// Bytes of the log written after a mark taken with LogMark().
size_t LogMark();
std::string LogSince(size_t mark);
// How often part occurs in text (overlapping occurrences included).
int CountOf(const std::string& text, const std::string& part);

}  // namespace testenv
