#include "weblib/config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "weblib/logger.h"
#include "weblib/misc.h"

Config* gConfig = nullptr;

namespace {

const int kMaxLoadedLastIndex = 20479;
const int kMinFreeSlots = 128;
const int kFreeSlotDivisor = 10;
const int kTooBigLastIndex = 10000;
const char kTempFilePrefix[] = "testcfg";

// A slot without a value is free for a new key.
using Slot = std::optional<std::string>;

struct ConfigTable {
    std::mutex lock;
    std::vector<Slot> slots;
    bool loaded = false;
    // The file the table was loaded from, and the lines the program changed since it was
    // loaded or last saved there: each key's "key=" prefix (as the caller wrote it) with its
    // line, in the order first changed.
    std::string loadedPath;
    std::vector<std::pair<std::string, std::string>> changes;
};

// Outlives every static Config user: built on first use, never destroyed.
ConfigTable& Table() {
    static ConfigTable* table = new ConfigTable;
    return *table;
}

std::atomic<ConfigSaveHook> gSaveHook{nullptr};

// Index of the first slot from `from` on whose line begins with prefix, or -1. Caller holds
// the lock.
int FindLine(const std::vector<Slot>& slots, const std::string& prefix, size_t from) {
    for (size_t i = from; i < slots.size(); ++i) {
        if (slots[i] && StartsWithNoCase(*slots[i], prefix)) return static_cast<int>(i);
    }
    return -1;
}

std::string KeyWithEquals(const std::string& key) {
    return !key.empty() && key.back() == '=' ? key : key + "=";
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

}  // namespace

std::string DropSeatKey(int seatSet, int seat) {
    return "/DropSeat/" + std::to_string(seatSet) + "/" + std::to_string(seat);
}

namespace {

enum class ReadResult { kRead, kCannotOpen, kNoMemory };

// The file's lines as loadcfg reads them, without free slots; a read error keeps the lines
// read so far (logged). A failure to open is not logged here.
ReadResult ReadLines(const std::string& path, std::vector<Slot>& slots) {
    FILE* file = std::fopen(path.c_str(), "re");
    if (!file) return ReadResult::kCannotOpen;
    bool memoryFailed = false;
    char* buffer = nullptr;
    size_t capacity = 0;
    try {
        for (;;) {
            errno = 0;
            ssize_t length = getline(&buffer, &capacity, file);
            if (length < 0) {
                if (std::ferror(file)) LogError("ini file read failure %d", errno);
                break;
            }
            std::string line(buffer, static_cast<size_t>(length));
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            slots.emplace_back(std::move(line));
            int index = static_cast<int>(slots.size()) - 1;
            if (index >= kMaxLoadedLastIndex) {
                // Only a line that is actually left out is worth the error.
                int next = std::fgetc(file);
                if (next != EOF) LogError("Maximum configuration file size exceeded %d", index);
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        memoryFailed = true;
    }
    std::free(buffer);
    std::fclose(file);
    if (memoryFailed) {
        LogError("Unable to allocate memory in loadcfg");
        return ReadResult::kNoMemory;
    }
    return ReadResult::kRead;
}

}  // namespace

bool loadcfg(const std::string& path) {
    LogInfo("Loading Configuration information.");
    std::vector<Slot> slots;
    const ReadResult read = ReadLines(path, slots);
    if (read == ReadResult::kCannotOpen) LogError("Unable to open initialization info.");
    if (read != ReadResult::kRead) return false;
    int lastIndex = static_cast<int>(slots.size()) - 1;
    try {
        slots.resize(slots.size() + std::max(kMinFreeSlots, lastIndex / kFreeSlotDivisor));
    } catch (const std::bad_alloc&) {
        LogError("Unable to allocate memory in loadcfg");
        return false;
    }
    lastIndex = static_cast<int>(slots.size()) - 1;
    if (lastIndex > kTooBigLastIndex) LogError("Configuration file TOO big %d", lastIndex);

    ConfigTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    table.slots.swap(slots);
    table.loaded = true;
    table.loadedPath = path;
    table.changes.clear();
    return true;
}

Config::Config() = default;

Config::Config(const std::string& path) : path_(path) {
    if (!loadcfg(path)) std::exit(-1);
}

std::string Config::Get(const std::string& key) const {
    std::string trimmed = Trim(key);
    if (trimmed.empty()) return std::string();
    std::string prefix = KeyWithEquals(trimmed);
    std::string rest;
    {
        ConfigTable& table = Table();
        std::lock_guard<std::mutex> hold(table.lock);
        int found = FindLine(table.slots, prefix, 0);
        if (found < 0) return std::string();
        rest = table.slots[found]->substr(prefix.size());
    }
    size_t start = rest.find_first_not_of(' ');
    if (start != std::string::npos) start = rest.find_first_not_of('=', start);
    if (start == std::string::npos) return std::string();
    return Trim(rest.substr(start));
}

std::string Config::GetWithFallback(const std::string& key, const std::string& secondKey) const {
    std::string value = Get(key);
    return value.empty() ? Get(secondKey) : value;
}

std::string Config::GetWithFallback(const std::string& key, const std::string& secondKey,
                                    const std::string& fallback) const {
    std::string value = GetWithFallback(key, secondKey);
    return value.empty() ? fallback : value;
}

void Config::Set(const std::string& key, const std::string& value) {
    ConfigTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    if (!table.loaded) {
        LogError("Config data not loaded?");
        return;
    }
    std::string line = key + "=" + value;
    const std::string prefix = KeyWithEquals(key);
    int found = FindLine(table.slots, prefix, 0);
    // The same line again is no change of the program's: the file's line stays the file's.
    if (found >= 0 && *table.slots[found] == line) return;
    if (found < 0) {
        auto freeSlot = std::find_if(table.slots.begin(), table.slots.end(),
                                     [](const Slot& slot) { return !slot; });
        if (freeSlot == table.slots.end()) {
            LogError("TOO MANY CONFIG Parameters? ");
            return;
        }
        found = static_cast<int>(freeSlot - table.slots.begin());
    }
    table.slots[found] = line;
    auto change = std::find_if(table.changes.begin(), table.changes.end(), [&](const auto& known) {
        return known.first.size() == prefix.size() && StartsWithNoCase(known.first, prefix);
    });
    if (change == table.changes.end()) {
        table.changes.emplace_back(prefix, std::move(line));
    } else {
        change->second = std::move(line);
    }
}

void Config::SetInt(const std::string& key, int value) { Set(key, std::to_string(value)); }

bool Config::Save() { return SaveTo(path_); }

bool Config::SaveTo(const std::string& path) {
    LogInfo("Saving Configuration information to %s.", path.c_str());
    ConfigTable& table = Table();
    // Held to the end, so the file shows one state of the table.
    std::lock_guard<std::mutex> hold(table.lock);
    if (!table.loaded) return false;

    // The loaded file is read again: lines written there by someone else while the program
    // ran (a director's editor) stay, and only the program's own changes are made to it.
    std::vector<Slot> lines;
    const bool ownFile = path == table.loadedPath;
    const bool merged = ownFile && ReadLines(path, lines) == ReadResult::kRead;
    if (merged) {
        for (const auto& [prefix, line] : table.changes) {
            int found = FindLine(lines, prefix, 0);
            if (found >= 0) {
                lines[found] = line;
            } else {
                lines.emplace_back(line);
            }
        }
    } else {
        std::copy_if(table.slots.begin(), table.slots.end(), std::back_inserter(lines),
                     [](const Slot& slot) { return slot.has_value(); });
    }

    // Beside the target, so the rename never crosses file systems and the target is replaced
    // in one step; mkstemp creates the file 0600 under a name no one else holds.
    const std::string folder = FolderOf(path);
    std::string tempPath = folder + "/" + kTempFilePrefix + "XXXXXX";
    int fd = mkostemp(&tempPath[0], O_CLOEXEC);
    if (fd < 0) {
        LogError("Unable to open initialization info.");
        return false;
    }

    std::string text;
    for (const Slot& slot : lines) {
        text += *slot;
        text += '\n';
    }
    bool written = WriteAll(fd, text) && fsync(fd) == 0;
    int writeError = errno;
    if (close(fd) != 0 && written) {
        written = false;
        writeError = errno;
    }
    if (!written) {
        LogError("Unable to write config file %s %d", path.c_str(), writeError);
        unlink(tempPath.c_str());
        return false;
    }

    int lastIndex = static_cast<int>(table.slots.size()) - 1;
    if (lastIndex > kTooBigLastIndex) LogError("Configuration file TOO big %d", lastIndex);

    if (ConfigSaveHook hook = gSaveHook.load()) hook(tempPath);

    if (rename(tempPath.c_str(), path.c_str()) != 0) {
        LogError("Unable to write config file %s %d", path.c_str(), errno);
        unlink(tempPath.c_str());
        return false;
    }
    SyncFolder(folder);
    if (merged) {
        // The table now holds what the file holds, with as many free slots as before.
        const auto freeSlots = std::count_if(table.slots.begin(), table.slots.end(),
                                             [](const Slot& slot) { return !slot; });
        lines.resize(lines.size() + static_cast<size_t>(freeSlots));
        table.slots.swap(lines);
    }
    if (ownFile) table.changes.clear();
    return true;
}

std::optional<std::string> GetConfigLine(const std::string& prefix) {
    ConfigTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    int found = FindLine(table.slots, prefix, 0);
    if (found < 0) return std::nullopt;
    return table.slots[found]->substr(prefix.size());
}

std::optional<std::string> GetConfigLineFrom(const std::string& prefix, int& index) {
    ConfigTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    if (index < 0 || index >= static_cast<int>(table.slots.size())) {
        LogInfo("Illegal config index %d", index);
        return std::nullopt;
    }
    int found = FindLine(table.slots, prefix, static_cast<size_t>(index));
    if (found < 0) return std::nullopt;
    index = found + 1;
    return table.slots[found]->substr(prefix.size());
}

void SetConfigSaveHook(ConfigSaveHook hook) { gSaveHook.store(hook); }
