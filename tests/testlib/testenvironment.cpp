/*
 * Builds the process's temporary folder tree in the constructor of one static object and removes
 * it in the destructor. The early construction also means late destruction: default-priority
 * objects, which may still use the folder, go first. The path functions derive their results from
 * the root that this object holds.
 */
#include "testlib/testenvironment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

struct TestEnvironment {
    std::string root;
    // Remembered at construction, so that a forked copy of this object can tell it is not the
    // creator.
    pid_t owner = getpid();

    TestEnvironment() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rhtest.XXXXXX";
        // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        root = pattern;
        for (const char* sub : {"/appdata", "/log", "/work"}) {
            ::mkdir((root + sub).c_str(), 0700);
        }
        setenv("APPDATA", (root + "/appdata").c_str(), 1);
        setenv("LOGDIR", (root + "/log").c_str(), 1);
        if (chdir((root + "/work").c_str()) != 0) {
            std::perror("chdir");
            std::abort();
        }
    }

    // A forked child (a death test) that exits must leave the folder to its parent.
    ~TestEnvironment() {
        if (getpid() == owner && std::getenv("RH_KEEP_TEST_DIRS") == nullptr) {
            // The error code overload keeps a failed removal from throwing out of a destructor.
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    }
};

// Built before every object of default priority, so before the global logger.
__attribute__((init_priority(101))) TestEnvironment gTestEnvironment;

}  // namespace

namespace testenv {

const std::string& Root() { return gTestEnvironment.root; }
std::string AppDataFolder() { return Root() + "/appdata/Benchwick/RallyHall"; }
std::string LogFolder() { return Root() + "/log"; }
std::string WorkFolder() { return Root() + "/work"; }
std::string LogFilePath() { return LogFolder() + "/RHServer.1"; }

}  // namespace testenv
