// The tournament window's pages. Until the tournament tree and the grid's pages are built, the tree
// holds one node per page that the window keeps up to date, and the redraws leave the grid as it
// is.

#include <wx/treectrl.h>

#include "views/tournamentview.h"

void TournamentView::BuildPlaceholderTree() {
    wxTreeItemId root = tree_->AddRoot("Tournament");
    for (const char* node : {"Network", "Rooms", "Schedule", "Quizzes", "Teams"}) {
        tree_->AppendItem(root, node);
    }
}

void TournamentView::ShowRooms() {}

void TournamentView::ShowSchedule(const std::string& statistic) {}

void TournamentView::ShowTeams() {}
