#pragma once

// A small file that only its owner may read (credentials, digests of browser tokens), replaced
// whole: readers see the old content or the new one, never a part.
//
// Any thread; two writers of one path must be ordered by their caller.

#include <string>

// Writes text to a new file (mode 0600) beside path, flushes it to the disk and renames it over
// path. False when any step fails; path is then left as it was and the new file removed.
bool WritePrivateFile(const std::string& path, const std::string& text);
