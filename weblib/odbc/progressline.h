#pragma once

// One console line that the table tools rewrite in place: each new text is written after
// one backspace per character of the previous one. Written to standard output and flushed.

#include <string>

class ProgressLine {
  public:
    // Erases the last text and writes this one (without a line end).
    void show(const std::string& text);
    // Erases the last text.
    void erase();

  private:
    std::string last_;
};
