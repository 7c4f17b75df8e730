#include "platform/portio.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Only what cannot touch real hardware: transfers without a grant are inert.
TEST(PortIo, TransfersWithoutAGrantDoNothing) {
    PortIo& ports = SystemPortIo();
    ports.Write(0x378, 0x01);
    EXPECT_EQ(0xFF, ports.Read(0x379));
    EXPECT_EQ(EINVAL, ports.Grant(0x378, 0));
    EXPECT_EQ(EINVAL, ports.Grant(0xFFFF, 3));
}

}  // namespace
