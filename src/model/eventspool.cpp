/*
 * Queues score-event rows in rows_ and writes them to the database front to back, so that no row
 * overtakes an earlier one. Write adds a row and calls TryWrite, which the keeper thread and Flush
 * use as well; it claims the front rows that share one database file, runs them without the lock,
 * and erases them only after a commit. mutex_ guards the queue, the claim (inFlight_,
 * flightOwner_) and the state of the kept file. After an attempt AfterAttempt brings the kept file
 * in line with the queue, and Tell, on the main thread, reports what stayed behind. Methods that
 * lock mutex_ themselves must be called without it, since it is not recursive.
 */
#include "model/eventspool.h"

#include <fcntl.h>
#include <unistd.h>
#include <wx/defs.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <utility>

#include "support/database.h"
#include "support/gamerevisions.h"
#include "support/gametables.h"
#include "support/quiztimestamp.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "support/usernotifier.h"
#include "weblib/logger.h"
#include "weblib/misc.h"

namespace {

// Atomic because the keeper reads it while any thread may set it. A new value counts from the
// keeper's next wait on, not for the one already running.
std::atomic<int> gRetryPeriodMs{1000};

// The bare question marks number themselves from 1 in column order, so tdrri is 1, question 2, and
// md5digest 11. kUpdate uses the same numbers explicitly, which lets one binding call serve both;
// a column added here must get the same number there.
const char kInsert[] =
    "insert into quiz (tdrri, question, eventnum, name, team, quizzer, event, parm1, parm2, "
    "ts, md5digest) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char kUpdate[] =
    "update quiz set name = ?4, team = ?5, quizzer = ?6, event = ?7, parm1 = ?8, parm2 = ?9, "
    "ts = ?10, md5digest = ?11 where tdrri = ?1 and question = ?2 and eventnum = ?3";

const char kWriteEventTitle[] = "Writing Scoring Event to Disk";
constexpr int kErrorBox = wxOK | wxICON_ERROR | wxCENTRE;
const char kBusyReason[] = "the database is busy";
const char kNotStoredReason[] = "the database did not store them";

// The statement as the log shows it, with the event's values written in.
std::string EventValuesText(int tdrri, const ScoreEvent& event, const std::string& ts) {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "tdrri=%d question=%d eventnum=%d team=%d quizzer=%d",
                  tdrri, event.getQuestion(), event.getEventNumber(), event.getTeam(),
                  event.getQuizzer());
    return std::string(numbers) + " name='" + event.getName() + "' event='" + event.getEventCode() +
           "' parm1='" + event.getParm1() + "' parm2='" + event.getParm2() + "' ts='" + ts +
           "' md5digest='" + event.getMd5() + "'";
}

// A row that can never be written: waiting would not help.
bool RefusedForGood(int code) { return (code & 0xff) == SQLITE_CONSTRAINT; }

// Another connection or thread has the file for now.
bool IsBusy(int code) { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }

// ---- the kept file ----

constexpr char kFieldSeparator = '\t';
// KeptLine writes this many fields and KeptRow reads them by index, 0 to 13. Changing the number
// makes lines already on disk unreadable, because Fields rejects any other count.
constexpr size_t kKeptFields = 14;

// After this a raw tab can only separate fields and a raw line feed can only end a line. The
// backslash is doubled so that a name holding a backslash followed by the letter t stays distinct
// from a name holding a tab.
std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The fields of a line, unescaped; empty when the line is not one the spool wrote.
std::vector<std::string> Fields(const std::string& line) {
    // Starts with one open field, and each separator opens another: 13 separators give 14 fields.
    // An empty line gives one field and is rejected by the count below.
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == kFieldSeparator) {
            fields.emplace_back();
        } else if (c != '\\') {
            fields.back() += c;
        } else if (++i < line.size()) {
            // The index has already moved past the backslash, so the pair is used up in one turn
            // of the loop. A character other than t, n or r stands for itself, which is how a
            // doubled backslash becomes one again. A backslash at the very end of the line adds
            // nothing.
            const char escaped = line[i];
            fields.back() += escaped == 't'   ? '\t'
                             : escaped == 'n' ? '\n'
                             : escaped == 'r' ? '\r'
                                              : escaped;
        }
    }
    // A line cut short within its first 13 fields fails here. One that lacks only its line end has
    // all 14 and is still accepted as a row.
    if (fields.size() != kKeptFields) fields.clear();
    return fields;
}

// Accepts the text only when the whole of it is a number in range: "12" passes, "12x" does not.
// The empty text needs its own test, since strtoll would return 0 with end at the terminator and
// it would pass as a zero. errno is cleared first because strtoll sets it on overflow but does not
// reset it on success.
bool ReadNumber(const std::string& text, long long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == '\0';
}

// One row as a line of the kept file.
std::string KeptLine(const EventSpool::Row& row) {
    const ScoreEvent& e = row.event;
    // The order is the file format: KeptRow picks the fields by these positions. The sequence and
    // the restored mark are not stored, because RestoreKeptFile gives each row new ones.
    const std::string fields[kKeptFields] = {
        row.kind == EventSpool::Kind::kInsert ? "insert" : "update",
        row.database,
        std::to_string(row.tdrri),
        std::to_string(e.getQuestion()),
        std::to_string(e.getEventNumber()),
        e.getName(),
        std::to_string(e.getTeam()),
        std::to_string(e.getQuizzer()),
        e.getEventCode(),
        e.getParm1(),
        e.getParm2(),
        std::to_string(e.getTimestamp()),
        e.getMd5(),
        row.showErrors ? "1" : "0"};
    std::string line;
    for (size_t i = 0; i < kKeptFields; ++i) {
        if (i > 0) line += kFieldSeparator;
        line += Escaped(fields[i]);
    }
    // Added after the escaping, so it is the one raw line feed of the line, and getline finds
    // exactly one row per line.
    return line + "\n";
}

std::optional<EventSpool::Row> KeptRow(const std::string& line) {
    const std::vector<std::string> f = Fields(line);
    // The test for an empty list comes first because the others index into it. A row without a
    // database path is refused too, since nothing would say which file it belongs to.
    if (f.empty() || (f[0] != "insert" && f[0] != "update") || f[1].empty()) return std::nullopt;
    long long n[6] = {};
    // Positions of the numeric fields in the line: game, question, event number, team, quizzer and
    // timestamp, landing in n[0] to n[5] in that order. Position 5 is skipped because it is the
    // name, and 8 to 10 because they are texts.
    const size_t numbers[6] = {2, 3, 4, 6, 7, 11};
    for (size_t i = 0; i < 6; ++i) {
        if (!ReadNumber(f[numbers[i]], n[i])) return std::nullopt;
    }
    EventSpool::Row row{
        f[0] == "insert" ? EventSpool::Kind::kInsert : EventSpool::Kind::kUpdate,
        static_cast<int>(n[0]),
        ScoreEvent(static_cast<int>(n[1]), static_cast<int>(n[2]), f[5], static_cast<int>(n[3]),
                   static_cast<int>(n[4]), f[8], f[9], f[10], n[5], f[12]),
        f[13] == "1", f[1]};
    return row;
}

// What reading a kept file found.
struct KeptFileContents {
    std::vector<EventSpool::Row> rows;
    size_t unreadable = 0;
    // Whether the last line ends with its line end (a row appended to it starts a line).
    bool endsWhole = true;
};

// A file that cannot be opened gives the same result as an empty one: no rows, nothing unreadable,
// endsWhole true.
KeptFileContents ReadKeptLines(const std::string& path) {
    KeptFileContents contents;
    std::ifstream file(path);
    int lineNumber = 0;
    for (std::string line; std::getline(file, line);) {
        ++lineNumber;
        // getline reached the end of the file without a line end: the line was cut short.
        contents.endsWhole = !file.eof();
        // A last line that lacks only its line end is still taken as a row here. endsWhole is then
        // false, which makes RestoreKeptFile have the file written anew before anything is
        // appended.
        if (std::optional<EventSpool::Row> row = KeptRow(line)) {
            contents.rows.push_back(std::move(*row));
        } else {
            ++contents.unreadable;
            LogWarning("Line %d of %s is no kept score event; skipped: %s", lineNumber,
                       path.c_str(), line.c_str());
        }
    }
    return contents;
}

// Writes the whole text at the file's position and syncs it: 0, or the errno of the failure
// (bytes written before it are counted in done).
int WriteAndSync(int fd, const std::string& text, size_t& done) {
    done = 0;
    // write may take only part of the text: if 400 of 1000 bytes go out, the next turn continues
    // at byte 400.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // The call was interrupted by a signal before it wrote anything, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // Without progress the loop would never end, so a write of zero bytes is reported as an
        // input/output error.
        if (n == 0) return EIO;
        done += static_cast<size_t>(n);
    }
    // The text counts as kept only once it is on the disk, so a failed sync is a failure even
    // though every byte was written; done then equals the full size.
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

// Makes a file's creation or removal in its folder durable.
void SyncFolderOf(const std::string& path) {
    // The slash stays in the folder's name, so "data/keptevents" gives "data/" and "/keptevents"
    // gives "/" instead of an empty name. A path without a slash means the current folder.
    const size_t slash = path.rfind('/');
    SyncFolder(slash == std::string::npos ? "." : path.substr(0, slash + 1));
}

}  // namespace

EventSpool::EventSpool() = default;

EventSpool::~EventSpool() {
    {
        // Set under the lock so that the keeper cannot test stop_, miss the change, and then begin
        // to wait after the notification has passed.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // An attempt the keeper has begun is finished first. After the join the keeper no longer
    // touches rows_, so the loop below reads it without the lock.
    if (keeper_.joinable()) keeper_.join();
    for (const Row& row : rows_) {
        // Sequences rise along the queue, so one number tells which rows are in the file: with
        // filedThrough_ at 7, row 7 is kept for the next start and row 8 is not.
        const bool filed = fileInUse_ && row.sequence <= filedThrough_;
        LogError("Score event of game %d not written%s: %s", row.tdrri,
                 filed ? " (kept for the next start)" : "", row.event.toString().c_str());
    }
}

void EventSpool::SetKeptFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the name is noted; the file itself is first touched by RestoreKeptFile or when a row
    // has to be kept.
    keptFile_ = path;
}

std::vector<EventSpool::Row> EventSpool::ReadKeptFile(const std::string& path) {
    return ReadKeptLines(path).rows;
}

std::string EventSpool::KeptFileFailure() {
    // FailureWords takes no lock itself, because Tell also calls it while already holding mutex_.
    std::lock_guard<std::mutex> lock(mutex_);
    return FailureWords();
}

std::string EventSpool::FailureWords() const {
    if (keptFile_.empty() || rows_.empty() || fileError_.empty()) return std::string();
    return "could not be kept in " + keptFile_ + " (" + fileError_ + ")";
}

EventSpool::Restored EventSpool::RestoreKeptFile(int waitMs) {
    Restored restored;
    if (keptFile_.empty() || !PathExists(keptFile_)) return restored;
    KeptFileContents contents = ReadKeptLines(keptFile_);
    std::vector<Row>& rows = contents.rows;
    // Counts every readable row, including those dropped just below, because written is worked out
    // from it by subtraction at the end.
    restored.found = rows.size();
    restored.unreadable = contents.unreadable;
    if (restored.unreadable > 0) restored.log = gLogger.CurrentPath();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Row& row : rows) {
            if (!PathExists(row.database)) {
                LogError("Kept score event of game %d not written, its database %s is gone: %s",
                         row.tdrri, row.database.c_str(), row.event.toString().c_str());
                ++restored.lost;
                continue;
            }
            // Lets RunRows take a constraint failure of this row's insert as stored already
            // instead of refused.
            row.restored = true;
            // No error box per row: what is lost is counted and told in the single message of
            // RestoredText.
            row.showErrors = false;
            row.sequence = nextSequence_++;
            rows_.push_back(std::move(row));
        }
        // The file holds these rows already; a line that is not whole would take the next row
        // appended into it, so such a file is written anew before anything is added.
        fileInUse_ = true;
        // The number last given out, so that all rows just read count as filed: five rows in a
        // fresh spool get 1 to 5, nextSequence_ is 6, and this becomes 5. Otherwise the next
        // filing would append them a second time.
        filedThrough_ = nextSequence_ - 1;
        fileWhole_ = contents.unreadable == 0 && contents.endsWhole;
    }
    // Rows of several files take an attempt each.
    size_t before = 0;
    // Goes on only while an attempt makes the queue shorter. Rows of files A, A, B take two
    // rounds; a busy database ends the loop after the round that found it busy, instead of being
    // waited for again.
    do {
        before = KeptCount();
        restored.lost += TryWrite(waitMs).refused.size();
    } while (KeptCount() > 0 && KeptCount() < before);
    restored.kept = KeptCount();
    // With 10 found, 2 lost and 3 still kept, 5 were written. Restored inserts that were stored
    // already are not among the refused, so they count as written.
    restored.written = restored.found - restored.lost - restored.kept;
    // Removes the file when nothing is left, or writes it anew when a line in it was not whole.
    SyncKeptFile();
    if (restored.kept > 0) StartKeeper();
    LogInfo("Kept score events from %s: %d found, %d written, %d kept, %d lost, %d lines unread",
            keptFile_.c_str(), static_cast<int>(restored.found), static_cast<int>(restored.written),
            static_cast<int>(restored.kept), static_cast<int>(restored.lost),
            static_cast<int>(restored.unreadable));
    return restored;
}

std::string EventSpool::CountText(size_t events) {
    return std::to_string(events) + (events == 1 ? " score event" : " score events");
}

std::string EventSpool::RestoredText(const Restored& restored) {
    std::string text = CountText(restored.found) + (restored.found == 1 ? " was" : " were") +
                       " kept when RallyHall last ended before the database took them.\n" +
                       "Written to the database now: " + std::to_string(restored.written) + ".";
    if (restored.kept > 0) {
        text += "\nStill kept, in order, and written as soon as the database is free: " +
                std::to_string(restored.kept) + ".";
    }
    if (restored.lost > 0) {
        text +=
            "\nNot written (see the log), to be entered again: " + std::to_string(restored.lost) +
            ".";
    }
    if (restored.unreadable > 0) {
        text += "\nLines that could not be read (cut short), not written: " +
                std::to_string(restored.unreadable) + "; they are logged in " + restored.log + ".";
    }
    return text;
}

void EventSpool::TellRestored(const Restored& restored) {
    if (restored.found == 0 && restored.unreadable == 0) return;
    NotifyUser(RestoredText(restored), kKeptEventsTitle, wxOK | wxICON_INFORMATION | wxCENTRE,
               wxOK);
}

// The rows must not be empty, since the last one gives the sequence to note. They go out as one
// text with a single sync, however many there are.
void EventSpool::AppendToKeptFile(const std::vector<Row>& rows) {
    std::string text;
    for (const Row& row : rows) text += KeptLine(row);
    // Asked before the open, because O_CREAT does not tell whether it made the file. Only a new
    // name needs its folder synced.
    const bool created = !PathExists(keptFile_);
    int error = 0;
    const int fd = ::open(keptFile_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) error = errno;
    if (fd >= 0) {
        // The length to cut back to on failure. If the file has 500 bytes and the write stops 80
        // bytes in, it is cut from 580 to 500. A failed sync after a full write is cut back too,
        // so that the next try does not put the same rows in twice.
        const off_t start = ::lseek(fd, 0, SEEK_END);
        size_t done = 0;
        error = start < 0 ? errno : WriteAndSync(fd, text, done);
        // A row cut short would take the next one appended into its line: the file goes back
        // to the whole rows it held.
        if (error != 0 && done > 0 && (::ftruncate(fd, start) != 0 || ::fdatasync(fd) != 0)) {
            // The cut back did not succeed, so the file may end in part of a line; the next filing
            // replaces it instead of appending.
            fileWhole_ = false;
        }
        ::close(fd);
    }
    if (error == 0 && created) SyncFolderOf(keptFile_);
    NoteFiled(error, rows.back().sequence);
}

void EventSpool::RewriteKeptFile() {
    // An empty queue has no last sequence to note, and removing the file is left to SyncKeptFile.
    if (rows_.empty()) return;
    std::string text;
    for (const Row& row : rows_) text += KeptLine(row);
    // The new text is written and synced under another name and then renamed over the old file, so
    // a crash at any point leaves either the old file or the new one, not a mixture. O_TRUNC
    // clears what an interrupted earlier try left under this name.
    const std::string fresh = keptFile_ + ".new";
    int error = 0;
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno;
    } else {
        size_t done = 0;
        error = WriteAndSync(fd, text, done);
        ::close(fd);
        if (error == 0 && ::rename(fresh.c_str(), keptFile_.c_str()) != 0) error = errno;
        // Only the temporary file goes; the old kept file still holds what it held.
        if (error != 0) ::unlink(fresh.c_str());
    }
    if (error == 0) {
        SyncFolderOf(keptFile_);
        fileWhole_ = true;
    }
    NoteFiled(error, rows_.back().sequence);
}

// A failure leaves filedThrough_ as it was, so the same rows are still unfiled and the next row or
// attempt files them again. The caller holds the lock.
void EventSpool::NoteFiled(int error, uint64_t lastFiled) {
    if (error == 0) {
        if (!fileError_.empty()) LogInfo("Score events kept in %s again", keptFile_.c_str());
        fileError_.clear();
        filedThrough_ = lastFiled;
        return;
    }
    const std::string words = std::strerror(error);
    // The keeper tries again every retry period: a failure is logged once, not at every try.
    if (words != fileError_) {
        LogError(
            "Unable to keep score events in %s: %s (errno %d); they are held only while "
            "RallyHall runs",
            keptFile_.c_str(), words.c_str(), error);
    }
    fileError_ = words;
}

void EventSpool::FileUnfiledRows() {
    // Writing the file anew takes in every row of the queue, so nothing is left to append.
    if (!fileWhole_) {
        RewriteKeptFile();
        return;
    }
    std::vector<Row> unfiled;
    for (const Row& row : rows_) {
        if (row.sequence > filedThrough_) unfiled.push_back(row);
    }
    // The rows that an earlier failure left out have been stored since, so the file lacks nothing
    // and the old error no longer applies.
    if (unfiled.empty()) {
        fileError_.clear();
        return;
    }
    AppendToKeptFile(unfiled);
}

void EventSpool::SyncKeptFile() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (keptFile_.empty()) return;
    if (rows_.empty()) {
        fileError_.clear();
        if (!fileInUse_) return;
        // Everything is stored: a file left behind would only be written again.
        if (::unlink(keptFile_.c_str()) != 0 && errno != ENOENT) {
            LogError("Unable to remove %s (errno %d)", keptFile_.c_str(), errno);
        }
        // Without this a power failure could bring the removed name back, and the next start would
        // replay rows that are already stored.
        SyncFolderOf(keptFile_);
        // filedThrough_ needs no reset: later rows get higher sequences and so count as unfiled
        // when the file is next used.
        fileInUse_ = false;
        fileWhole_ = true;
        return;
    }
    // Rows that all sit in an open transaction do not need the file yet. With 3 rows, all in
    // flight, none is created; with a fourth row behind them, all 4 are filed, since the first 3
    // are not committed either.
    const bool kept = rows_.size() > inFlight_;
    if (!fileInUse_ && !kept) return;
    fileInUse_ = true;
    FileUnfiledRows();
}

void EventSpool::SetRetryPeriodMs(int periodMs) { gRetryPeriodMs = periodMs; }

bool EventSpool::RunRow(sqlite3* db, const Row& row, int& code, std::string& message,
                        bool quietWhenBusy, bool quietStatement) {
    const std::string ts = QuizTimestampText(row.event.getTimestamp());
    const ScoreEvent& event = row.event;
    const bool insert = row.kind == Kind::kInsert;
    const char* sql = insert ? kInsert : kUpdate;
    SqlStatement statement(db, sql, nullptr);
    // Both statements number their parameters in the table's column order.
    BindQuizRow(statement, row.tdrri, event, ts);
    const bool ran = statement.Run();
    if (ran) GameRevisions::NoteChanged(row.tdrri);
    code = statement.ErrorCode();
    message = statement.ErrorMessage();
    const bool busy = IsBusy(code);
    // A row kept for a busy file is tried again and again; it is logged when it is written.
    if (!quietStatement && (ran || !busy || !quietWhenBusy)) {
        LogInfo(insert ? "Write SQL: %s\n%s" : "Update SQL: %s\n%s", sql,
                EventValuesText(row.tdrri, event, ts).c_str());
    }
    if (!ran && (!busy || !quietWhenBusy)) {
        statement.LogFailure("ERROR", insert ? "Unable to write db" : "Unable to update db");
    }
    return ran;
}

// Stops at the first row that must wait, so that the rows behind it cannot overtake it, and the
// result is always a run from the front. For rows A, B, C, D with B refused and C busy it returns
// 2: A is written, B is dropped, and C and D stay.
size_t EventSpool::RunRows(sqlite3* db, const std::vector<Row>& rows, Attempt& attempt) {
    size_t handled = 0;
    for (const Row& row : rows) {
        int code = SQLITE_OK;
        std::string message;
        if (!RunRow(db, row, code, message, true)) {
            if (!RefusedForGood(code)) {
                attempt.reason = message.empty() ? kBusyReason : message;
                // A failure without a message counts as busy, matching the reason chosen above, so
                // DatabaseRefusal does not report it as the database's refusal.
                attempt.busy = IsBusy(code) || message.empty();
                break;
            }
            if (row.restored && row.kind == Kind::kInsert) {
                // Its row was stored before the process that kept it ended.
                LogInfo("Kept score event of game %d was stored already: %s", row.tdrri,
                        row.event.toString().c_str());
                // Counted as handled so that the row leaves the queue with the others at the
                // commit.
                ++handled;
                continue;
            }
            LogError("Score event of game %d refused, not written: %s", row.tdrri,
                     row.event.toString().c_str());
            // Lets Write tell a dropped row from a written one, as both disappear from the queue,
            // and lets RestoreKeptFile count its losses.
            attempt.refused.push_back(row.sequence);
            if (row.showErrors) {
                const char* words = row.kind == Kind::kInsert ? "Error while writing database."
                                                              : "Error while updating database.";
                attempt.refusals.push_back(message.empty() ? std::string(words)
                                                           : words + ("\n" + message));
            }
        }
        // Reached by refused rows too: they must leave the queue, or they would block every row
        // behind them.
        ++handled;
    }
    return handled;
}

bool EventSpool::Write(Row row) {
    const std::string keptAs = GetDisplacedDatabase().keptAs;
    row.database = keptAs.empty() ? GetDatabasePath() : keptAs;
    uint64_t sequence = 0;
    bool streak = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool mine = inFlight_ > 0 && flightOwner_ == std::this_thread::get_id();
        // Rows this thread has already written into its own open bracket are not kept rows. With 3
        // rows queued and all 3 in flight here, the next one may still wait for the database; with
        // a fourth left behind, it may not.
        streak = told_ || rows_.size() > (mine ? inFlight_ : 0);
        // Numbered under the same lock that queues it, so that sequence order and queue order
        // agree; filedThrough_ depends on that.
        row.sequence = sequence = nextSequence_++;
        rows_.push_back(row);
        // While rows are kept in the file, a row goes there before it is tried: written
        // together with kept rows, it must not be undone by a later replay of theirs. Rows
        // that an earlier failed write left out go first, so the file keeps their order.
        if (fileInUse_) FileUnfiledRows();
    }
    // While rows are kept the file is known to be busy: the next event does not wait for it
    // again, it only tries.
    Attempt attempt = TryWrite(streak ? 0 : kWindowDatabaseWaitMs);
    // A first answer, corrected below. A row no longer in the queue was either committed or
    // refused, and the refused list tells which; a row still in it counts as written only if it is
    // in this thread's own open transaction.
    bool written = std::find(attempt.refused.begin(), attempt.refused.end(), sequence) ==
                   attempt.refused.end();
    bool kept = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool mine = inFlight_ > 0 && flightOwner_ == std::this_thread::get_id();
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i].sequence != sequence) continue;
            kept = !(mine && i < inFlight_);
            written = !kept;
        }
    }
    if (kept) {
        LogWarning("Score event of game %d kept until the database takes it: %s", row.tdrri,
                   row.event.toString().c_str());
    }
    // Comes before Tell, because the kept file is written here and Tell's wording depends on
    // whether that worked.
    AfterAttempt(attempt);
    // The keeper writes the kept rows while the quizmaster reads about them.
    if (attempt.kept) StartKeeper();
    Tell(attempt);
    return written;
}

bool EventSpool::Flush(int waitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    Attempt attempt;
    for (;;) {
        // What is left of the time, never below 0: with waitMs 500 and 120 ms used, the attempt
        // may wait 380 ms. Once the time is up, one last attempt runs without waiting.
        const int left = static_cast<int>(
            std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                     until - std::chrono::steady_clock::now())
                                     .count()));
        attempt = TryWrite(left);
        // Rows of two files need two attempts.
        if (!attempt.kept && !attempt.empty) attempt = TryWrite(left);
        if (!attempt.kept || left == 0) break;
        // Rows that another thread (the keeper) is writing are settled by that thread: wait
        // for it and look again, even when it has settled them since this attempt.
        if (!attempt.otherThread && !OtherThreadWriting()) break;
        // No notification is sent when another thread settles its rows, so the queue is looked at
        // again at short intervals.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    AfterAttempt(attempt);
    // Also false when the only rows left are in the calling thread's own open transaction, since
    // they are not committed yet.
    return attempt.empty;
}

// Takes mutex_ here and in both calls at the end, so the caller must not hold it.
void EventSpool::AfterAttempt(const Attempt& attempt) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Rows another thread's transaction holds are settled, and told of, by that thread.
        if (attempt.kept && !attempt.otherThread) {
            // A busy file leaves an empty text, so DatabaseRefusal speaks only of real refusals.
            refusal_ = attempt.busy ? std::string() : attempt.reason;
        } else if (attempt.empty) {
            refusal_.clear();
        }
    }
    SyncKeptFile();
    NoteDrained(attempt);
}

std::string EventSpool::DatabaseRefusal() {
    std::lock_guard<std::mutex> lock(mutex_);
    return rows_.empty() ? std::string() : refusal_;
}

void EventSpool::NoteCommitFailure(Attempt& attempt) {
    const CommitFailure failure = LastCommitFailure();
    attempt.reason = failure.words.empty() ? kNotStoredReason : failure.words;
    attempt.busy = IsBusy(failure.code);
}

void EventSpool::NoteDrained(const Attempt& attempt) {
    if (!attempt.empty) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The queue is checked again under the lock, because a row may have been added since the
        // attempt found it empty. The streak then goes on and nothing is reset.
        if (!told_ || !rows_.empty()) return;
        told_ = false;
        toldNotKept_ = false;
    }
    LogInfo("The kept score events are written");
}

bool EventSpool::OtherThreadWriting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return inFlight_ > 0 && flightOwner_ != std::this_thread::get_id();
}

void EventSpool::MoveRows(const std::string& from, const std::string& to) {
    size_t moved = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Starts behind the rows in flight: those are already written into an open transaction,
        // and their entry must keep naming the file that transaction belongs to.
        for (size_t i = inFlight_; i < rows_.size(); ++i) {
            if (rows_[i].database != from) continue;
            rows_[i].database = to;
            ++moved;
        }
        // A restart writes the file's rows where they belong now.
        if (moved > 0 && fileInUse_) RewriteKeptFile();
    }
    if (moved > 0) {
        LogInfo("%d kept score events of %s go to %s", static_cast<int>(moved), from.c_str(),
                to.c_str());
    }
}

size_t EventSpool::KeptCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return rows_.size();
}

std::vector<EventSpool::Row> EventSpool::KeptRows(int tdrri) {
    const std::string database = GetDatabasePath();
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Row> found;
    for (const Row& row : rows_) {
        // Rows in an open transaction are included, as they stay in the queue until the commit.
        if (row.tdrri == tdrri && row.database == database) found.push_back(row);
    }
    return found;
}

EventSpool::Attempt EventSpool::Busy() {
    Attempt attempt;
    attempt.kept = true;
    attempt.reason = kBusyReason;
    attempt.busy = true;
    return attempt;
}

EventSpool::Attempt EventSpool::HeldByOtherThread() {
    Attempt attempt = Busy();
    attempt.otherThread = true;
    return attempt;
}

EventSpool::Attempt EventSpool::TryWrite(int waitMs) {
    std::string database;
    bool claimed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool mine = inFlight_ > 0 && flightOwner_ == std::this_thread::get_id();
        Attempt attempt;
        if (inFlight_ > 0 && !mine) {
            // Another thread's transaction holds rows; it settles them.
            return HeldByOtherThread();
        }
        // Nothing is left to claim: the queue is empty, or all its rows are in this thread's open
        // transaction. In the second case neither empty nor kept is set.
        if (rows_.size() == inFlight_) {
            attempt.empty = rows_.empty();
            return attempt;
        }
        database = rows_[inFlight_].database;
        claimed = mine;
    }
    // A thread that already has rows in flight goes on in its open bracket. The lock has been
    // released by now, because both paths may wait for the database; the queue can change in
    // between, so Claim tests again who holds the rows.
    if (claimed || database == GetDatabasePath()) return WriteInBracket(database, waitMs);
    return WriteOtherFile(database, waitMs);
}

std::vector<EventSpool::Row> EventSpool::Claim(const std::string& database, size_t& first) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Row> batch;
    const bool mine = inFlight_ > 0 && flightOwner_ == std::this_thread::get_id();
    if (inFlight_ > 0 && !mine) return batch;
    first = inFlight_;
    // Takes only the unbroken run of rows for this file. For a queue of files A, A, B, A the batch
    // is the first two; the last A waits until B is done, which keeps the order. The rows are
    // copied so that they can run without the lock.
    for (size_t i = first; i < rows_.size() && rows_[i].database == database; ++i) {
        batch.push_back(rows_[i]);
    }
    // Claimed whole until settled, so that no other thread writes the same rows meanwhile.
    inFlight_ = first + batch.size();
    // The owner is looked at only while inFlight_ is above 0, so it does no harm that it is set
    // for an empty batch too.
    flightOwner_ = std::this_thread::get_id();
    return batch;
}

void EventSpool::Settle(size_t first, size_t handled) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Gives back the claimed rows that were not handled. With first 2, a batch of 5 and 3 handled,
    // inFlight_ goes from 7 to 5, and the other two can be claimed again.
    inFlight_ = first + handled;
    if (inFlight_ == 0) flightOwner_ = std::thread::id();
}

EventSpool::Attempt EventSpool::WriteInBracket(const std::string& database, int waitMs) {
    Attempt attempt;
    std::unique_ptr<DbBracket> own;
    // Inside a caller's bracket the rows join that transaction and waitMs has no effect; only a
    // bracket opened here is bounded by it.
    if (!HoldsDatabaseBracket()) {
        own = std::make_unique<DbBracket>(__FILE__, __LINE__, waitMs);
        if (!own->IsOpen()) return Busy();
    }
    size_t first = 0;
    std::vector<Row> batch = Claim(database, first);
    // Another thread claimed the rows after TryWrite had looked.
    if (batch.empty()) return HeldByOtherThread();
    const size_t handled = RunRows(gDatabase, batch, attempt);
    Settle(first, handled);
    // The rows are stored only when the outermost bracket commits; until then they stay.
    if (first == 0 && handled > 0) {
        // Asked for once per transaction: when first is above 0, an earlier call in the same
        // bracket has already done so, and Confirm settles everything in flight at once.
        WhenBracketCloses([this](bool committed) { Confirm(committed); });
    }
    // Closed before the lock is taken, since Confirm runs at the close and locks mutex_ itself. In
    // a caller's bracket nothing is decided yet, so committed is true here only in the sense that
    // no commit has failed.
    const bool committed = !own || own->Close();
    std::lock_guard<std::mutex> lock(mutex_);
    attempt.empty = rows_.empty();
    const bool mine = inFlight_ > 0 && flightOwner_ == std::this_thread::get_id();
    attempt.kept = rows_.size() > (mine ? inFlight_ : 0);
    if (attempt.kept && attempt.reason.empty()) {
        if (committed) {
            // The commit went through and still rows remain without a reason of their own, for
            // example rows of another file behind this batch.
            attempt.reason = kNotStoredReason;
        } else {
            NoteCommitFailure(attempt);
        }
    }
    return attempt;
}

EventSpool::Attempt EventSpool::WriteOtherFile(const std::string& database, int waitMs) {
    Attempt attempt;
    size_t first = 0;
    std::vector<Row> batch = Claim(database, first);
    if (batch.empty()) return HeldByOtherThread();
    size_t handled = 0;
    bool committed = false;
    int rc = SQLITE_OK;
    std::string message;
    sqlite3* db = SqlConnection::OpenHandle(database, &rc, &message);
    if (db == nullptr) {
        // handled stays 0 and committed false, so the block at the end only gives the claim back
        // and the rows remain queued.
        attempt.reason = message;
    } else {
        sqlite3_busy_timeout(db, waitMs);
        SqlStatement(db, "begin", "Unable to read db").Run();
        handled = RunRows(db, batch, attempt);
        // Committed even when RunRows stopped early: if the third of 5 rows must wait, the first
        // two are stored now and three remain.
        SqlStatement commit(db, "commit", "Unable to read db");
        committed = commit.Run();
        // A reason that RunRows already gave is kept, as it names the row that stopped the batch.
        if (!committed && attempt.reason.empty()) {
            attempt.reason = commit.ErrorMessage();
            attempt.busy = IsBusy(commit.ErrorCode());
        }
        SqlConnection::CloseHandle(db);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The handled rows are at the very front, because TryWrite comes here only when this
        // thread has nothing in flight. Others may have added rows at the back meanwhile, which
        // does not move the front.
        if (committed) rows_.erase(rows_.begin(), rows_.begin() + static_cast<long>(handled));
        inFlight_ = 0;
        flightOwner_ = std::thread::id();
        attempt.empty = rows_.empty();
        attempt.kept = !rows_.empty();
        if (attempt.kept && attempt.reason.empty()) attempt.reason = kNotStoredReason;
    }
    if (handled > 0 && committed) {
        LogInfo("%d score events written to %s", static_cast<int>(handled), database.c_str());
    }
    return attempt;
}

void EventSpool::Confirm(bool committed) {
    Attempt attempt;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (committed) {
            // Covers every write made in the bracket: three rows from three calls of Write have
            // inFlight_ at 3 and leave together.
            rows_.erase(rows_.begin(), rows_.begin() + static_cast<long>(inFlight_));
        } else if (inFlight_ > 0) {
            // Not committed: the rows are still at the front of the queue, and resetting inFlight_
            // below makes them claimable again in their old order.
            attempt.kept = true;
            NoteCommitFailure(attempt);
        }
        inFlight_ = 0;
        flightOwner_ = std::thread::id();
        attempt.empty = rows_.empty();
    }
    AfterAttempt(attempt);
    if (!attempt.kept) return;
    StartKeeper();
    Tell(attempt);
}

void EventSpool::Tell(const Attempt& attempt) {
    // The keeper's attempts end here, so no message box opens from its thread.
    if (!IsMainThread()) return;
    if (!attempt.refusals.empty()) {
        // Only the first refusal of an attempt is shown; RunRows has logged every one.
        NotifyUser(attempt.refusals.front(), kWriteEventTitle, kErrorBox, wxOK);
    }
    if (!attempt.kept) return;
    bool first = false;
    std::string notKept;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The keeper may have written the rows since the attempt, and then there is nothing left
        // to tell.
        if (rows_.empty()) return;
        notKept = FailureWords();
        // Once per streak, and once more when the kept file fails after that.
        if (told_ && (notKept.empty() || toldNotKept_)) return;
        first = !told_;
        told_ = true;
        toldNotKept_ = !notKept.empty();
    }
    // The text is put together and shown after the lock is released, so the keeper can go on
    // writing while the message is open.
    std::string text = (first ? "The database could not take the score events just now ("
                              : "The database still cannot take the score events (") +
                       attempt.reason + ").\n";
    text += notKept.empty()
                ? "They are kept, in order, and written as soon as it is free; nothing needs to "
                  "be entered again."
                : "They are held, in order, and written as soon as it is free, but only while "
                  "RallyHall runs: they " +
                      notKept + ". Quitting RallyHall before they are written loses them.";
    NotifyUser(text, kWriteEventTitle, wxOK | wxICON_WARNING | wxCENTRE, wxOK);
}

void EventSpool::StartKeeper() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A keeper that has been started stays joinable until the destructor joins it, so repeated
    // calls start one thread at most, and none once stop_ is set. The notification makes a waiting
    // keeper try at once instead of at the end of its period.
    if (!keeper_.joinable() && !stop_) keeper_ = std::thread([this] { KeeperLoop(); });
    wake_.notify_all();
}

void EventSpool::KeeperLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        // Releases the lock while waiting. An early wake-up only makes the next attempt come
        // sooner, so no condition is passed.
        wake_.wait_for(lock, std::chrono::milliseconds(gRetryPeriodMs.load()));
        // Tested again after the wait, so that the destructor does not have to sit through one
        // more attempt.
        if (stop_) break;
        // The thread is not ended when the queue runs empty; it goes back to waiting and serves
        // the next streak.
        if (rows_.empty()) continue;
        // TryWrite and AfterAttempt lock mutex_ themselves, and the attempt may wait for the
        // database, during which other threads must be able to queue rows.
        lock.unlock();
        Attempt attempt = TryWrite(kWindowDatabaseWaitMs);
        AfterAttempt(attempt);
        lock.lock();
    }
}
