#pragma once

// A text file that lines are appended to for the life of the process (the score events' event
// log): opened once, at the first line, and kept open; each line goes out with one write, so
// that lines of one process never interleave and a crash loses no line that was written.
//
// A file deleted while open is created again at the next line. A file that cannot be opened
// is logged ("Unable to open file %d %s") and tried again at
// the next line. Any thread; the object's lock orders the writes.

#include <mutex>
#include <string>

class AppendFile {
  public:
    explicit AppendFile(std::string path);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Appends text; false when the file could not be opened or written (logged).
    bool Append(const std::string& text);
    const std::string& Path() const { return path_; }

  private:
    const std::string path_;
    std::mutex lock_;
    int fd_ = -1;
};
