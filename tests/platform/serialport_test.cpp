/*
 * Drives SerialPort over a pseudo-terminal instead of hardware: the test reads and writes the box
 * end while the port opens the path of the other. Loops that wait for bytes or for a hang-up stop
 * after five seconds, so a fault shows as a failed check and not as a hung run.
 */
#include "platform/serialport.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "testlib/ptypair.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

using Clock = std::chrono::steady_clock;

// Bytes may arrive in pieces, so it reads on until there are enough or the time is up. It returns
// what came, which may be less than wanted or, as a read takes up to 256 bytes, more.
std::string ReadAvailable(int fd, size_t wanted) {
    std::string text;
    auto deadline = Clock::now() + std::chrono::seconds(5);
    char buffer[256];
    while (text.size() < wanted && Clock::now() < deadline) {
        long n = testenv::PtyPair::ReadSome(fd, buffer, sizeof buffer, 100);
        if (n > 0) text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

// Whether the terminal at path is in exclusive mode, asked through a descriptor of its own.
int ExclusiveMode(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    // Stays -1 if the request fails, which matches neither of the expected values 0 and 1.
    int exclusive = -1;
    ioctl(fd, TIOCGEXCL, &exclusive);
    close(fd);
    return exclusive;
}

TEST(SerialPort, BytesTravelBothWaysOverAPtyPair) {
    testenv::PtyPair pair;
    ASSERT_TRUE(pair.IsReady());
    int box = pair.OpenBox();
    ASSERT_GE(box, 0);

    SerialPort port;
    ASSERT_EQ(0, port.Open(pair.PortPath()));
    EXPECT_EQ(5, port.Write("ver\r\n"));
    EXPECT_EQ("ver\r\n", ReadAvailable(box, 5));

    ASSERT_EQ(3, write(box, "o=\n", 3));
    std::string got;
    char byte;
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (got.size() < 3 && Clock::now() < deadline) {
        // A result of 0 only means silence so far, so the loop asks again.
        if (port.ReadByte(byte) == 1) got += byte;
    }
    EXPECT_EQ("o=\n", got);
    EXPECT_GE(port.OutputQueued(), 0);

    // Silence: a read gives up after about 100 ms without an error.
    auto start = Clock::now();
    EXPECT_EQ(0, port.ReadByte(byte));
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    // The bounds lie well around 100 ms: a slow machine passes, while a read that returns at once
    // or blocks does not.
    EXPECT_GE(waited.count(), 50);
    EXPECT_LT(waited.count(), 1000);
    close(box);
}

TEST(SerialPort, HoldsThePortExclusivelyWhileOpen) {
    testenv::PtyPair pair;
    ASSERT_TRUE(pair.IsReady());
    SerialPort port;
    ASSERT_EQ(0, port.Open(pair.PortPath()));
    EXPECT_EQ(1, ExclusiveMode(pair.PortPath()));
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    // The mode belongs to the terminal and not to one descriptor, so a new descriptor can tell
    // whether it is gone after Close.
    EXPECT_EQ(0, ExclusiveMode(pair.PortPath()));
}

TEST(SerialPort, AHungUpDeviceReadsAsAnError) {
    testenv::PtyPair pair;
    ASSERT_TRUE(pair.IsReady());
    SerialPort port;
    ASSERT_EQ(0, port.Open(pair.PortPath()));
    pair.Stop();
    char byte;
    int result = 0;
    auto deadline = Clock::now() + std::chrono::seconds(5);
    // The hang-up may take a moment to show; until then a read may still report silence.
    while ((result = port.ReadByte(byte)) == 0 && Clock::now() < deadline) {
    }
    EXPECT_EQ(-1, result);
    EXPECT_NE(0, port.LastError());
}

TEST(SerialPort, RefusesWhatIsNoTerminal) {
    SerialPort port;
    EXPECT_EQ(ENOENT, port.Open(testenv::WorkFolder() + "/no-such-port"));
    std::string file = testenv::WorkFolder() + "/plain-file";
    ASSERT_TRUE(testenv::WriteFile(file, "x"));
    // A plain file can be opened but is no terminal, hence ENOTTY. The port stays closed, and
    // reads, writes and queue queries then give -1.
    EXPECT_EQ(ENOTTY, port.Open(file));
    EXPECT_FALSE(port.IsOpen());
    char byte;
    EXPECT_EQ(-1, port.ReadByte(byte));
    EXPECT_EQ(-1, port.Write("o\n"));
    EXPECT_EQ(-1, port.OutputQueued());
}

}  // namespace
