#pragma once

// How the tournament's file imports tell of the lines they refuse, so that every import tells
// it alike: the first kLogged refused lines of a file are logged as WARNINGs with their
// numbers, the reason and their text, the file's count of them is logged at its end, and the
// user is told the count in one sentence that sends them to the log.
//
// The source names the file in every log line (for example "Schedule file x.csv"). Any thread;
// an object belongs to one import of one file.

#include <string>

class TournamentRefusedLines {
  public:
    // The most refused lines of one file that are logged one by one.
    static constexpr int kLogged = 5;

    explicit TournamentRefusedLines(std::string source);

    // Counts one more refused line, the file's lineNumber, and logs it while no more than
    // kLogged were refused.
    void Refuse(int lineNumber, const char* reason, const std::string& line);
    // The lines refused so far.
    int Count() const { return count_; }
    // Logs that refused of lines were refused, when any were.
    void LogCount(int refused, int lines) const;

    // The sentence that tells the user that refused of lines were refused.
    static std::string Message(int refused, int lines);

  private:
    std::string source_;
    int count_ = 0;
};
