// The tournament window's building, room and statistic commands, on the node selected in the
// tree.

#include <wx/msgdlg.h>
#include <wx/treectrl.h>

#include <string>

#include "controller/tournamentcontroller.h"
#include "support/bldginfo.h"
#include "support/statinfo.h"
#include "utils/prompter.h"
#include "views/tournamenttreectrl.h"
#include "views/tournamentview.h"
#include "weblib/misc.h"

namespace {

// Without wxNO_DEFAULT, Yes stays the default button, unlike in the quiz deletion question, which
// asks for No.
constexpr int kDeleteQuestion = wxYES_NO | wxCENTRE;

// Asks for a name; false when the operator did not answer OK. The text is used as typed.
bool AskName(wxWindow* parent, const char* caption, const char* prompt, std::string& name) {
    // The field starts empty. The answer goes straight into name, and an empty text confirmed with
    // OK is not turned away here.
    return CurrentPrompter().EnterText(parent, caption, prompt, "", name);
}

bool Confirm(wxWindow* parent, const std::string& question, const char* caption) {
    return CurrentPrompter().ShowMessage(parent, question, caption, kDeleteQuestion) == wxID_YES;
}

}  // namespace

// Succeeds on a building's node and on a room's node, since both are registered with BldgInfo:
// slot 0 for the building and higher slots for its rooms. The slot is dropped, so callers cannot
// tell from the result which kind of node was selected.
bool TournamentView::SelectedBuilding(std::string& building, std::string& room) const {
    wxTreeItemId item = tree_->GetSelection();
    int slot = -1;
    return item.IsOk() && BldgInfo::FindByTreeItem(item.GetID(), building, room, slot);
}

void TournamentView::OnAddBuilding(wxCommandEvent& event) {
    std::string name;
    // Cancelling returns before the controller and the tree are touched. The other commands that
    // ask for a name or a confirmation follow the same order: ask, change through the controller,
    // then rebuild the branch.
    if (!AskName(this, "Enter Building Name", "Enter the Building's Name", name)) return;
    if (gTournamentController != nullptr) gTournamentController->AddBuilding(name);
    BuildBuildingNodes();
}

void TournamentView::OnDeleteBuilding(wxCommandEvent& event) {
    std::string building;
    std::string room;
    if (!SelectedBuilding(building, room)) return;
    if (!Confirm(this, FormatText("Delete \"%s\"?", building.c_str()), "Delete Building")) return;
    if (gTournamentController != nullptr) gTournamentController->DeleteBuilding(building);
    BuildBuildingNodes();
}

// The building is taken from the selection before the name is asked for. A selected room serves as
// well as its building, so a second room can be added from the node of the first.
void TournamentView::OnAddRoom(wxCommandEvent& event) {
    std::string building;
    std::string room;
    if (!SelectedBuilding(building, room)) return;
    std::string name;
    if (!AskName(this, "Enter Room's Name", "Enter the Room's Name", name)) return;
    if (gTournamentController != nullptr) gTournamentController->AddRoom(building, name);
    // The rebuild must come before ShowRoomsOf, which finds the building's node by its text and
    // needs the new room below it. The rebuild alone reopens only buildings that were open before,
    // so a building getting its first room would stay closed.
    BuildBuildingNodes();
    // The new room shows under its building.
    tree_->ShowRoomsOf(building);
}

void TournamentView::OnDeleteRoom(wxCommandEvent& event) {
    std::string building;
    std::string room;
    if (!SelectedBuilding(building, room)) return;
    if (!Confirm(this,
                 FormatText("Delete \"%s\" in Building \"%s\"?", room.c_str(), building.c_str()),
                 "Delete Room")) {
        return;
    }
    if (gTournamentController != nullptr) gTournamentController->DeleteRoom(building, room);
    BuildBuildingNodes();
}

void TournamentView::OnAddStat(wxCommandEvent& event) {
    std::string name;
    if (!AskName(this, "Enter Stat Name", "Enter the Statistics Name (i.e. \"Division A Prelims\")",
                 name)) {
        return;
    }
    if (gTournamentController != nullptr) gTournamentController->AddStatistic(name);
    BuildStatNodes();
}

// Works from the statistic's own node and from its page nodes, because SelectedStatistic accepts
// both. A page node such as "Summary" therefore deletes the whole statistic, which is why the
// question names it.
void TournamentView::OnDeleteStat(wxCommandEvent& event) {
    std::string name;
    if (!SelectedStatistic(name)) return;
    if (!Confirm(this, FormatText("Delete \"%s\"?", name.c_str()), "Delete Statistic")) return;
    if (gTournamentController != nullptr) gTournamentController->DeleteStatistic(name, -1);
    // The rebuild replaces the nodes of all statistics, so the tree handles kept by the remaining
    // ones are renewed too.
    BuildStatNodes();
}

// Only marks the statistic as invalid through the controller. Nothing is recalculated or redrawn
// in this handler.
void TournamentView::OnForceRecalc(wxCommandEvent& event) {
    std::string name;
    if (SelectedStatistic(name) && gTournamentController != nullptr) {
        gTournamentController->InvalidateStatistic(name);
    }
}
