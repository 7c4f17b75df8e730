/*
 * Stands in for a library's open, close and fcntl and turns its classic record locks into open
 * file description locks. Classic locks belong to the process and vanish when it closes any
 * descriptor of the file; here each file, found by device and inode, has one private duplicate
 * descriptor that carries the locks. Open counts the library's descriptors and tries to lock the
 * kept byte, Fcntl sends lock commands through LockCall, and the last Close drops the locks.
 * gMutex guards the file table, the rules and the fallback flag.
 */
#include "platform/descriptionlocks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace DescriptionLocks {
namespace {

int LibcOpen(const char* path, int flags, int mode) { return ::open(path, flags, mode); }
int LibcClose(int fd) { return ::close(fd); }

// Paths and descriptors that lead to the same file give equal keys and so share one FileState.
struct FileKey {
    dev_t device;
    ino_t inode;
    bool operator<(const FileKey& other) const {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

struct FileState {
    int opened = 0;         // the library's descriptors of the file
    int lockFd = -1;        // the private duplicate whose description holds the locks
    off_t keptByte = -1;    // the byte kept read-locked, or -1
    bool keptHeld = false;  // whether that read lock (or the library's write lock) is held
};

std::mutex gMutex;
std::map<FileKey, FileState> gFiles;
std::vector<std::pair<std::string, off_t>> gKeepRules;
OpenFunction gOpen = &LibcOpen;
CloseFunction gClose = &LibcClose;
FcntlFunction gFcntl = &::fcntl;
// A kernel without description locks gets the library's own classic locks.
bool gClassicOnly = false;

bool KeyOf(int fd, FileKey& key) {
    struct stat info;
    if (::fstat(fd, &info) != 0) return false;
    key = {info.st_dev, info.st_ino};
    return true;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Whether the request's range takes in byte.
bool Covers(const struct flock& request, off_t byte) {
    if (request.l_whence != SEEK_SET || request.l_len < 0) return false;
    // A length of 0 reaches to the end of the file. Without a kept byte, byte is -1, which no
    // start of 0 or more covers.
    return request.l_start <= byte &&
           (request.l_len == 0 || byte < request.l_start + request.l_len);
}

// The file's lock description, made from fd when it has none; -1 when it cannot be had.
int LockDescription(FileState& file, int fd) {
    // A duplicate shares fd's open file description, so locks set through it survive the closing
    // of fd.
    if (file.lockFd < 0) file.lockFd = gFcntl(fd, F_DUPFD_CLOEXEC, 0);
    return file.lockFd;
}

int SetOnDescription(int lockFd, int command, short type, off_t start, off_t length) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return gFcntl(lockFd, command, &lock);
}

void TryToKeep(FileState& file) {
    if (file.keptByte < 0 || file.keptHeld || file.lockFd < 0) return;
    // This does not wait: when another program's write lock is in the way, keptHeld stays false
    // and a later Open or lock call tries again.
    file.keptHeld = SetOnDescription(file.lockFd, F_OFD_SETLK, F_RDLCK, file.keptByte, 1) == 0;
}

// Releases the request's range but the kept byte, which becomes a read lock first, so that
// no other program can slip in between.
int UnlockAroundKeptByte(const FileState& file, const struct flock& request) {
    // With byte 120 and a request for 50 bytes from 100, byte 120 becomes a read lock, then 100 to
    // 119 (20 bytes) and 121 to 149 (29 bytes) are released.
    const off_t byte = file.keptByte;
    if (SetOnDescription(file.lockFd, F_OFD_SETLK, F_RDLCK, byte, 1) != 0) return -1;
    if (request.l_start < byte && SetOnDescription(file.lockFd, F_OFD_SETLK, F_UNLCK,
                                                   request.l_start, byte - request.l_start) != 0) {
        return -1;
    }
    const off_t after = byte + 1;
    if (request.l_len == 0) return SetOnDescription(file.lockFd, F_OFD_SETLK, F_UNLCK, after, 0);
    const off_t end = request.l_start + request.l_len;
    if (end > after) return SetOnDescription(file.lockFd, F_OFD_SETLK, F_UNLCK, after, end - after);
    return 0;
}

int DescriptionCommand(int command) {
    if (command == F_GETLK) return F_OFD_GETLK;
    if (command == F_SETLKW) return F_OFD_SETLKW;
    return F_OFD_SETLK;
}

int LockCall(int fd, int command, struct flock* caller) {
    FileKey key;
    if (caller == nullptr || !KeyOf(fd, key)) return gFcntl(fd, command, caller);
    std::lock_guard<std::mutex> lock(gMutex);
    if (gClassicOnly) return gFcntl(fd, command, caller);
    FileState& file = gFiles[key];
    const int lockFd = LockDescription(file, fd);
    if (lockFd < 0) return gFcntl(fd, command, caller);
    // Working on a copy leaves the caller's request unchanged for the classic fallback below.
    struct flock request = *caller;
    request.l_pid = 0;  // required of description locks
    int result = 0;
    if (command != F_GETLK && file.keptHeld && request.l_type == F_UNLCK &&
        Covers(request, file.keptByte)) {
        result = UnlockAroundKeptByte(file, request);
    } else {
        result = gFcntl(lockFd, DescriptionCommand(command), &request);
    }
    // When the kept lock is held, description locks are known to work, so EINVAL is then the
    // request's own error and is returned.
    if (result != 0 && errno == EINVAL && !file.keptHeld) {
        // No description locks on this system: the library's locks stay classic.
        gClassicOnly = true;
        return gFcntl(fd, command, caller);
    }
    if (command == F_GETLK) {
        if (result == 0) *caller = request;
        return result;
    }
    // TryToKeep may fail and set errno, but the caller must see the outcome of its own request.
    const int savedErrno = errno;
    // The write lock holds the kept byte too; noting that makes the later unlock turn it into a
    // read lock instead of freeing it.
    if (result == 0 && request.l_type == F_WRLCK && Covers(request, file.keptByte)) {
        file.keptHeld = true;
    }
    TryToKeep(file);
    errno = savedErrno;
    return result;
}

}  // namespace

// Sets the functions that Open, Close and Fcntl end in. KeyOf still asks the system's fstat, so
// files are tracked only when the descriptors are real ones.
void Replace(OpenFunction open, CloseFunction close, FcntlFunction fcntl) {
    std::lock_guard<std::mutex> lock(gMutex);
    gOpen = open;
    gClose = close;
    gFcntl = fcntl;
}

int Open(const char* path, int flags, int mode) {
    const int fd = gOpen(path, flags, mode);
    FileKey key;
    if (fd < 0 || !KeyOf(fd, key)) return fd;
    const int savedErrno = errno;
    std::lock_guard<std::mutex> lock(gMutex);
    FileState& file = gFiles[key];
    ++file.opened;
    if (file.keptByte < 0 && path != nullptr) {
        // The loop runs through all rules: when several suffixes match, the one added last
        // decides.
        for (const auto& [suffix, byte] : gKeepRules) {
            if (EndsWith(path, suffix)) file.keptByte = byte;
        }
    }
    if (file.keptByte >= 0 && !gClassicOnly && LockDescription(file, fd) >= 0) TryToKeep(file);
    errno = savedErrno;
    return fd;
}

int Close(int fd) {
    FileKey key;
    // The key is taken before gClose, since fstat needs the descriptor still open.
    if (KeyOf(fd, key)) {
        std::lock_guard<std::mutex> lock(gMutex);
        auto found = gFiles.find(key);
        if (found != gFiles.end() && --found->second.opened <= 0) {
            // The library lets go of the file: its locks go with it, as its own close would
            // have dropped them.
            if (found->second.lockFd >= 0) gClose(found->second.lockFd);
            gFiles.erase(found);
        }
    }
    return gClose(fd);
}

// The third argument must be read with the type the caller passed, and command alone tells which.
// A further command that takes an int belongs in the int group, because the default reads a
// pointer.
int Fcntl(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    int result = 0;
    switch (command) {
        case F_SETLK:
        case F_SETLKW:
        case F_GETLK:
            result = LockCall(fd, command, va_arg(arguments, struct flock*));
            break;
        case F_GETFD:
        case F_GETFL:
        case F_GETOWN:
        case F_GETSIG:
        case F_GETLEASE:
        case F_GETPIPE_SZ:
        case F_GET_SEALS:
            result = gFcntl(fd, command);
            break;
        case F_DUPFD:
        case F_DUPFD_CLOEXEC:
        case F_SETFD:
        case F_SETFL:
        case F_SETOWN:
        case F_SETSIG:
        case F_SETLEASE:
        case F_NOTIFY:
        case F_SETPIPE_SZ:
        case F_ADD_SEALS:
            result = gFcntl(fd, command, va_arg(arguments, int));
            break;
        default:
            result = gFcntl(fd, command, va_arg(arguments, void*));
            break;
    }
    va_end(arguments);
    return result;
}

// A rule is looked up only in Open, so it must be added before the file is opened.
void KeepReadLock(const std::string& suffix, off_t byte) {
    std::lock_guard<std::mutex> lock(gMutex);
    gKeepRules.emplace_back(suffix, byte);
}

// Also true while the library's write lock covers the kept byte, since that sets keptHeld too.
bool HoldsKeptReadLock(int fd) {
    FileKey key;
    if (!KeyOf(fd, key)) return false;
    std::lock_guard<std::mutex> lock(gMutex);
    auto found = gFiles.find(key);
    return found != gFiles.end() && found->second.keptHeld;
}

bool HasOpen(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return false;
    std::lock_guard<std::mutex> lock(gMutex);
    // The lookup goes by device and inode, so a hard link or another path to an open file counts
    // as that file.
    auto found = gFiles.find({info.st_dev, info.st_ino});
    return found != gFiles.end() && found->second.opened > 0;
}

}  // namespace DescriptionLocks
