#pragma once

// Keeps a flood of like log entries from pushing the log's history out of its two generations.
//
// Entries are like when they come from one source: the same file base name and line, and so
// the same level. Each source has a share of log bytes that fills up with time: it starts full
// at burstBytes and refills at refillBytesPerMinute, up to burstBytes. An entry is written when
// the share holds its size, which it then uses up. Otherwise the source holds entries back: it
// counts them instead of writing them, for summaryEveryMs, and then one entry of the source's
// own level, file and line says how many it held back: "... and N like lines". Then the source
// goes on as before, writing what its share has meanwhile taken in and holding back the rest.
//
// So a source's first entries are written, a burst of a source (a table dumped twice, a
// room resending a quiz) is written whole, and a flood costs each source at most its burst
// and then its refill and one line a period, however fast it logs. No source's flood hides
// another's entries: every kind of warning, error or critical entry keeps a share of its own.
//
// At most kMaxSources sources are followed at once; past that the sources that hold nothing
// back and whose share is full again are let go, and an entry of a source that still finds no
// place is written as it is.
//
// Threads: any thread; one lock guards the shares, the counts, the timing and the clock.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct LogRepeatTiming {
    int64_t burstBytes = 512 * 1024;
    int64_t refillBytesPerMinute = 64 * 1024;
    int64_t summaryEveryMs = 60 * 1000;
};

// What one source held back in a stretch.
struct LogRepeatSummary {
    std::string level;
    std::string file;
    int line = 0;
    int64_t count = 0;
};

class LogRepeats {
  public:
    static constexpr size_t kMaxSources = 4096;

    // Milliseconds of a steady clock; null is the system's steady clock.
    using Clock = int64_t (*)();
    explicit LogRepeats(Clock clock = nullptr);

    // Whether an entry of bytes from level at file:line is to be written now (else it is
    // counted). First the summaries owed by stretches that are over by now are added to owed,
    // in the order the stretches began, so that they go to the log before the entry.
    bool Admit(const char* level, const char* file, int line, size_t bytes,
               std::vector<LogRepeatSummary>* owed);
    // The summaries owed by stretches that are over by now, or with everything set by every
    // stretch (the process ends); each stretch is summarised once.
    std::vector<LogRepeatSummary> TakeOwed(bool everything);

    // Forgets every source: all shares are full and nothing is owed.
    void Reset();
    void SetTiming(const LogRepeatTiming& timing);
    LogRepeatTiming GetTiming();
    void SetClock(Clock clock);

  private:
    struct Source {
        std::string level;
        std::string file;
        int line = 0;
        double share = 0;        // bytes the source may still write
        int64_t refilledAt = 0;  // the share is as of this moment
        int64_t heldBack = 0;    // entries counted in the current stretch
    };

    void Refill(Source& source, int64_t now) const;
    void TakeOwedLocked(int64_t now, bool everything, std::vector<LogRepeatSummary>* owed);

    std::mutex mutex_;
    Clock clock_;
    LogRepeatTiming timing_;
    std::unordered_map<std::string, Source> sources_;
    // The sources in a stretch, by when its summary is due.
    std::multimap<int64_t, std::string> owing_;
};
