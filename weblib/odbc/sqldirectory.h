#pragma once

// The data-source directory: a file on the machine that maps short directory names to an
// ODBC data-source name, a schema, a user id and a ROT13-encoded password.
//
// File lines (up to 1023 characters; a longer one is read as several): empty or "#" comments
// are skipped; a setting is a prefix "dsn.name.", "dsn.schema.", "dsn.userid." or
// "dsn.password." (any letter case), the directory name (lower-cased), blanks and "=" in any
// number, and the value up to the next blank. The file path is the setting kConfigOdbcSqlDir
// (default "/etc/sqldir"). Because it holds passwords, a file that others than its owner may
// read or write is refused with a WARNING, like a missing one. A malformed line is logged by
// its number only, never its text.
//
// Threads: look-ups may come from any thread. The map is only ever replaced whole under the
// directory's lock; a reload builds the new map outside it. The file is looked at no more
// than once a minute, and parsed only when its modification time changed.

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "weblib/odbc/sqldirentry.h"

inline constexpr char kConfigOdbcSqlDir[] = "/Odbc/SqlDir";
inline constexpr char kDefaultSqlDirPath[] = "/etc/sqldir";

class SQLDirectory {
  public:
    using Clock = std::function<time_t()>;

    // A directory over the file at path, loaded at once. clock gives the current time in
    // seconds (the system clock when empty).
    explicit SQLDirectory(std::string path, Clock clock = Clock());

    // The process's directory over the configured path, made (and loaded) on first use.
    static SQLDirectory& instance();

    // Look-ups by lower-cased directory name; each may reload the file first. getName gives
    // the name itself when the directory has no entry for it, the others "" then.
    std::string getName(const std::string& directoryName);
    std::string getSchema(const std::string& directoryName);
    std::string getUserId(const std::string& directoryName);
    std::string getPassword(const std::string& directoryName);

    // True when at least 60 seconds passed since the last look and the file's modification
    // time changed since the last load.
    bool needsReload();
    // Reads the file into a new map and puts it in place: 0, or -1 (map unchanged) when the
    // file is missing, unreadable or refused.
    int load();

    const std::string& path() const { return path_; }

  private:
    using EntryMap = std::map<std::string, std::unique_ptr<SQLDirEntry>>;

    // The entry's copy taken under the lock, after a reload when one is due.
    std::optional<SQLDirEntry> lookUp(const std::string& directoryName);
    time_t now() const;

    std::string path_;
    Clock clock_;
    std::mutex checkLock_;  // serialises needsReload/load
    int64_t fileTime_ = 0;
    int64_t lastCheck_ = 0;
    std::mutex lock_;  // guards map_
    std::shared_ptr<const EntryMap> map_;
};
