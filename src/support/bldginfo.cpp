/*
 * Keeps buildings and their rooms in fixed slot arrays and finds them again by name or by tree
 * node. The static methods forward to one process-wide registry, and the room methods borrow that
 * registry's lock, so a single lock covers the list and the room names of its buildings.
 */
#include "support/bldginfo.h"

#include "support/registry.h"
#include "support/textcompare.h"

namespace {

// Built on the first call, which Init makes on purpose; later calls return the same object.
Registry<BldgInfo>& Buildings() {
    static Registry<BldgInfo> registry("BldgInfo");
    return registry;
}

bool IsSlot(int slot) { return slot >= 0 && slot < BldgInfo::kSlots; }

}  // namespace

BldgInfo::BldgInfo(const std::string& name) : name_(name) {}

std::string BldgInfo::GetRoomName(int slot) const {
    if (!IsSlot(slot)) return "";
    RegistryLock lock = Buildings().Lock();
    if (!lock.IsLocked()) return "";
    // The copy is made before the lock is released, so the caller's string is unaffected by a
    // later RemoveRoom.
    return roomName_[slot];
}

void BldgInfo::AddRoom(const std::string& room) {
    RegistryLock lock = Buildings().Lock();
    if (!lock.IsLocked()) return;
    // Slot 0 is never a room, so 0 can mean that no free slot was found.
    int freeSlot = 0;
    for (int slot = 1; slot < kSlots; ++slot) {
        if (roomName_[slot] == room) return;
        // The scan goes on past the free slot, since a later one may hold the name: with 1 and 3
        // taken, a new room goes into 2, but the name in 3 adds nothing.
        if (freeSlot == 0 && roomName_[slot].empty()) freeSlot = slot;
    }
    if (freeSlot != 0) roomName_[freeSlot] = room;
}

void BldgInfo::RemoveRoom(const std::string& room) {
    RegistryLock lock = Buildings().Lock();
    if (!lock.IsLocked()) return;
    for (int slot = 1; slot < kSlots; ++slot) {
        if (roomName_[slot] == room) {
            roomName_[slot].clear();
            // Otherwise the next room put into this slot would be found under the old node.
            treeItem_[slot] = nullptr;
            return;
        }
    }
}

void BldgInfo::SetTreeItem(int slot, TreeItemHandle handle) {
    if (IsSlot(slot)) treeItem_[slot] = handle;
}

TreeItemHandle BldgInfo::GetTreeItem(int slot) const {
    return IsSlot(slot) ? treeItem_[slot] : nullptr;
}

void BldgInfo::Init() { Buildings(); }

BldgInfo* BldgInfo::GetAt(int index) { return Buildings().GetAt(index); }

void BldgInfo::Add(BldgInfo* building) { Buildings().Add(building); }

BldgInfo* BldgInfo::FindByName(const std::string& name) {
    return Buildings().Find([&](const BldgInfo& b) { return b.name_ == name; });
}

void BldgInfo::RemoveByName(const std::string& name) {
    Buildings().TakeOut([&](const BldgInfo& b) { return EqualsNoCase(b.name_, name); });
}

bool BldgInfo::FindByTreeItem(TreeItemHandle handle, std::string& building, std::string& room,
                              int& slot) {
    if (handle == nullptr) return false;
    Registry<BldgInfo>& registry = Buildings();
    RegistryLock lock = registry.Lock();
    if (!lock.IsLocked()) return false;
    for (const BldgInfo* b : registry.Records()) {
        for (int i = 0; i < kSlots; ++i) {
            // Slot 0 has no entry in roomName_, so the test for a free slot must leave it out.
            if (i > 0 && b->roomName_[i].empty()) continue;
            if (b->treeItem_[i] == handle) {
                building = b->name_;
                room = i == 0 ? b->name_ : b->roomName_[i];
                slot = i;
                return true;
            }
        }
    }
    return false;
}

void BldgInfo::RetireAll() { Buildings().RetireAll(); }

RHMutex* BldgInfo::GetMutex() { return Buildings().Mutex(); }

void BldgInfo::SetLockWait(int ms) { Buildings().SetLockWait(ms); }
