/*
 * Checks that two 64-byte fills differ, which random bytes fail once in 2^512 runs, and that
 * length zero succeeds.
 */
#include "platform/osrandom.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(OsRandomBytes, FillsBuffersThatDiffer) {
    unsigned char first[64] = {0};
    unsigned char second[64] = {0};
    ASSERT_TRUE(OsRandomBytes(first, sizeof first));
    ASSERT_TRUE(OsRandomBytes(second, sizeof second));
    EXPECT_NE(0, std::memcmp(first, second, sizeof first));
    EXPECT_TRUE(OsRandomBytes(first, 0));
}

}  // namespace
