/*
 * Chooses at construction between a bracket and a separate connection, keeps its handle, and lets
 * Close and the destructor end whichever was made.
 */
#include "support/dbfileaccess.h"

#include "support/database.h"
#include "support/sqlconnection.h"

DbFileAccess::DbFileAccess(const std::string& path, std::source_location site) {
    if (IsKeptDatabaseFile(path)) {
        bracket_ = std::make_unique<DbBracket>(site.file_name(), static_cast<int>(site.line()));
        if (bracket_->IsOpen()) handle_ = gDatabase;
        return;
    }
    own_ = std::make_unique<SqlConnection>(path, site);
    handle_ = own_->Handle();
}

// The bracket's destructor closes it; a failed commit has been logged by CloseDB.
DbFileAccess::~DbFileAccess() = default;

bool DbFileAccess::Close() {
    // Cleared first, so that IsOpen is false afterwards even when the close fails.
    handle_ = nullptr;
    if (bracket_) return bracket_->Close();
    return own_ ? own_->Close() : true;
}
