/*
 * Checks the coordinators' password file and the login helpers built on it. Most tests store users
 * with SetCoordinatorPassword, read them back with FindCoordinator and recompute the digests with
 * MD5Hex. All of them work on the one path the fixture asks for, and SetUp removes the file so
 * that each test starts without users.
 */
#include "servlets/coordinatorcredentials.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <sstream>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/misc.h"

namespace {

class CoordinatorCredentialsTest : public testing::Test {
  protected:
    void SetUp() override {
        path_ = CoordinatorCredentialsPath();  // makes the data folder, as start-up does
        std::filesystem::remove(path_);
    }
    std::string path_;
};

TEST_F(CoordinatorCredentialsTest, FileIsPrivateAndHoldsSaltedDigestsOnly) {
    EXPECT_EQ(testenv::AppDataFolder() + "/coordinators", path_);
    // With no file yet, the lookup finds nobody rather than failing.
    EXPECT_FALSE(FindCoordinator("Ann", path_));  // no built-in user
    ASSERT_TRUE(SetCoordinatorPassword("Ann", "correct horse", path_));
    ASSERT_TRUE(SetCoordinatorPassword("Bo Lee", "correct horse", path_));

    struct stat info {};
    ASSERT_EQ(0, stat(path_.c_str(), &info));
    // Only the owner may read and write the file.
    EXPECT_EQ(0600u, info.st_mode & 0777);
    const std::string text = testenv::ReadFile(path_);
    EXPECT_EQ(std::string::npos, text.find("correct horse"));
    // The digest of the bare password must be absent too, as it would be the same for each user
    // who chose that password.
    EXPECT_EQ(std::string::npos, text.find(MD5Hex("correct horse")));

    std::optional<CoordinatorCredential> ann = FindCoordinator("Ann", path_);
    std::optional<CoordinatorCredential> bo = FindCoordinator("Bo Lee", path_);
    ASSERT_TRUE(ann && bo);
    EXPECT_EQ(32u, ann->salt.size());
    EXPECT_NE(ann->salt, bo->salt);  // the same password gives different digests
    EXPECT_EQ(MD5Hex(ann->salt + "correct horse"), ann->digest);
    EXPECT_NE(ann->digest, bo->digest);
    // One line for each user in the order they were added: name, salt and digest with tabs
    // between.
    EXPECT_EQ(text, "Ann\t" + ann->salt + "\t" + ann->digest + "\nBo Lee\t" + bo->salt + "\t" +
                        bo->digest + "\n");
    EXPECT_FALSE(FindCoordinator("ann", path_));  // names are exact
}

TEST_F(CoordinatorCredentialsTest, NewPasswordReplacesTheOldOne) {
    ASSERT_TRUE(SetCoordinatorPassword("Ann", "first", path_));
    ASSERT_TRUE(SetCoordinatorPassword("Ann", "second", path_));
    std::optional<CoordinatorCredential> ann = FindCoordinator("Ann", path_);
    ASSERT_TRUE(ann);
    EXPECT_EQ(MD5Hex(ann->salt + "second"), ann->digest);
    // The second call replaces Ann's line; a line merely appended would make this count 2.
    EXPECT_EQ(1, testenv::CountOf(testenv::ReadFile(path_), "Ann\t"));
}

TEST_F(CoordinatorCredentialsTest, BadNamesAndPasswordsAreRefused) {
    struct {
        std::string user;
        std::string password;
    } cases[] = {
        {"", "pw"},
        {"Ann\tX", "pw"},
        {"Ann\nX", "pw"},
        {"<b>", "pw"},
        {std::string(65, 'a'), "pw"},
        {"Ann", ""},
        {"Ann", "two\nlines"},
        {"Ann", std::string(257, 'p')},
    };
    // A tab or newline inside a name would break the file's lines and fields, so such names are
    // refused, as are markup, empty values and overlong ones.
    for (const auto& c : cases) {
        EXPECT_FALSE(SetCoordinatorPassword(c.user, c.password, path_)) << c.user;
    }
    // A refused call does not even create the file.
    EXPECT_FALSE(testenv::FileExists(path_));
    EXPECT_TRUE(IsValidCoordinatorName("Ann-Marie O.Neil_2"));
}

TEST_F(CoordinatorCredentialsTest, SwitchReadsThePasswordFromItsInput) {
    struct {
        std::string user;
        std::string input;
        int exitCode;
    } cases[] = {
        {"Ann", "s3cret pass\r\n", 0},
        {"Bo", "", 1},
        {"Bad\tName", "pw\n", 1},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.input);
        std::ostringstream out;
        // The line end is not part of the password: "s3cret pass\r\n" is stored as "s3cret pass",
        // with its inner space kept. Empty input and a bad name both give exit code 1.
        EXPECT_EQ(c.exitCode, AddCoordinatorFromStream(c.user, in, out, path_)) << c.user;
        EXPECT_FALSE(out.str().empty());
        EXPECT_EQ(std::string::npos, out.str().find("s3cret"));
    }
    std::optional<CoordinatorCredential> ann = FindCoordinator("Ann", path_);
    ASSERT_TRUE(ann);
    EXPECT_EQ(MD5Hex(ann->salt + "s3cret pass"), ann->digest);
    EXPECT_FALSE(FindCoordinator("Bo", path_));
    EXPECT_EQ(std::string::npos, testenv::LogText().find("s3cret"));
}

TEST_F(CoordinatorCredentialsTest, SaltOfAnUnknownNameLooksLikeARealOne) {
    ASSERT_TRUE(SetCoordinatorPassword("Ann", "pw", path_));
    EXPECT_EQ(FindCoordinator("Ann", path_)->salt, LoginSaltFor("Ann", path_));
    const std::string ghost = LoginSaltFor("Ghost", path_);
    EXPECT_EQ(32u, ghost.size());
    // The made-up salt has to stay the same between calls; one that changed would show that the
    // name is not registered.
    EXPECT_EQ(ghost, LoginSaltFor("Ghost", path_));
    EXPECT_NE(ghost, LoginSaltFor("Ghost2", path_));
}

TEST(ConstantTimeEquals, ComparesExactly) {
    struct {
        std::string a;
        std::string b;
        bool equal;
    } cases[] = {
        {"abc", "abc", true}, {"abc", "ABC", false}, {"abc", "abd", false},
        {"abc", "ab", false}, {"", "", true},        {"", "a", false},
    };
    // Lengths count as well: a prefix such as "ab" does not equal "abc", and two empty strings are
    // equal.
    for (const auto& c : cases) EXPECT_EQ(c.equal, ConstantTimeEquals(c.a, c.b)) << c.a << c.b;
    // The response is the digest of the challenge followed by the stored digest, so it can be
    // checked from the file without knowing the password.
    EXPECT_EQ(MD5Hex("challenge" + MD5Hex("salt" + std::string("pw"))),
              LoginResponse("challenge", MD5Hex("saltpw")));
}

}  // namespace
