/*
 * Checks a rename that refuses to overwrite: EEXIST for a taken name, 0 for a free one, ENOENT
 * without a source.
 */
#include "platform/renamenoreplace.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

TEST(RenameNoReplace, MovesOnlyOntoAFreeName) {
    const std::string a = testenv::Root() + "/rename-a";
    const std::string b = testenv::Root() + "/rename-b";
    const std::string c = testenv::Root() + "/rename-c";
    ASSERT_TRUE(testenv::WriteFile(a, "first"));
    ASSERT_TRUE(testenv::WriteFile(b, "second"));

    // Both contents are read back, as a plain rename would have replaced the second file.
    EXPECT_EQ(EEXIST, RenameNoReplace(a, b));
    EXPECT_EQ("first", testenv::ReadFile(a));
    EXPECT_EQ("second", testenv::ReadFile(b));

    EXPECT_EQ(0, RenameNoReplace(a, c));
    EXPECT_FALSE(testenv::FileExists(a));
    EXPECT_EQ("first", testenv::ReadFile(c));

    // The source was moved away above, so this step relies on the one before.
    EXPECT_EQ(ENOENT, RenameNoReplace(a, testenv::Root() + "/rename-d"));
}

}  // namespace
