#include "support/dbsavepoint.h"

#include "support/sqlstatement.h"

DbSavepoint::DbSavepoint() : open_(SqlStatement("savepoint rhwrite", "Unable to write db").Run()) {}

DbSavepoint::~DbSavepoint() { RollBack(); }

bool DbSavepoint::Release() {
    if (!open_) return false;
    if (SqlStatement("release rhwrite", "Unable to write db").Run()) {
        open_ = false;
        return true;
    }
    RollBack();
    return false;
}

void DbSavepoint::RollBack() {
    if (!open_) return;
    open_ = false;
    // "rollback to" keeps the savepoint on the stack; the release then removes it.
    SqlStatement("rollback to rhwrite", "Unable to roll back").Run();
    SqlStatement("release rhwrite", "Unable to roll back").Run();
}
