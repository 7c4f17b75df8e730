#include "model/eventspool.h"

#include <fcntl.h>
#include <unistd.h>
#include <wx/defs.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

std::atomic<int> gRetryPeriodMs{1000};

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

// ---- the kept file ----

constexpr char kFieldSeparator = '\t';
constexpr size_t kKeptFields = 14;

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
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == kFieldSeparator) {
            fields.emplace_back();
        } else if (c != '\\') {
            fields.back() += c;
        } else if (++i < line.size()) {
            const char escaped = line[i];
            fields.back() += escaped == 't'   ? '\t'
                             : escaped == 'n' ? '\n'
                             : escaped == 'r' ? '\r'
                                              : escaped;
        }
    }
    if (fields.size() != kKeptFields) fields.clear();
    return fields;
}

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
    return line + "\n";
}

std::optional<EventSpool::Row> KeptRow(const std::string& line) {
    const std::vector<std::string> f = Fields(line);
    if (f.empty() || (f[0] != "insert" && f[0] != "update") || f[1].empty()) return std::nullopt;
    long long n[6] = {};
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

// Makes a file's creation or removal in its folder durable.
void SyncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    SyncFolder(slash == std::string::npos ? "." : path.substr(0, slash + 1));
}

}  // namespace

EventSpool::EventSpool() = default;

EventSpool::~EventSpool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (keeper_.joinable()) keeper_.join();
    for (const Row& row : rows_) {
        LogError("Score event of game %d not written%s: %s", row.tdrri,
                 fileInUse_ ? " (kept for the next start)" : "", row.event.toString().c_str());
    }
}

void EventSpool::SetKeptFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    keptFile_ = path;
}

std::vector<EventSpool::Row> EventSpool::ReadKeptFile(const std::string& path) {
    std::vector<Row> rows;
    std::ifstream file(path);
    int lineNumber = 0;
    for (std::string line; std::getline(file, line);) {
        ++lineNumber;
        if (std::optional<Row> row = KeptRow(line)) {
            rows.push_back(std::move(*row));
        } else {
            LogWarning("Line %d of %s is no kept score event; skipped", lineNumber, path.c_str());
        }
    }
    return rows;
}

EventSpool::Restored EventSpool::RestoreKeptFile(int waitMs) {
    Restored restored;
    if (keptFile_.empty() || !PathExists(keptFile_)) return restored;
    std::vector<Row> rows = ReadKeptFile(keptFile_);
    restored.found = rows.size();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Row& row : rows) {
            if (!PathExists(row.database)) {
                LogError("Kept score event of game %d not written, its database %s is gone: %s",
                         row.tdrri, row.database.c_str(), row.event.toString().c_str());
                ++restored.lost;
                continue;
            }
            row.restored = true;
            row.showErrors = false;
            row.sequence = nextSequence_++;
            rows_.push_back(std::move(row));
        }
        // The file holds these rows already.
        fileInUse_ = true;
        filedThrough_ = nextSequence_ - 1;
    }
    // Rows of several files take an attempt each.
    size_t before = 0;
    do {
        before = KeptCount();
        restored.lost += TryWrite(waitMs).refused.size();
    } while (KeptCount() > 0 && KeptCount() < before);
    restored.kept = KeptCount();
    restored.written = restored.found - restored.lost - restored.kept;
    SyncKeptFile();
    if (restored.kept > 0) StartKeeper();
    LogInfo("Kept score events from %s: %d found, %d written, %d kept, %d lost", keptFile_.c_str(),
            static_cast<int>(restored.found), static_cast<int>(restored.written),
            static_cast<int>(restored.kept), static_cast<int>(restored.lost));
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
    return text;
}

void EventSpool::TellRestored(const Restored& restored) {
    if (restored.found == 0) return;
    NotifyUser(RestoredText(restored), kKeptEventsTitle, wxOK | wxICON_INFORMATION | wxCENTRE,
               wxOK);
}

void EventSpool::AppendToKeptFile(const std::vector<Row>& rows) {
    if (rows.empty()) return;
    std::string text;
    for (const Row& row : rows) text += KeptLine(row);
    const bool created = !PathExists(keptFile_);
    int fd = ::open(keptFile_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    bool written = fd >= 0;
    for (size_t done = 0; written && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += static_cast<size_t>(n);
    }
    written = written && ::fdatasync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!written) {
        LogError("Unable to keep score events in %s (errno %d)", keptFile_.c_str(), errno);
        return;
    }
    if (created) SyncFolderOf(keptFile_);
    filedThrough_ = rows.back().sequence;
}

void EventSpool::SyncKeptFile() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (keptFile_.empty()) return;
    if (rows_.empty()) {
        if (!fileInUse_) return;
        // Everything is stored: a file left behind would only be written again.
        if (::unlink(keptFile_.c_str()) != 0 && errno != ENOENT) {
            LogError("Unable to remove %s (errno %d)", keptFile_.c_str(), errno);
        }
        SyncFolderOf(keptFile_);
        fileInUse_ = false;
        return;
    }
    const bool kept = rows_.size() > inFlight_;
    if (!fileInUse_ && !kept) return;
    std::vector<Row> unfiled;
    for (const Row& row : rows_) {
        if (row.sequence > filedThrough_) unfiled.push_back(row);
    }
    AppendToKeptFile(unfiled);
    fileInUse_ = true;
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
    const bool busy = (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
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

size_t EventSpool::RunRows(sqlite3* db, const std::vector<Row>& rows, Attempt& attempt) {
    size_t handled = 0;
    for (const Row& row : rows) {
        int code = SQLITE_OK;
        std::string message;
        if (!RunRow(db, row, code, message, true)) {
            if (!RefusedForGood(code)) {
                attempt.reason = message.empty() ? kBusyReason : message;
                break;
            }
            if (row.restored && row.kind == Kind::kInsert) {
                // Its row was stored before the process that kept it ended.
                LogInfo("Kept score event of game %d was stored already: %s", row.tdrri,
                        row.event.toString().c_str());
                ++handled;
                continue;
            }
            LogError("Score event of game %d refused, not written: %s", row.tdrri,
                     row.event.toString().c_str());
            attempt.refused.push_back(row.sequence);
            if (row.showErrors) {
                const char* words = row.kind == Kind::kInsert ? "Error while writing database."
                                                              : "Error while updating database.";
                attempt.refusals.push_back(message.empty() ? std::string(words)
                                                           : words + ("\n" + message));
            }
        }
        ++handled;
    }
    return handled;
}

bool EventSpool::Write(Row row) {
    row.database = GetDatabasePath();
    uint64_t sequence = 0;
    bool streak = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool mine = inFlight_ > 0 && flightOwner_ == std::this_thread::get_id();
        streak = told_ || rows_.size() > (mine ? inFlight_ : 0);
        row.sequence = sequence = nextSequence_++;
        rows_.push_back(row);
        // While rows are kept in the file, a row goes there before it is tried: written
        // together with kept rows, it must not be undone by a later replay of theirs.
        if (fileInUse_) AppendToKeptFile({row});
    }
    // While rows are kept the file is known to be busy: the next event does not wait for it
    // again, it only tries.
    Attempt attempt = TryWrite(streak ? 0 : kWindowDatabaseWaitMs);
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
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    AfterAttempt(attempt);
    return attempt.empty;
}

void EventSpool::AfterAttempt(const Attempt& attempt) {
    SyncKeptFile();
    NoteDrained(attempt);
}

void EventSpool::NoteDrained(const Attempt& attempt) {
    if (!attempt.empty) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!told_ || !rows_.empty()) return;
        told_ = false;
    }
    LogInfo("The kept score events are written");
}

bool EventSpool::OtherThreadWriting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return inFlight_ > 0 && flightOwner_ != std::this_thread::get_id();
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
        if (row.tdrri == tdrri && row.database == database) found.push_back(row);
    }
    return found;
}

EventSpool::Attempt EventSpool::Busy() {
    Attempt attempt;
    attempt.kept = true;
    attempt.reason = kBusyReason;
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
        if (rows_.size() == inFlight_) {
            attempt.empty = rows_.empty();
            return attempt;
        }
        database = rows_[inFlight_].database;
        claimed = mine;
    }
    if (claimed || database == GetDatabasePath()) return WriteInBracket(database, waitMs);
    return WriteOtherFile(database, waitMs);
}

std::vector<EventSpool::Row> EventSpool::Claim(const std::string& database, size_t& first) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Row> batch;
    const bool mine = inFlight_ > 0 && flightOwner_ == std::this_thread::get_id();
    if (inFlight_ > 0 && !mine) return batch;
    first = inFlight_;
    for (size_t i = first; i < rows_.size() && rows_[i].database == database; ++i) {
        batch.push_back(rows_[i]);
    }
    // Claimed whole until settled, so that no other thread writes the same rows meanwhile.
    inFlight_ = first + batch.size();
    flightOwner_ = std::this_thread::get_id();
    return batch;
}

void EventSpool::Settle(size_t first, size_t handled) {
    std::lock_guard<std::mutex> lock(mutex_);
    inFlight_ = first + handled;
    if (inFlight_ == 0) flightOwner_ = std::thread::id();
}

EventSpool::Attempt EventSpool::WriteInBracket(const std::string& database, int waitMs) {
    Attempt attempt;
    std::unique_ptr<DbBracket> own;
    if (!HoldsDatabaseBracket()) {
        own = std::make_unique<DbBracket>(__FILE__, __LINE__, waitMs);
        if (!own->IsOpen()) return Busy();
    }
    size_t first = 0;
    std::vector<Row> batch = Claim(database, first);
    if (batch.empty()) return HeldByOtherThread();
    const size_t handled = RunRows(gDatabase, batch, attempt);
    Settle(first, handled);
    // The rows are stored only when the outermost bracket commits; until then they stay.
    if (first == 0 && handled > 0) {
        WhenBracketCloses([this](bool committed) { Confirm(committed); });
    }
    if (own) (void)own->Close();
    std::lock_guard<std::mutex> lock(mutex_);
    attempt.empty = rows_.empty();
    const bool mine = inFlight_ > 0 && flightOwner_ == std::this_thread::get_id();
    attempt.kept = rows_.size() > (mine ? inFlight_ : 0);
    if (attempt.kept && attempt.reason.empty()) attempt.reason = kNotStoredReason;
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
        attempt.reason = message;
    } else {
        sqlite3_busy_timeout(db, waitMs);
        SqlStatement(db, "begin", "Unable to read db").Run();
        handled = RunRows(db, batch, attempt);
        committed = SqlStatement(db, "commit", "Unable to read db").Run();
        SqlConnection::CloseHandle(db);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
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
            rows_.erase(rows_.begin(), rows_.begin() + static_cast<long>(inFlight_));
        } else if (inFlight_ > 0) {
            attempt.kept = true;
            attempt.reason = kNotStoredReason;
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
    if (!IsMainThread()) return;
    if (!attempt.refusals.empty()) {
        NotifyUser(attempt.refusals.front(), kWriteEventTitle, kErrorBox, wxOK);
    }
    if (!attempt.kept) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (told_ || rows_.empty()) return;
        told_ = true;
    }
    NotifyUser("The database could not take the score events just now (" + attempt.reason +
                   ").\nThey are kept, in order, and written as soon as it is free; nothing needs "
                   "to be entered again.",
               kWriteEventTitle, wxOK | wxICON_WARNING | wxCENTRE, wxOK);
}

void EventSpool::StartKeeper() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!keeper_.joinable() && !stop_) keeper_ = std::thread([this] { KeeperLoop(); });
    wake_.notify_all();
}

void EventSpool::KeeperLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        wake_.wait_for(lock, std::chrono::milliseconds(gRetryPeriodMs.load()));
        if (stop_) break;
        if (rows_.empty()) continue;
        lock.unlock();
        Attempt attempt = TryWrite(kWindowDatabaseWaitMs);
        AfterAttempt(attempt);
        lock.lock();
    }
}
