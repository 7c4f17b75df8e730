/*
 * Starts a program with its standard output on a pipe, waits for its port line and then leaves a
 * thread to empty the pipe. Stop undoes this in a fixed order: signal, wait, join the thread,
 * close the pipe. The destructor calls it too.
 */
#include "servlets/childserver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace servlettest {

ChildServer::~ChildServer() { Stop(SIGTERM); }

bool ChildServer::Start(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment) {
    int pipeEnds[2];
    // Close-on-exec keeps both ends out of spawned programs; the child gets only the copy made as
    // descriptor 1.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    std::vector<std::string> variables = environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // The name keeps its equals sign, so that PATH= does not match an entry for PATHX=.
        const std::string name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string& own : environment) replaced |= own.rfind(name, 0) == 0;
        if (!replaced) variables.push_back(text);
    }
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& v : variables) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    const int error = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this process held the write end, reading would never meet the end of file.
    close(pipeEnds[1]);
    output_ = pipeEnds[0];
    if (error != 0) {
        pid_ = -1;
        return false;
    }
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{output_, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
        // The line of its own, not the log's echo of the server's bind ("... listening on
        // port ...").
        const std::string line = "\nlistening on ";
        // The added newline lets the very first line match too. It shifts positions by one, hence
        // the minus one below: for a match at 0 the number starts at 13, just after "listening on
        // ".
        const size_t at = ("\n" + text).find(line);
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            port_ = std::atoi(text.c_str() + at + line.size() - 1);
            // Until the child ends (end of file once it is gone).
            drain_ = std::thread([fd = output_] {
                char rest[4096];
                while (read(fd, rest, sizeof rest) > 0) {
                }
            });
            return port_ > 0;
        }
    }
    Stop(SIGKILL);
    return false;
}

void ChildServer::Stop(int signal) {
    if (pid_ > 0) {
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    // The thread ends at the end of file, so the child has to be gone before the join.
    if (drain_.joinable()) drain_.join();
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
}

}  // namespace servlettest
