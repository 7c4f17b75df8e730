#pragma once

// The fixture of the servlet tests: per test a settings file with the tests' shared key, a
// scratch database, a recording tournament window, and the program's server wired on that
// database as the program wires it (TestServer: the office, the servlets, the web server), with
// the network switched on and empty room and game registries.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controller/tournamentfixture.h"
#include "servlets/scoreeventclient.h"
#include "servlets/servlettestserver.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "weblib/programglobals.h"

namespace servlettest {

class ServletTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetRoomAndGameRegistries();
        server_ = std::make_unique<TestServer>(database_.Path());
        gNetworkOff = false;
    }
    void TearDown() override {
        gNetworkOff = true;
        server_.reset();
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
    tournamenttest::RecordingOfficeView view_;
    std::unique_ptr<TestServer> server_;
};

}  // namespace servlettest
