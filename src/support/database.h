#pragma once

// The database file, the one connection the process shares, and the lock that guards it.
//
// Every use of the shared connection gDatabase is bracketed: OpenDB takes the database lock
// (re-entrant per thread, waited for at most 90000 ms) and, when it is the thread's outermost
// bracket, opens gDatabase on GetDatabasePath() and begins one transaction; the matching
// CloseDB of the outermost bracket commits it, closes the connection and frees the lock.
// Nothing is ever rolled back, except a transaction whose commit failed on a kept connection
// (it is rolled back so that the next bracket starts clean; its writes were reported lost).
//
// Once KeepDatabaseConnection(true) has been called (start-up does so after the start-up
// check), the outermost CloseDB commits but leaves gDatabase open for the next bracket: the
// process then keeps one connection in write-ahead-log mode with synchronous=FULL, and the
// schema is read once instead of at every bracket. The kept connection follows the path: a
// bracket on another file closes it (after a checkpoint) and opens the new one. Code that
// copies or moves a database file whole calls CheckpointDatabaseFile first. Code normally writes a
// DbBracket instead of calling the pair itself, so that the bracket is closed on every path:
//
//     DbBracket db(__FILE__, __LINE__);
//     if (!db.IsOpen()) return neutral;          // the lock or the file could not be had
//     SqlStatement st("select ...");             // runs on gDatabase
//
// One writer per file. Once the connection is kept, the program reads and writes the tournament
// file (the file GetDatabasePath names) only through it: an operation given a path reaches the
// file through DbFileAccess (support/dbfileaccess.h), which runs on the kept connection inside
// a bracket, joining the calling thread's bracket when it holds one, so that what it writes is
// stored with that bracket's commit. A connection of its own (SqlConnection) is only for another
// file, or for the start-up check before the connection is kept: on the tournament file it
// would wait, up to its busy time-out and in vain, for the write lock that its own thread, or
// a bracket its thread waits for, holds.
//
// The file at the path. The kept connection reads and writes only while its file is still the
// file at its path: the same device and inode, so neither deleted nor replaced by another file
// moved over its name. Every outermost bracket looks before it uses the connection, CloseDB looks
// again before it commits, and CheckDatabaseFileAtPath looks in between. A file found gone makes
// the database displaced:
//  - the bracket that found it fails (a commit that found it is rolled back: nothing it wrote is
//    reported stored), and so does every bracket after it, until a file is made the database
//    again (SetDatabasePath);
//  - the connection's own write-ahead log and index are taken away from the path at once, so
//    that the file now there (or one put there later) never opens with them; the log and index
//    of another file are left alone;
//  - the connection stays open on the file it has, so that what it holds, the last events
//    included, is written into a backup generation of the path ("<path>.0", see
//    support/backupgenerations.h) before it is closed without a checkpoint: by
//    KeepDisplacedDatabase, or by whatever closes it first (another file opened, the quit).
//
// No message box opens on a thread while it has a bracket open: NotifyUser keeps the message
// until the thread's outermost bracket has closed (support/usernotifier.h).
//
// Threads: any thread may open a bracket; gDatabase and the bracket depth are used only by
// the thread that holds the lock. Every connection this layer opens waits up to
// kDatabaseBusyTimeoutMs for SQLite's file locks before a statement fails as locked.

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// The file of the next outermost bracket; empty until SetDatabasePath.
extern std::string gDatabasePath;
// The shared connection; open while gDatabaseOpenCount is 1 or more, and between brackets too
// while the connection is kept.
extern sqlite3* gDatabase;
// Number of brackets the lock holder has open; 0 whenever no thread holds the lock.
extern std::atomic<int32_t> gDatabaseOpenCount;

// How long OpenDB waits for the lock.
constexpr int kDatabaseLockTimeoutMs = 90000;
// The longest the window thread waits on the database in one bracket (the lock and SQLite's
// file locks together): the room's screen must not freeze while another thread or program
// holds the file.
constexpr int kWindowDatabaseWaitMs = 1000;
// How long a statement of any of our connections waits for SQLite's file locks.
constexpr int kDatabaseBusyTimeoutMs = 10000;
// How often CloseDB tries a commit that another connection keeps busy.
constexpr int kCommitAttempts = 3;

// Creates the database lock once, and has SQLite take its file locks so that no other close
// in the process drops them (support/sqlitefilelocks.h); later calls do nothing. Start-up
// calls it first; OpenDB calls it too, so the lock exists whichever runs first.
void InitDatabaseLock();

// The file the next outermost OpenDB opens. Does not touch a bracket's connection; a kept
// connection on another file is checkpointed and closed now when no bracket is open (else
// by the next outermost OpenDB). Ends a displacement: the file at path (the same path too) is
// opened by the next bracket, and a displaced connection still open is closed, what it held
// kept first. Main thread.
void SetDatabasePath(const std::string& path);

// Switches the kept connection on or off (off by default). Switching it off closes a kept
// connection that no bracket uses. Main thread, at start-up after the start-up check.
void KeepDatabaseConnection(bool keep);
bool IsDatabaseConnectionKept();

// Whether path names the file that the kept connection serves: the connection is kept and path
// names the file of GetDatabasePath() (the same text, or the same file reached another way).
// Also while the database is displaced (its brackets fail), except on a thread inside a
// DisplacedFileCheck. Any thread.
bool IsKeptDatabaseFile(const std::string& path);

// What became of a database file found deleted or replaced under the kept connection.
struct DisplacedDatabase {
    std::string path;      // where the file was
    bool deleted = false;  // nothing was at the path then (else another file was)
    std::string keptAs;    // the file that holds what the connection held, once it was written;
                           // "" before, or when it could not be written (logged)
    bool closed = false;   // the connection has let go of the file
};

// Whether the database is displaced (see above): its brackets fail until SetDatabasePath.
// Any thread.
bool IsDatabaseFileDisplaced();
// What the displacement found and what became of it so far; an empty path when the database is
// not displaced. Any thread.
DisplacedDatabase GetDisplacedDatabase();

// Looks whether the kept connection's file is still the file at its path, as a bracket does,
// when the database lock is free at once (a thread that holds it looks for itself); a file
// found gone makes the database displaced. Returns IsDatabaseFileDisplaced(). Cheap enough for
// a timer. Any thread.
bool CheckDatabaseFileAtPath();

// Writes what the displaced connection holds into the newest backup generation of its path
// (the generations before it move up by one) and closes it, without a checkpoint: the file it
// had is gone from the path. Done once; the database stays displaced. Takes the database lock
// like OpenDB and holds it while the copy is written (about a second on a tournament of
// thousands of games): not on the window thread. Returns GetDisplacedDatabase(). Any thread,
// outside a bracket.
DisplacedDatabase KeepDisplacedDatabase();

// While one lives on a thread, DbFileAccess there reaches every file through a connection of
// its own, the file at the path of a displaced database too: for the check of the file that
// was put there, which no bracket may open yet. Scopes nest.
class DisplacedFileCheck {
  public:
    DisplacedFileCheck();
    ~DisplacedFileCheck();
    DisplacedFileCheck(const DisplacedFileCheck&) = delete;
    DisplacedFileCheck& operator=(const DisplacedFileCheck&) = delete;

  private:
    bool previous_;
};

// Pages of the write-ahead log at which the outermost CloseDB folds the log into the file.
constexpr int kDatabaseLogCheckpointPages = 1000;

// Folds the kept connection's write-ahead log into the file when it holds pages or more,
// so that the checkpoint does not fall into a later commit. Takes the database lock like
// OpenDB (false when it cannot be had); must not be called inside a bracket. Any thread.
bool CheckpointDatabaseLog(int pages);

// Makes the file at path whole for a copy or a move: when the kept connection is open on it,
// that connection is checkpointed and closed (the next bracket opens it again); otherwise a
// connection of its own folds a write-ahead log left beside the file into it. Takes the
// database lock like OpenDB (false, logged, when it cannot be had or the checkpoint fails).
// Must not be called inside a bracket of the calling thread. Any thread.
bool CheckpointDatabaseFile(const std::string& path);

// The program's last use of the database, when a confirmed quit ends the process: takes the
// database lock like OpenDB and keeps it until the process ends, so that no thread writes the
// file again; the kept connection's write-ahead log is folded into the file and the connection
// closed, which leaves the file whole to be copied on its own. False (logged) when the lock
// cannot be had, the calling thread is inside a bracket (nothing is done then), or the log
// could not be folded in whole (another program has the file open: the newest events stay in
// the "-wal" file beside it). Main thread, right before the process ends.
bool CloseDatabaseForExit();

// gDatabasePath when set, else GetDefaultDatabasePath().
std::string GetDatabasePath();

// The file GetDatabasePath names while no path is set: "<data folder>/RallyHall2.sdb" (computed
// on every call, creating the data folder and its "rcds" folder). Any thread.
std::string GetDefaultDatabasePath();

// The per-user data folder with a trailing "/"; creates it and its "rcds" folder (question
// recordings) when missing. Never looks at gDatabasePath.
std::string GetDataFolder();

// Opens a bracket. True: the caller holds the lock and may use gDatabase until its matching
// CloseDB on the same thread. False (lock not obtained in time, the file cannot be opened,
// or the database is displaced): nothing is held and CloseDB must not be called. file and line
// name the caller in the lock messages.
bool OpenDB(const char* file, int line);

// OpenDB that waits at most waitMs. When it opens the thread's outermost bracket, that bracket
// is bounded too: its statements and its commit (tried once) wait for SQLite's file locks
// only until waitMs after the call (the commit at least a moment), and fail as busy after
// that. Inside a bracket the thread holds already it is OpenDB.
bool OpenDB(const char* file, int line, int waitMs);

// Closes the calling thread's innermost bracket; the outermost one commits (retrying while
// another connection keeps the file busy), closes gDatabase and frees the lock. True when
// all of that succeeded, or when the thread had nothing open ("DB already closed"). False when
// the commit failed, or was not made because the file had been displaced (rolled back).
bool CloseDB(const char* file, int line);

// Whether the calling thread has a bracket open.
bool HoldsDatabaseBracket();

// Gives the threads that wait for the database lock their turn before the calling thread takes
// it again: returns once one of them has had the lock, at once when none waits, and after waitMs
// at most. The lock is not fair, so long work that stores in pieces calls it between its
// brackets, lest it take the lock back before a room's request has had it. Must not be called
// inside a bracket. Any thread.
void LetDatabaseWaitersIn(int waitMs);

// Has done(committed) run on the calling thread once its outermost bracket has closed and
// the lock is free again: committed tells whether that bracket's transaction was committed
// (false: its writes are lost). Only inside a bracket of the calling thread; false, and
// nothing registered, otherwise. For code that writes into a caller's transaction and must
// know whether its writes were stored.
bool WhenBracketCloses(std::function<void(bool committed)> done);

// Why the calling thread's last outermost bracket was not committed: SQLite's result code and
// its words for the failed commit ("database or disk is full"), or SQLITE_OK and "" when it
// was committed. Set by that bracket's CloseDB, before its WhenBracketCloses listeners run.
// Per thread.
struct CommitFailure {
    int code = SQLITE_OK;
    std::string words;
};
CommitFailure LastCommitFailure();

// Runs "BEGIN TRANSACTION" on gDatabase inside a bracket. The bracket has already begun a
// transaction, so SQLite refuses it: logged as "Sqlite error %d", false, and the bracket's
// transaction stays in force.
bool BeginTransaction();

// The status-change time of the database file in seconds since 1970, or -1 when the file is
// missing (logged and shown to the user).
int64_t GetDatabaseFileTime();

// Row callback for statements that return no rows: logs "What are we doing here!".
int UnexpectedRowCallback(void* unused, int columnCount, char** values, char** names);

// Test hook: the wait of OpenDB for the lock (kDatabaseLockTimeoutMs by default).
void SetDatabaseLockTimeoutMs(int timeoutMs);
// Test hook: the busy wait of the connections opened from now on (kDatabaseBusyTimeoutMs by
// default), and the value in force.
void SetDatabaseBusyTimeoutMs(int timeoutMs);
int GetDatabaseBusyTimeoutMs();

// A bracket as a scope: OpenDB in the constructor, CloseDB in the destructor when the open
// succeeded, on every path out of the scope. Belongs to the thread that made it; not copied.
//
// The destructor cannot report a failed commit, so a writer closes the bracket itself and
// reports its writes as stored only when Close returns true: statements made in the bracket
// must be destroyed first (keep them in an inner scope).
class DbBracket {
  public:
    DbBracket(const char* file, int line);
    // A bracket that waits at most waitMs (OpenDB with a wait).
    DbBracket(const char* file, int line, int waitMs);
    ~DbBracket();
    DbBracket(const DbBracket&) = delete;
    DbBracket& operator=(const DbBracket&) = delete;

    bool IsOpen() const { return open_; }
    // Closes the bracket early and returns CloseDB's result: for the outermost bracket, false
    // when the commit (or the close) failed and the writes of the bracket are lost. True when
    // it was not open.
    [[nodiscard]] bool Close();

  private:
    const char* file_;
    int line_;
    bool open_;
};
