#include "weblib/heldbytesledger.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Clock = HeldBytesLedger::Clock;

// Steps of three connections (keys 16, 17, 18) and what the ledger says after each: the whole,
// and which connection goes first.
TEST(HeldBytesLedger, CountsTheWholeAndDropsTheLongestStalledFirst) {
    const Clock::time_point t0 = Clock::now();
    auto at = [t0](int seconds) { return t0 + std::chrono::seconds(seconds); };
    const struct {
        const char* what;
        uint64_t key;
        size_t bytes;  // with remove false
        int since;
        bool droppable;
        bool remove;
        size_t total;
        uint64_t first;
    } steps[] = {
        {"a request begins", 16, 1000, 5, true, false, 1000, 16},
        {"an older one", 17, 500, 3, true, false, 1500, 17},
        {"the first grows, stalled since the same moment", 16, 4000, 5, true, false, 4500, 17},
        {"the older goes to the servlets", 17, 500, 3, false, false, 4500, 16},
        {"a third stalls as long as the first", 18, 100, 5, true, false, 4600, 16},
        {"the first makes progress", 16, 3000, 9, true, false, 3600, 18},
        {"the third holds nothing", 18, 0, 5, true, false, 3500, 16},
        {"the servlet's reply comes back, stalled longest", 17, 8000, 2, true, false, 11000, 17},
        {"it ends", 17, 0, 0, false, true, 3000, 16},
        {"the first ends", 16, 0, 0, false, true, 0, 0},
    };
    HeldBytesLedger ledger;
    std::map<uint64_t, HeldBytesLedger::Entry> entries;
    for (const auto& step : steps) {
        if (step.remove) {
            ledger.Remove(entries[step.key], step.key);
        } else {
            ledger.Set(entries[step.key], step.key, step.bytes, at(step.since), step.droppable);
        }
        EXPECT_EQ(step.total, ledger.Total()) << step.what;
        EXPECT_EQ(step.first, ledger.LongestStalled()) << step.what;
    }
}

}  // namespace
