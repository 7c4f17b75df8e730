#pragma once

// A building of the tournament site with its rooms, and the process-wide building registry.
//
// A building has 99 room slots (1..99; slot 0 is the building itself) and one tree-node handle
// per slot for the tournament window. Room names are unique within a building and compared
// exactly. The registry keeps buildings in insertion order and follows registry.h: it does not
// own them, every registry operation waits at most 30000 ms for the lock and on failure logs
// "BldgInfo deadlock" and returns null, false or nothing.
//
// Threads: the registry operations, AddRoom, RemoveRoom and GetRoomName take the registry's
// lock, so the window's thread and the HTTP server's thread may use them at once. The tree
// handles belong to the window's thread and take no lock. GetName needs none (the name never
// changes).

#include <array>
#include <string>

#include "support/treeitemhandle.h"
#include "weblib/mutexguard.h"

class BldgInfo {
  public:
    static constexpr int kSlots = 100;  // slot 0 is the building, 1..99 its rooms

    explicit BldgInfo(const std::string& name);

    std::string GetName() const { return name_; }
    // The room name of a slot 0..99 ("" for a free slot or any other slot number).
    std::string GetRoomName(int slot) const;
    // Puts the room into the first free slot 1..99 unless a slot holds that exact name; does
    // nothing when all 99 are taken.
    void AddRoom(const std::string& room);
    // Empties the first slot holding that exact name and drops its tree handle.
    void RemoveRoom(const std::string& room);
    // Tree handles of slots 0..99; other slots are ignored / give null.
    void SetTreeItem(int slot, TreeItemHandle handle);
    TreeItemHandle GetTreeItem(int slot) const;

    // Registry.
    static void Init();
    static BldgInfo* GetAt(int index);
    static void Add(BldgInfo* building);
    // The first building whose name equals name exactly, or null.
    static BldgInfo* FindByName(const std::string& name);
    // Takes the first building whose name equals name without regard to case out of the list.
    static void RemoveByName(const std::string& name);
    // Finds the building node (slot 0; room name = building name) or named room slot whose
    // handle is handle. A null handle matches nothing. Outputs are untouched when not found.
    static bool FindByTreeItem(TreeItemHandle handle, std::string& building, std::string& room,
                               int& slot);

    // Empties the registry when another tournament database is opened: every record leaves
    // the list but is kept alive (Registry::RetireAll), since another thread may still hold it.
    static void RetireAll();

    // The registry's lock (for holding it across several calls) and its wait in ms.
    static RHMutex* GetMutex();
    static void SetLockWait(int ms);

  private:
    std::string name_;
    std::array<std::string, kSlots> roomName_;
    std::array<TreeItemHandle, kSlots> treeItem_{};
};
