#pragma once

// The room's own score-event rows on their way into the database.
//
// The match model writes every event of its quiz at once, from the window thread. That thread
// must never wait on the database for more than a moment (kWindowDatabaseWaitMs): while
// another thread or another program holds the file, the quiz goes on. So the model hands its
// rows (inserts and updates of table quiz) to the spool, which writes them in order and keeps
// what the database cannot take now. A kept row is written later, in order and once: by the
// next row that comes (without waiting), by the spool's keeper thread, which tries again every
// retry period while anything is kept, or by Flush. A row leaves the spool only when the
// transaction that wrote it has been committed; a row written into a caller's bracket is
// confirmed when that bracket's outermost close has committed, and written again otherwise.
//
// Rows belong to the database file that was the program's database when they came; rows of a
// file that is no longer it (another database was opened meanwhile) are written to their own
// file through a connection of their own. While the program's database is displaced (its file
// was deleted or replaced, support/database.h) and what it held is kept in a backup file, new
// rows belong to that file: the room's quiz is one of its games.
//
// Why a row is kept: SQLite reports the file busy or locked, the lock is not had in time, the
// file cannot be opened, or the statement or the commit fails for any other reason. Only a row
// refused for good (a constraint: the game already holds a row of that question and event
// number) is dropped: logged, and, for a row that asks for it (showErrors), shown once per
// attempt as "Error while writing database.\n<SQLite's message>" ("updating" for an update).
//
// The quizmaster is told once per streak: when a row written from the main thread has to be
// kept while nothing was kept before, one message says that the events are kept and will be
// written (or, when the kept file cannot take them, that they are held only while the program
// runs and that quitting loses them; a kept file that fails later in the streak is told once
// more); the streak ends when the spool is empty again (logged). Messages are shown only on
// the main thread, after the database is let go. The keeper is started before the message is
// shown, so that kept rows are written while it is open.
//
// Kept rows survive the process when the spool has a kept file (SetKeptFile; the room's model
// has one in the data folder): the moment a row has to be kept, every row not yet stored is
// appended to the file and synced to the disk, and from then on every new row is appended
// before it is tried, until the spool is empty again and the file is removed (its folder
// synced). A crash, a kill or a quit while rows are kept leaves them in the file, and the next
// start writes them again (RestoreKeptFile), in order: a row's insert that finds its row
// stored already counts as written, and an update only rewrites the row as the later rows of
// the file rewrite it again after it, so writing the file again is harmless however much of
// it was stored before. One line per row: the tab-separated fields with tabs, line ends and
// backslashes escaped; a line that does not read whole (a write cut short) is skipped, logged
// with its text and counted in what start-up tells.
//
// Before anything is appended the file holds only whole rows: an append or sync that fails is
// cut back to where it began, and a file that an earlier run left with a line that does not
// read whole (or without its last line end) is written anew, through a temporary file renamed
// over it, with the rows still kept. When the file cannot be written or synced (a full disk,
// a folder that is gone), the rows are held in memory only: the spool keeps the system's words
// for it (KeptFileFailure), files every row not yet in the file at the next row or attempt,
// and what the quizmaster is told says that quitting loses them.
//
// Threads: Write, the notices and the confirmations of a caller's bracket belong to the main
// thread; Flush, KeptRows and KeptCount may be called from any thread. The spool's own lock is
// never held while waiting on the database or a person; it is held while the kept file is
// appended to, written anew or removed. The keeper thread starts with the first kept row and lives
// until the spool is destroyed.

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/scoreevent.h"

// The room's kept file in the data folder, and the title of what the program says of it.
inline constexpr char kKeptEventsFileName[] = "keptevents";
inline constexpr char kKeptEventsTitle[] = "Kept Score Events";

class EventSpool {
  public:
    enum class Kind { kInsert, kUpdate };

    // One row of table quiz to write: the event's row of game tdrri, inserted or rewritten
    // (the update matches the game, question and event number; one that matches no row
    // succeeds).
    struct Row {
        Kind kind;
        int tdrri;
        ScoreEvent event;
        bool showErrors;
        // The database file of the row and its place in the queue; filled by Write.
        std::string database;
        uint64_t sequence = 0;
        // Read back from the kept file: its row may have been stored before the process ended.
        bool restored = false;
    };

    // What RestoreKeptFile found in the kept file and what became of it.
    struct Restored {
        size_t found = 0;       // rows in the file
        size_t written = 0;     // stored now, or found stored already
        size_t kept = 0;        // still kept (the database is busy), written later
        size_t lost = 0;        // refused for good, or of a database file that no longer exists
        size_t unreadable = 0;  // lines that did not read whole; each is logged with its text
        std::string log;        // the log file that holds them
    };

    EventSpool();
    // Stops the keeper thread. Rows still kept are logged, one line each, as not written; the
    // kept file keeps them for the next start.
    ~EventSpool();
    EventSpool(const EventSpool&) = delete;
    EventSpool& operator=(const EventSpool&) = delete;

    // Queues the row for the current database and writes what is queued: waiting at most
    // kWindowDatabaseWaitMs when nothing was kept before, not at all while rows are kept
    // already (the keeper is at it). Inside a bracket of the calling thread the rows go into
    // that bracket's transaction. True when the row is written (committed, or in the caller's
    // transaction); false when it is kept or was refused for good. Main thread.
    bool Write(Row row);

    // Writes what is kept, waiting at most waitMs for the database, or for the keeper while it
    // is writing them; true when nothing is kept afterwards. Any thread.
    bool Flush(int waitMs);

    // The file that keeps the rows the database cannot take (see above); "" keeps them in
    // memory only. Main thread, before the first row.
    void SetKeptFile(const std::string& path);
    const std::string& KeptFile() const { return keptFile_; }
    // Why the kept file does not hold the rows not yet stored: "could not be kept in <file>
    // (<the system's words>)" after its last write or sync failed; "" while it holds them,
    // while nothing is kept, or without a kept file. Any thread.
    std::string KeptFileFailure();
    // The database's own words for why it did not take the rows not yet stored, at the last
    // attempt ("database or disk is full"); "" when it was only busy (another thread or
    // program had it), or while nothing is kept. Any thread.
    std::string DatabaseRefusal();
    // Writes the rows a previous run left in the kept file, waiting at most waitMs for the
    // database; rows still kept stay in the file and are written later, like any kept row.
    // Rows of a database file that no longer exists are logged and dropped. Main thread, at
    // start-up, before any other row.
    Restored RestoreKeptFile(int waitMs);
    // The rows of a kept file, in order (none when it cannot be read); a line that does not
    // read whole is logged and skipped. Any thread.
    static std::vector<Row> ReadKeptFile(const std::string& path);
    // "1 score event", "<n> score events".
    static std::string CountText(size_t events);
    // What start-up tells the quizmaster of a restore that found rows, and telling it (a
    // message box; nothing when the file held none). Main thread.
    static std::string RestoredText(const Restored& restored);
    static void TellRestored(const Restored& restored);

    // Rows of the database file from not yet stored belong to the file to from now on: what
    // the program held of from was kept as to, its own file being gone. They are written there
    // (through a connection of their own, unless to becomes the program's database) and the
    // kept file says so. Rows in a transaction now stay as they are. Any thread.
    void MoveRows(const std::string& from, const std::string& to);

    // The number of rows not yet stored. Any thread.
    size_t KeptCount();
    // Copies of the rows of game tdrri of the current database not yet stored, in order. Any
    // thread.
    std::vector<Row> KeptRows(int tdrri);

    // How often the keeper tries again (1000 ms by default; tests shorten it). Any thread.
    static void SetRetryPeriodMs(int periodMs);

    // Runs the row's statement on db (the caller's bracket on gDatabase, or a connection of its
    // own), logged as "Write SQL" or "Update SQL" with its values (unless quietStatement: the
    // tournament server, which stores every room's events, logs no statement per event), and a
    // failure as "Unable to write db" or "Unable to update db" (not a busy or locked file, with
    // quietWhenBusy). False with SQLite's result code and message when it failed.
    static bool RunRow(sqlite3* db, const Row& row, int& code, std::string& message,
                       bool quietWhenBusy = false, bool quietStatement = false);

  private:
    // What one attempt found.
    struct Attempt {
        bool empty = false;                 // nothing kept afterwards
        bool kept = false;                  // rows remain
        std::string reason;                 // why rows remain
        bool busy = false;                  // only because the file or lock was busy
        std::vector<std::string> refusals;  // texts of rows refused for good, to show
        std::vector<uint64_t> refused;      // the sequence numbers of those rows
        bool otherThread = false;           // another thread's transaction held the rows
    };

    // An attempt that keeps the rows because the file or the rows are busy elsewhere.
    static Attempt Busy();
    // An attempt that left the rows to the thread whose transaction holds them.
    static Attempt HeldByOtherThread();
    // One attempt: the rows of the file at the front of the queue, in the calling thread's
    // bracket (a bounded one of its own when it holds none) or, for another file, through a
    // connection of its own.
    Attempt TryWrite(int waitMs);
    Attempt WriteInBracket(const std::string& database, int waitMs);
    Attempt WriteOtherFile(const std::string& database, int waitMs);
    // Runs the rows on db in order; the number handled (written, or refused for good) before
    // the first row that must be kept, whose reason goes to the attempt, as do the refusals.
    static size_t RunRows(sqlite3* db, const std::vector<Row>& rows, Attempt& attempt);
    // Claims the rows of that file from the first not yet written on, for the calling thread's
    // transaction; empty when another thread's transaction holds rows.
    std::vector<Row> Claim(const std::string& database, size_t& first);
    // Settles a claim after running it: handled rows stay in flight.
    void Settle(size_t first, size_t handled);
    // The written rows of a caller's bracket: confirmed or given back.
    void Confirm(bool committed);
    // The reason of an attempt whose rows the calling thread's last outermost bracket did not
    // commit: SQLite's words for the failed commit.
    static void NoteCommitFailure(Attempt& attempt);
    // What KeptFileFailure says; the caller holds the lock.
    std::string FailureWords() const;
    // Tells the quizmaster what an attempt of the main thread found.
    void Tell(const Attempt& attempt);
    // Brings the kept file up to date after an attempt: the rows not yet stored are in it once
    // any of them is kept; it is removed once none is left. Takes the lock.
    void SyncKeptFile();
    // Puts every row not yet in the kept file into it: appended, or, when the file may hold a
    // line that is not whole, with the file written anew. The caller holds the lock.
    void FileUnfiledRows();
    // Appends rows to the kept file and syncs it, or cuts it back to where it was; the caller
    // holds the lock.
    void AppendToKeptFile(const std::vector<Row>& rows);
    // Writes every row not yet stored into a new kept file that replaces the old one; the
    // caller holds the lock.
    void RewriteKeptFile();
    // After a write of the kept file: error is 0 (every row through lastFiled is in it) or the
    // errno of the failure, logged when it is new.
    void NoteFiled(int error, uint64_t lastFiled);
    // Whether another thread's transaction holds rows now.
    bool OtherThreadWriting();
    // Ends the streak (logged) when the attempt left nothing kept.
    void NoteDrained(const Attempt& attempt);
    // After an attempt: the kept file brought up to date (SyncKeptFile), then NoteDrained.
    void AfterAttempt(const Attempt& attempt);
    void StartKeeper();
    void KeeperLoop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Row> rows_;
    // Rows at the front written into an open transaction, awaiting its commit, and the thread
    // whose bracket it is.
    size_t inFlight_ = 0;
    std::thread::id flightOwner_;
    uint64_t nextSequence_ = 1;
    bool told_ = false;
    // Whether the quizmaster was told, in this streak, that the kept file could not take them.
    bool toldNotKept_ = false;
    bool stop_ = false;
    std::thread keeper_;
    // The kept file, whether it is in use (it is to hold every row not yet stored), the last
    // row put into it, whether it holds only whole lines, and the system's words for its last
    // failed write ("" after one that succeeded).
    std::string keptFile_;
    bool fileInUse_ = false;
    uint64_t filedThrough_ = 0;
    bool fileWhole_ = true;
    std::string fileError_;
    // What DatabaseRefusal says, from the last attempt that kept rows.
    std::string refusal_;
};
