#include "weblib/logger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/datafolder.h"
#include "weblib/logrepeats.h"

namespace {

// Writes the entries handed off so far (see LogWithoutWaiting); the caller holds LoggerLock.
void WriteHandedOff();

// 0 before gLogger is built, 1 while it lives, 2 after it is gone. Constant-initialised, so
// it is valid during static initialisation of other files.
std::atomic<int> gLoggerState{0};

// The lock that orders writes and rotations. It is never destroyed: threads that log while
// the process exits still find it.
std::recursive_mutex& LoggerLock() {
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

std::string LogFolder() {
    const char* folder = std::getenv("LOGDIR");
    if (folder && *folder) return folder;
    return GetAppDataFolderCached();
}

void ReportOpenFailure(int error, const std::string& path, bool exitOnFailure) {
    std::printf("Error (%d): Unable to open logfile %s\n", error, path.c_str());
    if (exitOnFailure) {
        std::printf("Unable to create Log File: Leaving CORE!\n");
        std::fflush(stdout);
        std::exit(-1);
    }
}

// Composes the entry in storage of the call: header, then as much of the message as fits.
std::string ComposeEntry(const char* level, const char* file, int line, const char* format,
                         va_list args) {
    char entry[kLogEntryLimit];
    int used = std::snprintf(entry, sizeof entry, "\n%s %s %s %d\n", Logger::TimeStamp().c_str(),
                             level, file, line);
    if (used < 0) used = 0;
    if (used > static_cast<int>(sizeof entry) - 1) used = sizeof entry - 1;
    std::vsnprintf(entry + used, sizeof entry - used, format, args);
    return entry;
}

std::string ComposeEntryf(const char* level, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

std::string ComposeEntryf(const char* level, const char* file, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string entry = ComposeEntry(level, file, line, format, args);
    va_end(args);
    return entry;
}

// The counts of like entries. Never destroyed: threads may log while the process exits.
LogRepeats& Repeats() {
    static LogRepeats* repeats = new LogRepeats;
    return *repeats;
}

// An entry ready for the file, and its message for standard output.
struct ComposedEntry {
    std::string entry;
    std::string message;
};

ComposedEntry SummaryEntry(const LogRepeatSummary& summary) {
    char message[64];
    std::snprintf(message, sizeof message, "... and %lld like lines",
                  static_cast<long long>(summary.count));
    return {ComposeEntryf(summary.level.c_str(), summary.file.c_str(), summary.line, "%s", message),
            message};
}

// Writes the summaries owed by stretches that are over (all of them with everything) to the file
// and standard output; the caller holds LoggerLock and gLogger lives.
void WriteOwedSummaries(bool everything) {
    for (const LogRepeatSummary& summary : Repeats().TakeOwed(everything)) {
        const ComposedEntry composed = SummaryEntry(summary);
        gLogger.WriteComposed(composed.entry);
        std::printf("%s\n", composed.message.c_str());
    }
}

}  // namespace

Logger gLogger("RHServer", 0x2000000, false);

Logger::Logger(const char* name, int maxSize, bool exitOnFailure) {
    std::lock_guard<std::recursive_mutex> hold(LoggerLock());
    exitOnFailure_ = exitOnFailure;
    maxSize_ = maxSize;
    OpenPaths(LogFolder(), name);
    if (OpenCurrent()) Rotate();
    if (this == &gLogger) gLoggerState = 1;
}

Logger::~Logger() {
    std::lock_guard<std::recursive_mutex> hold(LoggerLock());
    if (this == &gLogger && gLoggerState.load() == 1) {
        WriteHandedOff();
        WriteOwedSummaries(true);
        gLoggerState = 2;
    }
    if (file_) std::fclose(file_);
    file_ = nullptr;
    DropPaths();
}

void Logger::OpenPaths(const std::string& folder, const char* name) {
    previousPath_ = folder + "/" + name + ".0";
    currentPath_ = folder + "/" + name + ".1";
}

void Logger::DropPaths() {
    previousPath_.clear();
    currentPath_.clear();
}

// Opens the current path for appending; on failure reports, drops both paths and, when
// asked to, ends the process.
bool Logger::OpenCurrent() {
    int fd = ::open(currentPath_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        struct stat info;
        size_ = ::fstat(fd, &info) == 0 ? static_cast<long long>(info.st_size) : 0;
        file_ = ::fdopen(fd, "a+");
        if (file_ == nullptr) ::close(fd);
    }
    if (file_ == nullptr) {
        int error = errno;
        std::string path = currentPath_;
        DropPaths();
        ReportOpenFailure(error, path, exitOnFailure_);
        return false;
    }
    return true;
}

void Logger::Rotate() {
    std::lock_guard<std::recursive_mutex> hold(LoggerLock());
    if (previousPath_.empty() || currentPath_.empty()) return;
    // Once a minute at least: a flood that ended owes its count even when nothing follows it.
    if (this == &gLogger && gLoggerState.load() == 1) {
        WriteHandedOff();
        WriteOwedSummaries(false);
    }
    struct stat info;
    if (::stat(currentPath_.c_str(), &info) != 0) {
        // The file has gone: start a new one under the same name.
        if (file_) std::fclose(file_);
        file_ = nullptr;
        OpenCurrent();
        return;
    }
    size_ = static_cast<long long>(info.st_size);
    if (info.st_size <= static_cast<off_t>(maxSize_)) return;
    if (file_) std::fclose(file_);
    file_ = nullptr;
    ::unlink(previousPath_.c_str());
    ::rename(currentPath_.c_str(), previousPath_.c_str());
    OpenCurrent();
}

void Logger::Write(const char* level, const char* file, int line, const char* format,
                   va_list args) {
    WriteComposed(ComposeEntry(level, file, line, format, args));
}

void Logger::WriteComposed(const std::string& entry) {
    std::lock_guard<std::recursive_mutex> hold(LoggerLock());
    if (file_ == nullptr) {
        std::printf("Unable to write to logfile!!!!\n%s\n", entry.c_str());
        return;
    }
    if (std::fwrite(entry.data(), 1, entry.size(), file_) != entry.size() ||
        std::fflush(file_) != 0) {
        std::printf("Unable to write to logfile : errno = %d\n", errno);
    }
    // A flood of entries between two of the timed rotations must not carry the current file
    // far past its limit, nor push the whole previous generation out at the next one.
    size_ += static_cast<long long>(entry.size());
    if (size_ > static_cast<long long>(maxSize_)) Rotate();
}

void Logger::Printf(const char* level, const char* file, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Write(level, file, line, format, args);
    va_end(args);
}

void Logger::Reopen(const char* folder, const char* name) {
    std::lock_guard<std::recursive_mutex> hold(LoggerLock());
    if (file_) std::fclose(file_);
    file_ = nullptr;
    OpenPaths(folder, name);
    if (OpenCurrent()) Rotate();
}

void Logger::SetMaxSize(int bytes) {
    std::lock_guard<std::recursive_mutex> hold(LoggerLock());
    maxSize_ = bytes;
}

std::string Logger::CurrentPath() const {
    std::lock_guard<std::recursive_mutex> hold(LoggerLock());
    return currentPath_;
}

std::string Logger::PreviousPath() const {
    std::lock_guard<std::recursive_mutex> hold(LoggerLock());
    return previousPath_;
}

namespace {

// The zone's standard offset in hours west of UTC, read once: re-reading the zone for every
// entry costs a look at the zone file each time.
std::atomic<int> gZoneHoursWest{0};
std::once_flag gZoneRead;

int ZoneHoursWest() {
    std::call_once(gZoneRead, [] { Logger::ReadTimeZone(); });
    return gZoneHoursWest.load();
}

}  // namespace

void Logger::ReadTimeZone() {
    tzset();
    gZoneHoursWest = static_cast<int>(timezone / 3600);
}

std::string Logger::TimeStamp() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const int zoneHours = ZoneHoursWest();
    // A busy server writes many entries a second: the date and time are converted and
    // formatted once a second per thread, the milliseconds put in each time.
    thread_local time_t formattedSecond = -1;
    thread_local int formattedZone = 0;
    thread_local char text[64];
    thread_local int millisecondsAt = 0;
    if (now.tv_sec != formattedSecond || zoneHours != formattedZone) {
        struct tm local;
        localtime_r(&now.tv_sec, &local);
        int used = std::snprintf(text, sizeof text, "[%4.4d-%2.2d-%2.2d:%2.2d:%2.2d:%2.2d.",
                                 local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                 local.tm_hour, local.tm_min, local.tm_sec);
        millisecondsAt = used;
        std::snprintf(text + used, sizeof text - used, "000 -%2.2d00] ", zoneHours);
        formattedSecond = now.tv_sec;
        formattedZone = zoneHours;
    }
    const int milliseconds = static_cast<int>(now.tv_nsec / 1000000);
    text[millisecondsAt] = static_cast<char>('0' + milliseconds / 100);
    text[millisecondsAt + 1] = static_cast<char>('0' + milliseconds / 10 % 10);
    text[millisecondsAt + 2] = static_cast<char>('0' + milliseconds % 10);
    return text;
}

const char* LogBaseName(const char* path) {
    if (path == nullptr) return "";
    const char* base = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '/' || *p == '\\') base = p + 1;
    }
    return base;
}

namespace {

// The entries handed off and not yet written, and the writer thread that writes them. Never
// destroyed: threads may log while the process exits.
struct HandOff {
    std::mutex lock;  // guards the fields below; never held while writing
    std::condition_variable waiting;
    std::vector<ComposedEntry> queue;
    uint64_t queued = 0;   // entries handed off so far
    uint64_t written = 0;  // of those, entries in the file
    bool writerStarted = false;
};

HandOff& HandOffState() {
    static HandOff* state = new HandOff;
    return *state;
}

thread_local bool tHandsOff = false;

// Writes the queued entries in order; the caller holds LoggerLock, so no other entry comes
// between them.
void WriteHandedOff() {
    HandOff& state = HandOffState();
    std::vector<ComposedEntry> entries;
    uint64_t taken = 0;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        if (state.queue.empty()) return;
        entries.swap(state.queue);
        taken = state.queued;
    }
    for (const ComposedEntry& handed : entries) {
        if (gLoggerState.load() == 1) {
            gLogger.WriteComposed(handed.entry);
        } else {
            std::printf("Unable to write to logfile!!!!\n%s\n", handed.entry.c_str());
        }
        std::printf("%s\n", handed.message.c_str());
    }
    {
        std::lock_guard<std::mutex> hold(state.lock);
        state.written = taken;
    }
    state.waiting.notify_all();
}

// How long the writer lets entries gather once one is waiting: one write for a burst instead
// of a wake-up of this thread for every request the web server logs.
constexpr auto kGatherPause = std::chrono::milliseconds(5);

void WriterLoop() {
    HandOff& state = HandOffState();
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(state.lock);
            state.waiting.wait(hold, [&state] { return !state.queue.empty(); });
        }
        std::this_thread::sleep_for(kGatherPause);
        std::lock_guard<std::recursive_mutex> writing(LoggerLock());
        WriteHandedOff();
    }
}

void HandOffEntry(std::string entry, std::string message) {
    HandOff& state = HandOffState();
    bool first = false;  // the writer waits only for an entry in an empty queue
    {
        std::lock_guard<std::mutex> hold(state.lock);
        first = state.queue.empty();
        state.queue.push_back({std::move(entry), std::move(message)});
        ++state.queued;
        if (!state.writerStarted) {
            state.writerStarted = true;
            // Lives as long as the process, like the queue it serves.
            std::thread(WriterLoop).detach();
        }
    }
    if (first) state.waiting.notify_all();
}

}  // namespace

void LogWithoutWaiting(bool on) { tHandsOff = on; }

std::unique_lock<std::recursive_mutex> HoldLogFileForTests() {
    return std::unique_lock<std::recursive_mutex>(LoggerLock());
}

bool FlushHandedOffLog(int waitMs) {
    HandOff& state = HandOffState();
    std::unique_lock<std::mutex> hold(state.lock);
    const uint64_t target = state.queued;
    return state.waiting.wait_for(hold, std::chrono::milliseconds(waitMs),
                                  [&state, target] { return state.written >= target; });
}

void LogMessage(const char* level, const char* file, int line, const char* format, va_list args) {
    va_list forFile;
    va_copy(forFile, args);
    const char* base = LogBaseName(file);
    std::string entry = ComposeEntry(level, base, line, format, forFile);
    va_end(forFile);
    // Owed summaries go first, so that the file keeps the order in which entries were made.
    std::vector<LogRepeatSummary> owed;
    const bool admitted = Repeats().Admit(level, base, line, entry.size(), &owed);
    std::vector<ComposedEntry> entries;
    entries.reserve(owed.size() + 1);
    for (const LogRepeatSummary& summary : owed) entries.push_back(SummaryEntry(summary));
    if (admitted) {
        char message[kLogEntryLimit];
        std::vsnprintf(message, sizeof message, format, args);
        entries.push_back({std::move(entry), message});
    }
    if (entries.empty()) return;
    if (tHandsOff) {
        for (ComposedEntry& composed : entries) {
            HandOffEntry(std::move(composed.entry), std::move(composed.message));
        }
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> hold(LoggerLock());
        WriteHandedOff();
        for (const ComposedEntry& composed : entries) {
            if (gLoggerState.load() == 1) {
                gLogger.WriteComposed(composed.entry);
            } else {
                std::printf("Unable to write to logfile!!!!\n%s\n", composed.entry.c_str());
            }
        }
    }
    for (const ComposedEntry& composed : entries) std::printf("%s\n", composed.message.c_str());
}

void SetLogRepeatTiming(const LogRepeatTiming& timing) { Repeats().SetTiming(timing); }

void SetLogRepeatClock(int64_t (*clock)()) { Repeats().SetClock(clock); }

void ResetLogRepeats() { Repeats().Reset(); }

// The macros of the header share these names; the parentheses keep them from expanding.
void(LogMessageAt)(const char* level, const char* file, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogMessage(level, file, line, format, args);
    va_end(args);
}

#define RH_DEFINE_LOG_CALL(function, word)                                \
    void(function)(const char* file, int line, const char* format, ...) { \
        va_list args;                                                     \
        va_start(args, format);                                           \
        LogMessage(word, file, line, format, args);                       \
        va_end(args);                                                     \
    }

RH_DEFINE_LOG_CALL(LogInfo, "INFO")
RH_DEFINE_LOG_CALL(LogWarning, "WARNING")
RH_DEFINE_LOG_CALL(LogError, "ERROR")
RH_DEFINE_LOG_CALL(LogCritical, "CRITICAL")
