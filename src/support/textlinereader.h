#pragma once

// Reading a text file line by line in pieces of bounded length, the way the schedule and quiz
// imports count and read their lines: a piece ends after a line feed or after the given number
// of characters, whichever comes first, so a longer line is read (and counted) as several.
// NUL bytes are kept. Any thread; the FILE is the caller's.

#include <cstdio>
#include <string>

class TextLineReader {
  public:
    // Reads the next piece into piece, line feed included; false at the end of the file.
    static bool ReadPiece(FILE* file, size_t maxChars, std::string& piece);
    // Counts the pieces from the current position to the end, then goes back to where it was.
    static int CountPieces(FILE* file, size_t maxChars);
    // The bytes of a regular file, read without going through it; -1 for anything else (a pipe)
    // or when it cannot be told.
    static long long FileSize(FILE* file);
    // The bytes read so far; -1 when it cannot be told.
    static long long Position(FILE* file);
    // The piece without its trailing carriage returns and line feeds.
    static std::string StripLineEnd(const std::string& piece);
    // The piece as an import's log line shows a refused line: without its line end, and when
    // longer than kShownLineLength bytes cut there as CutForLog cuts (never inside a UTF-8
    // character, ended with "...").
    static std::string ShownInLog(const std::string& piece);
    static constexpr size_t kShownLineLength = 200;
};
