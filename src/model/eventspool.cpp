#include "model/eventspool.h"

#include <wx/defs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>

#include "support/database.h"
#include "support/gamerevisions.h"
#include "support/gametables.h"
#include "support/quiztimestamp.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "support/usernotifier.h"
#include "weblib/logger.h"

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
        LogError("Score event of game %d not written: %s", row.tdrri, row.event.toString().c_str());
    }
}

void EventSpool::SetRetryPeriodMs(int periodMs) { gRetryPeriodMs = periodMs; }

bool EventSpool::RunRow(sqlite3* db, const Row& row, int& code, std::string& message,
                        bool quietWhenBusy) {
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
    if (ran || !busy || !quietWhenBusy) {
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
    NoteDrained(attempt);
    Tell(attempt);
    if (attempt.kept) StartKeeper();
    return written;
}

bool EventSpool::Flush(int waitMs) {
    Attempt attempt = TryWrite(waitMs);
    // Rows of two files need two attempts.
    if (!attempt.kept && !attempt.empty) attempt = TryWrite(waitMs);
    NoteDrained(attempt);
    return attempt.empty;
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

EventSpool::Attempt EventSpool::TryWrite(int waitMs) {
    std::string database;
    bool claimed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool mine = inFlight_ > 0 && flightOwner_ == std::this_thread::get_id();
        Attempt attempt;
        if (inFlight_ > 0 && !mine) {
            // Another thread's transaction holds rows; it settles them.
            return Busy();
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
    if (batch.empty()) return Busy();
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
    if (batch.empty()) return Busy();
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
    NoteDrained(attempt);
    if (!attempt.kept) return;
    Tell(attempt);
    StartKeeper();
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
        NoteDrained(TryWrite(kWindowDatabaseWaitMs));
        lock.lock();
    }
}
