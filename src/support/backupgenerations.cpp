/*
 * Shifts a file's numbered backups up by one to free number 0.
 */
#include "support/backupgenerations.h"

#include <unistd.h>

#include "platform/renamenoreplace.h"

std::string BackupGeneration(const std::string& path, int n) {
    return path + "." + std::to_string(n);
}

bool FreeNewestBackup(const std::string& path) {
    // Highest number first: .1 must have moved to .2 before .0 can take its place.
    for (int n = kOldestBackupGeneration; n >= 1; --n) {
        RenameNoReplace(BackupGeneration(path, n - 1), BackupGeneration(path, n));
    }
    return access(BackupGeneration(path, 0).c_str(), F_OK) != 0;
}
