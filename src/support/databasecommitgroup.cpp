#include "support/databasecommitgroup.h"

#include "support/database.h"
#include "support/sqlstatement.h"

namespace {

// Small enough that a checkpoint takes a moment, large enough not to follow every group.
constexpr int kLogPagesBetweenGroups = 128;

}  // namespace

bool DatabaseCommitGroup::Begin() {
    if (!OpenDB(__FILE__, __LINE__)) return false;
    // The group writes: its transaction takes the file's write lock now, waiting (the busy
    // wait) while another program writes. A transaction that read first could not wait for
    // the lock: SQLite refuses its first write at once.
    SqlStatement("commit", nullptr).Run();
    if (SqlStatement("begin immediate", "Unable to write db").Run()) return true;
    SqlStatement("begin", nullptr).Run();
    (void)CloseDB(__FILE__, __LINE__);
    return false;
}

bool DatabaseCommitGroup::Commit() { return CloseDB(__FILE__, __LINE__); }

void DatabaseCommitGroup::AfterReplies() { CheckpointDatabaseLog(kLogPagesBetweenGroups); }
