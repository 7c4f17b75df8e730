#include "weblib/heldbytesledger.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Clock = HeldBytesLedger::Clock;
using Drop = HeldBytesLedger::Drop;

constexpr auto kStall = std::chrono::seconds(2);

// Steps of three connections (keys 16, 17, 18) and what the ledger says after each: the whole,
// and which connection goes first at the step's moment.
TEST(HeldBytesLedger, CountsTheWholeAndDropsTheLongestStalledFirst) {
    const Clock::time_point t0 = Clock::now();
    auto at = [t0](int seconds) { return t0 + std::chrono::seconds(seconds); };
    const struct {
        const char* what;
        uint64_t key;
        size_t bytes;  // with remove false
        int since;
        Drop drop;
        bool remove;
        int now;
        size_t total;
        uint64_t first;
    } steps[] = {
        {"a request begins", 16, 1000, 5, Drop::kAtOnce, false, 5, 1000, 16},
        {"an older one", 17, 500, 3, Drop::kAtOnce, false, 5, 1500, 17},
        {"the first grows, stalled since the same moment", 16, 4000, 5, Drop::kAtOnce, false, 5,
         4500, 17},
        {"the older goes to the servlets", 17, 500, 3, Drop::kNever, false, 5, 4500, 16},
        {"a third stalls as long as the first", 18, 100, 5, Drop::kAtOnce, false, 5, 4600, 16},
        {"the first makes progress", 16, 3000, 9, Drop::kAtOnce, false, 9, 3600, 18},
        {"the third holds nothing", 18, 0, 5, Drop::kAtOnce, false, 9, 3500, 16},
        {"the servlet's reply comes back, stalled longest", 17, 8000, 2, Drop::kAtOnce, false, 9,
         11000, 17},
        {"it ends", 17, 0, 0, Drop::kNever, true, 9, 3000, 16},
        {"the first ends", 16, 0, 0, Drop::kNever, true, 9, 0, 0},
    };
    HeldBytesLedger ledger;
    std::map<uint64_t, HeldBytesLedger::Entry> entries;
    for (const auto& step : steps) {
        if (step.remove) {
            ledger.Remove(entries[step.key], step.key);
        } else {
            ledger.Set(entries[step.key], step.key, step.bytes, at(step.since), step.drop);
        }
        EXPECT_EQ(step.total, ledger.Total()) << step.what;
        EXPECT_EQ(step.first, ledger.FirstToDrop(at(step.now), kStall)) << step.what;
    }
}

// A reply whose client is taking it may be dropped only once the client has taken nothing for
// the stall time; until then the ledger tells when it may.
TEST(HeldBytesLedger, ReplyGoesOnlyAfterItsClientTookNothingForTheStallTime) {
    const Clock::time_point t0 = Clock::now();
    HeldBytesLedger ledger;
    HeldBytesLedger::Entry reader;
    HeldBytesLedger::Entry sender;
    EXPECT_EQ(Clock::time_point::max(), ledger.NextDroppable(kStall));
    ledger.Set(reader, 16, 100000, t0, Drop::kAfterStall);
    EXPECT_EQ(0u, ledger.FirstToDrop(t0 + kStall / 2, kStall));
    EXPECT_EQ(t0 + kStall, ledger.NextDroppable(kStall));
    // A request that is not coming whole goes at once, though it began later.
    ledger.Set(sender, 17, 500, t0 + std::chrono::milliseconds(500), Drop::kAtOnce);
    EXPECT_EQ(17u, ledger.FirstToDrop(t0 + kStall / 2, kStall));
    // Once the reader has taken nothing for the stall time, it has stalled longest.
    EXPECT_EQ(16u, ledger.FirstToDrop(t0 + kStall, kStall));
    // Taking a byte starts its stall afresh.
    ledger.Set(reader, 16, 90000, t0 + kStall, Drop::kAfterStall);
    EXPECT_EQ(17u, ledger.FirstToDrop(t0 + kStall, kStall));
    ledger.Remove(sender, 17);
    EXPECT_EQ(0u, ledger.FirstToDrop(t0 + kStall, kStall));
    EXPECT_EQ(t0 + 2 * kStall, ledger.NextDroppable(kStall));
    EXPECT_EQ(90000u, ledger.Total());
}

// A buffer that many replies share counts once while any of them sends it.
TEST(HeldBytesLedger, SharedBufferCountsOnce) {
    HeldBytesLedger ledger;
    const std::string page(1500000, 'p');
    const std::string other(1000, 'o');
    for (int i = 0; i < 32; ++i) ledger.HoldShared(page.data(), page.size());
    EXPECT_EQ(page.size(), ledger.Total());
    ledger.HoldShared(other.data(), other.size());
    EXPECT_EQ(page.size() + other.size(), ledger.Total());
    for (int i = 0; i < 31; ++i) ledger.ReleaseShared(page.data());
    EXPECT_EQ(page.size() + other.size(), ledger.Total());
    ledger.ReleaseShared(page.data());
    EXPECT_EQ(other.size(), ledger.Total());
    ledger.ReleaseShared(other.data());
    EXPECT_EQ(0u, ledger.Total());
}

}  // namespace
