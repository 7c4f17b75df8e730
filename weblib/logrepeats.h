#pragma once

// Keeps a flood of like log entries from pushing the log's history out of its two generations.
//
// Entries are like when they come from one source: the same file base name and line, and so
// the same level. In a window of windowMs that begins with a source's first entry, the source
// may write bytesPerWindow bytes of entries; the first entry of a window is written whatever
// its size. The source's further entries in that window are counted instead of written, and
// once the window is over the count is owed to the log as one entry of the source's own level,
// file and line: "... and N like lines". A flood therefore costs each source at most its share
// and one line a window, and no source's flood hides another's entries: every kind of warning,
// error or critical entry keeps a share of its own.
//
// At most kMaxSources sources are followed at once; past that the sources whose window is over
// and that owe nothing are let go, and an entry of a source that still finds no place is
// written as it is.
//
// Threads: any thread; one lock guards the counts, the timing and the clock.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct LogRepeatTiming {
    int64_t windowMs = 60 * 1000;
    size_t bytesPerWindow = 64 * 1024;
};

// One source's entries that were counted instead of written in a window.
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
    // counted). First the summaries owed by windows that are over by now are added to owed, in
    // the order the windows ended, so that they go to the log before the entry.
    bool Admit(const char* level, const char* file, int line, size_t bytes,
               std::vector<LogRepeatSummary>* owed);
    // The summaries owed by windows that are over by now, or with everything set by every
    // window (the process ends); each summary is handed out once.
    std::vector<LogRepeatSummary> TakeOwed(bool everything);

    // Forgets every count (nothing is owed afterwards).
    void Reset();
    void SetTiming(const LogRepeatTiming& timing);
    LogRepeatTiming GetTiming();
    void SetClock(Clock clock);

  private:
    struct Source {
        std::string level;
        std::string file;
        int line = 0;
        int64_t windowStart = 0;
        size_t bytes = 0;      // written in the window
        int64_t heldBack = 0;  // counted in the window and not yet summarised
    };

    void TakeOwedLocked(int64_t now, bool everything, std::vector<LogRepeatSummary>* owed);

    std::mutex mutex_;
    Clock clock_;
    LogRepeatTiming timing_;
    std::unordered_map<std::string, Source> sources_;
    // The sources that hold entries back, by the end of their window.
    std::multimap<int64_t, std::string> owing_;
};
