#pragma once

// What the web server holds for its clients (requests being read, replies not yet taken), and
// which client to drop first when the whole passes the server's bound.
//
// Each connection keeps its own Entry and tells the ledger what it holds after every change,
// since when it has made no progress, and when it may be dropped: at once (a request that is
// not coming whole, bytes the connection keeps while it waits), only once it has made no
// progress for a given time (a reply its client is taking: a client that reads is never dropped
// for a pause shorter than that), or never. A buffer that several replies share (a page kept
// between requests) is counted once, however many connections send it.
//
// Threads: one thread at a time (the server's event loop); no lock.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>

class HeldBytesLedger {
  public:
    using Clock = std::chrono::steady_clock;

    // When an entry may be dropped to bring the whole within its bound.
    enum class Drop {
        kNever,
        kAtOnce,
        kAfterStall,  // once it has made no progress for the stall time of FirstToDrop
    };

    // A connection's part, kept in the connection.
    struct Entry {
        size_t bytes = 0;
        Clock::time_point stalledSince;
        Drop drop = Drop::kNever;  // as ordered among the droppable ones
    };

    // The connection key (not 0) holds bytes of its own now and has made no progress since
    // stalledSince. An entry of 0 bytes is never dropped.
    void Set(Entry& entry, uint64_t key, size_t bytes, Clock::time_point stalledSince, Drop drop);
    // The connection ends: what it held no longer counts.
    void Remove(Entry& entry, uint64_t key);

    // One more connection sends the shared buffer of that many bytes; it counts once while
    // any connection sends it.
    void HoldShared(const void* buffer, size_t bytes);
    // One connection less sends it.
    void ReleaseShared(const void* buffer);

    // The bytes of all entries and shared buffers.
    size_t Total() const { return total_; }
    // The key of the entry to drop first at now: of those that may be dropped then (kAtOnce
    // ones, and kAfterStall ones stalled for stall or longer), the one stalled longest (the
    // lowest key among equals); 0 when there is none.
    uint64_t FirstToDrop(Clock::time_point now, Clock::duration stall) const;
    // When the kAfterStall entry stalled longest may be dropped (its stall reaches stall);
    // Clock::time_point::max() when there is none.
    Clock::time_point NextDroppable(Clock::duration stall) const;

  private:
    using Order = std::set<std::pair<Clock::time_point, uint64_t>>;
    Order* OrderOf(Drop drop);

    struct Shared {
        size_t bytes = 0;
        size_t holders = 0;
    };

    size_t total_ = 0;
    Order atOnce_;
    Order afterStall_;
    std::unordered_map<const void*, Shared> shared_;
};
