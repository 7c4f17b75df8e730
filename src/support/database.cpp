#include "support/database.h"

#include <sys/stat.h>
#include <wx/defs.h>
#include <wx/toplevel.h>  // wxSTAY_ON_TOP

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/datafolder.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "support/usernotifier.h"
#include "weblib/logger.h"
#include "weblib/mutexguard.h"

std::string gDatabasePath;
sqlite3* gDatabase = nullptr;
std::atomic<int32_t> gDatabaseOpenCount{0};

namespace {

const char kFallbackDatabaseName[] = "RallyHall2.sdb";
const char kRecordingsFolder[] = "rcds";
// What a lock wait that ran out reports, as the wait result of the lock messages.
constexpr int kWaitTimeout = 258;

std::once_flag gLockOnce;
RHMutex* gDatabaseMutex = nullptr;
// The thread that holds the lock; lets CloseDB refuse a thread that holds nothing instead of
// releasing a lock it does not own.
std::atomic<std::thread::id> gLockOwner{};
std::atomic<int> gLockTimeoutMs{kDatabaseLockTimeoutMs};
std::atomic<int> gBusyTimeoutMs{kDatabaseBusyTimeoutMs};
// The path is set on the main thread while other threads' brackets read it.
std::mutex gPathMutex;

void MakeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        LogInfo("Unable to create folder %s (errno %d)", path.c_str(), errno);
    }
}

}  // namespace

void InitDatabaseLock() {
    std::call_once(gLockOnce, [] {
        gDatabaseMutex = new (std::nothrow) RHMutex;
        if (gDatabaseMutex == nullptr) LogError("Mutex Creation failed");
    });
}

void SetDatabaseLockTimeoutMs(int timeoutMs) { gLockTimeoutMs = timeoutMs; }

void SetDatabaseBusyTimeoutMs(int timeoutMs) { gBusyTimeoutMs = timeoutMs; }
int GetDatabaseBusyTimeoutMs() { return gBusyTimeoutMs; }

void SetDatabasePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(gPathMutex);
    gDatabasePath = path;
}

std::string GetDataFolder() {
    std::string folder = GetAppDataFolder() + "/";
    MakeFolder(folder + kRecordingsFolder);
    return folder;
}

std::string GetDatabasePath() {
    {
        std::lock_guard<std::mutex> lock(gPathMutex);
        if (!gDatabasePath.empty()) return gDatabasePath;
    }
    return GetDataFolder() + kFallbackDatabaseName;
}

bool OpenDB(const char* file, int line) {
    InitDatabaseLock();
    if (gDatabaseMutex == nullptr ||
        !gDatabaseMutex->try_lock_for(std::chrono::milliseconds(gLockTimeoutMs.load()))) {
        LogCritical("Locking Mutex failed rtc=%d %s %d", gDatabaseMutex ? kWaitTimeout : -1, file,
                    line);
        return false;
    }
    gLockOwner = std::this_thread::get_id();
    if (++gDatabaseOpenCount > 1) return true;

    int rc = SQLITE_OK;
    std::string message;
    gDatabase = SqlConnection::OpenHandle(GetDatabasePath(), &rc, &message);
    if (gDatabase == nullptr) {
        LogError("Sqlite3 error: %d %s", rc, message.c_str());
        gDatabaseOpenCount = 0;
        gLockOwner = std::thread::id();
        gDatabaseMutex->unlock();
        return false;
    }
    SqlStatement("begin", "Unable to read db").Run();
    LogInfo("Opened DB");
    return true;
}

bool CloseDB(const char* file, int line) {
    if (gLockOwner.load() != std::this_thread::get_id()) {
        if (gDatabaseOpenCount <= 0) {
            LogError("DB already closed");
            return true;
        }
        // Another thread's bracket: neither its count nor its lock is ours to release.
        LogCritical("Release mutex failed rtc=%d %s %d", EPERM, file, line);
        return false;
    }
    bool result = true;
    if (--gDatabaseOpenCount == 0) {
        // A reader on another connection holds the file for a moment; the commit must not
        // be given up while the caller believes its writes are stored.
        bool committed = false;
        for (int attempt = 1; attempt <= kCommitAttempts; ++attempt) {
            SqlStatement commit("commit", nullptr);
            if (commit.Run()) {
                committed = true;
                break;
            }
            if ((commit.ErrorCode() & 0xff) == SQLITE_BUSY && attempt < kCommitAttempts) {
                LogWarning("Commit busy, trying again");
                continue;
            }
            commit.LogFailure("ERROR", "Unable to read db");
            break;
        }
        if (!committed) result = false;
        if (!SqlConnection::CloseHandle(gDatabase)) result = false;
        gDatabase = nullptr;
        LogInfo("DB closed");
        gLockOwner = std::thread::id();
    }
    gDatabaseMutex->unlock();
    return result;
}

bool BeginTransaction() {
    SqlStatement begin("BEGIN TRANSACTION", nullptr);
    if (begin.Run()) return true;
    LogError("Sqlite error %d", begin.ErrorCode());
    return false;
}

int64_t GetDatabaseFileTime() {
    std::string path = GetDatabasePath();
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        LogCritical("File %s doesn't exist", path.c_str());
        NotifyUser("Fault: Database not found", "Database not found!", wxOK | wxSTAY_ON_TOP, wxOK);
        return -1;
    }
    return static_cast<int64_t>(info.st_ctime);
}

int UnexpectedRowCallback(void*, int, char**, char**) {
    LogError("What are we doing here!");
    return 0;
}

DbBracket::DbBracket(const char* file, int line)
    : file_(file), line_(line), open_(OpenDB(file, line)) {}

DbBracket::~DbBracket() {
    // A failed commit is logged by CloseDB; readers have nothing more to say about it.
    if (open_) (void)Close();
}

bool DbBracket::Close() {
    if (!open_) return true;
    open_ = false;
    return CloseDB(file_, line_);
}
