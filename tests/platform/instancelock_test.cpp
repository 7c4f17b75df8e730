/*
 * Checks an exclusive lock on a path by its result codes: 0 when it is taken or already held by
 * the same object, EWOULDBLOCK while another InstanceLock has it, in this process or in a forked
 * one, and ENOENT when the folder is missing.
 */
#include "platform/instancelock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "testlib/testenvironment.h"

namespace {

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    const std::string path = testenv::Root() + "/instance.lock";
    InstanceLock first;
    ASSERT_EQ(0, first.Acquire(path));
    EXPECT_TRUE(first.IsHeld());
    EXPECT_EQ(0, first.Acquire(path)) << "a held lock is kept";

    InstanceLock second;
    EXPECT_EQ(EWOULDBLOCK, second.Acquire(path));
    EXPECT_FALSE(second.IsHeld());

    first.Release();
    EXPECT_EQ(0, second.Acquire(path));
}

TEST(InstanceLock, AnotherProcessIsRefusedWhileTheLockIsHeld) {
    const std::string path = testenv::Root() + "/process.lock";
    InstanceLock lock;
    ASSERT_EQ(0, lock.Acquire(path));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit so that it runs none of the test program's exit handlers. Its
    // verdict travels as the exit status, because a failed check inside the child would not be
    // seen by the parent.
    if (child == 0) {
        InstanceLock other;
        ::_exit(other.Acquire(path) == EWOULDBLOCK ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(InstanceLock, UnusableFolderGivesTheReason) {
    InstanceLock lock;
    EXPECT_EQ(ENOENT, lock.Acquire(testenv::Root() + "/no/such/folder/instance.lock"));
    EXPECT_FALSE(lock.IsHeld());
}

}  // namespace
