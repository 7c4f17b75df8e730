#include "support/database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/defs.h>
#include <wx/toplevel.h>  // wxSTAY_ON_TOP

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/datafolder.h"
#include "platform/descriptionlocks.h"
#include "platform/renamenoreplace.h"
#include "support/backupgenerations.h"
#include "support/gamerevisions.h"
#include "support/sqlconnection.h"
#include "support/sqlitefilelocks.h"
#include "support/sqlstatement.h"
#include "support/usernotifier.h"
#include "weblib/logger.h"
#include "weblib/misc.h"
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
// Threads waiting for the lock, and how often it has been taken: what LetDatabaseWaitersIn
// watches.
std::atomic<int> gLockWaiters{0};
std::atomic<uint64_t> gLockTakes{0};
std::atomic<int> gBusyTimeoutMs{kDatabaseBusyTimeoutMs};
// The path is set on the main thread while other threads' brackets read it.
std::mutex gPathMutex;
// Whether the outermost CloseDB leaves gDatabase open for the next bracket.
std::atomic<bool> gKeepConnection{false};
// The file gDatabase is open on; used only by the lock holder.
std::string gOpenPath;
// Whether gDatabase was set up as the kept connection, the device and inode of the file it
// opened (when known), and whether that file was found gone from gOpenPath; used only by the
// lock holder.
bool gOpenKept = false;
bool gOpenIdentified = false;
dev_t gOpenDevice = 0;
ino_t gOpenInode = 0;
bool gOpenDisplaced = false;
// Whether the database is displaced, and what became of the displaced file; the flag is read
// by any thread, the record under its mutex.
std::atomic<bool> gDisplaced{false};
std::mutex gDisplacedMutex;
DisplacedDatabase gDisplacedFile;
// Set on a thread that checks the file put at a displaced database's path.
thread_local bool tDisplacedFileCheck = false;
// Whether the lock holder's outermost bracket was opened with a wait, and until when its
// statements may wait for SQLite's file locks; used only by the lock holder.
bool gBracketBounded = false;
std::chrono::steady_clock::time_point gBracketDeadline;
// What a bounded bracket's commit may wait at least, even when its statements used up the
// rest: a reader of another connection lets go of the file within moments.
constexpr int kCommitGraceMs = 200;
// The step in which a bounded bracket's statement waits for the file.
constexpr int kBusyStepMs = 10;
// What to run when the thread's outermost bracket has closed; per thread, since only the lock
// holder adds to it.
thread_local std::vector<std::function<void(bool)>> tCloseListeners;
// Why the thread's last outermost bracket was not committed.
thread_local CommitFailure tCommitFailure;

void MakeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        LogInfo("Unable to create folder %s (errno %d)", path.c_str(), errno);
    }
}

// Pages in the write-ahead log after the last commit on the kept connection.
std::atomic<int> gLogPages{0};

// Counting the log's pages replaces SQLite's own checkpoint at commit time: the checkpoints
// are run by CloseDB at the same size, or earlier by CheckpointDatabaseLog when a caller has
// time for it (after its replies have gone out).
int CountLogPages(void*, sqlite3*, const char*, int pages) {
    gLogPages = pages;
    return SQLITE_OK;
}

// Folds the log into the file as far as no reader holds it back; the lock holder, outside a
// transaction.
void CheckpointKeptConnection() {
    SqlStatement checkpoint(gDatabase, "pragma wal_checkpoint(PASSIVE)", "Unable to checkpoint db");
    checkpoint.Next();
    gLogPages = 0;
}

// A kept connection logs its journal and sync settings once, when it opens. A file system
// without shared memory refuses the write-ahead log; the connection then keeps the rollback
// journal, which is slower but as safe.
void SetUpKeptConnection(sqlite3* db) {
    SqlStatement wal(db, "pragma journal_mode=WAL", "Unable to switch db to WAL");
    std::string mode = wal.Next() ? wal.GetText("journal_mode") : std::string();
    if (mode != "wal") LogWarning("Database journal stays %s", mode.c_str());
    SqlStatement(db, "pragma synchronous=FULL", "Unable to set db sync").Run();
    sqlite3_wal_hook(db, CountLogPages, nullptr);
}

// The lock holder's record of the file gDatabase had, once it is closed.
void ForgetOpenFile() {
    gOpenPath.clear();
    gOpenKept = false;
    gOpenIdentified = false;
    gOpenDisplaced = false;
}

// Notes the device and inode of the file a new connection opened at path. False when SQLite
// finds that file already gone from the path (moved away while it was opened).
bool IdentifyOpenFile(const std::string& path) {
    gOpenIdentified = false;
    struct stat info;
    int moved = 0;
    if (::stat(path.c_str(), &info) != 0) return false;
    if (sqlite3_file_control(gDatabase, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
        moved != 0) {
        return false;
    }
    gOpenDevice = info.st_dev;
    gOpenInode = info.st_ino;
    gOpenIdentified = true;
    return true;
}

// Whether the connection's file is still the file at its path. A path that cannot be looked
// at for another reason than its absence (a folder without search permission) tells nothing:
// the file counts as there. The lock holder.
bool OpenFileAtPath() {
    if (!gOpenIdentified) return true;
    struct stat info;
    if (::stat(gOpenPath.c_str(), &info) != 0) return errno != ENOENT && errno != ENOTDIR;
    return info.st_dev == gOpenDevice && info.st_ino == gOpenInode;
}

// The kept connection's file is gone from its path: nothing more goes through the connection,
// and its write-ahead log and index leave the path at once, so that no file put there opens
// with them (SQLite would read them as its own). The lock holder.
void NoteDisplaced() {
    gOpenDisplaced = true;
    struct stat info;
    const bool deleted = ::stat(gOpenPath.c_str(), &info) != 0;
    {
        std::lock_guard<std::mutex> hold(gDisplacedMutex);
        gDisplacedFile = DisplacedDatabase();
        gDisplacedFile.path = gOpenPath;
        gDisplacedFile.deleted = deleted;
    }
    gDisplaced = true;
    LogError(
        "Database %s was %s while in use: nothing more is read or written until a "
        "tournament file is opened",
        gOpenPath.c_str(), deleted ? "deleted" : "replaced by another file");
    for (const char* suffix : {"-wal", "-shm"}) {
        // In this process only the kept connection has the tournament file's log and index
        // open: a log or index there that it holds is its own, one it does not is the new
        // file's.
        const std::string own = gOpenPath + suffix;
        if (DescriptionLocks::HasOpen(own) && ::unlink(own.c_str()) == 0) {
            LogInfo("Removed %s of the file that was at %s", own.c_str(), gOpenPath.c_str());
        }
    }
}

// Writes what the displaced connection holds into the newest backup generation of its path;
// the lock holder, outside a transaction. The file that holds it, "" when it could not be
// written (logged).
std::string KeepDisplacedContent() {
    const std::string path = gOpenPath;
    std::vector<char> name(path.begin(), path.end());
    const std::string pattern = ".keeping-XXXXXX";
    name.insert(name.end(), pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        LogError("What the connection held of %s is not kept: no file beside it (errno %d)",
                 path.c_str(), errno);
        return "";
    }
    ::close(fd);
    const std::string copy = name.data();
    bool written = false;
    {
        SqlStatement vacuum(gDatabase, "vacuum into ?", "Unable to keep the database held");
        vacuum.Bind(1, copy);
        written = vacuum.Run();
    }
    if (written) {
        const int synced = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
        written = synced >= 0 && ::fsync(synced) == 0;
        if (synced >= 0) ::close(synced);
    }
    if (!written) {
        ::unlink(copy.c_str());
        LogError("What the connection held of %s could not be written", path.c_str());
        return "";
    }
    std::string kept = copy;
    const std::string newest = BackupGeneration(path, 0);
    if (FreeNewestBackup(path) && RenameNoReplace(copy, newest) == 0) {
        kept = newest;
    } else {
        LogError("Database %s: no backup generation free", path.c_str());
    }
    const size_t slash = path.rfind('/');
    SyncFolder(slash == std::string::npos ? "." : path.substr(0, slash));
    LogWarning("What the connection held of %s is kept as %s", path.c_str(), kept.c_str());
    return kept;
}

// Closes a connection whose file is gone from its path, what it holds kept first. No
// checkpoint: the log is folded into nothing anyone finds, and SQLite's own close must not
// touch the files at the path (it does not for a file it finds moved; the setting makes sure).
bool CloseDisplacedConnection() {
    const std::string kept = KeepDisplacedContent();
    {
        std::lock_guard<std::mutex> hold(gDisplacedMutex);
        if (gDisplacedFile.path == gOpenPath) {
            gDisplacedFile.keptAs = kept;
            gDisplacedFile.closed = true;
        }
    }
    sqlite3_db_config(gDatabase, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    SqlStatement::ForgetSharedStatements();
    const bool closed = SqlConnection::CloseHandle(gDatabase);
    gDatabase = nullptr;
    ForgetOpenFile();
    GameRevisions::NoteListChanged();
    LogInfo("DB closed");
    return closed && !kept.empty();
}

// Folds the write-ahead log into the file and closes the connection; the lock holder, with
// no bracket open. False when the checkpoint or the close failed (logged). A connection whose
// file is gone from the path is closed without a checkpoint, what it holds kept first.
bool CloseOpenConnection() {
    if (gDatabase == nullptr) return true;
    if (gOpenKept && !gOpenDisplaced && !OpenFileAtPath()) NoteDisplaced();
    if (gOpenDisplaced) return CloseDisplacedConnection();
    bool result = true;
    {
        SqlStatement checkpoint(gDatabase, "pragma wal_checkpoint(TRUNCATE)",
                                "Unable to checkpoint db");
        if (checkpoint.Next() && checkpoint.GetInt("busy") != 0) {
            LogWarning("Database checkpoint of %s left pages behind", gOpenPath.c_str());
            result = false;
        }
        if (checkpoint.Failed()) result = false;
    }
    SqlStatement::ForgetSharedStatements();
    if (!SqlConnection::CloseHandle(gDatabase)) result = false;
    gDatabase = nullptr;
    ForgetOpenFile();
    // What other connections changed meanwhile, the next one cannot tell apart.
    GameRevisions::NoteListChanged();
    LogInfo("DB closed");
    return result;
}

// Waits for the lock, waitMs at most; false (logged) when it cannot be had. A bounded wait
// (the window thread's) gives up on purpose and keeps its work for later: only a warning.
bool TakeDatabaseLock(const char* file, int line, int waitMs, bool bounded) {
    InitDatabaseLock();
    ++gLockWaiters;
    const bool taken = gDatabaseMutex != nullptr &&
                       gDatabaseMutex->try_lock_for(std::chrono::milliseconds(waitMs));
    if (taken) ++gLockTakes;
    --gLockWaiters;
    if (!taken) {
        if (bounded && gDatabaseMutex != nullptr) {
            LogWarning("Database lock not had within %d ms %s %d", waitMs, file, line);
        } else {
            LogCritical("Locking Mutex failed rtc=%d %s %d", gDatabaseMutex ? kWaitTimeout : -1,
                        file, line);
        }
        return false;
    }
    return true;
}

// Waits for the lock as OpenDB does.
bool TakeDatabaseLock(const char* file, int line) {
    return TakeDatabaseLock(file, line, gLockTimeoutMs.load(), false);
}

// Takes the lock for work between brackets; false (logged like OpenDB) when it cannot be had
// or the calling thread is inside a bracket of its own (the lock is then not held).
bool LockBetweenBrackets(const char* file, int line) {
    if (!TakeDatabaseLock(file, line)) return false;
    if (gDatabaseOpenCount > 0) {
        LogError("Database file work inside a bracket %s %d", file, line);
        gDatabaseMutex->unlock();
        return false;
    }
    return true;
}

}  // namespace

void KeepDatabaseConnection(bool keep) {
    gKeepConnection = keep;
    if (keep || !LockBetweenBrackets(__FILE__, __LINE__)) return;
    CloseOpenConnection();
    gDatabaseMutex->unlock();
}

bool IsDatabaseConnectionKept() { return gKeepConnection.load(); }

bool IsKeptDatabaseFile(const std::string& path) {
    if (!gKeepConnection.load() || path.empty()) return false;
    if (tDisplacedFileCheck && gDisplaced.load()) return false;
    const std::string kept = GetDatabasePath();
    if (path == kept) return true;
    struct stat one, other;
    return ::stat(path.c_str(), &one) == 0 && ::stat(kept.c_str(), &other) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

bool IsDatabaseFileDisplaced() { return gDisplaced.load(); }

DisplacedDatabase GetDisplacedDatabase() {
    std::lock_guard<std::mutex> hold(gDisplacedMutex);
    return gDisplaced.load() ? gDisplacedFile : DisplacedDatabase();
}

bool CheckDatabaseFileAtPath() {
    InitDatabaseLock();
    // A thread inside a bracket (this one or another) looks for itself at its next commit.
    if (gDatabaseMutex != nullptr && gDatabaseMutex->try_lock()) {
        if (gDatabaseOpenCount == 0 && gDatabase != nullptr && gOpenKept && !gOpenDisplaced &&
            !OpenFileAtPath()) {
            NoteDisplaced();
        }
        gDatabaseMutex->unlock();
    }
    return gDisplaced.load();
}

DisplacedDatabase KeepDisplacedDatabase() {
    if (LockBetweenBrackets(__FILE__, __LINE__)) {
        if (gDatabase != nullptr && gOpenDisplaced) CloseOpenConnection();
        gDatabaseMutex->unlock();
    }
    return GetDisplacedDatabase();
}

DisplacedFileCheck::DisplacedFileCheck() : previous_(tDisplacedFileCheck) {
    tDisplacedFileCheck = true;
}

DisplacedFileCheck::~DisplacedFileCheck() { tDisplacedFileCheck = previous_; }

bool CheckpointDatabaseFile(const std::string& path) {
    if (!LockBetweenBrackets(__FILE__, __LINE__)) return false;
    bool result = true;
    if (gDatabase != nullptr && gOpenPath == path) {
        result = CloseOpenConnection();
    } else if (::access((path + "-wal").c_str(), F_OK) == 0) {
        // A log left by a connection that ended without closing (a killed process).
        UseDescriptionLocksForSqlite();
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db, GetDatabaseBusyTimeoutMs());
            SqlStatement checkpoint(db, "pragma wal_checkpoint(TRUNCATE)",
                                    "Unable to checkpoint db");
            result = checkpoint.Next() && checkpoint.GetInt("busy") == 0;
        } else {
            LogError("Unable to open db %d", rc);
            result = false;
        }
        if (db != nullptr && !SqlConnection::CloseHandle(db)) result = false;
    }
    gDatabaseMutex->unlock();
    return result;
}

bool CloseDatabaseForExit() {
    if (!LockBetweenBrackets(__FILE__, __LINE__)) return false;
    gKeepConnection = false;
    // The lock is never let go: the process ends holding it.
    return CloseOpenConnection();
}

bool CheckpointDatabaseLog(int pages) {
    if (gLogPages.load() < pages) return true;
    if (!LockBetweenBrackets(__FILE__, __LINE__)) return false;
    if (gDatabase != nullptr && gKeepConnection.load() && !gOpenDisplaced) {
        CheckpointKeptConnection();
    }
    gDatabaseMutex->unlock();
    return true;
}

void InitDatabaseLock() {
    UseDescriptionLocksForSqlite();
    std::call_once(gLockOnce, [] {
        gDatabaseMutex = new (std::nothrow) RHMutex;
        if (gDatabaseMutex == nullptr) LogError("Mutex Creation failed");
    });
}

void SetDatabaseLockTimeoutMs(int timeoutMs) { gLockTimeoutMs = timeoutMs; }

void SetDatabaseBusyTimeoutMs(int timeoutMs) { gBusyTimeoutMs = timeoutMs; }
int GetDatabaseBusyTimeoutMs() { return gBusyTimeoutMs; }

void SetDatabasePath(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(gPathMutex);
        gDatabasePath = path;
    }
    // Results kept from the games of the file in use do not describe another file's.
    GameRevisions::NoteAllChanged();
    // The file made the database now is opened by the next bracket, also at the path of a
    // displaced one.
    {
        std::lock_guard<std::mutex> hold(gDisplacedMutex);
        gDisplacedFile = DisplacedDatabase();
        gDisplaced = false;
    }
    // A kept connection on the previous file lets go of it at once when nobody uses it, so
    // that the office may copy or move that file; a busy one is switched by the next bracket.
    InitDatabaseLock();
    if (gDatabaseMutex == nullptr || !gDatabaseMutex->try_lock()) return;
    if (gDatabaseOpenCount == 0 && gDatabase != nullptr &&
        (gOpenPath != GetDatabasePath() || gOpenDisplaced)) {
        CloseOpenConnection();
    }
    gDatabaseMutex->unlock();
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
    return GetDefaultDatabasePath();
}

std::string GetDefaultDatabasePath() { return GetDataFolder() + kFallbackDatabaseName; }

namespace {

// SQLite's busy handler of a bounded bracket: waits in short steps until its deadline.
int WaitUntilBracketDeadline(void*, int) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= gBracketDeadline) return 0;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        gBracketDeadline - now, std::chrono::milliseconds(kBusyStepMs)));
    return 1;
}

// Ends an outermost bracket that could not be opened: the count, the lock and the notices as
// they were before it.
bool GiveUpBracket() {
    gDatabaseOpenCount = 0;
    gLockOwner = std::thread::id();
    gDatabaseMutex->unlock();
    ReleaseNotices();
    return false;
}

bool OpenBracket(const char* file, int line, int waitMs, bool bounded) {
    const auto start = std::chrono::steady_clock::now();
    if (!TakeDatabaseLock(file, line, waitMs, bounded)) return false;
    gLockOwner = std::this_thread::get_id();
    // No box may open on this thread while it keeps every other thread from the database.
    HoldNotices();
    if (++gDatabaseOpenCount > 1) return true;

    const std::string path = GetDatabasePath();
    // Nothing is read or written through the kept connection once its file is gone from the
    // path: it would be stored where no one finds it.
    if (gDatabase != nullptr && gOpenKept && !gOpenDisplaced && gOpenPath == path &&
        !OpenFileAtPath()) {
        NoteDisplaced();
    }
    if (gDisplaced.load()) {
        LogWarning("Database %s not opened: it was deleted or replaced while in use %s %d",
                   path.c_str(), file, line);
        return GiveUpBracket();
    }
    if (gDatabase != nullptr && (gOpenPath != path || gOpenDisplaced)) CloseOpenConnection();
    if (gDatabase == nullptr) {
        int rc = SQLITE_OK;
        std::string message;
        gDatabase = SqlConnection::OpenHandle(path, &rc, &message, SQLITE_OPEN_NOMUTEX);
        if (gDatabase == nullptr) {
            LogError("Sqlite3 error: %d %s", rc, message.c_str());
            return GiveUpBracket();
        }
        gOpenPath = path;
        if (!IdentifyOpenFile(path)) {
            LogError("Database %s was moved away while it was opened", path.c_str());
            SqlConnection::CloseHandle(gDatabase);
            gDatabase = nullptr;
            ForgetOpenFile();
            return GiveUpBracket();
        }
        if (gKeepConnection.load()) {
            SetUpKeptConnection(gDatabase);
            gOpenKept = true;
        }
        LogInfo("Opened DB");
    }
    gBracketBounded = bounded;
    if (bounded) {
        gBracketDeadline = start + std::chrono::milliseconds(waitMs);
        sqlite3_busy_handler(gDatabase, &WaitUntilBracketDeadline, nullptr);
    }
    SqlStatement("begin", "Unable to read db").Run();
    return true;
}

}  // namespace

bool OpenDB(const char* file, int line) {
    return OpenBracket(file, line, gLockTimeoutMs.load(), false);
}

bool OpenDB(const char* file, int line, int waitMs) {
    return OpenBracket(file, line, waitMs, true);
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
        // A file gone from the path since the bracket opened takes no commit: what it would
        // store, no one would find.
        if (gOpenKept && !gOpenDisplaced && !OpenFileAtPath()) NoteDisplaced();
        // A reader on another connection holds the file for a moment; the commit must not
        // be given up while the caller believes its writes are stored.
        bool committed = false;
        tCommitFailure = CommitFailure();
        const int attempts = gOpenDisplaced ? 0 : gBracketBounded ? 1 : kCommitAttempts;
        if (gOpenDisplaced) {
            LogError("Database %s: the bracket's writes are not stored, the file is gone %s %d",
                     gOpenPath.c_str(), file, line);
            tCommitFailure =
                CommitFailure{SQLITE_CANTOPEN, "the tournament file is gone from its path"};
        }
        if (gBracketBounded) {
            gBracketDeadline =
                std::max(gBracketDeadline, std::chrono::steady_clock::now() +
                                               std::chrono::milliseconds(kCommitGraceMs));
        }
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            SqlStatement commit("commit", nullptr);
            if (commit.Run()) {
                committed = true;
                break;
            }
            if ((commit.ErrorCode() & 0xff) == SQLITE_BUSY && attempt < attempts) {
                LogWarning("Commit busy, trying again");
                continue;
            }
            commit.LogFailure("ERROR", "Unable to read db");
            tCommitFailure = CommitFailure{commit.ErrorCode(), commit.ErrorMessage()};
            break;
        }
        if (!committed) result = false;
        if (gBracketBounded) {
            // The next bracket, bounded or not, waits as its own caller says.
            sqlite3_busy_timeout(gDatabase, GetDatabaseBusyTimeoutMs());
            gBracketBounded = false;
        }
        if (gKeepConnection.load()) {
            // The next bracket's "begin" needs the connection out of this transaction.
            if (!committed && !sqlite3_get_autocommit(gDatabase)) {
                SqlStatement("rollback", "Unable to roll back").Run();
            }
            if (!gOpenDisplaced && gLogPages.load() >= kDatabaseLogCheckpointPages) {
                CheckpointKeptConnection();
            }
        } else {
            SqlStatement::ForgetSharedStatements();
            if (!SqlConnection::CloseHandle(gDatabase)) result = false;
            gDatabase = nullptr;
            ForgetOpenFile();
            LogInfo("DB closed");
        }
        gLockOwner = std::thread::id();
        gDatabaseMutex->unlock();
        ReleaseNotices();
        std::vector<std::function<void(bool)>> listeners;
        listeners.swap(tCloseListeners);
        for (const auto& listener : listeners) listener(committed);
        return result;
    }
    gDatabaseMutex->unlock();
    ReleaseNotices();
    return result;
}

bool HoldsDatabaseBracket() {
    return gLockOwner.load() == std::this_thread::get_id() && gDatabaseOpenCount > 0;
}

void LetDatabaseWaitersIn(int waitMs) {
    if (gLockWaiters.load() == 0) return;
    const uint64_t takes = gLockTakes.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (gLockTakes.load() == takes && gLockWaiters.load() > 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool WhenBracketCloses(std::function<void(bool committed)> done) {
    if (!HoldsDatabaseBracket()) return false;
    tCloseListeners.push_back(std::move(done));
    return true;
}

CommitFailure LastCommitFailure() { return tCommitFailure; }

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

DbBracket::DbBracket(const char* file, int line, int waitMs)
    : file_(file), line_(line), open_(OpenDB(file, line, waitMs)) {}

DbBracket::~DbBracket() {
    // A failed commit is logged by CloseDB; readers have nothing more to say about it.
    if (open_) (void)Close();
}

bool DbBracket::Close() {
    if (!open_) return true;
    open_ = false;
    return CloseDB(file_, line_);
}
