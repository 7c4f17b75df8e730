#pragma once

// The program's log: one file per process with two generations, "<name>.1" (current) and
// "<name>.0" (previous), in the folder named by LOGDIR or else the data folder.
//
// Call sites use the macros LogInfo, LogWarning, LogError and LogCritical with a printf
// format and its arguments; the macros add the source file and line. Every entry goes to the
// file and its message is echoed to standard output. Outside text is always an argument,
// never the format.
//
// Thread safety: every operation may be called from any thread. Writing and rotating
// exclude each other through one recursive lock inside the logger, which outlives the
// global logger, so threads still logging while the process exits fall back to standard
// output instead of a closed stream.
//
// A flood of like entries (from one source file and line) cannot push the history out of the
// two generations: past its share of bytes a source's entries are counted instead of written
// and echoed, and one entry of that source then says "... and N like lines" (logrepeats.h).
// The summaries owed go to the log before the next entry of any source, at the next Rotate of
// the global logger (once a minute) and when it is destroyed.
//
// A thread that must never wait on the log file (the web server's event loop) hands its
// entries off (LogWithoutWaiting): they are queued, with their time stamps, and written by
// the log's writer thread, or by the next thread that writes an entry itself, whichever comes
// first; either writes the queued entries before its own, so the file keeps the order in which
// the entries were made. The handing-off thread waits only for the queue's own short lock.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

struct LogRepeatTiming;

class Logger {
  public:
    // Opens "<folder>/<name>.1" for appending (created 0600 when missing) and rotates it.
    // An open failure is reported on standard output; with exitOnFailure the process ends
    // with exit code -1, otherwise entries go to standard output.
    Logger(const char* name, int maxSize, bool exitOnFailure);
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Moves the current file to ".0" when it is larger than the maximum size. The global
    // logger first writes the summaries of like entries that are owed.
    void Rotate();
    // Writes one entry: header "\n<time stamp> <level> <file> <line>\n" then the message,
    // at most 4095 bytes in all, as one write followed by a flush. An entry that takes the
    // current file past the maximum size rotates it at once (the file's size is counted as
    // entries are written and read again from the file system when it is rotated).
    void Write(const char* level, const char* file, int line, const char* format, va_list args)
        __attribute__((format(printf, 5, 0)));
    void Printf(const char* level, const char* file, int line, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    // Writes an entry composed already (header and message), as one write and a flush.
    void WriteComposed(const std::string& entry);
    // Closes the current file and opens "<folder>/<name>.1" instead.
    void Reopen(const char* folder, const char* name);
    void SetMaxSize(int bytes);
    // "[yyyy-mm-dd:hh:mm:ss.mmm -zz00] " in local time; zz is the standard-time offset in
    // hours west of UTC, as read at the first stamp (or the last ReadTimeZone).
    static std::string TimeStamp();
    // Reads the time zone (TZ, else the system's) again for the stamps; the zone is otherwise
    // read once per process. Any thread.
    static void ReadTimeZone();

    // Paths of the two generations ("" when opening failed).
    std::string CurrentPath() const;
    std::string PreviousPath() const;

  private:
    void OpenPaths(const std::string& folder, const char* name);
    bool OpenCurrent();
    void DropPaths();

    FILE* file_ = nullptr;
    std::string previousPath_;
    std::string currentPath_;
    int maxSize_ = 0;
    bool exitOnFailure_ = false;
    long long size_ = 0;  // bytes in the current file as far as this logger knows
};

extern Logger gLogger;

// The entry limit, terminating zero included.
constexpr int kLogEntryLimit = 4096;

// From now on the calling thread's entries are handed to the log's writer thread instead of
// being written by the calling thread (see above); false switches back. Per thread.
void LogWithoutWaiting(bool on);

// Waits until every entry handed off so far is in the file (at most waitMs). Any thread.
bool FlushHandedOffLog(int waitMs);

// The share of log bytes of each source (logrepeats.h), and the steady clock in milliseconds
// it is measured with (null: the system's). The program keeps the defaults.
void SetLogRepeatTiming(const LogRepeatTiming& timing);
void SetLogRepeatClock(int64_t (*clock)());
// Forgets the counts of like entries, owing nothing (each test starts afresh).
void ResetLogRepeats();

// Test hook: holds the lock under which entries are written to the file, as a thread does
// while its write waits on a slow disk, until the result is let go.
std::unique_lock<std::recursive_mutex> HoldLogFileForTests();

// The common core: writes the entry through gLogger (or standard output when the logger does
// not exist) and echoes the message to standard output. file is reduced to its base name.
void LogMessage(const char* level, const char* file, int line, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));

void LogInfo(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void LogWarning(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void LogError(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void LogCritical(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void LogMessageAt(const char* level, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The text after the last "/" or "\" of a source path.
const char* LogBaseName(const char* path);

#define LogInfo(...) LogInfo(__FILE__, __LINE__, __VA_ARGS__)
#define LogWarning(...) LogWarning(__FILE__, __LINE__, __VA_ARGS__)
#define LogError(...) LogError(__FILE__, __LINE__, __VA_ARGS__)
#define LogCritical(...) LogCritical(__FILE__, __LINE__, __VA_ARGS__)
// Any level word, for example "AUDIT".
#define LogLevel(level, ...) LogMessageAt(level, __FILE__, __LINE__, __VA_ARGS__)
