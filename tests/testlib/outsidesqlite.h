#pragma once

// Another program on a database file: the sqlite3 shell, started as its own process with
// one statement, as a director or a backup tool would run it beside the program. Header only.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace testenv {

struct OutsideResult {
    int status = -1;     // the shell's exit status; -1 when it did not run
    std::string output;  // its standard output and error
};

// Runs sqlite3 on path with the statement; the shell waits up to timeoutMs for a busy file.
inline OutsideResult RunOutsideSqlite(const std::string& path, const std::string& sql,
                                      int timeoutMs = 2000) {
    OutsideResult result;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", 0, 0);
    const std::string timeout = ".timeout " + std::to_string(timeoutMs);
    std::vector<std::string> texts = {"sqlite3", "-batch", "-cmd", timeout, path, sql};
    std::vector<char*> arguments;
    for (std::string& text : texts) arguments.push_back(text.data());
    arguments.push_back(nullptr);
    pid_t child = 0;
    const bool started =
        posix_spawnp(&child, "sqlite3", &actions, nullptr, arguments.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        result.output.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeEnds[0]);
    if (!started) return result;
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    }
    return result;
}

}  // namespace testenv
