#include "weblib/heldbytesledger.h"

void HeldBytesLedger::Set(Entry& entry, uint64_t key, size_t bytes, Clock::time_point stalledSince,
                          bool droppable) {
    total_ = total_ - entry.bytes + bytes;
    entry.bytes = bytes;
    const bool ordered = droppable && bytes > 0;
    if (entry.ordered && (!ordered || entry.stalledSince != stalledSince)) {
        stalled_.erase({entry.stalledSince, key});
        entry.ordered = false;
    }
    entry.stalledSince = stalledSince;
    if (ordered && !entry.ordered) {
        stalled_.insert({stalledSince, key});
        entry.ordered = true;
    }
}

void HeldBytesLedger::Remove(Entry& entry, uint64_t key) {
    Set(entry, key, 0, entry.stalledSince, false);
}

uint64_t HeldBytesLedger::LongestStalled() const {
    return stalled_.empty() ? 0 : stalled_.begin()->second;
}
