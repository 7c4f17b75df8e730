#include "support/databasecheck.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/defs.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/processpipeline.h"
#include "platform/renamenoreplace.h"
#include "support/backupgenerations.h"
#include "support/database.h"
#include "support/dbfileaccess.h"
#include "support/gamerevisions.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "support/usernotifier.h"
#include "weblib/logger.h"
#include "weblib/misc.h"

const char kBlankDatabasePath[] = "data/RallyHallBlank3.sdb";

namespace {

constexpr int kHeaderBytes = 1024;
constexpr int kRequiredSampleRows = 24;
// The most lines of SQLite's findings a damaged file's log line and report take.
constexpr int kDamageLines = 5;
const char kNotATournamentFile[] = "it is no tournament database (see the log).";

const char kSQLite3Magic[] = "SQLite format 3";
const char kSQLite2Magic[] = "** This file contains an SQLite 2.1 database **";

// Columns of games, one bit each as the check reports them.
struct ColumnBit {
    const char* name;
    int bit;
};
const ColumnBit kGamesColumns[] = {{"tdrri", 1},  {"tournament", 2}, {"division", 4},   {"room", 8},
                                   {"round", 16}, {"ignore", 32},    {"key4server", 64}};
constexpr int kAllGamesColumns = 127;
const ColumnBit kQuizColumns[] = {{"tdrri", 1},  {"question", 2},    {"eventnum", 4},
                                  {"name", 8},   {"team", 16},       {"quizzer", 32},
                                  {"event", 64}, {"parm1", 128},     {"parm2", 256},
                                  {"ts", 512},   {"md5digest", 1024}};
constexpr int kAllQuizColumns = 2047;

template <size_t N>
int ColumnMask(const SqlStatement& row, const ColumnBit (&columns)[N]) {
    int mask = 0;
    for (const ColumnBit& column : columns) {
        if (row.HasColumn(column.name)) mask |= column.bit;
    }
    return mask;
}

struct TableSchema {
    const char* create;
    const char* index;
    const char* createFailure;
    const char* indexFailure;
};

const TableSchema kJobsTable = {
    "CREATE TABLE jobs (\n\tjobkey integer NOT NULL,\n\tjobdatetime timestamp,\n"
    "\tstate varchar(1),  \t\t\t  \n\tordered varchar(1),\n\tjobtype varchar(8),\n"
    "\tmaxwait integer,\n\tparm0 varchar(8190),\t\t\t\t  \n\tparm1 varchar(8190), \n"
    "\tparm2 varchar(8190),\n\tparm3 varchar(8190),\n\tparm4 varchar(8190)\n)",
    "CREATE UNIQUE INDEX jobprim on jobs (jobkey)",
    "Unable to create jobs table (already created?)",
    "Unable to create jobs table index (already created?)"};

const TableSchema kStatItemsTable = {
    "CREATE TABLE statitems (\n\tstatname varchar(64) NOT NULL,\n\ttdrri integer\n)",
    "CREATE UNIQUE INDEX statitemsprim on statitems (statname,tdrri)",
    "Unable to create statitem table (already created?)",
    "Unable to create statitems table index (already created?)"};

const TableSchema kPropItemsTable = {
    "CREATE TABLE propitems (\n\tpropsname varchar(256) NOT NULL,\n\tpropsval varchar(256)\n)",
    "CREATE UNIQUE INDEX propsprim on propitems (propsname)",
    "Unable to create propitems table (already created?)",
    "Unable to create propitems table index (already created?)"};

const TableSchema kScheduleTable = {
    "CREATE TABLE schedule (\n\troundtime timestamp NOT NULL,\n\ttournament varchar(32),\n"
    "\tdivision varchar(32),\n\troom varchar(32),\n\tround varchar(32),\n\tteam1 varchar(32),\n"
    "\tteam2 varchar(32),\n\tteam3 varchar(32),\n\tquizmaster varchar(32),\n"
    "\tcontentjudge varchar(32),\n"
    "\tscorekeeper varchar(32),\n\tstats varchar(1024)\n)\n",
    "CREATE UNIQUE INDEX scheduleprim on schedule (roundtime,room)",
    "Unable to create schedule table (already created?)",
    "Unable to create schedule table index (already created?)"};

const TableSchema kBldgRoomTable = {
    "CREATE TABLE bldgroom (\n\tbldg varchar(32) NOT NULL,\n\troom varchar(32) NOT NULL\n)\n",
    "CREATE UNIQUE INDEX bldgroomprim on bldgroom (bldg,room)",
    "Unable to create bldgroom table (already created?)",
    "Unable to create bldgroom table index (already created?)"};

const TableSchema kTeamIndTable = {
    "CREATE TABLE teamind (\n\tteam varchar(32) NOT NULL,\n\tindividual varchar(32) not null,\n"
    "\trole varchar(32),\n\taddress1 varchar(48),\n\taddress2 varchar(48),\n\tcity varchar(48),\n"
    "\tstate varchar(48),\n\tcountry varchar(48),\n\tpostalcode varchar(32)\n)\n",
    "CREATE UNIQUE INDEX teamindprim on teamind (team,individual)",
    "Unable to create teamind table (already created?)",
    "Unable to create teamind table index (already created?)"};

void CreateTable(const std::string& path, const TableSchema& table) {
    DbFileAccess db(path);
    if (!db.IsOpen()) return;
    SqlStatement(db.Handle(), table.create, table.createFailure, "INFO").Run();
    SqlStatement(db.Handle(), table.index, table.indexFailure, "INFO").Run();
}

// Whether the first bytes of a file, read as a text that ends at its first zero byte, are
// the magic text (without regard to case): 1 yes, 0 no, -1 when the file cannot be opened or
// is shorter (logged).
int MatchesMagic(const std::string& path, const char* magic) {
    FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr) {
        LogError("Failed to open database %s\nError: %d", path.c_str(), errno);
        return -1;
    }
    char bytes[kHeaderBytes + 1] = {0};
    size_t got = std::fread(bytes, 1, kHeaderBytes, file);
    int error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (got < static_cast<size_t>(kHeaderBytes)) {
        LogError("Failed to read database %s\nError: %d", path.c_str(), error);
        return -1;
    }
    return strcasecmp(bytes, magic) == 0 ? 1 : 0;
}

// Checks every row of a select of the sample game: all columns present and tdrri 1.
// Counts the complete rows; false when the select failed.
template <size_t N>
bool CheckSampleRows(SqlStatement& rows, const char* table, const ColumnBit (&columns)[N], int all,
                     bool* fault, int* complete) {
    while (rows.Next()) {
        int mask = ColumnMask(rows, columns);
        if (mask == all) {
            ++*complete;
        } else {
            LogError("Missing columns in %s table %d", table, mask);
            *fault = true;
        }
        int tdrri = rows.GetInt("tdrri");
        if (tdrri != 1) {
            LogError("TDRRI is not one %d", tdrri);
            *fault = true;
        }
    }
    return !rows.Failed();
}

bool AddGamesColumn(const std::string& path, const char* statement, const char* failure) {
    DbFileAccess db(path);
    if (!db.IsOpen()) return false;
    return SqlStatement(db.Handle(), statement, failure).Run();
}

// Moves path aside as the newest backup generation and copies the blank database to it. The
// write-ahead log of a file that is whole is folded into it first (the backup then opens
// alone); a damaged file is moved as it is, its log beside it. False, with nothing changed,
// when no generation is free or the file cannot be moved.
bool ReplaceWithBlank(const std::string& path, bool whole) {
    // A log that could not be folded in moves along with the file, so that the backup still
    // opens with it and the blank copy never meets a stranger's log.
    if (whole) CheckpointDatabaseFile(path);
    FreeNewestBackup(path);
    const std::string newest = BackupGeneration(path, 0);
    int error = RenameNoReplace(path, newest);
    if (error == EEXIST && access(path.c_str(), F_OK) == 0) {
        LogError("Database not replaced: backups %s to %s all exist", newest.c_str(),
                 BackupGeneration(path, kOldestBackupGeneration).c_str());
        return false;
    }
    if (error != 0 && error != ENOENT && error != EEXIST) {
        LogError("Database not replaced: unable to move %s to %s (errno %d)", path.c_str(),
                 newest.c_str(), error);
        return false;
    }
    if (error == 0) {
        // An empty log (the one the check's own connection opened) carries nothing to keep.
        struct stat log;
        const std::string wal = path + "-wal";
        if (::stat(wal.c_str(), &log) == 0 && log.st_size > 0) {
            std::rename(wal.c_str(), (newest + "-wal").c_str());
        } else {
            unlink(wal.c_str());
        }
        unlink((path + "-shm").c_str());
    }
    const bool copied = CopyFileContents(kBlankDatabasePath, path, 0) == 0;
    // The games of the file at path are other games now.
    GameRevisions::NoteAllChanged();
    return copied;
}

}  // namespace

std::string CheckDatabaseAtStartup() {
    const std::string path = GetDatabasePath();
    DatabaseFindings findings;
    CheckDatabase(path, true, &findings);
    if (findings.problem.empty()) return "";
    std::string text =
        "The tournament file " + path + " cannot be used as it is: " + findings.problem + "\n";
    if (findings.keptAs.empty()) {
        text +=
            "It could not be put aside (see the log): RallyHall goes on with it as it is, and "
            "what cannot be read in it cannot be stored either.";
    } else {
        text += "It is kept as " + findings.keptAs +
                ", and RallyHall starts with a blank tournament file in its place.";
    }
    return text;
}

bool IsDatabaseWhole(const std::string& path, std::string* damage) {
    if (access(path.c_str(), F_OK) != 0) return true;
    std::unique_ptr<DbFileAccess> kept;
    sqlite3* own = nullptr;
    sqlite3* db = nullptr;
    if (IsKeptDatabaseFile(path)) {
        kept = std::make_unique<DbFileAccess>(path);
        db = kept->Handle();
    } else {
        int rc = SQLITE_OK;
        std::string message;
        own = db = SqlConnection::OpenHandle(path, &rc, &message);
        // The look only reads: its close must not fold a log beside the file into it, which
        // would change a damaged file for good.
        if (own != nullptr) sqlite3_db_config(own, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    std::string found;
    int lines = 0;
    if (db != nullptr) {
        SqlStatement check(db, "pragma quick_check", nullptr);
        while (check.Next()) {
            const std::string line = check.GetText("quick_check");
            if (line == "ok" || ++lines > kDamageLines) continue;
            found += (found.empty() ? "" : "\n") + line;
        }
        const int code = check.ErrorCode() & 0xff;
        if (check.Failed() && (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)) {
            found = check.ErrorMessage();
        } else if (check.Failed()) {
            check.LogFailure("INFO", "Unable to look whether the database is whole");
        }
    }
    kept.reset();
    if (own != nullptr) SqlConnection::CloseHandle(own);
    if (found.empty()) return true;
    LogError("Database %s is damaged: %s", path.c_str(), found.c_str());
    if (damage != nullptr) *damage = found;
    return false;
}

bool CheckDatabase(const std::string& path, bool create, DatabaseFindings* findings) {
    // A first start finds no file: the blank database becomes the file at once, rather than an
    // empty file that the steps below would build, find wanting and keep as a useless backup.
    if (create && access(path.c_str(), F_OK) != 0 && errno == ENOENT) {
        LogInfo("Creating the tournament database %s from %s", path.c_str(), kBlankDatabasePath);
        CopyFileContents(kBlankDatabasePath, path, 0);
    }
    if (IsSQLite2File(path)) ConvertSQLite2Database(path);
    // A damaged file gets no step that writes: each would fold its log into it, or change what
    // is left of it for good.
    std::string damage;
    if (!IsDatabaseWhole(path, &damage)) {
        if (findings != nullptr) findings->problem = "it is damaged:\n" + damage;
        if (create && ReplaceWithBlank(path, false)) {
            if (findings != nullptr) findings->keptAs = BackupGeneration(path, 0);
            UpgradeGamesTable(path);
        }
        return false;
    }
    UpgradeGamesTable(path);
    CreateJobsTable(path);
    CreateStatItemsTable(path);
    CreatePropItemsTable(path);
    CreateScheduleTable(path);
    CreateBldgRoomTable(path);
    CreateTeamIndTable(path);
    CreateQuizIndex(path);
    CreateGamesIndex(path);
    if (IsSQLite3File(path) && VerifyDatabase(path)) return true;
    if (findings != nullptr) findings->problem = kNotATournamentFile;
    if (create) {
        if (ResetDatabaseToBlank(path) && findings != nullptr) {
            findings->keptAs = BackupGeneration(path, 0);
        }
        UpgradeGamesTable(path);
    }
    return false;
}

bool IsSQLite3File(const std::string& path) {
    int matched = MatchesMagic(path, kSQLite3Magic);
    if (matched == 0) LogError("Failed to find magic # in database %s", path.c_str());
    return matched == 1;
}

bool IsSQLite2File(const std::string& path) {
    int matched = MatchesMagic(path, kSQLite2Magic);
    if (matched == 0) LogInfo("Failed to find SQLite 2.1 Magic # in database %s", path.c_str());
    return matched == 1;
}

bool VerifyDatabase(const std::string& path) {
    DbFileAccess db(path);
    if (!db.IsOpen()) return false;
    bool fault = false;
    int completeGames = 0;
    int goodRows = 0;
    SqlStatement games(db.Handle(), "select * from games where tdrri=1");
    if (!CheckSampleRows(games, "games", kGamesColumns, kAllGamesColumns, &fault, &completeGames)) {
        return false;
    }
    SqlStatement quiz(db.Handle(), "select * from quiz where tdrri=1");
    if (!CheckSampleRows(quiz, "quiz", kQuizColumns, kAllQuizColumns, &fault, &goodRows)) {
        return false;
    }
    if (fault || goodRows < kRequiredSampleRows) {
        LogError("Bad database/row count %d %d", fault ? 1 : 0, goodRows);
        return false;
    }
    return true;
}

bool UpgradeGamesTable(const std::string& path) {
    int present = 0;
    {
        DbFileAccess db(path);
        if (!db.IsOpen()) return false;
        SqlStatement games(db.Handle(), "select * from games where tdrri=1");
        while (games.Next()) present = ColumnMask(games, kGamesColumns);
        if (games.Failed()) return false;
    }
    if ((present & 32) == 0 &&
        !AddGamesColumn(path, "alter table games add column ignore default 'N'",
                        "Unable to alter table games (ignore)")) {
        return false;
    }
    if ((present & 64) == 0 &&
        !AddGamesColumn(path, "alter table games add column key4server varchar(64) default ''",
                        "Unable to alter table games (key4server)")) {
        return false;
    }
    return true;
}

void CreateJobsTable(const std::string& path) { CreateTable(path, kJobsTable); }
void CreateStatItemsTable(const std::string& path) { CreateTable(path, kStatItemsTable); }
void CreatePropItemsTable(const std::string& path) { CreateTable(path, kPropItemsTable); }
void CreateScheduleTable(const std::string& path) { CreateTable(path, kScheduleTable); }
void CreateBldgRoomTable(const std::string& path) { CreateTable(path, kBldgRoomTable); }
void CreateTeamIndTable(const std::string& path) { CreateTable(path, kTeamIndTable); }

bool CreateQuizIndex(const std::string& path) {
    DbFileAccess db(path);
    if (!db.IsOpen()) return false;
    SqlStatement index(db.Handle(),
                       "CREATE UNIQUE INDEX IF NOT EXISTS quizprim on quiz "
                       "(tdrri,question,eventnum)",
                       nullptr);
    if (index.Run()) return true;
    if ((index.ErrorCode() & 0xff) == SQLITE_CONSTRAINT) {
        index.LogFailure("ERROR",
                         "Events stored more than once keep table quiz without its unique key");
    } else {
        index.LogFailure("INFO", "Unable to create quiz table index");
    }
    return false;
}

bool CreateGamesIndex(const std::string& path) {
    DbFileAccess db(path);
    if (!db.IsOpen()) return false;
    // A room's first event looks its game up by the four names before it numbers a new one.
    return SqlStatement(db.Handle(), "CREATE INDEX IF NOT EXISTS gamestdrri on games (tdrri)",
                        "Unable to create games table index", "INFO")
               .Run() &&
           SqlStatement(db.Handle(),
                        "CREATE INDEX IF NOT EXISTS gamesnames on games "
                        "(tournament, division, room, round)",
                        "Unable to create games table index", "INFO")
               .Run();
}

bool ResetDatabaseToBlank(const std::string& path) { return ReplaceWithBlank(path, true); }

void ConvertSQLite2Database(const std::string& path) {
    if (!ResetDatabaseToBlank(path)) return;
    PipelineResult result =
        RunPipeline({"sqlite", BackupGeneration(path, 0), ".dump"}, {"sqlite3", path});
    std::string report = result.started ? "Converted " + BackupGeneration(path, 0) + " into " + path
                                        : "Unable to convert " + BackupGeneration(path, 0);
    if (!result.output.empty()) report += ":\n" + result.output;
    LogInfo("%s", report.c_str());
    NotifyUser(report, "Converting SQLite 2 database", wxOK | wxICON_INFORMATION, wxOK);
}
