/*
 * Keeps the events of a quiz in slots sorted by question and event number, and maintains an MD5
 * over their printed lines. Operations on the events take the lock first; the helpers ending in
 * Locked assume it is held. An insert either appends, giving the new event the digest of the whole
 * text, or sorts the event into place without one. Batches put their digests off: pendingDigests_
 * counts them, and FillDigestsLocked must run before any stored text or order changes, because
 * each digest describes the table as it stood when its event arrived.
 */
#include "support/scoretable.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

#include "support/textcompare.h"
#include "weblib/logger.h"
#include "weblib/logmask.h"
#include "weblib/md5.h"
#include "weblib/misc.h"

namespace {

const char kDeadlockText[] = "StatInfo deadlock";

int64_t SystemSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

// "Id: %3d " + the event's text + "\n": one line of the digest's text and of a dump.
void AppendLine(std::string& out, int slot, const ScoreEvent& event) {
    // The slot number is part of the digested text, so moving an event changes the table's digest
    // even when its fields stay the same. Slot 7 gives "Id:   7 ", padded to three characters.
    out += "Id: ";
    AppendDecimal(out, slot, 3);
    out += ' ';
    out += event.toString();
    out += '\n';
}

void LogDumpEntry(const std::string& lines) {
    LogInfo("Scoring Event Table Dump:\n%s", lines.c_str());
}

}  // namespace

std::atomic<int64_t> ScoreTable::lastLegendTime_{0};
std::atomic<ScoreTable::Clock> ScoreTable::legendClock_{nullptr};

// The bounds differ: question 99 is the last one held, while event number 1000 is itself allowed.
// Passing this check is what makes question a valid index into nextEventNumber_.
bool ScoreTable::Holds(int question, int eventNumber) {
    return question >= 0 && question < kQuestionCount && eventNumber >= 0 &&
           eventNumber <= kMaxEventNumber;
}

ScoreTable::ScoreTable(int lockTimeoutMs) : lockTimeoutMs_(lockTimeoutMs) {}

ScoreTable::~ScoreTable() = default;

bool ScoreTable::LockOrLog(MutexGuard& guard) const {
    if (guard.Lock(lockTimeoutMs_, __FILE__, __LINE__) == 0) return true;
    LogError("%s", kDeadlockText);
    return false;
}

void ScoreTable::clear() {
    MutexGuard guard(&mutex_, 0);
    if (!LockOrLog(guard)) return;
    digestKnown_ = false;
    // Goes to zero together with count_: a pending count left over an empty table would make
    // FillDigestsLocked index before slot 0.
    pendingDigests_ = 0;
    count_ = 0;
    std::fill(std::begin(nextEventNumber_), std::end(nextEventNumber_), 0);
    for (auto& slot : slots_) slot.reset();
}

int ScoreTable::addEvent(int question, const std::string& name, int team, int quizzer,
                         const std::string& eventCode) {
    MutexGuard guard(&mutex_, 0);
    if (!LockOrLog(guard)) return -1;
    int eventNumber = 0;
    // A question outside the counters is left for InsertLocked to refuse and report.
    if (question >= 0 && question < kQuestionCount) {
        // The number is used up even if the insert is then refused because the table is full. Once
        // event 1000 is stored the counter stands at 1001, which Holds rejects, so further adds to
        // that question return -1.
        eventNumber = nextEventNumber_[question]++;
    }
    return InsertLocked(
        std::make_unique<ScoreEvent>(question, eventNumber, name, team, quizzer, eventCode));
}

int ScoreTable::insertEvent(const ScoreEvent& event) {
    MutexGuard guard(&mutex_, 0);
    if (!LockOrLog(guard)) return -1;
    // The copy brings its md5 along. InsertLocked replaces it only when the event is appended to a
    // table that already holds one; otherwise the md5 it came with stays.
    return InsertLocked(std::make_unique<ScoreEvent>(event));
}

int ScoreTable::insertEvents(std::vector<ScoreEvent> events) {
    MutexGuard guard(&mutex_, 0);
    if (!LockOrLog(guard)) return 0;
    int stored = 0;
    for (ScoreEvent& event : events) {
        const int question = event.getQuestion();
        const int eventNumber = event.getEventNumber();
        // The order of the tests matters: count_ > 0 guards the reads of slots_[count_ - 1]. The
        // first event of an empty table, a late event and a refused one all fail here and take the
        // InsertLocked path, which settles the digests pending so far before it touches the table.
        const bool appends = count_ > 0 && count_ < kMaxEvents && Holds(question, eventNumber) &&
                             (question > slots_[count_ - 1]->getQuestion() ||
                              (question == slots_[count_ - 1]->getQuestion() &&
                               eventNumber >= slots_[count_ - 1]->getEventNumber()));
        if (!appends) {
            if (InsertLocked(std::make_unique<ScoreEvent>(std::move(event))) >= 0) ++stored;
            continue;
        }
        nextEventNumber_[question] = std::max(nextEventNumber_[question], eventNumber + 1);
        slots_[count_++] = std::make_unique<ScoreEvent>(std::move(event));
        ++pendingDigests_;
        digestKnown_ = false;
        ++stored;
    }
    return stored;
}

void ScoreTable::FillDigestsLocked() const {
    if (pendingDigests_ <= 0) return;
    // With three in-order events read into an empty table, the first went through InsertLocked and
    // two are pending, so first is 3 - 2 = 1. Slot 0 is still hashed, as part of the text, but its
    // md5 is left alone; slots 1 and 2 receive theirs.
    const int first = count_ - pendingDigests_;
    pendingDigests_ = 0;
    // The digest of each appended event is that of the table's text up to and with it: one
    // running digest over the lines, finished anew for each event.
    MD5Context running;
    MD5Init(&running);
    std::string line;
    for (int slot = 0; slot < count_; ++slot) {
        line.clear();
        AppendLine(line, slot, *slots_[slot]);
        MD5Update(&running, line.data(), line.size());
        if (slot < first) continue;
        // MD5Final ends the context it is given, so a copy is finished and the running one can
        // take the next line.
        MD5Context finished = running;
        unsigned char digest[16];
        MD5Final(digest, &finished);
        slots_[slot]->setMd5(DigestHex(digest));
    }
    // The running digest covers every stored event: it is the table's digest.
    knownDigest_ = slots_[count_ - 1]->getMd5();
    digestKnown_ = true;
}

int ScoreTable::InsertLocked(std::unique_ptr<ScoreEvent> event) {
    // Must precede the new event: pending digests are located by counting back from count_ and
    // cover the text without it.
    FillDigestsLocked();
    digestKnown_ = false;
    const int question = event->getQuestion();
    const int eventNumber = event->getEventNumber();
    if (!Holds(question, eventNumber) || count_ >= kMaxEvents) {
        LogError("Ignoring event to add Illegal\nScoreEvent:%s",
                 CutForLog(event->toString()).c_str());
        DumpLocked();
        return -1;
    }
    nextEventNumber_[question] = std::max(nextEventNumber_[question], eventNumber + 1);

    if (count_ == 0) {
        slots_[0] = std::move(event);
        count_ = 1;
        return 0;
    }

    const ScoreEvent& last = *slots_[count_ - 1];
    const bool inOrder = question > last.getQuestion() ||
                         (question == last.getQuestion() && eventNumber >= last.getEventNumber());
    if (inOrder) {
        ScoreEvent* added = event.get();
        slots_[count_] = std::move(event);
        // TextLocked walks the slots and not count_, so the event just placed is already in the
        // digested text although count_ rises only in the return, which yields the old count as
        // the slot.
        added->setMd5(MD5Hex(TextLocked()));
        return count_++;
    }

    const ScoreEvent* added = event.get();
    slots_[count_] = std::move(event);
    // SortLocked recounts the occupied slots, which is how count_ comes to include this event.
    // Adding (2,5) to (2,1), (3,0) puts it in slot 2, and the sort moves it to slot 1; the search
    // by address finds it there even among equal pairs.
    SortLocked();
    for (int slot = 0; slot < count_; ++slot) {
        if (slots_[slot].get() == added) return slot;
    }
    return -1;  // unreachable: the sort keeps every event
}

int ScoreTable::getCount() const {
    MutexGuard guard(&mutex_, 0);
    if (!LockOrLog(guard)) return -1;
    return count_;
}

ScoreEvent* ScoreTable::getEvent(int slot) {
    MutexGuard guard(&mutex_, 0);
    if (!LockOrLog(guard)) return nullptr;
    if (slot < 0 || slot >= kSlotCount) return nullptr;
    // Done before the pointer leaves, since a change made through it would alter the text that the
    // pending digests cover.
    FillDigestsLocked();
    // The caller may change the event through the pointer.
    digestKnown_ = false;
    return slots_[slot].get();
}

std::optional<ScoreEvent> ScoreTable::getEventCopy(int slot) const {
    MutexGuard guard(&mutex_, 0);
    if (!LockOrLog(guard)) return std::nullopt;
    if (slot < 0 || slot >= kSlotCount || !slots_[slot]) return std::nullopt;
    FillDigestsLocked();
    return *slots_[slot];
}

bool ScoreTable::readEvents(const std::function<void(const ScoreEvent&)>& read) const {
    MutexGuard guard(&mutex_, 0);
    if (!LockOrLog(guard)) return false;
    FillDigestsLocked();
    for (int slot = 0; slot < kSlotCount && slots_[slot]; ++slot) read(*slots_[slot]);
    return true;
}

bool ScoreTable::changeEvent(int slot, const std::function<void(ScoreEvent&)>& change) {
    MutexGuard guard(&mutex_, 0);
    if (!LockOrLog(guard)) return false;
    if (slot < 0 || slot >= kSlotCount || !slots_[slot]) return false;
    FillDigestsLocked();
    digestKnown_ = false;
    change(*slots_[slot]);
    return true;
}

const ScoreEvent* ScoreTable::peekEvent(int slot) const {
    MutexGuard guard(&mutex_, 0);
    if (!LockOrLog(guard)) return nullptr;
    if (slot < 0 || slot >= kSlotCount) return nullptr;
    // Leaves both pending digests and the kept table digest untouched, as the pointer is to const.
    return slots_[slot].get();
}

std::vector<const ScoreEvent*> ScoreTable::peekEvents() const {
    std::vector<const ScoreEvent*> events;
    MutexGuard guard(&mutex_, 0);
    if (!LockOrLog(guard)) return events;
    events.reserve(static_cast<size_t>(count_));
    for (int slot = 0; slot < kSlotCount && slots_[slot]; ++slot)
        events.push_back(slots_[slot].get());
    return events;
}

std::string ScoreTable::computeDigest() const {
    MutexGuard guard(&mutex_, 0);
    if (!LockOrLog(guard)) return "";
    return DigestLocked();
}

std::string ScoreTable::DigestLocked() const {
    FillDigestsLocked();
    // Right after a batch, FillDigestsLocked has already set the table's digest and no second pass
    // is made. An empty table yields the MD5 of an empty text.
    if (!digestKnown_) {
        knownDigest_ = MD5Hex(TextLocked());
        digestKnown_ = true;
    }
    return knownDigest_;
}

bool ScoreTable::latestDigestIsTables() const {
    MutexGuard guard(&mutex_, 0);
    if (!LockOrLog(guard)) return false;
    // The last event's digest, still to be filled in, is the digest of the text of every
    // stored event: the table's. So the audit goes by that event and its digest matches.
    if (pendingDigests_ > 0) return true;
    const std::string table = DigestLocked();
    std::string chosen;
    int64_t chosenTime = 0;
    for (int slot = 0; slot < kSlotCount && slots_[slot]; ++slot) {
        const ScoreEvent& event = *slots_[slot];
        // A digest match wins even with an earlier time stamp, and then lowers chosenTime. With
        // stamps 10, 30, 20 and the match on the third, the third is chosen; a fourth event
        // stamped 25 without a match would displace it and the result would be false. An empty
        // table chooses nothing and gives false.
        if (event.getTimestamp() > chosenTime || EqualsNoCase(event.getMd5(), table)) {
            chosen = event.getMd5();
            chosenTime = event.getTimestamp();
        }
    }
    return EqualsNoCase(chosen, table);
}

std::string ScoreTable::TextLocked() const {
    std::string text;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (slots_[slot]) AppendLine(text, slot, *slots_[slot]);
    }
    return text;
}

void ScoreTable::sort() {
    MutexGuard guard(&mutex_, 0);
    if (!LockOrLog(guard)) return;
    SortLocked();
}

void ScoreTable::SortLocked() {
    // The digests have to be taken while the events still sit in their old slots, as the slot
    // numbers are in the text.
    FillDigestsLocked();
    digestKnown_ = false;
    // Both steps are stable, so events with equal question and event number keep the order
    // in which they arrived.
    auto firstEmpty = std::stable_partition(std::begin(slots_), std::end(slots_),
                                            [](const auto& slot) { return slot != nullptr; });
    count_ = static_cast<int>(firstEmpty - std::begin(slots_));
    std::stable_sort(std::begin(slots_), firstEmpty, [](const auto& a, const auto& b) {
        if (a->getQuestion() != b->getQuestion()) return a->getQuestion() < b->getQuestion();
        return a->getEventNumber() < b->getEventNumber();
    });
}

void ScoreTable::deleteEvent(int question, int eventNumber) {
    MutexGuard guard(&mutex_, 0);
    if (!LockOrLog(guard)) return;
    for (int slot = 0; slot < count_; ++slot) {
        ScoreEvent* event = slots_[slot].get();
        if (event == nullptr) {
            LogCritical("Illegal event! Dumping the table.");
            DumpLocked();
            continue;
        }
        if (event->getQuestion() != question || event->getEventNumber() != eventNumber) continue;
        LogInfo("Deleting score event %d %d %s %s %s", question, eventNumber,
                CutForLog(event->getEventCode()).c_str(), CutForLog(event->getParm1()).c_str(),
                CutForLog(event->getParm2()).c_str());
        // Events appended by a batch get the digests of the text before the deletion; only then
        // may the code change. The deleted event keeps its slot and event number, so the others do
        // not move.
        FillDigestsLocked();
        event->setEventCode(kEventDeleted);
        digestKnown_ = false;
        event->setMd5(MD5Hex(TextLocked()));
        return;
    }
}

void ScoreTable::dump() const {
    MutexGuard guard(&mutex_, 0);
    if (!LockOrLog(guard)) return;
    DumpLocked();
}

void ScoreTable::DumpLocked() const {
    Clock clock = legendClock_.load();
    const int64_t now = clock != nullptr ? clock() : SystemSeconds();
    int64_t last = lastLegendTime_.load();
    // Tables of different threads may dump at once; only the one that moves the time on
    // writes the legend.
    while (now - kLegendIntervalSeconds > last) {
        if (lastLegendTime_.compare_exchange_weak(last, now)) {
            LogInfo("%s", kEventCodeLegend);
            break;
        }
    }

    std::string lines;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (!slots_[slot]) continue;
        // An event holds what a room sent (names and parameters of up to 4 KB each).
        std::string line;
        AppendLine(line, slot, *slots_[slot]);
        // The line break is taken off before the cut and put back after it, so a shortened line
        // still ends. Thirty lines of 128 bytes with their breaks come to 3870 bytes, leaving room
        // for the heading.
        line.pop_back();
        lines += CutForLog(line, kMaxDumpLine);
        lines += '\n';
        if (slot % kDumpLinesPerEntry == kDumpLinesPerEntry - 1) {
            LogDumpEntry(lines);
            lines.clear();
        }
    }
    // Writes the remainder after the last full group of 30. It runs even with nothing left, so an
    // empty table still logs the heading.
    LogDumpEntry(lines);
}

void ScoreTable::SetLegendClock(Clock clock) { legendClock_.store(clock); }

// From 0, the next dump writes the legend provided the clock reads more than 900, which a
// substitute clock has to respect.
void ScoreTable::ResetLegendTime() { lastLegendTime_.store(0); }
