#pragma once

// The tournament window of a command test: a tournament (settings, scratch database, model and
// controller, made as start-up makes them), a plain seat interface, the window with its room
// window, and a scripted operator. Everything is taken down in the reverse order.

#include <gtest/gtest.h>
#include <wx/grid.h>

#include <string>

#include "controller/tournamentfixture.h"
#include "interfaces/seatinterface.h"
#include "views/genericview.h"
#include "views/scriptedprompter.h"
#include "views/tournamentview.h"

namespace viewtest {

class OfficeWindowTest : public testing::Test {
  protected:
    OfficeWindowTest() {
        tournament_.MakeController();
        gSeatInterface = new SeatInterface();
        view_ = new TournamentView(nullptr, wxID_ANY, "RallyHall Server : (default)",
                                   wxPoint(20, 30), wxSize(900, 600), 250);
    }
    ~OfficeWindowTest() override {
        delete gMainView;
        gMainView = nullptr;
        delete view_;
        delete gSeatInterface;
        gSeatInterface = nullptr;
    }

    // Sends a menu command to the window as a menu or pop-up item does.
    void Command(int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(view_);
        view_->ProcessWindowEvent(command);
    }

    // Draws a page as the tree's nodes do: the statistic's quizzes or standings, the rooms
    // page for any other page; then makes it the window's page with the statistic as title.
    void DrawPage(int page, const std::string& statistic) {
        switch (page) {
            case kPageQuizzes:
                view_->ShowQuizzes(statistic);
                break;
            case kPageTeamStandings:
                view_->ShowTeamStats(statistic);
                break;
            case kPageTeamResultsByRound:
                view_->ShowTeamRoundStats(statistic);
                break;
            case kPageIndividualStandings:
                view_->ShowIndividualStats(statistic);
                break;
            case kPageIndividualStandingsByRound:
                view_->ShowIndividualRoundStats(statistic);
                break;
            default:
                view_->ShowRooms();
                break;
        }
        view_->SetPage(page, statistic);
    }

    // The first grid row whose cell in the column reads the text, or -1.
    int RowReading(int column, const std::string& text) const {
        wxGrid* grid = view_->GetGrid();
        if (column >= grid->GetNumberCols()) return -1;
        for (int row = 0; row < grid->GetNumberRows(); ++row) {
            if (grid->GetCellValue(row, column).utf8_string() == text) return row;
        }
        return -1;
    }

    tournamenttest::Tournament tournament_;
    ScriptedPrompter operator_;
    TournamentView* view_ = nullptr;
};

}  // namespace viewtest
