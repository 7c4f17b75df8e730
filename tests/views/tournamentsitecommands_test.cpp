// The tournament window's building, room and statistic commands on a real tournament
// database.

#include <gtest/gtest.h>
#include <wx/treectrl.h>

#include <optional>
#include <string>
#include <vector>

#include "support/bldginfo.h"
#include "support/registrytables.h"
#include "support/statinfo.h"
#include "utils/wxtext.h"
#include "views/officewindow.h"
#include "views/tournamenttreectrl.h"

namespace {

using viewtest::OfficeWindowTest;

class SiteCommandsTest : public OfficeWindowTest {
  protected:
    // A node in the tree for the building's slot (0: the building), selected.
    void SelectBuildingNode(const std::string& name, int slot) {
        BldgInfo* building = BldgInfo::FindByName(name);
        ASSERT_NE(nullptr, building);
        wxTreeCtrl* tree = view_->GetTree();
        wxTreeItemId node = tree->AppendItem(tree->GetRootItem(), "node");
        building->SetTreeItem(slot, node.GetID());
        tree->SelectItem(node);
    }
    void SelectStatisticNode(const std::string& name, int page) {
        StatInfo* statistic = StatInfo::FindByName(name);
        ASSERT_NE(nullptr, statistic);
        wxTreeCtrl* tree = view_->GetTree();
        wxTreeItemId node = tree->AppendItem(tree->GetRootItem(), "node");
        statistic->SetTreeItem(page, node.GetID());
        tree->SelectItem(node);
    }
    void SelectOtherNode() {
        wxTreeCtrl* tree = view_->GetTree();
        tree->SelectItem(tree->AppendItem(tree->GetRootItem(), "Rooms"));
    }
    std::vector<std::string> Rows(const char* sql) { return tournament_.Database().Rows(sql); }
    std::vector<std::string> BldgRooms() {
        return Rows("select bldg || '/' || room from bldgroom order by bldg, room");
    }
};

TEST_F(SiteCommandsTest, BuildingsAndRoomsAreAddedAndDeletedFromTheirNodes) {
    // Add a building; the name is used as typed.
    operator_.texts = {std::string("Annex ")};
    Command(TournamentView::kAddBuildingId);
    EXPECT_EQ("text Enter Building Name|Enter the Building's Name", operator_.transcript.at(0));
    EXPECT_EQ(view_, operator_.parents.at(0));
    ASSERT_NE(nullptr, BldgInfo::FindByName("Annex "));
    EXPECT_EQ((std::vector<std::string>{"Annex /Annex "}), BldgRooms());

    // Cancel and a name that exists change nothing, without a message.
    operator_.Clear();
    operator_.texts = {std::nullopt, std::string("Annex ")};
    Command(TournamentView::kAddBuildingId);
    Command(TournamentView::kAddBuildingId);
    EXPECT_EQ(2u, operator_.transcript.size());
    EXPECT_EQ((std::vector<std::string>{"Annex /Annex "}), BldgRooms());

    // Rooms are added to the building of the selected node, a room node included.
    SelectBuildingNode("Annex ", 0);
    operator_.texts = {std::string("101"), std::string("102")};
    Command(TournamentView::kAddRoomId);
    EXPECT_EQ("text Enter Room's Name|Enter the Room's Name", operator_.transcript.back());
    SelectBuildingNode("Annex ", 1);
    Command(TournamentView::kAddRoomId);
    EXPECT_EQ("101", BldgInfo::FindByName("Annex ")->GetRoomName(1));
    EXPECT_EQ("102", BldgInfo::FindByName("Annex ")->GetRoomName(2));
    EXPECT_EQ((std::vector<std::string>{"Annex /101", "Annex /102", "Annex /Annex "}), BldgRooms());

    // Delete a room: No keeps it, Yes deletes it.
    SelectBuildingNode("Annex ", 2);
    operator_.Clear();
    operator_.buttons = {wxID_NO, wxID_YES};
    Command(TournamentView::kDeleteRoomId);
    Command(TournamentView::kDeleteRoomId);
    EXPECT_EQ("message Delete Room|Delete \"102\" in Building \"Annex \"?",
              operator_.transcript.at(0));
    EXPECT_EQ(wxYES_NO | wxCENTRE, operator_.styles.at(0));
    EXPECT_EQ("", BldgInfo::FindByName("Annex ")->GetRoomName(2));
    EXPECT_EQ((std::vector<std::string>{"Annex /101", "Annex /Annex "}), BldgRooms());

    // Deleting the building deletes its rooms with it.
    SelectBuildingNode("Annex ", 0);
    operator_.Clear();
    operator_.buttons = {wxID_YES};
    Command(TournamentView::kDeleteBuildingId);
    EXPECT_EQ("message Delete Building|Delete \"Annex \"?", operator_.transcript.at(0));
    EXPECT_EQ(nullptr, BldgInfo::FindByName("Annex "));
    EXPECT_TRUE(BldgRooms().empty());

    // Without a building's node selected, nothing is asked.
    SelectOtherNode();
    operator_.Clear();
    for (int id : {TournamentView::kAddRoomId, TournamentView::kDeleteRoomId,
                   TournamentView::kDeleteBuildingId}) {
        Command(id);
    }
    EXPECT_TRUE(operator_.transcript.empty());
}

// The buildings' branch keeps its shape through the room commands: an open building stays open
// with its new room in it, the selected node stays selected, a closed building stays closed.
TEST_F(SiteCommandsTest, BuildingsStayOpenAndSelectedThroughTheRoomCommands) {
    operator_.texts = {std::string("Annex"), std::string("Hall")};
    Command(TournamentView::kAddBuildingId);
    Command(TournamentView::kAddBuildingId);
    TournamentTreeCtrl* tree = view_->GetTree();
    const wxTreeItemId buildings = tree->GetFixedNode(TournamentTreeCtrl::kBuildings);
    auto child = [&](const wxTreeItemId& parent, const std::string& text) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk();
             item = tree->GetNextChild(parent, cookie)) {
            if (FromWx(tree->GetItemText(item)) == text) return item;
        }
        return wxTreeItemId();
    };
    auto rooms = [&](const std::string& building) {
        std::vector<std::string> names;
        wxTreeItemIdValue cookie;
        const wxTreeItemId node = child(buildings, building);
        for (wxTreeItemId item = tree->GetFirstChild(node, cookie); item.IsOk();
             item = tree->GetNextChild(node, cookie)) {
            names.push_back(FromWx(tree->GetItemText(item)));
        }
        return names;
    };

    // "Add a Room" on a building, twice: the building shows its rooms (in the order they were
    // added) and stays selected.
    tree->Expand(buildings);
    tree->SelectItem(child(buildings, "Annex"));
    operator_.texts = {std::string("102"), std::string("101"), std::string("1")};
    for (const std::vector<std::string>& expected :
         {std::vector<std::string>{"102"}, std::vector<std::string>{"102", "101"}}) {
        Command(TournamentView::kAddRoomId);
        const wxTreeItemId annex = child(buildings, "Annex");
        ASSERT_TRUE(annex.IsOk());
        EXPECT_TRUE(tree->IsExpanded(annex));
        EXPECT_EQ(annex, tree->GetSelection());
        EXPECT_EQ(expected, rooms("Annex"));
    }
    EXPECT_TRUE(tree->IsExpanded(buildings));

    // The other building gets a room and shows it; Annex stays open.
    tree->SelectItem(child(buildings, "Hall"));
    Command(TournamentView::kAddRoomId);
    EXPECT_TRUE(tree->IsExpanded(child(buildings, "Hall")));
    EXPECT_TRUE(tree->IsExpanded(child(buildings, "Annex")));
    tree->Collapse(child(buildings, "Hall"));

    // A deleted room leaves its building open and selected; the closed one stays closed.
    tree->SelectItem(child(child(buildings, "Annex"), "102"));
    operator_.Clear();
    operator_.buttons = {wxID_YES};
    Command(TournamentView::kDeleteRoomId);
    EXPECT_EQ(std::vector<std::string>{"101"}, rooms("Annex"));
    EXPECT_TRUE(tree->IsExpanded(child(buildings, "Annex")));
    EXPECT_EQ(child(buildings, "Annex"), tree->GetSelection());
    EXPECT_FALSE(tree->IsExpanded(child(buildings, "Hall")));
}

TEST_F(SiteCommandsTest, StatisticsAreAddedDeletedAndMarkedForComputing) {
    operator_.texts = {std::string("Division A Prelims"), std::string("Division A Prelims")};
    Command(TournamentView::kAddStatId);
    Command(TournamentView::kAddStatId);
    EXPECT_EQ("text Enter Stat Name|Enter the Statistics Name (i.e. \"Division A Prelims\")",
              operator_.transcript.at(0));
    EXPECT_EQ("notify Error|Unable to add statistic.  Duplicate?", operator_.transcript.at(2));
    StatInfo* statistic = StatInfo::FindByName("Division A Prelims");
    ASSERT_NE(nullptr, statistic);
    EXPECT_EQ((std::vector<std::string>{"-1"}),
              Rows("select tdrri from statitems where statname = 'Division A Prelims'"));

    // Force Recalc marks the statistic of the selected node, from any of its pages.
    statistic->SetDirty(false);
    SelectOtherNode();
    Command(TournamentView::kForceRecalcId);
    EXPECT_FALSE(statistic->IsDirty());
    SelectStatisticNode("Division A Prelims", 3);
    Command(TournamentView::kForceRecalcId);
    EXPECT_TRUE(statistic->IsDirty());

    // Delete: every row of the statistic goes.
    statistic->AddGame(7);
    InsertStatItem("Division A Prelims", 7);
    operator_.Clear();
    operator_.buttons = {wxID_NO, wxID_YES};
    Command(TournamentView::kDeleteStatId);
    EXPECT_NE(nullptr, StatInfo::FindByName("Division A Prelims"));
    Command(TournamentView::kDeleteStatId);
    EXPECT_EQ("message Delete Statistic|Delete \"Division A Prelims\"?",
              operator_.transcript.at(0));
    EXPECT_EQ(nullptr, StatInfo::FindByName("Division A Prelims"));
    EXPECT_TRUE(Rows("select tdrri from statitems where statname = 'Division A Prelims'").empty());
    statistic->SetTreeItem(3, nullptr);
}

TEST_F(SiteCommandsTest, AnEmptyNameIsAddedAsTyped) {
    operator_.texts = {std::string(), std::string("Annex"), std::string(), std::string()};
    Command(TournamentView::kAddBuildingId);
    EXPECT_NE(nullptr, BldgInfo::FindByName(""));
    Command(TournamentView::kAddBuildingId);
    SelectBuildingNode("Annex", 0);
    Command(TournamentView::kAddRoomId);
    EXPECT_EQ((std::vector<std::string>{"/", "Annex/", "Annex/Annex"}), BldgRooms());
    Command(TournamentView::kAddStatId);
    EXPECT_NE(nullptr, StatInfo::FindByName(""));
    EXPECT_EQ((std::vector<std::string>{"-1"}),
              Rows("select tdrri from statitems where statname = ''"));
    EXPECT_TRUE(operator_.Lines("notify").empty());
    BldgInfo::FindByName("Annex")->SetTreeItem(0, nullptr);
}

}  // namespace
