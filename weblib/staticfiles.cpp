#include "weblib/staticfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <mutex>

#include "platform/datafolder.h"
#include "weblib/contenttypes.h"
#include "weblib/http.h"
#include "weblib/httpserver.h"
#include "weblib/pageframe.h"

namespace {

std::mutex gDocumentRootLock;
std::string gDocumentRoot;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// True when the path holds ".." as a whole segment.
bool HasParentSegment(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        if (path.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

// The root, made the working folder when none was set.
std::string DocumentRootOrWorkingFolder() {
    std::lock_guard<std::mutex> lock(gDocumentRootLock);
    if (gDocumentRoot.empty()) gDocumentRoot = GetWorkingFolder();
    return gDocumentRoot;
}

}  // namespace

void SetDocumentRoot(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gDocumentRootLock);
    gDocumentRoot = folder;
}

std::string GetDocumentRoot() {
    std::lock_guard<std::mutex> lock(gDocumentRootLock);
    return gDocumentRoot;
}

bool SendHttpFile(const std::string& requestPath, HttpServletResponse response, int slot) {
    std::string path = requestPath == "/" ? std::string("/index.html") : requestPath;
    std::string root = DocumentRootOrWorkingFolder();
    if (path.empty() || path[0] != '/' || HasParentSegment(path)) return false;
    std::string fileName = root + path;
    struct stat info;
    if (::stat(fileName.c_str(), &info) != 0) return false;

    // Opening without blocking and checking the opened file keeps a folder, a pipe or a device
    // placed in the root from stalling the server thread.
    int fd = -1;
    if (S_ISREG(info.st_mode)) {
        fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(fd);
            fd = -1;
        }
    }
    response.setHeader("Accept-Ranges", "bytes");
    response.setHeader("Content-Length", std::to_string(fd >= 0 ? info.st_size : 0));
    response.setHeader("Last-Modified", LocalTimeText(info.st_mtime));
    response.setHeader("Date", LocalTimeText(std::time(nullptr)));
    response.setHeader("Content-Type", FindContentType(PathExtension(path)));
    response.setStatus(fd >= 0 ? 200 : 400);
    std::string head = response.getHeaderText();
    // The length announced is what is sent, even when the file grows meanwhile; the file is
    // read as the connection drains, so no client waits on another.
    if (SendHttpBytes(head.data(), slot, head.size()) && fd >= 0) {
        SendHttpFileContent(fd, static_cast<uint64_t>(info.st_size), slot);
    } else if (fd >= 0) {
        ::close(fd);
    }
    CloseHttpClient(slot);
    return true;
}
