#pragma once

// A full disk under SQLite, without a file system of its own: while a SqliteFullDisk lives,
// every write that SQLite's unix layer makes to the files of one database (the file itself and
// its "-wal" and "-journal") fails as a write to a full device does (ENOSPC), so that SQLite
// reports "database or disk is full" where it writes: at the commit. Reads, other files and
// other programs are untouched. One at a time in a process; SQLite's writes may come from any
// thread. Header only.
//
// The first one hands SQLite's write calls to this class for the rest of the process (they
// write as before while no SqliteFullDisk lives), so that no call is swapped under a thread
// that writes.

#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <mutex>
#include <string>

namespace testenv {

class SqliteFullDisk {
  public:
    explicit SqliteFullDisk(const std::string& databasePath) {
        static const bool installed = Install();
        (void)installed;
        char resolved[PATH_MAX];
        std::lock_guard<std::mutex> lock(Shared().lock);
        Shared().prefix =
            ::realpath(databasePath.c_str(), resolved) != nullptr ? resolved : databasePath;
        Shared().full = true;
        Shared().refused = 0;
    }
    ~SqliteFullDisk() {
        std::lock_guard<std::mutex> lock(Shared().lock);
        Shared().full = false;
    }
    SqliteFullDisk(const SqliteFullDisk&) = delete;
    SqliteFullDisk& operator=(const SqliteFullDisk&) = delete;

    // The writes refused so far.
    int Refused() {
        std::lock_guard<std::mutex> lock(Shared().lock);
        return Shared().refused;
    }

  private:
    using WriteCall = ssize_t (*)(int, const void*, size_t);
    using PwriteCall = ssize_t (*)(int, const void*, size_t, off_t);

    struct State {
        std::mutex lock;
        bool full = false;
        std::string prefix;
        int refused = 0;
        // SQLite's own calls, set once before any of them is replaced.
        WriteCall write = nullptr;
        PwriteCall pwrite = nullptr;
        PwriteCall pwrite64 = nullptr;
    };
    static State& Shared() {
        static State state;
        return state;
    }

    static bool Install() {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        State& s = Shared();
        s.write = reinterpret_cast<WriteCall>(vfs->xGetSystemCall(vfs, "write"));
        s.pwrite = reinterpret_cast<PwriteCall>(vfs->xGetSystemCall(vfs, "pwrite"));
        s.pwrite64 = reinterpret_cast<PwriteCall>(vfs->xGetSystemCall(vfs, "pwrite64"));
        if (s.write != nullptr) {
            vfs->xSetSystemCall(vfs, "write", reinterpret_cast<sqlite3_syscall_ptr>(&FullWrite));
        }
        if (s.pwrite != nullptr) {
            vfs->xSetSystemCall(vfs, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&FullPwrite));
        }
        if (s.pwrite64 != nullptr) {
            vfs->xSetSystemCall(vfs, "pwrite64",
                                reinterpret_cast<sqlite3_syscall_ptr>(&FullPwrite64));
        }
        return true;
    }

    // Whether fd is one of the database's files (not its "-shm" index, which SQLite maps) while
    // the disk is full; errno is then ENOSPC.
    static bool IsFull(int fd) {
        char path[PATH_MAX];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
        if (length <= 0) return false;
        const std::string file(path, static_cast<size_t>(length));
        State& s = Shared();
        std::lock_guard<std::mutex> lock(s.lock);
        if (!s.full || file.compare(0, s.prefix.size(), s.prefix) != 0) return false;
        const std::string rest = file.substr(s.prefix.size());
        if (!rest.empty() && rest != "-wal" && rest != "-journal") return false;
        ++s.refused;
        errno = ENOSPC;
        return true;
    }
    static ssize_t FullWrite(int fd, const void* data, size_t size) {
        return IsFull(fd) ? -1 : Shared().write(fd, data, size);
    }
    static ssize_t FullPwrite(int fd, const void* data, size_t size, off_t at) {
        return IsFull(fd) ? -1 : Shared().pwrite(fd, data, size, at);
    }
    static ssize_t FullPwrite64(int fd, const void* data, size_t size, off_t at) {
        return IsFull(fd) ? -1 : Shared().pwrite64(fd, data, size, at);
    }
};

}  // namespace testenv
