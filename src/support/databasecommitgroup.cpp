#include "support/databasecommitgroup.h"

#include "support/database.h"

bool DatabaseCommitGroup::Begin() { return OpenDB(__FILE__, __LINE__); }

bool DatabaseCommitGroup::Commit() { return CloseDB(__FILE__, __LINE__); }
