#include "weblib/mltemplate.h"

#include <sys/stat.h>

#include <cstdio>

#include "weblib/logger.h"

namespace {

constexpr int64_t kStatFailureShift = 300;

// The modification time of path, or false when it cannot be read.
bool ModificationTime(const std::string& path, int64_t* time) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return false;
    *time = static_cast<int64_t>(info.st_mtime);
    return true;
}

// A stretch [start, end) of the text; start is npos when there is none.
struct Match {
    size_t start;
    size_t end;
};

// Replaces every match that find gives by value and returns the count. find(position) gives
// the next match at or after position in the original text. Building the result in one pass
// is the same as rebuilding the text per match and going on after the inserted value: only
// the original text after each match is searched, so a value holding the tag is never
// replaced again.
template <typename Finder>
int ReplaceMatches(std::string* text, const std::string& value, Finder find) {
    std::string result;
    int count = 0;
    size_t position = 0;
    for (Match match = find(position); match.start != std::string::npos; match = find(position)) {
        result.append(*text, position, match.start - position);
        result += value;
        position = match.end;
        ++count;
    }
    if (count > 0) {
        result.append(*text, position, std::string::npos);
        text->swap(result);
    }
    return count;
}

}  // namespace

MLTemplate::MLTemplate(const std::string& fileName) : fileName_(fileName) { Load(fileName); }

MLTemplate::~MLTemplate() = default;

int MLTemplate::Load(const std::string& path) {
    rawText_.clear();
    // A folder opens fine for reading on Linux but reads nothing useful; it is no template.
    struct stat info;
    FILE* file = nullptr;
    if (::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        file = std::fopen(path.c_str(), "rb");
    }
    if (file == nullptr) {
        LogError("Error opening file %s", path.c_str());
        return -1;
    }
    char buffer[65536];
    size_t count;
    bool pendingCr = false;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        for (size_t i = 0; i < count; ++i) {
            char c = buffer[i];
            if (pendingCr && c != '\n') rawText_ += '\r';
            pendingCr = (c == '\r');
            if (!pendingCr) rawText_ += c;
        }
    }
    if (pendingCr) rawText_ += '\r';
    std::fclose(file);
    if (!ModificationTime(path, &fileTime_)) fileTime_ = 0;
    workingText_ = rawText_;
    return 0;
}

int MLTemplate::Replace(const std::string& tag, const std::string& value) {
    if (tag.empty()) return 0;
    return ReplaceMatches(&workingText_, value, [this, &tag](size_t position) {
        size_t start = workingText_.find(tag, position);
        return Match{start, start + tag.size()};
    });
}

int MLTemplate::ReplaceSpan(const std::string& startTag, const std::string& endTag,
                            const std::string& value) {
    if (startTag.empty()) return 0;
    return ReplaceMatches(&workingText_, value, [&](size_t position) {
        size_t start = workingText_.find(startTag, position);
        if (start == std::string::npos) return Match{start, start};
        size_t end = workingText_.find(endTag, start + startTag.size());
        if (end == std::string::npos) return Match{end, end};
        return Match{start, end + endTag.size()};
    });
}

std::string MLTemplate::GetText() const { return workingText_; }

void MLTemplate::ReloadIfChanged() {
    int64_t time = 0;
    if (!ModificationTime(fileName_, &time)) {
        LogError("Unable to stat %s", fileName_.c_str());
        time = fileTime_ - kStatFailureShift;
    }
    if (time != fileTime_) Load(fileName_);
}

void MLTemplate::Reset() {
    ReloadIfChanged();
    workingText_ = rawText_;
}

void MLTemplate::SetError(const std::string& message) {
    Replace("<!ERRORTAG>", "<H1>" + message + "</H1>");
}
