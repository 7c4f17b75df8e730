#pragma once

// The numbered backups of a database file: "<path>.0" is the newest generation, "<path>.9999"
// the oldest there can be. A backup is never overwritten. Any thread; the caller keeps other
// writers of the folder away (the database lock, or the main thread at start-up).

#include <string>

// The oldest generation.
inline constexpr int kOldestBackupGeneration = 9999;

// "<path>.<n>".
std::string BackupGeneration(const std::string& path, int n);

// Moves every generation of path up by one, from the top down, so that "<path>.0" is free for
// a new backup; a run of generations that ends at the oldest one stays where it is. True when
// "<path>.0" is free afterwards (false: every generation exists).
bool FreeNewestBackup(const std::string& path);
