/*
 * Keeps a running total of held bytes and picks which entry to drop first. Set files an entry
 * under its stall time and key in the order its Drop value selects; FirstToDrop and NextDroppable
 * read the front of those orders. Shared buffers count once in the total and are never candidates
 * for dropping.
 */
#include "weblib/heldbytesledger.h"

#include <algorithm>

HeldBytesLedger::Order* HeldBytesLedger::OrderOf(Drop drop) {
    switch (drop) {
        case Drop::kAtOnce:
            return &atOnce_;
        case Drop::kAfterStall:
            return &afterStall_;
        default:
            return nullptr;
    }
}

void HeldBytesLedger::Set(Entry& entry, uint64_t key, size_t bytes, Clock::time_point stalledSince,
                          Drop drop) {
    total_ = total_ - entry.bytes + bytes;
    entry.bytes = bytes;
    // Dropping an entry that holds nothing would free nothing, so it leaves the orders.
    if (bytes == 0) drop = Drop::kNever;
    if (entry.drop != drop || entry.stalledSince != stalledSince) {
        // Must run before the fields change: the old stall time is needed to find the filed pair.
        if (Order* order = OrderOf(entry.drop)) order->erase({entry.stalledSince, key});
        if (Order* order = OrderOf(drop)) order->insert({stalledSince, key});
    }
    entry.drop = drop;
    entry.stalledSince = stalledSince;
}

void HeldBytesLedger::Remove(Entry& entry, uint64_t key) {
    Set(entry, key, 0, entry.stalledSince, Drop::kNever);
}

void HeldBytesLedger::HoldShared(const void* buffer, size_t bytes) {
    Shared& shared = shared_[buffer];
    // Only the first holder's size counts; the last release subtracts that same size.
    if (shared.holders++ == 0) {
        shared.bytes = bytes;
        total_ += bytes;
    }
}

void HeldBytesLedger::ReleaseShared(const void* buffer) {
    auto found = shared_.find(buffer);
    if (found == shared_.end()) return;
    if (--found->second.holders == 0) {
        total_ -= found->second.bytes;
        shared_.erase(found);
    }
}

uint64_t HeldBytesLedger::FirstToDrop(Clock::time_point now, Clock::duration stall) const {
    const bool haveAtOnce = !atOnce_.empty();
    // The front has stalled longest, so if it is too recent, all are.
    const bool haveStalled = !afterStall_.empty() && now - afterStall_.begin()->first >= stall;
    if (haveAtOnce && haveStalled) {
        // The earlier stall time wins, and the smaller key on a tie.
        return std::min(*atOnce_.begin(), *afterStall_.begin()).second;
    }
    if (haveAtOnce) return atOnce_.begin()->second;
    if (haveStalled) return afterStall_.begin()->second;
    return 0;
}

HeldBytesLedger::Clock::time_point HeldBytesLedger::NextDroppable(Clock::duration stall) const {
    return afterStall_.empty() ? Clock::time_point::max() : afterStall_.begin()->first + stall;
}
