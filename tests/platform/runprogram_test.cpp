#include "platform/runprogram.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/serviceport.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

TEST(RunProgram, GivesTheExitStatus) {
    EXPECT_EQ(0, RunProgram({"true"}));
    EXPECT_EQ(1, RunProgram({"false"}));
    EXPECT_EQ(3, RunProgram({"sh", "-c", "exit 3"}));
}

TEST(RunProgram, MissingProgramIsAStartFailure) {
    int error = 0;
    EXPECT_EQ(-1, RunProgram({"no-such-program-rh"}, &error));
    EXPECT_EQ(ENOENT, error);
    EXPECT_EQ(-1, RunProgram({}, &error));
    EXPECT_EQ(EINVAL, error);
}

TEST(RunProgram, ArgumentsReachTheProgramUninterpreted) {
    // Through a shell this would create "x" and "y" besides the first name.
    const std::string name = "a b;touch y $(touch x)";
    ASSERT_EQ(0, RunProgram({"touch", name}));
    EXPECT_TRUE(testenv::FileExists(name));
    EXPECT_FALSE(testenv::FileExists("x"));
    EXPECT_FALSE(testenv::FileExists("y"));
}

TEST(RunProgram, ChildReadsEndOfInputInsteadOfWaiting) {
    // "read" fails at once on /dev/null; on a terminal it would wait for a line.
    EXPECT_EQ(1, RunProgram({"sh", "-c", "read line"}));
}

// On a machine whose /dev/null was deleted and then written to by a shell's "> /dev/null" the
// name leads to a plain file with lines in it; the child still finds its input at its end.
TEST(RunProgram, ChildReadsEndOfInputWhenTheNullDevicesNameLeadsToAFile) {
    const std::string stranger = testenv::Root() + "/not-the-null-device";
    ASSERT_TRUE(testenv::WriteFile(stranger, "a line\nanother\n"));
    SetNullDevicePathForTests(stranger);
    EXPECT_EQ(1, RunProgram({"sh", "-c", "read line"}));
    // A program started without waiting does not get it either.
    const std::string seen = testenv::Root() + "/seen";
    EXPECT_EQ(0,
              StartProgram({"/bin/sh", "-c", "cat > '" + seen + "'; echo done >> '" + seen + "'"}));
    SetNullDevicePathForTests("");
    for (int i = 0; i < 1000 && testenv::ReadFile(seen) != "done\n"; ++i) {
        ::usleep(10000);
    }
    EXPECT_EQ("done\n", testenv::ReadFile(seen));
}

TEST(RunProgram, SignalledChildIsAFailure) {
    EXPECT_EQ(-1, RunProgram({"sh", "-c", "kill -9 $$"}));
}

TEST(ServicePort, NamedServiceOrFallback) {
    EXPECT_EQ(25, ServicePort("smtp", 0));
    EXPECT_EQ(4321, ServicePort("no-such-service-rh", 4321));
}

}  // namespace
