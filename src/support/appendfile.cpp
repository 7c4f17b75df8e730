#include "support/appendfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "weblib/logger.h"

AppendFile::AppendFile(std::string path) : path_(std::move(path)) {}

AppendFile::~AppendFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool AppendFile::Append(const std::string& text) {
    std::lock_guard<std::mutex> hold(lock_);
    // A file deleted meanwhile (by the operator, say) is made anew instead of writing on
    // into the deleted one, where the lines would be lost.
    struct stat info;
    if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && info.st_nlink == 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            LogInfo("Unable to open file %d %s", errno, path_.c_str());
            return false;
        }
    }
    size_t written = 0;
    while (written < text.size()) {
        ssize_t count = ::write(fd_, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            LogInfo("Unable to write file %d %s", errno, path_.c_str());
            // A fresh descriptor at the next line, in case the file was taken away.
            ::close(fd_);
            fd_ = -1;
            return false;
        }
        written += static_cast<size_t>(count);
    }
    return true;
}
