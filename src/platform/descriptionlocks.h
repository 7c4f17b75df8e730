#pragma once

// Byte-range file locks that no other descriptor's close can drop.
//
// Classic POSIX record locks (fcntl F_SETLK) belong to the process: closing ANY descriptor of
// a file drops every lock the process holds on that file. Code that the program does not
// control opens and closes files inside the process: the toolkit's file chooser reads the
// first bytes of every file of the folder it shows (to guess its type), a print dialog does
// the same, a file copy opens its source. Each of them would silently drop the database
// library's locks, and another program would then take the file for unused (SQLite deletes
// the live write-ahead log of a file whose last user it believes to be).
//
// DescriptionLocks carries out a library's locks as open-file-description locks
// (F_OFD_SETLK, F_OFD_SETLKW, F_OFD_GETLK), which belong to one open file description and
// end only when the last descriptor of that description closes. They conflict with every
// other description's locks and with other processes' classic locks, so the library's
// protocol toward other programs is unchanged.
//
// One description per file: the library's connections in one process share one lock state
// per file and take a lock through whichever descriptor is at hand, as process-owned locks
// allow. Locks of two descriptions of one process would conflict with each other, so every
// lock of a file goes through one private duplicate (close-on-exec) of the first descriptor
// the library locked it with. The library opens and closes its descriptors through Open and
// Close as well: the duplicate, and with it every lock it holds, goes when the library's last
// descriptor of the file closes, exactly as the library's own close would have dropped them.
//
// A kept read lock: for files whose path ends with a registered suffix, one byte stays
// read-locked by the process for as long as the library has the file open, from the first
// moment no other program holds it; the library's own write lock on that byte is turned back
// into the read lock instead of being released. Another program can therefore never take a
// write lock on that byte while this process has the file open.
//
// Open, Close and Fcntl are drop-in replacements for the library's open, close and fcntl;
// each goes on to the function it replaces (Replace; libc's until then). They must be
// installed before the library opens its first file, and are never removed. Any thread; one
// internal lock guards the table and is held only around the non-blocking lock calls (and
// the rare waiting one, F_SETLKW).

#include <sys/types.h>

#include <string>

namespace DescriptionLocks {

using OpenFunction = int (*)(const char* path, int flags, int mode);
using CloseFunction = int (*)(int fd);
using FcntlFunction = int (*)(int fd, int command, ...);

// The functions that Open, Close and Fcntl replace. Before the first use.
void Replace(OpenFunction open, CloseFunction close, FcntlFunction fcntl);

// Opens and counts the descriptor against its file.
int Open(const char* path, int flags, int mode);
// Closes; the file's lock description goes with its last counted descriptor.
int Close(int fd);
// F_SETLK, F_SETLKW and F_GETLK on the file's description; every other command is passed on
// unchanged (with no argument, an int or a pointer, as the command takes).
int Fcntl(int fd, int command, ...);

// Files opened from now on whose path ends with suffix keep byte read-locked (see above).
void KeepReadLock(const std::string& suffix, off_t byte);

// Whether the process holds the kept read lock of the open file fd.
bool HoldsKeptReadLock(int fd);

// Whether the file now at path (followed through links) is one that the library has open
// through Open: false when nothing is there, or when the file there is another one than the
// library opened under that name.
bool HasOpen(const std::string& path);

}  // namespace DescriptionLocks
