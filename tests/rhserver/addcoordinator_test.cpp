// The program's switch that adds a coordinator login, run as an operator runs it: no display,
// the password on standard input.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/misc.h"

namespace {

struct SwitchRun {
    // Stays -1 when the shell could not be started, and is set to -1 when a signal ended it.
    int exitCode = -1;
    std::string output;
};

SwitchRun AddCoordinator(const std::string& appData, const std::string& user, const std::string& input) {
    const std::string inputPath = appData + ".input";
    testenv::WriteFile(inputPath, input);
    // The single quotes keep the space in a name such as "Ann Lee" together, so no argument may
    // contain a single quote itself. Error output is merged into the pipe, so the caller sees
    // messages from both streams.
    std::string command = "env -u DISPLAY APPDATA='" + appData + "' LOGDIR='" + appData +
                          "' '" RH_PROGRAM_PATH "' --add-coordinator '" + user + "' < '" +
                          inputPath + "' 2>&1";
    SwitchRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, count);
    // The pipe is read to its end first; pclose then waits for the shell and returns a wait
    // status, which has to be decoded to get the exit code.
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(AddCoordinatorSwitch, StoresASaltedDigestInAPrivateFile) {
    const std::string appData = testenv::Root() + "/operator";
    std::filesystem::create_directories(appData);
    const std::string file = appData + "/Benchwick/RallyHall/coordinators";

    // Empty input gives no password: the run must fail and must not create the file.
    SwitchRun empty = AddCoordinator(appData, "Ann Lee", "");
    EXPECT_EQ(1, empty.exitCode) << empty.output;
    EXPECT_FALSE(testenv::FileExists(file));

    SwitchRun added = AddCoordinator(appData, "Ann Lee", "quiz night 7\n");
    ASSERT_EQ(0, added.exitCode) << added.output;
    struct stat info {};
    ASSERT_EQ(0, stat(file.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    const std::string text = testenv::ReadFile(file);
    ASSERT_EQ(0u, text.find("Ann Lee\t")) << text;
    // "Ann Lee" and its tab take 8 characters, so the 32-character salt starts at offset 8.
    const std::string salt = text.substr(8, 32);
    // The salt differs per run, so the expected line is rebuilt from the stored one; comparing the
    // whole text also shows that nothing else was written.
    EXPECT_EQ("Ann Lee\t" + salt + "\t" + MD5Hex(salt + "quiz night 7") + "\n", text);
    EXPECT_EQ(std::string::npos, added.output.find("quiz night 7"));
    EXPECT_EQ(std::string::npos, testenv::ReadFile(appData + "/RHServer.1").find("quiz night 7"));
}

}  // namespace
