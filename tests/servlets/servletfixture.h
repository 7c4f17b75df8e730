#pragma once

// The fixture of the servlet tests: the test web server with the room-facing servlets for
// the whole suite; per test a settings file with the tests' shared key, a scratch database,
// the server-side match model, a recording tournament window, the network switched on and
// empty room and game registries.

#include <gtest/gtest.h>

#include <string>

#include "controller/tournamentfixture.h"
#include "model/genericmodel.h"
#include "servlets/scoreeventclient.h"
#include "servlets/servlettestserver.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "weblib/programglobals.h"

namespace servlettest {

class ServletTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { StartServletTestServer(); }
    static void TearDownTestSuite() { StopServletTestServer(); }

    void SetUp() override {
        model_.SetServerSide(true);
        gModel = &model_;
        gNetworkOff = false;
        ResetRoomAndGameRegistries();
    }
    void TearDown() override {
        gModel = nullptr;
        gNetworkOff = true;
        ResetRoomAndGameRegistries();
    }

    static bool IsOk(const std::string& reply) { return reply.find("HTTP/1.1 200 OK\r\n") == 0; }
    // How often the Rooms page was marked for redrawing.
    int RoomsMarks() {
        int marks = 0;
        for (const std::string& call : view_.Calls()) marks += call == "dirty 2" ? 1 : 0;
        return marks;
    }

    testenv::ScopedConfig settings_{std::string("/Tournament/SharedKey=") + kTestSharedKey + "\n"};
    testenv::ScopedDatabase database_;
    GenericModel model_;
    tournamenttest::RecordingOfficeView view_;
};

}  // namespace servlettest
