/*
 * Asks the running system for its adapters and for name lookups. The adapter checks run per entry,
 * so a machine that lists none passes too.
 */
#include "platform/networkidentitysource.h"

#include <gtest/gtest.h>

namespace {

TEST(NetworkIdentitySource, SystemListsAdaptersWithoutLoopback) {
    std::vector<NetworkIdentitySource::Adapter> adapters;
    ASSERT_EQ(SystemNetworkIdentity().ListAdapters(&adapters), 0);
    for (const auto& adapter : adapters) {
        EXPECT_NE(adapter.name, "lo");
        EXPECT_GE(adapter.bytes.size(), 6u) << adapter.name;
    }
}

TEST(NetworkIdentitySource, LocalhostLooksUpToLoopback) {
    std::vector<std::string> addresses;
    ASSERT_EQ(SystemNetworkIdentity().LookupIPv4("localhost", &addresses), 0);
    ASSERT_FALSE(addresses.empty());
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(addresses.front().rfind("127.", 0), 0u) << addresses.front();
}

TEST(NetworkIdentitySource, UnknownNameFails) {
    // Starts with an entry in the list to show that a failed lookup empties it.
    std::vector<std::string> addresses = {"stale"};
    EXPECT_NE(SystemNetworkIdentity().LookupIPv4("no-such-host.invalid", &addresses), 0);
    EXPECT_TRUE(addresses.empty());
}

}  // namespace
