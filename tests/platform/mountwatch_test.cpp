/*
 * Feeds the mount table parser, the removable-device check and the watcher with made-up files
 * under the test root, so that no real disk takes part. MakeSysRoot builds the tree in which
 * device names are looked up. The watcher gets that tree and a table that the test rewrites
 * between polls; each poll is judged against what the earlier ones saw, so the order of writes and
 * polls matters.
 */
#include "platform/mountwatch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "testlib/testenvironment.h"

namespace {

void Write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text;
}

void MakePath(const std::string& path) {
    // mkdir makes one level at a time, so each parent comes first: "/a/b" gives "/a" at pos 2 and
    // "/a/b" at pos 4, the end. Folders that exist already are passed over, since the result of
    // mkdir is not looked at.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') ::mkdir(path.substr(0, pos).c_str(), 0700);
    }
}

// A sysfs tree of four disks: sda fixed (SATA), sdb removable (flag on the disk), sdc on a USB
// controller with the flag off, mmcblk0 a fixed card reader disk.
std::string MakeSysRoot() {
    const std::string sys = testenv::Root() + "/sys";
    const std::string devices = sys + "/devices";
    struct Disk {
        const char* disk;
        const char* partition;
        const char* parent;
        const char* removable;
    } disks[] = {
        {"sda", "sda1", "/pci0000:00/ata1/host0/block", "0"},
        {"sdb", "sdb1", "/pci0000:00/ata2/host1/block", "1"},
        {"sdc", "sdc1", "/pci0000:00/usb1/1-1/host2/block", "0"},
        {"mmcblk0", "mmcblk0p1", "/platform/mmc0/block", "0"},
    };
    MakePath(sys + "/class/block");
    // The class folder holds flat links to the nested disk and partition folders. Only the disk
    // gets a "removable" file, so the answer for a partition has to come from the disk above it.
    for (const Disk& d : disks) {
        std::string diskFolder = devices + d.parent + "/" + d.disk;
        MakePath(diskFolder + "/" + d.partition);
        Write(diskFolder + "/removable", d.removable);
        ::symlink(diskFolder.c_str(), (sys + "/class/block/" + d.disk).c_str());
        ::symlink((diskFolder + "/" + d.partition).c_str(),
                  (sys + "/class/block/" + d.partition).c_str());
    }
    return sys;
}

const char kBaseTable[] =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "24 22 0:22 / /run rw shared:2 - tmpfs tmpfs rw,size=100k\n";

TEST(MountWatch, ParsesSourceAndEscapedMountPoint) {
    // The added mount has two optional fields before the "-" where the base lines have one, so the
    // source has to be found from the separator and not by a fixed column. The table writes a
    // space as octal 040 (4 * 8 = 32). The line that is no mount is dropped, which leaves 3 + 1
    // entries.
    std::vector<MountEntry> entries = ParseMountInfo(
        std::string(kBaseTable) +
        "90 22 8:17 / /media/quiz\\040master rw,nosuid shared:40 master:2 - vfat /dev/sdb1 rw\n"
        "garbage line\n");
    ASSERT_EQ(4u, entries.size());
    EXPECT_EQ("/dev/sda1", entries[0].source);
    EXPECT_EQ("/", entries[0].mountPoint);
    EXPECT_EQ("tmpfs", entries[2].source);
    EXPECT_EQ("/dev/sdb1", entries[3].source);
    EXPECT_EQ("/media/quiz master", entries[3].mountPoint);
}

TEST(MountWatch, TellsRemovableDevicesFromFixedOnes) {
    const std::string sys = MakeSysRoot();
    // sdc1 counts as removable although its disk's flag is 0, as its folder lies below usb1. A
    // name the tree does not have counts as fixed, and "/dev/../sdb1" must not be taken for the
    // removable sdb1.
    struct Case {
        const char* source;
        bool removable;
    } cases[] = {
        {"/dev/sda1", false}, {"/dev/sda", false},  {"/dev/sdb1", true},
        {"/dev/sdb", true},   {"/dev/sdc1", true},  {"/dev/mmcblk0p1", false},
        {"tmpfs", false},     {"/dev/sdz1", false}, {"/dev/../sdb1", false},
        {"/dev/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.removable, IsRemovableDevice(c.source, sys)) << c.source;
    }
}

TEST(MountWatch, ReportsArrivalsAndRemovalsAfterTheFirstPoll) {
    const std::string sys = MakeSysRoot();
    const std::string table = testenv::Root() + "/mountinfo";
    const std::string stick = "91 22 8:17 / /media/stick rw - vfat /dev/sdb1 rw\n";
    const std::string usb = "92 22 8:33 / /media/usb rw - exfat /dev/sdc1 rw\n";
    const std::string fixed = "93 22 8:2 / /srv rw - ext4 /dev/sda2 rw\n";

    Write(table, std::string(kBaseTable) + stick);
    MountWatcher watcher(table, sys);
    MountWatcher::Changes first = watcher.Poll();
    EXPECT_TRUE(first.arrived.empty()) << "what is mounted at start is not news";
    EXPECT_TRUE(first.removed.empty());

    // Two mounts are new, but only the one on sdc1 is reported: sda2 has no entry in the tree and
    // so is not removable.
    Write(table, std::string(kBaseTable) + stick + usb + fixed);
    MountWatcher::Changes second = watcher.Poll();
    EXPECT_EQ(std::vector<std::string>{"/media/usb"}, second.arrived);
    EXPECT_TRUE(second.removed.empty());

    // The stick and the fixed mount both go; again only the removable one is news.
    Write(table, std::string(kBaseTable) + usb);
    MountWatcher::Changes third = watcher.Poll();
    EXPECT_TRUE(third.arrived.empty());
    EXPECT_EQ(std::vector<std::string>{"/media/stick"}, third.removed);

    ::unlink(table.c_str());
    // A failed read must leave the remembered mounts alone. Taken for an empty table, it would
    // report /media/usb as removed here and as arrived at the next poll.
    MountWatcher::Changes unreadable = watcher.Poll();
    EXPECT_TRUE(unreadable.arrived.empty() && unreadable.removed.empty());
    Write(table, std::string(kBaseTable) + usb);
    MountWatcher::Changes back = watcher.Poll();
    EXPECT_TRUE(back.arrived.empty() && back.removed.empty())
        << "an unreadable table is no removal";
}

}  // namespace
