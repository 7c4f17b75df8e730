/*
 * Works out how long a login try must wait from the failures recorded before it. WaitBeforeTry
 * takes the latest wait end among the streaks that apply, RecordFailure adds a failure to the
 * streaks and perhaps to the user's spread level, and RecordSuccess erases two streaks. These
 * three hold mutex_ throughout, and the private helpers rely on that: the pointers they return
 * lead into the maps and go stale once the entry is erased. No timer cleans up; old entries go
 * when they are looked up or when a full map needs room.
 */
#include "servlets/loginthrottle.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "weblib/misc.h"

namespace {

std::mutex gTimingMutex;
LoginThrottleTiming gTiming;

// The wait that the failures of a streak impose after its last failure.
int64_t DelayAfter(int failures, int freeFailures, const LoginThrottleTiming& timing) {
    // With the defaults for a user at one address (3 free, 1000 ms first, 30000 ms cap), failure 3
    // gives 0, failure 4 gives 1000, failure 5 gives 2000, and failure 9 reaches 32000, which is
    // cut to 30000.
    int slowed = failures - freeFailures;
    if (slowed <= 0) return 0;
    int64_t delay = timing.firstDelayMs;
    // Stopping at the cap keeps a long streak from doubling the delay on and on until it
    // overflows.
    for (int i = 1; i < slowed && delay < timing.maxDelayMs; ++i) delay *= 2;
    return std::min(delay, timing.maxDelayMs);
}

// The key of a user's streak at one address. A user name holds no line end.
std::string PairKey(const std::string& user, const std::string& address) {
    return user + "\n" + address;
}

}  // namespace

LoginThrottleTiming GetLoginThrottleTiming() {
    // The whole struct is copied under the lock, so one decision works with a single set of values
    // even if another thread sets new ones meanwhile.
    std::lock_guard<std::mutex> hold(gTimingMutex);
    return gTiming;
}

void SetLoginThrottleTiming(const LoginThrottleTiming& timing) {
    std::lock_guard<std::mutex> hold(gTimingMutex);
    gTiming = timing;
}

LoginThrottle::LoginThrottle(Clock clock) : clock_(clock ? std::move(clock) : SteadyMs) {}

LoginThrottle::Streak* LoginThrottle::Find(Streaks& streaks, const std::string& key, int64_t now,
                                           const LoginThrottleTiming& timing) {
    auto found = streaks.find(key);
    if (found == streaks.end()) return nullptr;
    // The age counts from the last failure, so a streak that keeps failing lives on; at exactly
    // forgetAfterMs it still stands.
    if (now - found->second.lastFailureMs > timing.forgetAfterMs) {
        streaks.erase(found);
        return nullptr;
    }
    return &found->second;
}

bool LoginThrottle::Count(Streaks& streaks, const std::string& key, int freeFailures, int64_t now,
                          const LoginThrottleTiming& timing) {
    Streak* streak = Find(streaks, key, now, timing);
    if (streak == nullptr) {
        // Only a new key needs room, so the walk over the whole map is spared for keys already
        // present.
        if (streaks.size() >= kMaxStreaks) {
            std::erase_if(streaks, [&](const auto& entry) {
                return now - entry.second.lastFailureMs > timing.forgetAfterMs;
            });
        }
        if (streaks.size() >= kMaxStreaks) {
            streaks.erase(
                std::min_element(streaks.begin(), streaks.end(), [](const auto& a, const auto& b) {
                    return a.second.lastFailureMs < b.second.lastFailureMs;
                }));
        }
        streak = &streaks[key];
    }
    ++streak->failures;
    streak->lastFailureMs = now;
    const int64_t delay = DelayAfter(streak->failures, freeFailures, timing);
    // The wait runs from this failure and replaces the earlier one; with a delay of 0 it ends at
    // once.
    streak->waitUntilMs = now + delay;
    if (delay == 0 || streak->warned) return false;
    streak->warned = true;
    return true;
}

void LoginThrottle::Spread::DrainTo(int64_t now, const LoginThrottleTiming& timing) {
    const int64_t drainMs = std::max<int64_t>(1, timing.spreadDrainMs);
    // Only whole drain steps count. With a step of 60000 ms, a level of 5 and 150000 ms gone by, 2
    // drain away and 3 remain.
    const int64_t drains = (now - drainedAtMs) / drainMs;
    if (drains > 0) {
        // The comparison is made in 64 bits before the cast, so a very long pause empties the
        // level instead of truncating or going negative.
        level = drains >= level ? 0 : level - static_cast<int>(drains);
        // Moving on by whole steps rather than to now keeps the remainder (30000 ms in the example
        // above) for the next drain; otherwise frequent calls would stop the level from draining.
        drainedAtMs += drains * drainMs;
    }
    // Once below its mark again, the next time above it is told anew.
    if (level <= timing.spreadFreeFailures) warned = false;
}

LoginThrottle::Spread* LoginThrottle::FindSpread(const std::string& user, int64_t now,
                                                 const LoginThrottleTiming& timing) {
    auto found = spreads_.find(user);
    if (found == spreads_.end()) return nullptr;
    Spread& spread = found->second;
    spread.DrainTo(now, timing);
    if (spread.level == 0) {
        spreads_.erase(found);
        return nullptr;
    }
    return &spread;
}

bool LoginThrottle::SpreadOver(const std::string& user, int64_t now,
                               const LoginThrottleTiming& timing) {
    const Spread* spread = FindSpread(user, now, timing);
    return spread != nullptr && spread->level > timing.spreadFreeFailures;
}

bool LoginThrottle::CountSpread(const std::string& user, int64_t now,
                                const LoginThrottleTiming& timing) {
    Spread* spread = FindSpread(user, now, timing);
    if (spread == nullptr) {
        if (spreads_.size() >= kMaxStreaks) {
            for (auto entry = spreads_.begin(); entry != spreads_.end();) {
                // Draining every entry to the same moment also makes the levels comparable for the
                // choice of the lowest below.
                entry->second.DrainTo(now, timing);
                entry = entry->second.level == 0 ? spreads_.erase(entry) : std::next(entry);
            }
        }
        if (spreads_.size() >= kMaxStreaks) {
            spreads_.erase(std::min_element(
                spreads_.begin(), spreads_.end(),
                [](const auto& a, const auto& b) { return a.second.level < b.second.level; }));
        }
        spread = &spreads_[user];
        // Without this the level would count as drained since the clock's zero, and the next
        // DrainTo could wipe out the failure just counted.
        spread->drainedAtMs = now;
    }
    ++spread->level;
    if (spread->level <= timing.spreadFreeFailures || spread->warned) return false;
    spread->warned = true;
    return true;
}

int64_t LoginThrottle::WaitBeforeTry(const std::string& user, const std::string& address,
                                     bool knownBrowser) {
    const LoginThrottleTiming timing = GetLoginThrottleTiming();
    std::lock_guard<std::mutex> hold(mutex_);
    const int64_t now = clock_();
    int64_t until = 0;
    if (Streak* streak = Find(pairs_, PairKey(user, address), now, timing)) {
        until = streak->waitUntilMs;
    }
    // An address that has failed itself waits for the user's failures elsewhere; any address
    // does once the user's failures have spread over many addresses, but for the user's own
    // browsers, which no guesser elsewhere can present.
    const Streak* addressStreak = Find(addresses_, address, now, timing);
    if (addressStreak != nullptr) until = std::max(until, addressStreak->waitUntilMs);
    if (!knownBrowser && (addressStreak != nullptr || SpreadOver(user, now, timing))) {
        if (Streak* userStreak = Find(users_, user, now, timing)) {
            until = std::max(until, userStreak->waitUntilMs);
        }
    }
    // The stored ends are clock times and may have passed: an end of 5000 gives 1800 at 3200 and 0
    // at 6000.
    return std::max<int64_t>(0, until - now);
}

int LoginThrottle::RecordFailure(const std::string& user, const std::string& address) {
    const LoginThrottleTiming timing = GetLoginThrottleTiming();
    std::lock_guard<std::mutex> hold(mutex_);
    const int64_t now = clock_();
    int slowed = 0;
    const std::string pair = PairKey(user, address);
    if (Count(pairs_, pair, timing.freeFailures, now, timing)) slowed |= kUserAtAddress;
    // An address adds to the spread only its failures before its own streak slows it.
    const Streak* pairStreak = Find(pairs_, pair, now, timing);
    // Count has already added this failure, so with 3 free ones failures 1 to 3 reach CountSpread
    // and the fourth does not.
    if (pairStreak != nullptr && pairStreak->failures <= timing.freeFailures &&
        CountSpread(user, now, timing)) {
        slowed |= kUserEverywhere;
    }
    if (Count(addresses_, address, timing.addressFreeFailures, now, timing)) slowed |= kAddress;
    if (Count(users_, user, timing.userFreeFailures, now, timing)) slowed |= kUser;
    return slowed;
}

void LoginThrottle::RecordSuccess(const std::string& user, const std::string& address) {
    std::lock_guard<std::mutex> hold(mutex_);
    // The warned flag goes with the streak, so a later streak under the same key can be reported
    // again.
    pairs_.erase(PairKey(user, address));
    addresses_.erase(address);
}
