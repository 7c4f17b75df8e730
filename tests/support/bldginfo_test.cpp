/*
 * Checks a registry of buildings, each with numbered room slots and a tree handle per slot. Slot 0
 * stands for the building itself, slots 1 to 99 for its rooms. The fixture registers one building
 * before each test and takes it out afterwards, because the registry is static and outlives the
 * fixture. Tests change the building object and read it back by slot or through the static lookup.
 */
#include "support/bldginfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The number is only a distinct value to compare; no test dereferences the handle.
TreeItemHandle Handle(int n) { return reinterpret_cast<TreeItemHandle>(static_cast<intptr_t>(n)); }

class BldgInfoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BldgInfo::Init();
        BldgInfo::Add(&main_);
    }
    void TearDown() override { BldgInfo::RemoveByName("Main"); }

    BldgInfo main_{"Main"};
};

TEST_F(BldgInfoTest, RoomGoesIntoFirstFreeSlotOnce) {
    main_.AddRoom("101");
    main_.AddRoom("102");
    main_.RemoveRoom("101");
    main_.AddRoom("102");  // present already: no change though slot 1 is free
    EXPECT_EQ("", main_.GetRoomName(1));
    EXPECT_EQ("102", main_.GetRoomName(2));
    main_.AddRoom("103");  // reuses the freed slot
    EXPECT_EQ("103", main_.GetRoomName(1));
    EXPECT_EQ("", main_.GetRoomName(3));
}

TEST_F(BldgInfoTest, RoomNamesAreCaseSensitiveWithinABuilding) {
    main_.AddRoom("Gym");
    main_.AddRoom("GYM");
    EXPECT_EQ("Gym", main_.GetRoomName(1));
    EXPECT_EQ("GYM", main_.GetRoomName(2));
    main_.RemoveRoom("gym");
    EXPECT_EQ("Gym", main_.GetRoomName(1));
}

TEST_F(BldgInfoTest, HundredthRoomIsIgnored) {
    for (int i = 1; i <= 99; ++i) main_.AddRoom("R" + std::to_string(i));
    // All 99 slots are taken, so the loop below would fail if R100 had displaced a room.
    main_.AddRoom("R100");
    for (int slot = 1; slot <= 99; ++slot) {
        EXPECT_EQ("R" + std::to_string(slot), main_.GetRoomName(slot));
    }
}

TEST_F(BldgInfoTest, SlotsOutsideTheBuildingGiveNothing) {
    // 100 and -1 are the nearest values outside slots 0 to 99.
    main_.SetTreeItem(100, Handle(7));
    main_.SetTreeItem(-1, Handle(7));
    EXPECT_EQ(nullptr, main_.GetTreeItem(100));
    EXPECT_EQ(nullptr, main_.GetTreeItem(-1));
    EXPECT_EQ("", main_.GetRoomName(100));
    EXPECT_EQ("", main_.GetRoomName(-5));
    EXPECT_EQ(nullptr, BldgInfo::GetAt(1));
    EXPECT_EQ(nullptr, BldgInfo::GetAt(-1));
}

TEST_F(BldgInfoTest, TreeItemFindsBuildingOrNamedRoomOnly) {
    BldgInfo annex{"Annex"};
    BldgInfo::Add(&annex);
    main_.SetTreeItem(0, Handle(10));
    annex.SetTreeItem(0, Handle(20));
    annex.AddRoom("A1");
    annex.SetTreeItem(1, Handle(21));
    annex.SetTreeItem(2, Handle(22));  // a slot without a room

    struct Case {
        TreeItemHandle handle;
        bool found;
        const char* building;
        const char* room;
        int slot;
    } cases[] = {
        {Handle(10), true, "Main", "Main", 0}, {Handle(20), true, "Annex", "Annex", 0},
        {Handle(21), true, "Annex", "A1", 1},  {Handle(22), false, "-", "-", -1},
        {nullptr, false, "-", "-", -1},
    };
    for (const Case& c : cases) {
        // A failed lookup must leave all three outputs untouched: for handle 22 they still read
        // "-", "-" and -1 afterwards.
        std::string building = "-";
        std::string room = "-";
        int slot = -1;
        EXPECT_EQ(c.found, BldgInfo::FindByTreeItem(c.handle, building, room, slot));
        EXPECT_EQ(c.building, building);
        EXPECT_EQ(c.room, room);
        EXPECT_EQ(c.slot, slot);
    }
    annex.RemoveRoom("A1");  // clears the room's handle too
    std::string building, room;
    int slot = -1;
    EXPECT_FALSE(BldgInfo::FindByTreeItem(Handle(21), building, room, slot));
    EXPECT_EQ(Handle(20), annex.GetTreeItem(0));
    // The registry was given the address of this local, so the entry must go before annex is
    // destroyed.
    BldgInfo::RemoveByName("Annex");
}

}  // namespace
