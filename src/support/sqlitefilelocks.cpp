/*
 * Swaps the open, close and fcntl that SQLite's default VFS calls for those of DescriptionLocks,
 * which first receives the VFS's own three functions. The work runs once, on the first call, and
 * its outcome is kept for later callers.
 */
#include "support/sqlitefilelocks.h"

#include <sqlite3.h>

#include <mutex>

#include "platform/descriptionlocks.h"
#include "weblib/logger.h"

namespace {

// SQLite's write-ahead-log index: its lock bytes begin at 120, the writers' lock first.
const char kWalIndexSuffix[] = "-shm";
constexpr off_t kWalWriteLockByte = 120;

bool Install() {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    // The system-call methods exist from version 3 of the VFS structure on, so the version is
    // tested before the pointer is read.
    if (vfs == nullptr || vfs->iVersion < 3 || vfs->xSetSystemCall == nullptr) return false;
    sqlite3_syscall_ptr open = vfs->xGetSystemCall(vfs, "open");
    sqlite3_syscall_ptr close = vfs->xGetSystemCall(vfs, "close");
    sqlite3_syscall_ptr fcntl = vfs->xGetSystemCall(vfs, "fcntl");
    if (open == nullptr || close == nullptr || fcntl == nullptr) return false;
    DescriptionLocks::Replace(reinterpret_cast<DescriptionLocks::OpenFunction>(open),
                              reinterpret_cast<DescriptionLocks::CloseFunction>(close),
                              reinterpret_cast<DescriptionLocks::FcntlFunction>(fcntl));
    DescriptionLocks::KeepReadLock(kWalIndexSuffix, kWalWriteLockByte);
    return vfs->xSetSystemCall(vfs, "open",
                               reinterpret_cast<sqlite3_syscall_ptr>(&DescriptionLocks::Open)) ==
               SQLITE_OK &&
           vfs->xSetSystemCall(vfs, "close",
                               reinterpret_cast<sqlite3_syscall_ptr>(&DescriptionLocks::Close)) ==
               SQLITE_OK &&
           vfs->xSetSystemCall(vfs, "fcntl",
                               reinterpret_cast<sqlite3_syscall_ptr>(&DescriptionLocks::Fcntl)) ==
               SQLITE_OK;
}

}  // namespace

bool UseDescriptionLocksForSqlite() {
    static std::once_flag once;
    static bool installed = false;
    // A caller on another thread waits here until the first has finished, so installed is settled
    // when it is read below.
    std::call_once(once, [] {
        installed = Install();
        if (!installed) LogError("SQLite's file locks could not be made safe from other closes");
    });
    return installed;
}
