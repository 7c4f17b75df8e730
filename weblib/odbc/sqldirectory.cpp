/*
 * Reads the data-source file into a map of entries and answers look-ups from it. Each look-up
 * first checks, under checkLock_, whether a reload is due, and then copies its entry under lock_.
 * A load fills a new map and puts it in place as its last step, so a missing or refused file
 * leaves the earlier entries in use. The locks are taken in the order checkLock_, then lock_.
 */
#include "weblib/odbc/sqldirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "weblib/config.h"
#include "weblib/logger.h"
#include "weblib/misc.h"

namespace {

const int kCheckIntervalSeconds = 60;
const int kLineLimit = 1024;  // 1023 characters and the terminating zero

enum class Value { kName, kSchema, kUserId, kPassword };

struct Prefix {
    const char* text;
    Value value;
};

// Each text ends in a dot because the directory name follows it directly. None begins with
// another, so at most one fits a line.
const Prefix kPrefixes[] = {{"dsn.name.", Value::kName},
                            {"dsn.schema.", Value::kSchema},
                            {"dsn.userid.", Value::kUserId},
                            {"dsn.password.", Value::kPassword}};

bool IsBlank(char c) { return c == ' '; }

// Directory names and values end at a blank, "=" or the line's end (its line break too).
size_t WordEnd(const std::string& line, size_t from, bool stopAtEquals) {
    // stopAtEquals is set for directory names and not for values, so a value may contain "="
    // itself.
    size_t end = from;
    while (end < line.size() && !IsBlank(line[end]) && line[end] != '\r' && line[end] != '\n' &&
           !(stopAtEquals && line[end] == '=')) {
        ++end;
    }
    return end;
}

}  // namespace

SQLDirectory::SQLDirectory(std::string path, Clock clock)
    : path_(std::move(path)), clock_(std::move(clock)) {
    // The empty map goes in first, so that look-ups have a map to search when the load fails.
    map_ = std::make_shared<const EntryMap>();
    load();
}

SQLDirectory& SQLDirectory::instance() {
    // Made once, also when two records connect for the first time at the same moment.
    static SQLDirectory* directory = [] {
        std::string path = gConfig ? gConfig->Get(kConfigOdbcSqlDir) : std::string();
        return new SQLDirectory(path.empty() ? std::string(kDefaultSqlDirPath) : path);
    }();
    return *directory;
}

time_t SQLDirectory::now() const { return clock_ ? clock_() : time(nullptr); }

bool SQLDirectory::needsReload() {
    int64_t current = now();
    // After the clock was set back, the last look would lie in the future and put off the next one
    // until the clock caught up; it is pulled back to now.
    if (lastCheck_ > current) lastCheck_ = current;
    // With a last look at second 1000, a call at 1059 ends here and one at 1060 goes on to the
    // file.
    if (current - lastCheck_ < kCheckIntervalSeconds) return false;
    struct stat info;
    // A failed look does not move lastCheck_, so the next call tries again without waiting a
    // minute.
    if (stat(path_.c_str(), &info) != 0) {
        LogError("%s is missing %d", path_.c_str(), errno);
        return false;
    }
    lastCheck_ = current;
    // Different, not later: a restored file with an older time is loaded too.
    return int64_t(info.st_mtime) != fileTime_;
}

int SQLDirectory::load() {
    LogWarning("Reloading %s", path_.c_str());
    struct stat info;
    FILE* file = nullptr;
    int fd = -1;
    if (stat(path_.c_str(), &info) == 0) fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        // Permissions and time are taken from the descriptor, hence from the file really opened,
        // even if the path was replaced after the stat above. The mask 077 covers the group and
        // other bits: mode 0600 passes, 0640 is refused.
        struct stat opened;
        // The file holds passwords: only a file its owner alone may read or write is used.
        if (fstat(fd, &opened) == 0 && (opened.st_mode & 077) != 0) {
            LogWarning("%s may be read or written by others; not used", path_.c_str());
            close(fd);
            fd = -1;
        } else {
            // From here the stream owns the descriptor, and fclose closes both; only when fdopen
            // fails must it be closed directly.
            file = fdopen(fd, "r");
            if (!file) close(fd);
            info = opened;
        }
    }
    if (!file) {
        // With a stored time of 0, a file that turns up later or is corrected counts as changed at
        // the next due look and is loaded.
        fileTime_ = 0;
        return -1;
    }

    auto entries = std::make_shared<EntryMap>();
    // One entry per directory name, made at its first mention and filled in by later lines. When a
    // setting is given twice, the last line wins.
    auto entryFor = [&](const std::string& name) -> SQLDirEntry& {
        std::unique_ptr<SQLDirEntry>& entry = (*entries)[name];
        if (!entry) entry = std::make_unique<SQLDirEntry>(name);
        return *entry;
    };
    char buffer[kLineLimit];
    int lineNumber = 0;
    while (std::fgets(buffer, sizeof buffer, file)) {
        ++lineNumber;
        std::string line = buffer;
        size_t start = 0;
        while (start < line.size() && IsBlank(line[start])) ++start;
        if (start >= line.size() || line[start] == '#' || line[start] == '\n' ||
            line[start] == '\r') {
            continue;
        }
        const Prefix* prefix = nullptr;
        for (const Prefix& candidate : kPrefixes) {
            if (StartsWithNoCase(line.substr(start), candidate.text)) prefix = &candidate;
        }
        if (!prefix) {
            // The line may hold a password: it is named by its number only.
            LogError("Unable to load line %d from \"%s\"", lineNumber, path_.c_str());
            // The first word of such a line still gets an entry; its values stay empty unless
            // other lines give them.
            size_t end = WordEnd(line, start, true);
            entryFor(ToLowerCopy(line.substr(start, end - start)));
            LogError("Illegal nameValueType %d", 0);
            continue;
        }
        // For "dsn.name.Sales = SALESDB" the name runs from 9 to 14 and becomes "sales"; the
        // blanks and "=" are passed over, and the value "SALESDB" starts at 17.
        size_t nameStart = start + std::strlen(prefix->text);
        size_t nameEnd = WordEnd(line, nameStart, true);
        std::string name = ToLowerCopy(line.substr(nameStart, nameEnd - nameStart));
        size_t valueStart = nameEnd;
        while (valueStart < line.size() && (IsBlank(line[valueStart]) || line[valueStart] == '='))
            ++valueStart;
        std::string value = line.substr(valueStart, WordEnd(line, valueStart, false) - valueStart);
        SQLDirEntry& entry = entryFor(name);
        switch (prefix->value) {
            case Value::kName:
                entry.setName(value);
                break;
            case Value::kSchema:
                entry.setSchema(value);
                break;
            case Value::kUserId:
                entry.setUserId(value);
                break;
            case Value::kPassword:
                // ROT13 undoes itself, so the same function encodes and decodes.
                entry.setPassword(Rot13(value));
                break;
        }
    }
    std::fclose(file);
    {
        std::lock_guard<std::mutex> guard(lock_);
        map_ = std::move(entries);
    }
    // This time was taken before the reading began, so a change made meanwhile that moves the
    // file's time is noticed at a later look.
    fileTime_ = info.st_mtime;
    return 0;
}

// Returns a copy because another thread's reload may destroy the map and its entries as soon as
// lock_ is released.
std::optional<SQLDirEntry> SQLDirectory::lookUp(const std::string& directoryName) {
    {
        std::lock_guard<std::mutex> guard(checkLock_);
        if (needsReload()) load();
    }
    std::lock_guard<std::mutex> guard(lock_);
    auto found = map_->find(directoryName);
    if (found == map_->end()) return std::nullopt;
    return *found->second;
}

std::string SQLDirectory::getName(const std::string& directoryName) {
    std::optional<SQLDirEntry> entry = lookUp(directoryName);
    // Falling back to the name itself lets a caller pass a real data-source name that has no
    // entry.
    return entry ? entry->getName() : directoryName;
}

std::string SQLDirectory::getSchema(const std::string& directoryName) {
    std::optional<SQLDirEntry> entry = lookUp(directoryName);
    return entry ? entry->getSchema() : std::string();
}

std::string SQLDirectory::getUserId(const std::string& directoryName) {
    std::optional<SQLDirEntry> entry = lookUp(directoryName);
    return entry ? entry->getUserId() : std::string();
}

std::string SQLDirectory::getPassword(const std::string& directoryName) {
    std::optional<SQLDirEntry> entry = lookUp(directoryName);
    return entry ? entry->getPassword() : std::string();
}
