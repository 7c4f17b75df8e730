#pragma once

// What the web server holds for its clients (requests being read, replies not yet taken), and
// which client to drop first when the whole passes the server's bound: the one that has made
// no progress for longest.
//
// Each connection keeps its own Entry and tells the ledger what it holds after every change.
// An entry that may be dropped is kept in the order of its stall; one that may not (its
// request is with the servlets) counts toward the whole only.
//
// Threads: one thread at a time (the server's event loop); no lock.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>

class HeldBytesLedger {
  public:
    using Clock = std::chrono::steady_clock;

    // A connection's part, kept in the connection.
    struct Entry {
        size_t bytes = 0;
        Clock::time_point stalledSince;
        bool ordered = false;  // among the droppable ones
    };

    // The connection key (not 0) holds bytes now and has made no progress since stalledSince;
    // droppable: whether it may be dropped to bring the whole within its bound. An entry of 0
    // bytes is never dropped.
    void Set(Entry& entry, uint64_t key, size_t bytes, Clock::time_point stalledSince,
             bool droppable);
    // The connection ends: what it held no longer counts.
    void Remove(Entry& entry, uint64_t key);

    // The bytes of all entries.
    size_t Total() const { return total_; }
    // The key of the droppable entry stalled longest (the lowest key among equals); 0 when
    // there is none.
    uint64_t LongestStalled() const;

  private:
    size_t total_ = 0;
    std::set<std::pair<Clock::time_point, uint64_t>> stalled_;
};
