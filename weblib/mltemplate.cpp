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
    // Building the result in one pass is the same as rebuilding the text per occurrence and
    // going on after the inserted value: only the original text after each tag is searched.
    std::string result;
    int count = 0;
    size_t position = 0;
    for (;;) {
        size_t found = workingText_.find(tag, position);
        if (found == std::string::npos) break;
        result.append(workingText_, position, found - position);
        result += value;
        position = found + tag.size();
        ++count;
    }
    if (count > 0) {
        result.append(workingText_, position, std::string::npos);
        workingText_.swap(result);
    }
    return count;
}

int MLTemplate::ReplaceSpan(const std::string& startTag, const std::string& endTag,
                            const std::string& value) {
    if (startTag.empty()) return 0;
    std::string result;
    int count = 0;
    size_t position = 0;
    for (;;) {
        size_t start = workingText_.find(startTag, position);
        if (start == std::string::npos) break;
        size_t end = workingText_.find(endTag, start + startTag.size());
        if (end == std::string::npos) break;
        result.append(workingText_, position, start - position);
        result += value;
        position = end + endTag.size();
        ++count;
    }
    if (count > 0) {
        result.append(workingText_, position, std::string::npos);
        workingText_.swap(result);
    }
    return count;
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
