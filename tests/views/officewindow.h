#pragma once

// The tournament window of a command test: a tournament (settings, scratch database, model and
// controller, made as start-up makes them), a plain seat interface, the window with its room
// window, and a scripted operator. Everything is taken down in the reverse order.

#include <gtest/gtest.h>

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

    tournamenttest::Tournament tournament_;
    ScriptedPrompter operator_;
    TournamentView* view_ = nullptr;
};

}  // namespace viewtest
