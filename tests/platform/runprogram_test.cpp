#include "platform/runprogram.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/serviceport.h"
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

TEST(RunProgram, SignalledChildIsAFailure) {
    EXPECT_EQ(-1, RunProgram({"sh", "-c", "kill -9 $$"}));
}

TEST(ServicePort, NamedServiceOrFallback) {
    EXPECT_EQ(25, ServicePort("smtp", 0));
    EXPECT_EQ(4321, ServicePort("no-such-service-rh", 4321));
}

}  // namespace
