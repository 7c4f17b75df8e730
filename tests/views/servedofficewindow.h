#pragma once

// The tournament window of a test over the program's own server: the server wired as start-up
// wires it (servlettest::TestServer) on a scratch tournament file, with the shared key the test's
// rooms use and the network on; a plain seat interface; the window with its room window. TakeDown
// (also the destructor's) takes the windows down first, then the server.

#include <gtest/gtest.h>
#include <wx/gdicmn.h>

#include <memory>
#include <string>

#include "interfaces/seatinterface.h"
#include "servlets/scoreeventclient.h"
#include "servlets/servlettestserver.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "views/genericview.h"
#include "views/tournamentview.h"
#include "weblib/programglobals.h"

namespace viewtest {

class ServedOfficeWindowTest : public testing::Test {
  protected:
    explicit ServedOfficeWindowTest(wxSize size = wxSize(900, 500)) {
        gNetworkOff = false;
        servlettest::ResetRoomAndGameRegistries();
        server_ = std::make_unique<servlettest::TestServer>(database_.Path());
        gSeatInterface = new SeatInterface();
        view_ = new TournamentView(nullptr, wxID_ANY, "RallyHall Server : (default)",
                                   wxPoint(20, 30), size, 250);
    }
    ~ServedOfficeWindowTest() override { TakeDown(); }

    // Once; later calls do nothing.
    void TakeDown() {
        if (!server_) return;
        delete gMainView;
        gMainView = nullptr;
        delete view_;
        view_ = nullptr;
        delete gSeatInterface;
        gSeatInterface = nullptr;
        gNetworkOff = true;
        server_.reset();
        servlettest::ResetRoomAndGameRegistries();
    }

    testenv::ScopedConfig settings_{std::string("[RallyHall]\nMainView=Nazarene\n") +
                                    "/Tournament/SharedKey=" + servlettest::kTestSharedKey + "\n"};
    testenv::ScopedDatabase database_;
    std::unique_ptr<servlettest::TestServer> server_;
    TournamentView* view_ = nullptr;
};

}  // namespace viewtest
