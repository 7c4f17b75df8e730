/*
 * Checks the lookup of the local address used toward a destination, with the cache cleared around
 * each test because its entries outlive a single test.
 */
#include "support/myipaddress.h"

#include <gtest/gtest.h>

#include "testlib/testfiles.h"

namespace {

TEST(MyIpAddress, TheAddressTowardAServerWrittenWithItsPortIsFound) {
    ClearMyIpAddressCache();
    EXPECT_EQ(GetMyIpAddress("127.0.0.1:8080"), "127.0.0.1");
    EXPECT_EQ(GetMyIpAddress("localhost"), "127.0.0.1");
    ClearMyIpAddressCache();
}

TEST(MyIpAddress, AnUnreachableDestinationGivesNothingAndIsLogged) {
    ClearMyIpAddressCache();
    size_t mark = testenv::LogMark();
    EXPECT_EQ(GetMyIpAddress("no-such-host.invalid"), "");
    EXPECT_NE(testenv::LogSince(mark).find(
                  "Unable to get my ip address for destination no-such-host.invalid"),
              std::string::npos);
    // A working lookup right after the failed one shows that the error does not carry over.
    EXPECT_EQ(GetMyIpAddress("localhost"), "127.0.0.1") << "a failure is not kept";
    ClearMyIpAddressCache();
}

}  // namespace
