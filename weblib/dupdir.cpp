/*
 * Compares two folders by name and holds the steps that change a single target entry. DupDir lists
 * and sorts both sides, then DupDirWork merges the two lists in one pass and prints each
 * comparison. The entry steps look at the file system themselves, choose between folder and file,
 * and call DupDir for a folder. They build paths by plain concatenation, so a folder text without
 * its closing "/" would name the wrong entry.
 */
#include "weblib/dupdir.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "weblib/misc.h"

namespace {

// Matched without regard to case, and only against source names. On the target side just "." and
// ".." are passed over, so a "pagefile.sys" there takes part in the comparison.
const char* const kPassedOverNames[] = {
    ".", "..", "paradox.lck", "pdoxusrs.lck", "pagefile.sys", "win386.swp"};

void Say(const std::string& line) { std::cout << line << std::endl; }

// Said on standard output and on the log stream (standard error).
void Announce(const std::string& line) {
    Say(line);
    std::cerr << line << std::endl;
}

// The names come back in readdir order with "." and ".." included; DupDirWork drops those two
// later. Each name is copied into a string because a later readdir may overwrite the entry.
std::vector<std::string> ListFolder(const std::string& folder, const char* label) {
    std::vector<std::string> names;
    DIR* listing = opendir(folder.c_str());
    if (!listing) return names;
    while (struct dirent* entry = readdir(listing)) {
        Say(std::string(label) + entry->d_name);
        names.push_back(entry->d_name);
    }
    closedir(listing);
    return names;
}

bool IsPassedOver(const std::string& name) {
    for (const char* skipped : kPassedOverNames) {
        if (strcasecmp(name.c_str(), skipped) == 0) return true;
    }
    return false;
}

std::string WithSlash(const std::string& path) {
    return !path.empty() && path.back() == '/' ? path : path + "/";
}

}  // namespace

int DupDir(const std::string& source, const std::string& target, int unused) {
    Say("Dupdir " + source + " -> " + target);
    // The merge advances by strcasecmp, so equal names meet only if both lists are in an order
    // that agrees with it.
    std::vector<std::string> sourceNames = SortNames(ListFolder(source, "From "));
    std::vector<std::string> targetNames = SortNames(ListFolder(target, "To "));
    return DupDirWork(source, target, std::move(sourceNames), std::move(targetNames));
}

int DupDirWork(const std::string& source, const std::string& target,
               std::vector<std::string> sourceNames, std::vector<std::string> targetNames) {
    Say("inside dupdirwork");
    size_t s = 0;
    size_t t = 0;
    // Each round moves at least one index forward or ends the loop. Source a, c against target b,
    // c compares a to b, c to b, c to c, then (none) to (none).
    for (;;) {
        if (s < sourceNames.size() && IsPassedOver(sourceNames[s])) {
            ++s;
            // Starting the round again lets a run of skipped names pass before anything is
            // compared.
            continue;
        }
        if (t < targetNames.size() && (targetNames[t] == "." || targetNames[t] == "..")) {
            ++t;
            continue;
        }
        bool sourceLeft = s < sourceNames.size();
        bool targetLeft = t < targetNames.size();
        Say("Comparing " + (sourceLeft ? sourceNames[s] : std::string("(none)")) + " to " +
            (targetLeft ? targetNames[t] : std::string("(none)")));
        if (!sourceLeft && !targetLeft) break;
        if (!sourceLeft) {
            ++t;
        } else if (!targetLeft) {
            ++s;
        } else {
            int order = strcasecmp(sourceNames[s].c_str(), targetNames[t].c_str());
            // Equal names satisfy both tests, so both sides move on together.
            if (order <= 0) ++s;
            if (order >= 0) ++t;
        }
    }
    return 0;
}

void SyncDirEntry(const std::string& sourceFolder, const std::string& name,
                  const std::string& targetFolder) {
    std::string sourcePath = sourceFolder + name;
    std::string targetPath = targetFolder + name;
    struct stat source;
    if (stat(sourcePath.c_str(), &source) != 0) return;
    if (S_ISDIR(source.st_mode)) {
        DupDir(WithSlash(sourcePath), WithSlash(targetPath));
    } else {
        struct stat target;
        // Stays true when the target is missing or a folder stood in its place, so that the file
        // is copied in both cases.
        bool different = true;
        bool oneSecondApart = false;
        if (stat(targetPath.c_str(), &target) == 0) {
            if (S_ISDIR(target.st_mode)) {
                RemoveDirEntry(sourceFolder, name, targetFolder);
            } else {
                different = target.st_mtime != source.st_mtime || target.st_size != source.st_size;
                oneSecondApart = std::labs(long(target.st_mtime - source.st_mtime)) == 1;
            }
        }
        if (different && !oneSecondApart) CopyFileContents(sourcePath, targetPath, 0);
    }
    // The target is looked up afresh because the steps above may have created or replaced it. The
    // mask 07777 takes in the set-user-ID, set-group-ID and sticky bits besides the ordinary
    // permissions.
    struct stat target;
    if (stat(targetPath.c_str(), &target) == 0 &&
        (target.st_mode & 07777) != (source.st_mode & 07777)) {
        chmod(targetPath.c_str(), source.st_mode & 07777);
    }
}

void AddDirEntry(const std::string& sourceFolder, const std::string& name,
                 const std::string& targetFolder) {
    std::string sourcePath = sourceFolder + name;
    std::string targetPath = targetFolder + name;
    struct stat source;
    if (stat(sourcePath.c_str(), &source) != 0) return;
    if (S_ISDIR(source.st_mode)) {
        Announce("Making directory " + targetPath);
        // The folder starts with owner-only access and gets the source's bits after the walk, so a
        // read-only source folder does not lock the owner out meanwhile.
        mkdir(targetPath.c_str(), 0700);
        DupDir(WithSlash(sourcePath), WithSlash(targetPath));
        chmod(targetPath.c_str(), source.st_mode & 07777);
    } else {
        CopyFileContents(sourcePath, targetPath, 0);
    }
}

void RemoveDirEntry(const std::string& sourceFolder, const std::string& name,
                    const std::string& targetFolder) {
    std::string sourcePath = sourceFolder + name;
    std::string targetPath = targetFolder + name;
    struct stat target;
    // lstat does not follow links, so a symbolic link to a folder is unlinked itself and the
    // folder it points to is left alone.
    if (lstat(targetPath.c_str(), &target) != 0) return;
    if (S_ISDIR(target.st_mode)) {
        DupDir(WithSlash(sourcePath), WithSlash(targetPath));
        Announce("Removing directory " + targetPath);
        rmdir(targetPath.c_str());
    } else {
        Announce("Removing " + targetPath);
        unlink(targetPath.c_str());
    }
}
