/*
 * Reads and changes the rows of games and quiz, and turns stored events into quoted text lines
 * appended to an export file. An export goes from ExportGames, which walks the game numbers,
 * through ExportQuizGame, which fetches the names, to ExportGameEvents, which formats the rows.
 * Functions that change rows also move the game's number in GameRevisions, so that results kept
 * elsewhere are computed again. NextGameNumber and the insert functions open no bracket of their
 * own and rely on the caller's; the lookups, renames and deletes open theirs.
 */
#include "support/gametables.h"

#include <wx/defs.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "support/database.h"
#include "support/dbfileaccess.h"
#include "support/gamerevisions.h"
#include "support/quiztimestamp.h"
#include "support/scoreevent.h"
#include "support/sqlstatement.h"
#include "support/usernotifier.h"
#include "weblib/logger.h"

namespace {

constexpr time_t kOneDay = 86400;
const char kExportTitle[] = "Exporting Quizzes";
constexpr int kErrorBox = wxOK | wxICON_ERROR | wxCENTRE;

// The box text "<words>\n<SQLite's message>", or "<shorter words>" without a message.
std::string BoxText(const SqlStatement& st, const char* withMessage, const char* without) {
    if (st.ErrorMessage().empty()) return without;
    return std::string(withMessage) + "\n" + st.ErrorMessage();
}

// Runs one rename over a game's events in a bracket of its own. The SQL must take the new name,
// the game number and the old name as parameters 1 to 3; the team is bound as parameter 4 only
// when given, so a null team goes with a statement of three placeholders.
bool RenameInEvents(const char* sql, int index, const int* team, const std::string& oldName,
                    const std::string& newName, const char* boxWords, const char* shortWords,
                    const char* title) {
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        LogError("Failed to open database");
        return false;
    }
    {
        // The inner block destroys the statement before the bracket is closed below.
        SqlStatement update(sql, "Unable to update db");
        update.Bind(1, newName);
        update.Bind(2, index);
        update.Bind(3, oldName);
        if (team != nullptr) update.Bind(4, *team);
        const bool renamed = update.Run();
        // Noted whether or not the update succeeded; a needless note costs a reader one more read,
        // a lacking one would leave it with old results.
        GameRevisions::NoteChanged(index);
        if (!renamed) {
            NotifyUser(BoxText(update, boxWords, shortWords), title, kErrorBox, wxOK);
            return false;
        }
    }
    // The result is that of the close, so a failed commit gives false although the update itself
    // ran.
    return db.Close();
}

// Shared by both deletes; sql takes the game number as its only parameter. When the access does
// not open, it returns before the revision is noted, since no row was touched.
void DeleteRows(const std::string& path, const char* sql, int index) {
    DbFileAccess db(path);
    if (!db.IsOpen()) return;
    // Declared after db and so destroyed before it, as DbFileAccess demands of its statements.
    SqlStatement remove(db.Handle(), sql);
    remove.Bind(1, index);
    remove.Run();
    GameRevisions::NoteChanged(index);
}

// A text as the export line quotes it: ' doubled, line breaks as blanks, so that a name can
// never end its field or its line.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        // The name O'Neil comes out as 'O''Neil'; a CR LF pair becomes two blanks, because each
        // byte is replaced by itself.
        if (c == '\'') {
            out += "''";
        } else if (c == '\r' || c == '\n') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out + "'";
}

// The text columns of a games row, handed from GetGame to the export; ignore is fetched with the
// rest but does not appear in an export line.
struct GameNames {
    std::string tournament, division, room, round, ignore, key4server;
};

// Writes the lines of one game's events.
GameExport ExportGameEvents(const std::string& path, const std::string& exportPath, int index,
                            const GameNames& game, time_t start, time_t end) {
    // Set by the first event before start or after end (both limits belong to the range) and never
    // cleared, so the rows after it are skipped even when their own time fits. If the second of
    // three events is too late, only the first is written, and the game does not count as
    // exported.
    bool outside = false;
    bool failed = false;
    std::string text;
    {
        // Read whole first: the file is written after the database is let go.
        DbFileAccess db(path);
        if (!db.IsOpen()) return GameExport::kNotExported;
        SqlStatement events(db.Handle(),
                            "select * from quiz where tdrri=? order by question, eventnum");
        events.Bind(1, index);
        QuizLineFields line;
        line.key4server = game.key4server;
        line.tournament = game.tournament;
        line.division = game.division;
        line.room = game.room;
        line.round = game.round;
        while (events.Next()) {
            time_t when = static_cast<time_t>(ParseQuizTimestamp(events.GetText("ts")));
            if (outside || when < start || when > end) {
                outside = true;
                continue;
            }
            line.question = events.GetInt("question");
            line.eventnum = events.GetInt("eventnum");
            line.name = events.GetText("name");
            line.team = events.GetInt("team");
            line.quizzer = events.GetInt("quizzer");
            line.event = events.GetText("event");
            line.parm1 = events.GetText("parm1");
            line.parm2 = events.GetText("parm2");
            line.timeText = QuizTimestampText(when);
            text += QuizExportLine(line);
        }
        // Next gives false at the end of the rows and after an error alike; this tells the two
        // apart.
        failed = events.Failed();
    }
    // A failed write outranks the other results. Without text the file is not even opened, so a
    // game with no events still counts as exported when the read succeeded.
    if (!text.empty() && !AppendToFile(exportPath, text)) return GameExport::kNotWritten;
    return failed || outside ? GameExport::kNotExported : GameExport::kExported;
}

// Tries every number up to the highest one stored; a gap in the numbering gives kNoGame and is not
// counted. When the sink asks to stop, the lines already appended stay in the file and the count
// so far is returned.
int ExportGames(const std::string& path, const std::string& exportPath, time_t start, time_t end,
                ProgressSink& progress) {
    int highest = GetMaxGameTdrri(path);
    int exported = 0;
    // The highest number is -1 when there is no game or the read failed; the sink then gets a
    // range of 0.
    progress.Begin(kExportTitle, kExportTitle, highest > 0 ? highest : 0);
    for (int index = kFirstTournamentGame; index <= highest; ++index) {
        if (!progress.Update(index, kExportTitle)) break;
        // A line the file did not take is lost; the export goes on with the next game.
        if (ExportQuizGame(path, exportPath, index, start, end) == GameExport::kExported) {
            ++exported;
        }
    }
    progress.End();
    return exported;
}

// A sink that shows nothing and never asks to stop, so an export without a display uses the same
// loop.
class NoProgress : public ProgressSink {
  public:
    void Begin(const std::string&, const std::string&, int) override {}
    bool Update(int, const std::string&) override { return true; }
    void End() override {}
};

}  // namespace

// Gives -1 for an empty table as well as for a failed open or read, so a caller cannot tell these
// apart.
int GetMaxGameTdrri(const std::string& path) {
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        LogError("Unable to open db %s", GetDatabasePath().c_str());
        return -1;
    }
    // The top of the games' number index, not a read of every game: a room's first event asks
    // for it while a whole tournament is loaded.
    SqlStatement games("select tdrri from games order by tdrri desc limit 1");
    int highest = -1;
    if (games.Next()) highest = std::max(highest, games.GetInt("tdrri"));
    return games.Failed() ? -1 : highest;
}

// Looks at quiz as well as games, because events can outlast their games row (DeleteGame leaves
// them) and a new game must not inherit them. With 41 the highest in games and 57 in quiz, the
// result is 58, or kFirstTournamentGame if that is larger. The number is not reserved: insert the
// game in the same transaction.
int NextGameNumber() {
    SqlStatement highest(
        "select max(highest) as highest from (select max(tdrri) as highest from games "
        "union all select max(tdrri) as highest from quiz)",
        "Unable to read db");
    // A max without grouping yields a row even from empty tables, so no row here means that the
    // read failed.
    if (!highest.Next()) return -1;
    return std::max(highest.GetInt("highest") + 1, kFirstTournamentGame);
}

bool GetGame(const std::string& path, int index, std::string& tournament, std::string& division,
             std::string& room, std::string& round, std::string& ignore, std::string& key4server) {
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        LogError("Failed to opend database");
        return false;
    }
    SqlStatement games("select * from games where tdrri=?");
    games.Bind(1, index);
    bool found = false;
    // Collected here first, so that the caller's strings stay as they were when the read fails or
    // finds nothing. Should several rows match, the last one read counts.
    GameNames game;
    while (games.Next()) {
        found = true;
        game = {games.GetText("tournament"), games.GetText("division"),
                games.GetText("room"),       games.GetText("round"),
                games.GetText("ignore"),     games.GetText("key4server")};
    }
    if (games.Failed() || !found) return false;
    tournament = game.tournament;
    division = game.division;
    room = game.room;
    round = game.round;
    ignore = game.ignore;
    key4server = game.key4server;
    return true;
}

// Looks a game up by all four names together. The result is -1 when no row matches and also when
// the open or the read fails; with several matches it is the last one read, and the query sets no
// order among them.
int FindGame(const std::string& path, const std::string& tournament, const std::string& division,
             const std::string& room, const std::string& round) {
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        LogError("Failed to opend database");
        return -1;
    }
    SqlStatement games(
        "select * from games where tournament=? and division=? and room=? and round=?");
    games.Bind(1, tournament);
    games.Bind(2, division);
    games.Bind(3, room);
    games.Bind(4, round);
    int found = -1;
    while (games.Next()) found = games.GetInt("tdrri");
    return games.Failed() ? -1 : found;
}

// The insert without any box, for callers that report failures in their own way. message is
// overwritten on every call with the statement's error text.
bool InsertGamesRow(int index, const std::string& tournament, const std::string& division,
                    const std::string& room, const std::string& round, const std::string& ignore,
                    const std::string& key4server, std::string& message) {
    // The quotes are there because ignore is a keyword of SQLite.
    SqlStatement insert(
        "insert into games (tournament, division, room, round, tdrri, \"ignore\", key4server) "
        "values (?, ?, ?, ?, ?, ?, ?)",
        "Unable to write db");
    insert.Bind(1, tournament);
    insert.Bind(2, division);
    insert.Bind(3, room);
    insert.Bind(4, round);
    insert.Bind(5, index);
    insert.Bind(6, ignore);
    insert.Bind(7, key4server);
    const bool stored = insert.Run();
    message = insert.ErrorMessage();
    // Both numbers move: the game's own for readers of its results, the list's for readers of
    // which games exist.
    if (stored) {
        GameRevisions::NoteChanged(index);
        GameRevisions::NoteListChanged();
    }
    return stored;
}

// InsertGamesRow with a box for the user on failure. errorText changes only when the failure
// brings a message, so test the return value and not the text.
bool InsertGame(const std::string& path, int index, const std::string& tournament,
                const std::string& division, const std::string& room, const std::string& round,
                const std::string& ignore, const std::string& key4server, std::string& errorText) {
    std::string message;
    if (InsertGamesRow(index, tournament, division, room, round, ignore, key4server, message)) {
        return true;
    }
    if (!message.empty()) errorText = message;
    const std::string words = "Error while writing database.";
    NotifyUser(message.empty() ? words : words + "\n" + message, "Writing Game Data", kErrorBox,
               wxOK);
    return false;
}

// The parameter order is that of the insert in InsertScoreEvent: tdrri, question, eventnum, name,
// team, quizzer, event, parm1, parm2, ts, md5digest. A statement passed in must number its
// placeholders the same way.
void BindQuizRow(SqlStatement& statement, int tdrri, const ScoreEvent& event,
                 const std::string& timeText) {
    statement.Bind(1, tdrri);
    statement.Bind(2, event.getQuestion());
    statement.Bind(3, event.getEventNumber());
    statement.Bind(4, event.getName());
    statement.Bind(5, event.getTeam());
    statement.Bind(6, event.getQuizzer());
    statement.Bind(7, event.getEventCode());
    statement.Bind(8, event.getParm1());
    statement.Bind(9, event.getParm2());
    statement.Bind(10, timeText);
    statement.Bind(11, event.getMd5());
}

// Tries an insert, and when that fails, an update of the row with the same game, question, event
// number and digest. Sending a stored event again therefore succeeds by rewriting its row, while
// another digest under the same numbers gives false and leaves the row alone. This rests on the
// unique key of quiz: without it a repeat would become a second row. quiet drops the boxes, not
// the log lines.
bool InsertScoreEvent(const std::string& path, int index, int question, int eventnum,
                      const std::string& name, int team, int quizzer, const std::string& event,
                      const std::string& parm1, const std::string& parm2,
                      const std::string& timeText, bool quiet, const std::string& md5digest) {
    const char* title = "Writing Scoring Event to Disk";
    SqlStatement insert(
        "insert into quiz (tdrri, question, eventnum, name, team, quizzer, event, parm1, parm2, "
        "ts, md5digest) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        nullptr);
    insert.Bind(1, index);
    insert.Bind(2, question);
    insert.Bind(3, eventnum);
    insert.Bind(4, name);
    insert.Bind(5, team);
    insert.Bind(6, quizzer);
    insert.Bind(7, event);
    insert.Bind(8, parm1);
    insert.Bind(9, parm2);
    insert.Bind(10, timeText);
    insert.Bind(11, md5digest);
    const bool inserted = insert.Run();
    GameRevisions::NoteChanged(index);
    if (inserted) return true;
    // A refusal with a message, such as a key conflict from a repeated event, is only INFO, since
    // the update below may still store the event.
    insert.LogFailure(insert.ErrorMessage().empty() ? "ERROR" : "INFO", "Unable to write db");
    if (!quiet) {
        NotifyUser(
            BoxText(insert, "Error while writing database.", "Error while writing database."),
            title, kErrorBox, wxOK);
    }

    // The three numbers and the digest only select the row; the update never changes them.
    SqlStatement update(
        "update quiz set name=?, team=?, quizzer=?, event=?, parm1=?, parm2=?, ts=? "
        "where tdrri=? and question=? and eventnum=? and md5digest=?",
        "Unable to update db");
    update.Bind(1, name);
    update.Bind(2, team);
    update.Bind(3, quizzer);
    update.Bind(4, event);
    update.Bind(5, parm1);
    update.Bind(6, parm2);
    update.Bind(7, timeText);
    update.Bind(8, index);
    update.Bind(9, question);
    update.Bind(10, eventnum);
    update.Bind(11, md5digest);
    const bool updated = update.Run();
    GameRevisions::NoteChanged(index);
    if (!updated) {
        if (!quiet) {
            NotifyUser(
                BoxText(update, "Error while update database.", "Error while update database."),
                title, kErrorBox, wxOK);
        }
        return false;
    }
    // An update that matches no row is no error to SQLite, so only the row count shows that
    // nothing was stored.
    if (update.Changes() == 0) {
        // The stored event differs in its digest: neither statement stored this one.
        LogError(
            "Score event not stored: game %d question %d event %d is stored with another "
            "digest",
            index, question, eventnum);
        if (!quiet) NotifyUser("Error while update database.", title, kErrorBox, wxOK);
        return false;
    }
    return true;
}

// Limited to 'TN' events, whose name column holds the team's name; a quizzer with the same name is
// not touched.
bool RenameTeamInEvents(int index, const std::string& oldName, const std::string& newName) {
    return RenameInEvents("update quiz set name=? where tdrri=? and event='TN' and name=?", index,
                          nullptr, oldName, newName, "Error while update team names.",
                          "Error while updating team names.", "Updating team names");
}

// Covers the events other than 'TN' and asks for the team too, so that a quizzer of the same name
// on another team keeps theirs.
bool RenameQuizzerInEvents(int index, int team, const std::string& oldName,
                           const std::string& newName) {
    return RenameInEvents(
        "update quiz set name=? where tdrri=? and event<>'TN' and name=? and team=?", index, &team,
        oldName, newName, "Error while update quizzer name.", "Error while updating quizzer name.",
        "Updating Quizzer names");
}

// Removes the games row only; the events stay until DeleteGameEvents is called. Each of the two
// has its own access, so on the kept database a bracket of the caller around both is what makes
// them commit together.
void DeleteGame(const std::string& path, int index) {
    DeleteRows(path, "delete from games where tdrri=?", index);
    GameRevisions::NoteListChanged();
}

void DeleteGameEvents(const std::string& path, int index) {
    DeleteRows(path, "delete from quiz where tdrri=?", index);
}

// The names are fetched first because every line repeats them. A game that is absent or cannot be
// read gives kNoGame and adds nothing to the file.
GameExport ExportQuizGame(const std::string& path, const std::string& exportPath, int index,
                          time_t start, time_t end) {
    GameNames game;
    if (!GetGame(path, index, game.tournament, game.division, game.room, game.round, game.ignore,
                 game.key4server)) {
        return GameExport::kNoGame;
    }
    LogInfo("%s,%s,%s,%s", game.tournament.c_str(), game.division.c_str(), game.room.c_str(),
            game.round.c_str());
    return ExportGameEvents(path, exportPath, index, game, start, end);
}

// endDay is meant as the start of the last day wanted: 86400 seconds are added, so 1000000 becomes
// 1086400, and an event at exactly that second still belongs to the range.
int ExportQuizzes(const std::string& path, const std::string& exportPath, time_t start,
                  time_t endDay) {
    return ExportGames(path, exportPath, start, endDay + kOneDay, CurrentProgressSink());
}

// Uses end as given, without the day that ExportQuizzes adds.
int ExportQuizzesNoProgress(const std::string& path, const std::string& exportPath, time_t start,
                            time_t end) {
    NoProgress none;
    return ExportGames(path, exportPath, start, end, none);
}

// Builds one line of fourteen fields. The question and event numbers stand in quotes, while team
// and quizzer are bare: question 5, event 3, name Ann, team 1, quizzer 2 gives '5','3','Ann',1,2
// in the middle of the line.
std::string QuizExportLine(const QuizLineFields& fields) {
    return Quoted(fields.key4server) + "," + Quoted(fields.tournament) + "," +
           Quoted(fields.division) + "," + Quoted(fields.room) + "," + Quoted(fields.round) + ",'" +
           std::to_string(fields.question) + "','" + std::to_string(fields.eventnum) + "'," +
           Quoted(fields.name) + "," + std::to_string(fields.team) + "," +
           std::to_string(fields.quizzer) + "," + Quoted(fields.event) + "," +
           Quoted(fields.parm1) + "," + Quoted(fields.parm2) + "," + Quoted(fields.timeText) + "\n";
}

// Creates the file when there is none. After a false result, part of the text may already be in
// the file.
bool AppendToFile(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) {
        LogInfo("Unable to open file %d %s", errno, path.c_str());
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Saved because fclose may change errno; the log uses it when the write fell short, and the
    // errno of fclose otherwise.
    const int error = errno;
    // fclose writes out what is still buffered, so a full disk may show up only here.
    if (std::fclose(file) != 0 || !written) {
        LogInfo("Unable to write file %d %s", written ? errno : error, path.c_str());
        return false;
    }
    return true;
}
