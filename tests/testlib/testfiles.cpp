/*
 * Reads and writes whole files in binary mode, so that sizes and offsets are exact byte counts.
 * The log helpers build on this: a mark is the log's length at one moment, and LogSince reads the
 * log again and cuts off that many bytes.
 */
#include "testlib/testfiles.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "testlib/testenvironment.h"

namespace testenv {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    return static_cast<bool>(out);
}

bool FileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

std::string LogText() { return ReadFile(LogFilePath()); }

size_t LogMark() { return LogText().size(); }

std::string LogSince(size_t mark) {
    std::string text = LogText();
    // A log that has not grown past the mark, or is now shorter, gives "".
    return mark < text.size() ? text.substr(mark) : std::string();
}

int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    // Moving on by one character counts overlaps: "aa" occurs twice in "aaa". An empty part
    // matches at each position and at the end, so "abc" gives 4.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace testenv
