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
#include "weblib/staticfilecache.h"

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

StaticFileCache& Cache() {
    static StaticFileCache* cache = new StaticFileCache;  // lives until exit
    return *cache;
}

// The header block of a file's reply: status 200 for a file that was opened, 400 for one that
// exists but cannot be served.
std::string HeaderBlock(const char* contentType, const struct stat& info, uint64_t length,
                        bool opened, bool keepAlive, time_t now) {
    std::string none;
    HttpServletResponse response(&none);
    response.setKeepAlive(keepAlive);
    response.setHeader("Accept-Ranges", "bytes");
    response.setHeader("Content-Length", std::to_string(length));
    response.setHeader("Last-Modified", LocalTimeText(info.st_mtime));
    response.setHeader("Date", LocalTimeText(now));
    response.setHeader("Content-Type", contentType);
    response.setStatus(opened ? 200 : 400);
    return response.getHeaderText();
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path with every "%XX" turned into its byte. False for a "%" without two hex digits, and
// for a decoded NUL or "/": a NUL would end the file name early, and a "/" that the browser
// sent encoded is part of a name, which no file of the root has.
bool PercentDecodePath(const std::string& path, std::string* decoded) {
    decoded->clear();
    decoded->reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            *decoded += path[i];
            continue;
        }
        if (i + 2 >= path.size()) return false;
        const int high = HexValue(path[i + 1]);
        const int low = HexValue(path[i + 2]);
        if (high < 0 || low < 0) return false;
        const char byte = static_cast<char>(high * 16 + low);
        if (byte == '\0' || byte == '/') return false;
        *decoded += byte;
        i += 2;
    }
    return true;
}

// The root, made the working folder when none was set.
std::string DocumentRootOrWorkingFolder() {
    std::lock_guard<std::mutex> lock(gDocumentRootLock);
    if (gDocumentRoot.empty()) gDocumentRoot = GetWorkingFolder();
    return gDocumentRoot;
}

}  // namespace

StaticFileCacheFigures GetStaticFileCacheFigures() {
    return {Cache().EntryCount(), Cache().ByteCount()};
}

void SetDocumentRoot(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gDocumentRootLock);
    gDocumentRoot = folder;
}

std::string GetDocumentRoot() {
    std::lock_guard<std::mutex> lock(gDocumentRootLock);
    return gDocumentRoot;
}

bool SendHttpFile(const std::string& requestPath, bool keepAlive, HttpFileReply* reply) {
    std::string path;
    if (!PercentDecodePath(requestPath == "/" ? std::string("/index.html") : requestPath, &path)) {
        return false;
    }
    std::string root = DocumentRootOrWorkingFolder();
    // Checked after decoding, so that an encoded ".." ("%2e%2e") is no way out of the root.
    if (path.empty() || path[0] != '/' || HasParentSegment(path)) return false;
    std::string fileName = root + path;
    // The reply depends on the file and, through its content type, on the path as asked: the
    // cache keeps it by both, so that the many spellings of one path share one entry.
    const char* contentType = FindContentType(PathExtension(path));
    const time_t now = std::time(nullptr);
    struct stat info = {};
    // A small file served before costs one look at its status while it stays as it was.
    if (::stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<uint64_t>(info.st_size) <= kHttpFileInlineBytes) {
        reply->bytes.clear();
        reply->fd = -1;
        reply->fileLength = 0;
        reply->shared = Cache().FindReply(info, contentType, keepAlive, now);
        if (reply->shared) return true;
        std::string content;
        if (Cache().FindContent(info, contentType, &content)) {
            reply->shared = std::make_shared<const std::string>(
                HeaderBlock(contentType, info, content.size(), true, keepAlive, now) + content);
            Cache().KeepReply(info, contentType, keepAlive, now, reply->shared);
            return true;
        }
    }
    // Opening without blocking and checking the opened file keeps a folder, a pipe or a device
    // placed in the root from stalling the server thread. A file that exists but cannot be
    // opened is answered; one that does not exist is not served.
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && ::stat(fileName.c_str(), &info) != 0) return false;
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    const bool opened = fd >= 0;
    uint64_t length = opened ? static_cast<uint64_t>(info.st_size) : 0;
    // A small file is read now, so that it leaves with its header block in one write; the
    // length announced is what was read.
    std::string content;
    bool whole = false;
    if (fd >= 0 && length <= kHttpFileInlineBytes) {
        content.resize(static_cast<size_t>(length));
        size_t got = 0;
        while (got < content.size()) {
            ssize_t count = ::read(fd, &content[got], content.size() - got);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) break;
            got += static_cast<size_t>(count);
        }
        whole = got == content.size();
        content.resize(got);
        length = got;
        ::close(fd);
        fd = -1;
    }
    reply->bytes = HeaderBlock(contentType, info, length, opened, keepAlive, now);
    reply->shared.reset();
    if (fd < 0 && !content.empty()) {
        reply->shared = std::make_shared<const std::string>(reply->bytes + content);
        reply->bytes.clear();
    }
    if (opened && fd < 0 && whole) {
        Cache().KeepContent(info, contentType, now, content);
        if (reply->shared) Cache().KeepReply(info, contentType, keepAlive, now, reply->shared);
    }
    // The length announced is what is sent, even when the file grows meanwhile.
    reply->fd = fd;
    reply->fileLength = fd >= 0 ? length : 0;
    return true;
}
