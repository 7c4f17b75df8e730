#include "weblib/logrepeats.h"

#include <utility>

#include "weblib/misc.h"

LogRepeats::LogRepeats(Clock clock) : clock_(clock != nullptr ? clock : SteadyMs) {}

void LogRepeats::TakeOwedLocked(int64_t now, bool everything, std::vector<LogRepeatSummary>* owed) {
    while (!owing_.empty() && (everything || owing_.begin()->first <= now)) {
        auto found = sources_.find(owing_.begin()->second);
        owing_.erase(owing_.begin());
        if (found == sources_.end() || found->second.heldBack == 0) continue;
        Source& source = found->second;
        owed->push_back({source.level, source.file, source.line, source.heldBack});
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
            std::erase_if(sources_, [this, now](const auto& entry) {
                return entry.second.heldBack == 0 &&
                       now - entry.second.windowStart >= timing_.windowMs;
            });
        }
        if (sources_.size() >= kMaxSources) return true;
        found = sources_.emplace(std::move(key), Source{level, file, line, now, 0, 0}).first;
    }
    Source& source = found->second;
    if (now - source.windowStart >= timing_.windowMs) {
        // Its summary, if it owed one, went out above.
        source.windowStart = now;
        source.bytes = 0;
    }
    if (source.bytes == 0 || source.bytes + bytes <= timing_.bytesPerWindow) {
        source.bytes += bytes;
        return true;
    }
    if (source.heldBack++ == 0) owing_.emplace(source.windowStart + timing_.windowMs, found->first);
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
