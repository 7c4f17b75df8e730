/*
 * Decides for each log entry whether it is written or only counted, by a byte allowance per source
 * that refills with time. Admit first collects the summaries that are due, then finds or creates
 * the source, refills its share and charges the entry to it or holds it back. The map of sources
 * holds the counts, while owing_ orders the running stretches by due time; one mutex covers both.
 */
#include "weblib/logrepeats.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "weblib/misc.h"

LogRepeats::LogRepeats(Clock clock) : clock_(clock != nullptr ? clock : SteadyMs) {}

void LogRepeats::Refill(Source& source, int64_t now) const {
    if (now > source.refilledAt) {
        // With the default 65536 bytes a minute, 30000 ms bring 32768 bytes.
        const double gained = static_cast<double>(now - source.refilledAt) *
                              static_cast<double>(timing_.refillBytesPerMinute) / 60000.0;
        source.share = std::min(static_cast<double>(timing_.burstBytes), source.share + gained);
    }
    // Set even when the clock reads earlier than before, so that refilling goes on from the new
    // reading.
    source.refilledAt = now;
}

void LogRepeats::TakeOwedLocked(int64_t now, bool everything, std::vector<LogRepeatSummary>* owed) {
    while (!owing_.empty() && (everything || owing_.begin()->first <= now)) {
        auto found = sources_.find(owing_.begin()->second);
        owing_.erase(owing_.begin());
        if (found == sources_.end() || found->second.heldBack == 0) continue;
        Source& source = found->second;
        owed->push_back({source.level, source.file, source.line, source.heldBack});
        // A zero count ends the stretch: the source may write again as far as its share allows.
        source.heldBack = 0;
    }
}

bool LogRepeats::Admit(const char* level, const char* file, int line, size_t bytes,
                       std::vector<LogRepeatSummary>* owed) {
    std::string key = file;
    key += ':';
    key += std::to_string(line);
    std::lock_guard<std::mutex> hold(mutex_);
    const int64_t now = clock_();
    TakeOwedLocked(now, false, owed);
    auto found = sources_.find(key);
    if (found == sources_.end()) {
        if (sources_.size() >= kMaxSources) {
            for (auto entry = sources_.begin(); entry != sources_.end();) {
                Refill(entry->second, now);
                // Such a source is no different from a fresh one, so forgetting it loses nothing;
                // one that still owes a summary stays.
                const bool idle = entry->second.heldBack == 0 &&
                                  entry->second.share >= static_cast<double>(timing_.burstBytes);
                entry = idle ? sources_.erase(entry) : std::next(entry);
            }
        }
        if (sources_.size() >= kMaxSources) return true;
        Source fresh{level, file, line, static_cast<double>(timing_.burstBytes), now, 0};
        found = sources_.emplace(std::move(key), std::move(fresh)).first;
    }
    Source& source = found->second;
    Refill(source, now);
    // A stretch that has begun goes on until its summary is written; a full share takes an
    // entry of any size.
    const double need =
        std::min(static_cast<double>(bytes), static_cast<double>(timing_.burstBytes));
    if (source.heldBack == 0 && source.share >= need) {
        // The full size is charged, so the share can go negative: 600000 bytes from a full 524288
        // leave -75712, which refills must first make up.
        source.share -= static_cast<double>(bytes);
        return true;
    }
    // Only the first entry held back sets the due time, so a stretch has one place in owing_. The
    // name is taken from the map because key may have been moved from.
    if (source.heldBack++ == 0) owing_.emplace(now + timing_.summaryEveryMs, found->first);
    return false;
}

std::vector<LogRepeatSummary> LogRepeats::TakeOwed(bool everything) {
    std::vector<LogRepeatSummary> owed;
    std::lock_guard<std::mutex> hold(mutex_);
    TakeOwedLocked(clock_(), everything, &owed);
    return owed;
}

void LogRepeats::Reset() {
    std::lock_guard<std::mutex> hold(mutex_);
    sources_.clear();
    owing_.clear();
}

void LogRepeats::SetTiming(const LogRepeatTiming& timing) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Stretches already running keep the due time they were given.
    timing_ = timing;
}

LogRepeatTiming LogRepeats::GetTiming() {
    std::lock_guard<std::mutex> hold(mutex_);
    return timing_;
}

void LogRepeats::SetClock(Clock clock) {
    std::lock_guard<std::mutex> hold(mutex_);
    clock_ = clock != nullptr ? clock : SteadyMs;
}
