/*
 * Checks how adapter, host name and address answers from the system are turned into text, and what
 * is given when they fail. Most tests feed a FakeSource with prepared answers and error codes; the
 * last one asks the real system and can check only the form of what comes back. Failures show up
 * as empty results, and for adapters also as a critical log line.
 */
#include "support/networkidentity.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/networkidentitysource.h"
#include "testlib/testfiles.h"

namespace {

// Gives back whatever the test put into its fields. The lists are filled in even when an error
// code is returned, so a test can show that the code under test ignores them on failure.
class FakeSource : public NetworkIdentitySource {
  public:
    int ListAdapters(std::vector<Adapter>* out) override {
        *out = adapters;
        return listError;
    }
    std::string HostName() override { return hostName; }
    int LookupIPv4(const std::string& host, std::vector<std::string>* out) override {
        lookedUp = host;
        *out = addresses;
        return lookupError;
    }

    std::vector<Adapter> adapters;
    int listError = 0;
    std::string hostName;
    std::vector<std::string> addresses;
    int lookupError = 0;
    std::string lookedUp;
};

// The fixed bytes cover the formatting cases: 0x0c needs a leading zero, and 0xB2 and 0xFF have
// letters that must come out in lower case.
NetworkIdentitySource::Adapter MakeAdapter(uint8_t last) {
    return {"eth", {0x00, 0x1A, 0xB2, 0xFF, 0x0c, last}};
}

TEST(NetworkIdentity, MacAddressesAreLowerCaseHexInSystemOrder) {
    FakeSource source;
    source.adapters = {MakeAdapter(0x01), MakeAdapter(0xE0)};
    // An InfiniBand-style long address still gives its first six bytes.
    source.adapters.push_back({"ib0", {1, 2, 3, 4, 5, 6, 7, 8}});
    EXPECT_EQ(
        GetMacAddresses(source),
        (std::vector<std::string>{"00:1a:b2:ff:0c:01", "00:1a:b2:ff:0c:e0", "01:02:03:04:05:06"}));
}

TEST(NetworkIdentity, NoUsableAdapterListGivesEmptyListAndCriticalLine) {
    // An empty list and one entry too many have no system error, so a code is chosen for the log:
    // ENODATA and ENOBUFS. In the third case the system's own EACCES is logged, and the two
    // adapters listed are dropped.
    struct Case {
        size_t count;
        int systemError;
        int loggedCode;
    } cases[] = {
        {0, 0, ENODATA},
        {static_cast<size_t>(kMaxNetworkAdapters) + 1, 0, ENOBUFS},
        {2, EACCES, EACCES},
    };
    for (const Case& c : cases) {
        FakeSource source;
        for (size_t i = 0; i < c.count; ++i) source.adapters.push_back(MakeAdapter(i));
        source.listError = c.systemError;
        size_t mark = testenv::LogMark();
        EXPECT_TRUE(GetMacAddresses(source).empty()) << c.count;
        std::string log = testenv::LogSince(mark);
        EXPECT_NE(log.find("CRITICAL"), std::string::npos) << log;
        EXPECT_NE(log.find("Invalid return code from GetAdaptersInfo() - " +
                           std::to_string(c.loggedCode)),
                  std::string::npos)
            << log;
    }
}

TEST(NetworkIdentity, SixteenAdaptersAreStillListed) {
    FakeSource source;
    // Exactly the limit is still accepted; the case above with one more is not.
    for (int i = 0; i < kMaxNetworkAdapters; ++i) source.adapters.push_back(MakeAdapter(i));
    EXPECT_EQ(GetMacAddresses(source).size(), static_cast<size_t>(kMaxNetworkAdapters));
}

TEST(NetworkIdentity, IpAddressesOfTheHostNameInLookupOrder) {
    FakeSource source;
    source.hostName = "room7";
    source.addresses = {"10.0.0.7", "192.168.1.7"};
    EXPECT_EQ(GetIpAddresses(source), source.addresses);
    EXPECT_EQ(source.lookedUp, "room7");
}

TEST(NetworkIdentity, FailedLookupGivesNoAddressesButTheHostNameStays) {
    FakeSource source;
    source.hostName = "room7";
    source.addresses = {"10.0.0.7"};
    source.lookupError = -2;
    EXPECT_TRUE(GetIpAddresses(source).empty());
    EXPECT_EQ(GetNetworkHostName(source), "room7");
}

TEST(NetworkIdentity, NoHostNameGivesEmptyResults) {
    FakeSource source;
    source.addresses = {"10.0.0.7"};
    EXPECT_TRUE(GetIpAddresses(source).empty());
    // With no host name the lookup is not even tried, though the source has an address ready.
    EXPECT_TRUE(source.lookedUp.empty());
    EXPECT_EQ(GetNetworkHostName(source), "");
}

TEST(NetworkIdentity, HostNameIsCutAt255Characters) {
    FakeSource source;
    source.hostName = std::string(300, 'h');
    EXPECT_EQ(GetNetworkHostName(source), std::string(255, 'h'));
}

TEST(NetworkIdentity, SystemAnswersAreWellFormed) {
    std::string host = GetNetworkHostName();
    // The buffer is zeroed and its last byte is kept out of the call, so the name ends in a zero
    // even if it is cut.
    char expected[256] = {0};
    ASSERT_EQ(gethostname(expected, sizeof expected - 1), 0);
    EXPECT_EQ(host, expected);
    for (const std::string& address : GetIpAddresses()) {
        in_addr parsed;
        EXPECT_EQ(inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;
    }
    for (const std::string& mac : GetMacAddresses()) {
        // Six pairs of digits and five colons make 17 characters. On a machine without adapters
        // the loop has nothing to check and the test passes.
        ASSERT_EQ(mac.size(), 17u) << mac;
        EXPECT_NE(mac, "00:00:00:00:00:00");
    }
}

}  // namespace
