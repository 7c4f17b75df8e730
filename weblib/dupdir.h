#pragma once

// A walk that lines up the entries of two folders, and the three steps that would bring one
// entry of a target folder in line with its source folder.
//
// Folder texts end with "/". Progress lines go to standard output (each flushed); the lines
// about making and removing folders and files also go to standard error. Nothing here locks;
// any thread may call, but the lines of two walks at once interleave. Failures are not
// reported beyond what CopyFileContents logs: a folder that cannot be listed is an empty list.

#include <string>
#include <vector>

// Lists both folders (writing "Dupdir ...", "From <name>" and "To <name>" lines), sorts the
// lists and runs DupDirWork on them. The integer is ignored. Returns 0.
int DupDir(const std::string& source, const std::string& target, int unused = 0);

// Walks the two sorted name lists side by side ("Comparing <source> to <target>" per step),
// dropping the names that only one side has and the pairs both have; lock and swap files of
// the source and the "." and ".." entries are passed over. It only reports: nothing is copied
// or removed. Returns 0.
int DupDirWork(const std::string& source, const std::string& target,
               std::vector<std::string> sourceNames, std::vector<std::string> targetNames);

// Brings target/name in line with source/name: a folder is walked with DupDir; a file is
// copied unless the target is a file of the same size and write time (a write time exactly
// one second apart also counts as the same); a folder in the target's place is removed
// first. The target then gets the source's permission bits.
void SyncDirEntry(const std::string& sourceFolder, const std::string& name,
                  const std::string& targetFolder);
// For an entry only the source has: a folder is created (and walked), a file copied.
void AddDirEntry(const std::string& sourceFolder, const std::string& name,
                 const std::string& targetFolder);
// For an entry only the target has: a file is removed; a folder is walked, then removed
// (which works only when it is empty).
void RemoveDirEntry(const std::string& sourceFolder, const std::string& name,
                    const std::string& targetFolder);
