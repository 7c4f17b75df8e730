/*
 * Checks, through tables of inputs, how a port setting becomes a port number and which host names
 * count as developer machines.
 */
#include "utils/startupsettings.h"

#include <gtest/gtest.h>

#include "testlib/testfiles.h"

namespace {

TEST(StartupSettings, WebServerPortSetting) {
    struct Case {
        const char* setting;
        int port;
        bool logged;
    } cases[] = {
        {"", 80, false},         {"80", 80, false},   {"8080", 8080, false}, {"0", 0, false},
        {"65535", 65535, false}, {"65536", 80, true}, {"-1", 80, true},      {"80x", 80, true},
        {"http", 80, true},      {" 81", 81, false},
    };
    for (const Case& c : cases) {
        // The mark limits the search to what this call logs, so an earlier row's complaint does
        // not count.
        size_t mark = testenv::LogMark();
        // Rejected text gives 80, as an empty setting does, but only a rejection is logged. The
        // range includes 0 and 65535.
        EXPECT_EQ(c.port, WebServerPort(c.setting)) << c.setting;
        EXPECT_EQ(c.logged,
                  testenv::LogSince(mark).find("Illegal web server port") != std::string::npos)
            << c.setting;
    }
}

TEST(StartupSettings, DeveloperHostsByPrefixInAnyCase) {
    struct Case {
        const char* host;
        bool developer;
    } cases[] = {
        {"rhdev", true},
        {"RHDEV-laptop", true},
        {"RallyHall-Dev2", true},
        {"benchwick-dev.local", true},
        {"rh", false},
        {"quizroom-1", false},
        {"", false},
        {"my-rhdev", false},
    };
    // Only the start of the name counts: "my-rhdev" contains a prefix but does not begin with it.
    for (const Case& c : cases) EXPECT_EQ(c.developer, IsDeveloperHost(c.host)) << c.host;
}

}  // namespace
