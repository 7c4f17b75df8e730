#pragma once

// Reading score events recorded elsewhere into the tournament database: the quiz CSV files
// that every machine exports (one line per event) and the event lines of the online results
// service, which have the same layout.
//
// An event line has the fields, separated by commas, texts optionally in apostrophes (two
// apostrophes inside stand for one, as the export writes them):
//   0 Key4Server, 1 tournament, 2 division, 3 room, 4 round, 5 question, 6 event number,
//   7 name, 8 team, 9 quizzer, 10 event code, 11 parm1, 12 parm2, 13 time stamp, 14 digest.
// Fields 1 to 4 and 13 are required. A line ends at "\n" or "\r\n".
//
// A line's game is found in the games registry by its four names (any letter case), else in
// table games; otherwise a new game is made with the number after the highest in use, never
// below 2, inserted inside the caller's transaction, and registered only once its row is
// written. A game insert that fails deletes nothing and registers nothing. The event is then
// stored (inserted, else the stored row of the same game, question, event number and digest
// updated).
//
// The object keeps the last game key (the four names of the last line imported) for the life
// of the process, shared by the file import and the online-service import: a change of it
// counts as another quiz met.
//
// Threads: ImportEventLine runs on the thread that holds the database bracket (the main
// thread's file import or the background work's service import); the last game key is only
// touched while that bracket is held. ImportQuizzesCsv runs on the main thread and holds the
// database only for one piece at a time.

#include <string>
#include <vector>

#include "controller/tournamentrefusedlines.h"

// What a quiz file import did with the file's lines. Blank lines are no event lines and are
// not counted.
struct QuizImportCounts {
    int linesRead = 0;     // event lines read
    int linesRefused = 0;  // of those, lines whose event was not stored
    int eventsStored = 0;  // events inserted or updated
    // The import ended before the file's end: the operator cancelled it (cancelled), or a piece
    // could not be stored. firstLineNotStored is then the file's first line (counted from 1)
    // not stored; the lines before it were. 0 when the whole file was read.
    bool cancelled = false;
    int firstLineNotStored = 0;
};

class TournamentQuizImport {
  public:
    // Imports one line. The caller holds a database bracket. quizzesMet, highestGame and
    // eventsStored are the caller's counters (see above); newGames receives the numbers of
    // games this call registered. False when the line was refused or its game could not be
    // stored; true otherwise, also when the event itself was not stored.
    bool ImportEventLine(const std::string& line, int& quizzesMet, int& highestGame,
                         const std::string& path, int& eventsStored,
                         std::vector<int>* newGames = nullptr);

    // Imports every line of the file with a cancellable progress display and returns the
    // number of quizzes met. The display shows from the start: it goes by the share of the
    // file's bytes read (0 to 100) and names the line read last; the file is read once.
    // The lines are stored in pieces: each piece is one bracket, one transaction, that takes
    // lines until TournamentTiming::officeStepMs has passed (at least one line), so that no
    // other thread waits on the import for much longer than that. The progress is shown
    // between pieces, at most every 100 ms, and a cancel there ends the import with the pieces
    // stored so far (counts then tell that it was cancelled and its first line not stored).
    // Before its next piece the import lets a thread that waits for the database have it first
    // (LetDatabaseWaitersIn).
    // When a piece cannot be stored (the database cannot be opened, or the commit fails) the
    // import stops there: the games the piece registered are taken out again, the user is
    // told from which line on nothing was stored (or that nothing was), and the count and
    // counts of the pieces stored are returned. A refused line is logged as a WARNING with its
    // number, the reason and its text, for the first kLoggedRefusals of a file; the count of
    // refused lines stored is logged at the end. counts, when given, receives what the stored
    // pieces' lines came to.
    int ImportQuizzesCsv(const std::string& path, QuizImportCounts* counts = nullptr);

    static constexpr int kLoggedRefusals = TournamentRefusedLines::kLogged;

  private:
    enum class LineOutcome { kStored, kFieldMissing, kGameNotStored, kEventNotStored };
    LineOutcome ImportLine(const std::string& line, int& quizzesMet, int& highestGame,
                           const std::string& path, int& eventsStored, std::vector<int>* newGames);
    // What a refused line's log entry gives as the reason.
    static const char* RefusalReason(LineOutcome outcome);

    std::string lastTournament_;
    std::string lastDivision_;
    std::string lastRoom_;
    std::string lastRound_;
};
