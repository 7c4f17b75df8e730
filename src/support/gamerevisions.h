#pragma once

// Which stored games changed since the office last read them. Every writer of a game's rows
// (table games and table quiz) notes the game here right after its statement succeeded;
// opening another database notes every game. Readers that keep results computed from a game
// (the standings) take the game's revision before they read its rows and read it again only
// when the revision has moved on. A write that is rolled back afterwards only costs a reader
// one more read.
//
// A revision is a number that only grows: a game's revision is that of its last change, or of
// the last change of every game when that is newer. Writes made past this program (another
// program on the file) are not seen; the office's "Force Recalc" reads every game again.
//
// Threads: any thread; the table has a lock of its own, never held while anything else is
// done.

#include <cstdint>

class GameRevisions {
  public:
    // The game's rows changed.
    static void NoteChanged(int32_t tdrri);
    // Every game may have changed (another database file, a reset).
    static void NoteAllChanged();
    // The game's current revision.
    static uint64_t Of(int32_t tdrri);

    // The list of games (the rows of table games: which games there are and their names)
    // changed. Every writer of table games notes it right after its statement succeeded, and
    // so does the kept connection when it closes (what the next one reads is read anew).
    static void NoteListChanged();
    // The list's current revision, moved on by NoteListChanged and NoteAllChanged.
    static uint64_t OfList();
};
