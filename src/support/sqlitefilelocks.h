#pragma once

// SQLite's file locks kept whole while other code of the process opens and closes the
// database's files.
//
// SQLite's unix layer locks the database file and its write-ahead-log index ("-shm") with
// process-owned record locks, which any close of any descriptor of those files drops: a file
// chooser guessing the type of the files in the data folder, a print dialog, a file copy.
// Another program (an outside reader such as the sqlite3 shell, a backup tool) would then
// take the file for unused, fold the log into it and delete the live "-wal" and "-shm" under
// the program, and later acknowledged events would be written to a deleted log and lost.
//
// UseDescriptionLocksForSqlite hands SQLite's open, close and fcntl to DescriptionLocks
// (platform/descriptionlocks.h): SQLite's locks become open-file-description locks on one
// description per file, which only SQLite's own last close of the file ends. Other
// programs see the same locks as before, so they read the file safely at any time.
//
// Writers of other programs are refused: while this process has a database in write-ahead-log
// mode open, the byte of its index that SQLite's writers lock (WAL_WRITE_LOCK, byte 120 of the
// "-shm" file) stays read-locked by the process, so another program's write finds the file
// locked ("database is locked") and changes nothing behind the program's back. A writer that
// already held the file when the program opened it is waited for like any busy file, and
// refused from then on. Readers and backups of other programs are let in.
//
// Must run before SQLite opens its first file: SqlConnection::OpenHandle, through which the
// program opens every connection, calls it, and so does start-up, first thing. Later calls
// do nothing. Any thread.

// True when SQLite took the replacement (logged once when it did not: its classic locks then
// stay).
bool UseDescriptionLocksForSqlite();
