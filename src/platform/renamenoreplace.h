#pragma once

// Renaming a file without ever replacing an existing target.
//
// POSIX rename() silently replaces its target; callers that keep generations of a file
// (backups) need the rename to fail instead. Any thread may call it.

#include <string>

// Renames from to to when to does not exist. Returns 0, or the errno of the failure: EEXIST
// when to exists, ENOENT when from does not, others as the file system reports them.
int RenameNoReplace(const std::string& from, const std::string& to);
