#pragma once

// Watching removable volumes (USB sticks, memory cards) come and go, so that the quiz room can
// copy its recent quizzes to a stick as soon as it is plugged in.
//
// The mount table (/proc/self/mountinfo) is read on each poll and compared with the previous
// one; only mounts whose source is a block device that the kernel marks removable, or that
// hangs below a USB controller, are reported. The first poll only records what is mounted.
//
// Plain code without a thread: the window's timer polls on the main thread. Paths of the mount
// table and of sysfs are given so that tests can use files of their own.

#include <string>
#include <vector>

struct MountEntry {
    std::string source;      // "/dev/sdb1", or a name such as "tmpfs"
    std::string mountPoint;  // with the table's octal escapes ("\040") decoded
};

// The entries of a mountinfo text; lines that do not parse are skipped.
std::vector<MountEntry> ParseMountInfo(const std::string& text);

// Whether source is a block device ("/dev/<name>") that sysfs (below sysRoot) marks removable,
// itself or through its whole disk, or whose device path runs through a USB controller.
bool IsRemovableDevice(const std::string& source, const std::string& sysRoot);

class MountWatcher {
  public:
    struct Changes {
        std::vector<std::string> arrived;  // mount points, in table order
        std::vector<std::string> removed;
    };

    explicit MountWatcher(std::string mountInfoPath = "/proc/self/mountinfo",
                          std::string sysRoot = "/sys");

    // Reads the table and returns the removable mount points that appeared and disappeared
    // since the last poll. The first poll returns nothing. An unreadable table changes nothing.
    Changes Poll();

  private:
    std::string mountInfoPath_;
    std::string sysRoot_;
    bool primed_ = false;
    std::vector<std::string> known_;
};
