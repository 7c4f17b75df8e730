#pragma once

// Where the description comparisons (FieldData, KeyDataObj, TableData) say what they found:
// each line is printed on standard output when verbose, and a line that tells why two
// descriptions differ is also kept in reason, when given, for a caller that reports the
// failure without verbose output. Plain values; one comparison at a time.

#include <cstdio>
#include <string>

class CompareReport {
  public:
    CompareReport(bool verbose, std::string* reason) : verbose_(verbose), reason_(reason) {}

    // A remark that does not make the descriptions differ.
    void note(const std::string& line) const {
        if (verbose_) std::printf("%s", line.c_str());
    }
    // Why they differ.
    void differ(const std::string& line) const {
        note(line);
        if (reason_) *reason_ += line;
    }

  private:
    bool verbose_;
    std::string* reason_;
};
