#pragma once

// The score events of one quiz, in order of question and event number, with the table's
// digest: an MD5 over the text of all its events, stored with an event when it is added in
// order, and compared by the tournament server and the quiz audit.
//
// Ownership: the table owns its events (1000 slots, at most 991 events) and destroys them on
// clear and with itself. insertEvent stores a copy of the event it is given.
//
// Thread safety: every operation takes the table's recursive lock with a time-out of
// 300000 ms. When the lock is not obtained it logs ERROR "StatInfo deadlock", changes nothing
// and returns its neutral result (-1, null, std::nullopt, false or ""). The lock is
// re-entrant, so code run under it (changeEvent) may call the table again.
//
// getEvent hands out the stored event itself; it is for the thread that owns the table's
// lifetime and clears it (the quiz room's main thread), and stays valid until that thread
// clears or destroys the table. Other threads read through getEventCopy and change events
// through changeEvent or deleteEvent, which work under the lock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/scoreevent.h"
#include "weblib/mutexguard.h"

class ScoreTable {
  public:
    static constexpr int kSlotCount = 1000;
    // Questions 0..99 and event numbers 0..1000 are stored.
    static constexpr int kQuestionCount = 100;
    static constexpr int kMaxEventNumber = 1000;
    // An insert is refused while this many events are stored.
    static constexpr int kMaxEvents = 991;
    static constexpr int kLockTimeoutMs = 300000;
    // The legend is written again only when more than this many seconds have passed.
    static constexpr int kLegendIntervalSeconds = 900;
    static constexpr int kDumpLinesPerEntry = 30;
    // A line of a dump is cut to this many bytes (CutForLog), so that an entry's 30 lines fit
    // the log's 4096 bytes of an entry whatever the events hold.
    static constexpr size_t kMaxDumpLine = 128;

    // Whether a table stores an event of this question and event number.
    static bool Holds(int question, int eventNumber);

    // lockTimeoutMs is the wait of every operation; tests shorten it.
    explicit ScoreTable(int lockTimeoutMs = kLockTimeoutMs);
    ~ScoreTable();
    ScoreTable(const ScoreTable&) = delete;
    ScoreTable& operator=(const ScoreTable&) = delete;

    // Destroys every event and sets every question's next event number to 0.
    void clear();

    // Makes a new event now with the question's next event number and inserts it. Returns
    // its slot, or -1 when it is refused (see insertEvent; a question outside 0..99 is
    // refused the same way) or the lock was not obtained.
    int addEvent(int question, const std::string& name, int team, int quizzer,
                 const std::string& eventCode);

    // Stores a copy of an event that already has its event number. An event that follows the
    // last stored one in order of question and event number goes after it and gets the
    // table's digest (computed with it included) in its md5; the first event of an empty
    // table and an event out of order get none, and an out-of-order event is sorted into
    // place. Raises the question's next event number past the event's. Returns the event's
    // slot; -1 when the question lies outside 0..99, the event number outside 0..1000, 991
    // events are already stored (each logged at ERROR with the event's text, followed by a
    // dump) or the lock was not obtained.
    int insertEvent(const ScoreEvent& event);
    // Inserts the events one after the other with the result of insertEvent for each (slots,
    // digests, refusals), for a quiz read from the database in order of question and event
    // number: the digest of each in-order event is carried on from the one before instead of
    // being computed again over the whole table, and only once something reads the events'
    // digests (a quiz replayed for the standings never does). Returns the number of events
    // stored.
    int insertEvents(std::vector<ScoreEvent> events);

    // The number of stored events; -1 when the lock was not obtained.
    int getCount() const;
    int countEvents() const { return getCount(); }

    // The event in slot, or null when the slot is empty or outside 0..999. See the contract
    // above for which thread may keep the pointer.
    ScoreEvent* getEvent(int slot);
    // The event in slot to read only, or null; the same lifetime as getEvent's pointer. Its
    // md5 is not read here: the digest of an event that insertEvents stored may still be
    // missing from it (every other accessor fills it in first).
    const ScoreEvent* peekEvent(int slot) const;
    // peekEvent of every stored event, from slot 0 up to the first empty slot, under one
    // taking of the lock; empty when the lock was not obtained.
    std::vector<const ScoreEvent*> peekEvents() const;
    // A copy of the event in slot, taken under the lock; std::nullopt when there is none.
    std::optional<ScoreEvent> getEventCopy(int slot) const;
    // Runs read on the stored events in slot order, from slot 0 up to the first empty slot,
    // under the lock and without copying them; read must not call the table. False when the
    // lock was not obtained.
    bool readEvents(const std::function<void(const ScoreEvent&)>& read) const;
    // Runs change on the event in slot under the lock. Returns false when there is no event
    // there or the lock was not obtained.
    bool changeEvent(int slot, const std::function<void(ScoreEvent&)>& change);

    // MD5 over the lines "Id: %3d " + event text + "\n" of every stored event in slot order,
    // as 32 lower-case hexadecimal digits. The events' own md5 fields are not part of it. The
    // digest is kept until the table changes (or getEvent hands out an event to change), so
    // asking again, or right after insertEvents, costs nothing.
    std::string computeDigest() const;

    // The audit's digest check: true when the digest of the event the audit goes by is the
    // table's digest (both without regard to case). That event is the last one, in slot order,
    // whose time stamp is later than that of every event before it or whose digest is the
    // table's digest. False when the lock was not obtained.
    bool latestDigestIsTables() const;

    // Moves the events to the front and orders them by question and event number; equal
    // pairs keep their order.
    void sort();

    // Marks the first event with this question and event number deleted (code "DE") and
    // stores the table's new digest in it. Nothing changes when there is no such event.
    void deleteEvent(int question, int eventNumber);

    // Writes the table to the log at INFO, 30 lines per entry, after the event-code legend
    // when no dump of any table has written it in the last 900 seconds. Each line is cut to
    // kMaxDumpLine bytes, so a dump writes at most kSlotCount such lines.
    void dump() const;

    // The clock, in seconds, that spaces out the legend; null restores the system clock.
    using Clock = int64_t (*)();
    static void SetLegendClock(Clock clock);
    // Forgets when the legend was last written, so the next dump writes it.
    static void ResetLegendTime();

  private:
    bool LockOrLog(MutexGuard& guard) const;
    int InsertLocked(std::unique_ptr<ScoreEvent> event);
    void SortLocked();
    std::string TextLocked() const;
    // Fills in the digests that insertEvents left to be computed.
    void FillDigestsLocked() const;
    std::string DigestLocked() const;
    void DumpLocked() const;

    mutable RHMutex mutex_;
    const int lockTimeoutMs_;
    int count_ = 0;
    int nextEventNumber_[kQuestionCount] = {};
    std::unique_ptr<ScoreEvent> slots_[kSlotCount];
    // The last this many events were appended in order by insertEvents and have their
    // digests still to be filled in: the digest of the table's text up to each of them.
    mutable int pendingDigests_ = 0;
    // The table's digest while nothing has changed since it was computed.
    mutable bool digestKnown_ = false;
    mutable std::string knownDigest_;

    // Shared by every table of the process.
    static std::atomic<int64_t> lastLegendTime_;
    static std::atomic<Clock> legendClock_;
};
