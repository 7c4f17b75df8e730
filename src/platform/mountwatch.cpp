/*
 * Reports which mount points of removable devices came or went between two polls. Poll reads the
 * mount table, ParseMountInfo cuts it into pairs of source and mount point, and IsRemovableDevice
 * keeps those whose device sysfs shows as USB or removable. The list is compared with the one kept
 * from the last successful Poll, so a change is reported once. The first successful Poll only
 * records what is already mounted.
 */
#include "platform/mountwatch.h"

#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// ok separates a table that cannot be opened from an empty one; Poll ignores the first but takes
// the second as nothing mounted.
std::string ReadWhole(const std::string& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = static_cast<bool>(in);
    std::ostringstream text;
    if (*ok) text << in.rdbuf();
    return text.str();
}

// Gives an empty string when the file cannot be opened, so a missing attribute just fails the
// comparison with "1".
std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The table writes space, tab, newline and backslash as "\ooo".
std::string DecodeOctal(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() &&
            std::all_of(text.begin() + i + 1, text.begin() + i + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space.
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                     (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::string> RemovableMountPoints(const std::string& text, const std::string& sys) {
    std::vector<std::string> points;
    for (const MountEntry& entry : ParseMountInfo(text)) {
        if (IsRemovableDevice(entry.source, sys) &&
            std::find(points.begin(), points.end(), entry.mountPoint) == points.end()) {
            points.push_back(entry.mountPoint);
        }
    }
    return points;
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(const std::string& text) {
    std::vector<MountEntry> entries;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        std::string word;
        while (words >> word) fields.push_back(word);
        // A varying number of optional fields may precede the "-", so type and source are counted
        // from it, not from the start.
        auto dash = std::find(fields.begin(), fields.end(), "-");
        // id, parent, major:minor, root, mount point, options come before the "-"; file
        // system type and source follow it.
        if (fields.size() < 6 || dash == fields.end() || dash - fields.begin() < 6 ||
            fields.end() - dash < 3) {
            continue;
        }
        // Decoding comes after the split, or a space inside a path would cut it in two.
        entries.push_back({DecodeOctal(*(dash + 2)), DecodeOctal(fields[4])});
    }
    return entries;
}

bool IsRemovableDevice(const std::string& source, const std::string& sysRoot) {
    static const std::string kDevPrefix = "/dev/";
    if (source.compare(0, kDevPrefix.size(), kDevPrefix) != 0) return false;
    std::string name = source.substr(kDevPrefix.size());
    // Only direct children of /dev/ are looked up; "." and ".." would resolve to a folder that is
    // no device.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        return false;
    }
    std::string link = sysRoot + "/class/block/" + name;
    char resolved[PATH_MAX];
    // The class entry is a link; its resolved path names the buses above the device, which the
    // "/usb" test relies on.
    if (::realpath(link.c_str(), resolved) == nullptr) return false;
    std::string device(resolved);
    if (device.find("/usb") != std::string::npos) return true;
    if (FirstLine(device + "/removable") == "1") return true;
    // A partition's own folder has no "removable"; its disk's folder (the parent) has.
    size_t slash = device.rfind('/');
    // For a path ending in /sdb/sdb1 this reads /sdb/removable.
    return slash != std::string::npos && FirstLine(device.substr(0, slash) + "/removable") == "1";
}

MountWatcher::MountWatcher(std::string mountInfoPath, std::string sysRoot)
    : mountInfoPath_(std::move(mountInfoPath)), sysRoot_(std::move(sysRoot)) {}

MountWatcher::Changes MountWatcher::Poll() {
    Changes changes;
    bool ok = false;
    std::string text = ReadWhole(mountInfoPath_, &ok);
    // known_ stays as it was, so a failed read does not report every mount as removed.
    if (!ok) return changes;
    std::vector<std::string> now = RemovableMountPoints(text, sysRoot_);
    if (primed_) {
        for (const std::string& point : now) {
            if (std::find(known_.begin(), known_.end(), point) == known_.end()) {
                changes.arrived.push_back(point);
            }
        }
        for (const std::string& point : known_) {
            if (std::find(now.begin(), now.end(), point) == now.end()) {
                changes.removed.push_back(point);
            }
        }
    }
    primed_ = true;
    known_ = std::move(now);
    return changes;
}
