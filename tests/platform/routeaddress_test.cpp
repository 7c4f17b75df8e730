/*
 * Checks the local address chosen toward a host given by number or by name.
 */
#include "platform/routeaddress.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(RouteAddress, TheLoopbackRouteStartsAtTheLoopbackAddress) {
    std::string address;
    ASSERT_EQ(LocalAddressToward("127.0.0.1", &address), 0);
    EXPECT_EQ(address, "127.0.0.1");
    // Cleared so that the second check cannot pass on the first answer.
    address.clear();
    ASSERT_EQ(LocalAddressToward("localhost", &address), 0);
    EXPECT_EQ(address, "127.0.0.1");
}

TEST(RouteAddress, AnUnknownHostGivesNoAddress) {
    // A failed call must leave the caller's text as it was.
    std::string address = "unchanged";
    EXPECT_EQ(LocalAddressToward("no-such-host.invalid", &address), EHOSTUNREACH);
    EXPECT_EQ(LocalAddressToward("", &address), EHOSTUNREACH);
    EXPECT_EQ(address, "unchanged");
}

}  // namespace
