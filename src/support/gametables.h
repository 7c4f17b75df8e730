#pragma once

// The tables games and quiz: finding, reading and storing games, storing score events,
// renaming teams and quizzers in stored events, deleting games, and the quiz export.
//
// Games are keyed by their index tdrri; game 1 is the sample game and is never exported.
// Names are matched exactly. Every value is a bound parameter, so quotes and "%" in names
// are stored and matched unchanged.
//
// Three ways of reaching the database, as each operation says:
//  - own bracket: takes the database lock through OpenDB/CloseDB (joins the caller's
//    transaction when the thread holds a bracket already);
//  - caller's bracket: runs on gDatabase, which the calling thread must hold;
//  - file access: through DbFileAccess on the path, which on the tournament file is the kept
//    connection inside a bracket (joining the caller's), and a connection of its own on any
//    other file.
// Message boxes go through NotifyUser, which shows them only on the main thread; on other
// threads the text is logged. The path argument of the bracket operations is not used (the
// bracket opens GetDatabasePath()); it is kept so that every operation reads alike.

#include <cstdint>
#include <ctime>
#include <string>

// The first index of a tournament's games; 1 is the sample game every database carries.
inline constexpr int kFirstTournamentGame = 2;

class ScoreEvent;
class SqlStatement;

// Binds one row of table quiz to parameters 1 to 11, in the table's column order: tdrri,
// question, eventnum, name, team, quizzer, event, parm1, parm2, ts (timeText) and md5digest.
void BindQuizRow(SqlStatement& statement, int tdrri, const ScoreEvent& event,
                 const std::string& timeText);

// Own bracket. The highest tdrri of games, -1 when the table is empty or on failure.
int GetMaxGameTdrri(const std::string& path);

// Caller's bracket. The index a new game takes: one above every index in the tables games and
// quiz (events stored under an index that no games row owns count too), at least
// kFirstTournamentGame; -1 when the tables cannot be read (logged). Taken and used in one
// transaction, the index cannot be taken by another writer meanwhile.
int NextGameNumber();

// Own bracket. Reads game index into the outputs (the last row when several); false, with
// the outputs untouched, when there is no such game or on failure.
bool GetGame(const std::string& path, int index, std::string& tournament, std::string& division,
             std::string& room, std::string& round, std::string& ignore, std::string& key4server);

// Own bracket. The tdrri of the game with these four names, -1 when none (or on failure).
int FindGame(const std::string& path, const std::string& tournament, const std::string& division,
             const std::string& room, const std::string& round);

// Caller's bracket. Inserts a game's row, noted as changed once stored. On failure: logged,
// SQLite's message (possibly empty) in message; false. Shows nothing.
bool InsertGamesRow(int index, const std::string& tournament, const std::string& division,
                    const std::string& room, const std::string& round, const std::string& ignore,
                    const std::string& key4server, std::string& message);

// Caller's bracket. Inserts a game. On failure: logged, SQLite's message in errorText, a
// message box; false.
bool InsertGame(const std::string& path, int index, const std::string& tournament,
                const std::string& division, const std::string& room, const std::string& round,
                const std::string& ignore, const std::string& key4server, std::string& errorText);

// Caller's bracket. Stores one event of a game: insert, and when the insert is refused
// (the event is stored already) update the row of the same game, question, event number
// and digest. True only when a row was written; false when the update failed or matched no
// row. Unless quiet, each failure also shows a message box.
bool InsertScoreEvent(const std::string& path, int index, int question, int eventnum,
                      const std::string& name, int team, int quizzer, const std::string& event,
                      const std::string& parm1, const std::string& parm2,
                      const std::string& timeText, bool quiet, const std::string& md5digest);

// Own bracket. Renames a team in the game's "TN" rows; true also when no row matched.
bool RenameTeamInEvents(int index, const std::string& oldName, const std::string& newName);

// Own bracket. Renames a quizzer of the team in the game's other rows.
bool RenameQuizzerInEvents(int index, int team, const std::string& oldName,
                           const std::string& newName);

// File access. Delete the game's row of games / its rows of quiz.
void DeleteGame(const std::string& path, int index);
void DeleteGameEvents(const std::string& path, int index);

// Appends one line per event of every game from 2 up whose events all lie in the window
// start .. endDay + 86400 (the whole day that begins at endDay), in order of question and
// event number; returns the number of games exported. A game stops being written at its
// first event outside the window and is then not counted; a game without events counts.
// Shows progress through CurrentProgressSink(); an abort ends the export before the next
// game. Lines end in "\n"; texts are quoted with ' and a ' inside is doubled, CR and LF
// inside become blanks.
int ExportQuizzes(const std::string& path, const std::string& exportPath, time_t start,
                  time_t endDay);

// What the export of one game came to.
enum class GameExport {
    kNoGame,       // no game of that index
    kExported,     // every event lay in the window (none at all counts), and every line written
    kNotExported,  // an event lay outside the window, or the events could not be read
    kNotWritten,   // the export file did not take the game's lines
};

// The export of one game as ExportQuizzes makes it for each index, with the window start ..
// end as given (nothing added): logs the game's names at INFO and appends its lines. The
// automatic export goes through the games with it a few at a time. Own bracket and file
// access, as ExportQuizzes.
GameExport ExportQuizGame(const std::string& path, const std::string& exportPath, int index,
                          time_t start, time_t end);

// The same export without progress display, with the window start .. end as given.
int ExportQuizzesNoProgress(const std::string& path, const std::string& exportPath, time_t start,
                            time_t end);

// The fields of one quiz export line; the server's event log writes the same lines.
struct QuizLineFields {
    std::string key4server, tournament, division, room, round;
    int question = 0;
    int eventnum = 0;
    std::string name;
    int team = 0;
    int quizzer = 0;
    std::string event, parm1, parm2;
    std::string timeText;  // QuizTimestampText
};

// The line, "\n" included: every text quoted as the export quotes it (above), question and
// event number as quoted numbers, team and quizzer bare. Pure; any thread.
std::string QuizExportLine(const QuizLineFields& fields);

// Appends text to the file (created when missing) and closes it again; true when all of it
// was written. When the file cannot be opened logs INFO "Unable to open file %d %s" (errno,
// path) and writes nothing; when it does not take the text, INFO "Unable to write file %d %s".
// Any thread.
bool AppendToFile(const std::string& path, const std::string& text);
