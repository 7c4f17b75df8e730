#pragma once

// What a database file holds, and the check every file passes before it is used.
//
// A usable file is an SQLite 3 file with eight tables (games, quiz, jobs, statitems,
// propitems, schedule, bldgroom, teamind) that carries the sample game: game 1 in games and at
// least 24 complete rows of game 1 in quiz. New files are copies of the blank database
// kBlankDatabasePath (relative to the working folder), which the build generates from a
// checked-in SQL script. A file that is replaced first becomes the newest of the numbered
// backups "<path>.0" .. "<path>.9999"; a backup is never overwritten.
//
// Every operation here reaches the file at the path it is given through DbFileAccess: a
// connection of its own at start-up (before the connection is kept) and for any file but the
// tournament file, the kept connection in a bracket of its own for the tournament file. Never
// inside a bracket of the calling thread. Failures are logged, none is shown, except the
// output of the SQLite 2 conversion. Main thread (start-up, and the open-database command).

#include <string>

// The blank database, relative to the working folder.
extern const char kBlankDatabasePath[];

// What a check found wrong with a file, for telling the operator.
struct DatabaseFindings {
    // Why the file did not pass ("it is damaged:\n" and SQLite's words, or that it is no
    // tournament database); "" when it passed.
    std::string problem;
    // Where the file the check replaced by a blank database is kept; "" when none was replaced.
    std::string keptAs;
};

// CheckDatabase on GetDatabasePath() with create true; start-up calls it after
// SetDatabasePath. Returns what to tell the operator: "" when the file passed (or was made
// new), else what was wrong and where the file is kept.
std::string CheckDatabaseAtStartup();

// Looks whether SQLite finds the file whole, converts an SQLite 2 file, upgrades games,
// creates the tables a file lacks (and the unique key of quiz where its rows allow it, and the
// index of games on tdrri), then verifies the file. True when the file passed. False when it
// did not; with create true it has then been replaced by a copy of the blank database (unless
// no backup slot was free). A damaged file gets none of the steps that write: it is kept as it
// is, its write-ahead log beside it, when it is replaced. With create true and no file at
// path, a copy of the blank database is put there first (no backup is made: there was
// nothing). findings, when given, receives what was wrong.
bool CheckDatabase(const std::string& path, bool create, DatabaseFindings* findings = nullptr);

// Whether SQLite finds the file whole ("pragma quick_check": every page readable, every
// b-tree and record well formed). False when it finds damage, logged as ERROR with SQLite's
// words, which damage (when given) receives. A file that cannot be looked at for another
// reason (none there, busy) is not found damaged. Only reads: a write-ahead log beside the
// file is not folded into it.
bool IsDatabaseWhole(const std::string& path, std::string* damage = nullptr);

// File-type tests on the first 1024 bytes; failures are logged and give false.
bool IsSQLite3File(const std::string& path);
bool IsSQLite2File(const std::string& path);

// True when games and quiz carry the complete sample game 1 (at least 24 quiz rows).
bool VerifyDatabase(const std::string& path);

// Adds the columns ignore (default 'N') and key4server (default '') to games when the row
// of game 1 lacks them. False when a step failed (logged).
bool UpgradeGamesTable(const std::string& path);

// Each creates its table and the table's unique index when missing; an existing one is
// only logged at INFO.
void CreateJobsTable(const std::string& path);
void CreateStatItemsTable(const std::string& path);
void CreatePropItemsTable(const std::string& path);
void CreateScheduleTable(const std::string& path);
void CreateBldgRoomTable(const std::string& path);
void CreateTeamIndTable(const std::string& path);

// Adds the unique key of quiz (tdrri, question, eventnum) when missing, so that a repeated
// event cannot be stored twice. False when it could not (duplicate rows are logged).
bool CreateQuizIndex(const std::string& path);

// Adds the indexes of games on tdrri and on its four names when missing, so that finding a
// game by its number or by its names reads no other rows. False when it could not (logged at
// INFO).
bool CreateGamesIndex(const std::string& path);

// Moves the backups of path up by one generation, path itself to "<path>.0" (checkpointed
// first, see CheckpointDatabaseFile), and copies the blank database to path. When no generation is
// free, or path exists but cannot be moved aside, nothing is changed: logged as ERROR, false. True
// when the blank copy is in place.
bool ResetDatabaseToBlank(const std::string& path);

// ResetDatabaseToBlank, then the old SQLite 2 file ("<path>.0") is dumped by the "sqlite"
// tool into the "sqlite3" tool running on path. Both are found on PATH only; their output is
// logged and shown to the operator, who acknowledges it before the check goes on.
void ConvertSQLite2Database(const std::string& path);
