/*
 * Compares the whole settings text that WriteDefaultConfiguration leaves behind with the expected
 * one, so a missing, extra or reordered entry fails as surely as a wrong value.
 */
#include "utils/defaultconfiguration.h"

#include <gtest/gtest.h>

#include "testlib/scopedsettings.h"

namespace {

TEST(DefaultConfiguration, WritesTheMachineDefaultsInOrderAndSaves) {
    // Both entries start with values other than the defaults, so a writer that kept existing
    // entries would fail.
    testenv::ScopedConfig settings("[RallyHall]\n/RuleMethod=Practice\n/LptIOAddress=888\n");
    WriteDefaultConfiguration();
    std::string expected = "[RallyHall]\n/RuleMethod=Tournament\n/LptIOAddress=\n";
    for (int set = 0; set < 3; ++set) {
        for (int seat = 0; seat < 5; ++seat) {
            expected += "/DropSeat/" + std::to_string(set) + "/" + std::to_string(seat) + "=0\n";
        }
    }
    expected +=
        "/LptType=\n/InterfaceType=\n/UseImportedNames=FALSE\n/Tournament/UseServer=FALSE\n"
        "/Tournament/Key=\n/Tournament/IpName=localhost\n/Tournament/Key4Server=\n";
    EXPECT_EQ(expected, settings.Text());
    EXPECT_EQ("Tournament", gConfig->Get("/RuleMethod"));
}

}  // namespace
