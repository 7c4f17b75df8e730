/*
 * Runs two programs as a pipeline and gathers what they write. RunPipeline resolves both names
 * first, so nothing starts when one is missing, then spawns the first program writing into one
 * pipe and the second reading from it, with a further pipe collecting the output. The parent then
 * closes its copies of the pipe ends, reads until the collecting pipe ends, and only after that
 * waits for the exit statuses.
 */
#include "platform/processpipeline.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
    bool Open() {
        int fds[2];
        // Close-on-exec keeps stray copies of the ends out of the children; dup2 onto 0, 1 and 2
        // makes copies without that flag.
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    static void CloseEnd(int& fd) {
        if (fd >= 0) close(fd);
        // Marked closed, so the destructor does not close a number that may have been reused
        // since.
        fd = -1;
    }
    ~Pipe() {
        CloseEnd(read);
        CloseEnd(write);
    }
};

// The resolved path takes the place of args[0], hence the start at 1. The pointers borrow from
// path and args, which must outlive the spawn.
std::vector<char*> ArgumentVector(const std::string& path, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (size_t i = 1; i < args.size(); ++i) argv.push_back(const_cast<char*>(args[i].c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Starts path with the given descriptors as its standard input, output and error.
pid_t Spawn(const std::string& path, const std::vector<std::string>& args, int in, int out, int err,
            std::string* output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    std::vector<char*> argv = ArgumentVector(path, args);
    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno.
    int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        *output += "Unable to start " + path + ": " + std::strerror(rc) + "\n";
        return -1;
    }
    return pid;
}

// -1 covers a program that was not started, was ended by a signal or could not be waited for.
int Wait(pid_t pid) {
    if (pid < 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string FindProgramOnPath(const std::string& name) {
    if (name.empty()) return std::string();
    if (name.find('/') != std::string::npos) {
        return access(name.c_str(), X_OK) == 0 ? name : std::string();
    }
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // With "/usr/bin::/bin", start goes 0, 9, 10 and then 15, which is past the size of 14 and
    // ends the loop; the empty middle entry is skipped.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/') continue;
        std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::string();
}

PipelineResult RunPipeline(const std::vector<std::string>& first,
                           const std::vector<std::string>& second) {
    PipelineResult result;
    std::string firstPath = first.empty() ? "" : FindProgramOnPath(first[0]);
    std::string secondPath = second.empty() ? "" : FindProgramOnPath(second[0]);
    if (firstPath.empty() || secondPath.empty()) {
        const std::string& missing =
            firstPath.empty() ? (first.empty() ? "" : first[0]) : (second.empty() ? "" : second[0]);
        result.output = "Program not found on PATH: " + missing + "\n";
        return result;
    }
    int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    Pipe between;
    Pipe collected;
    if (devNull < 0 || !between.Open() || !collected.Open()) {
        result.output = std::string("Unable to make pipes: ") + std::strerror(errno) + "\n";
        if (devNull >= 0) close(devNull);
        return result;
    }
    pid_t firstPid =
        Spawn(firstPath, first, devNull, between.write, collected.write, &result.output);
    pid_t secondPid = -1;
    if (firstPid >= 0) {
        secondPid = Spawn(secondPath, second, between.read, collected.write, collected.write,
                          &result.output);
    }
    close(devNull);
    // Only the children may hold the write ends now, so the reads below end with them.
    Pipe::CloseEnd(between.read);
    // While the parent held this end, the second program would never see the end of its input.
    // Closing the read end above lets the first program's writes fail, rather than block, once the
    // second is gone.
    Pipe::CloseEnd(between.write);
    Pipe::CloseEnd(collected.write);
    char buffer[4096];
    for (;;) {
        ssize_t got = read(collected.read, buffer, sizeof buffer);
        if (got > 0) {
            result.output.append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    // Waiting comes after reading: a child blocked on a full pipe would never exit. A pid of -1
    // gives status -1.
    result.firstStatus = Wait(firstPid);
    result.secondStatus = Wait(secondPid);
    result.started = firstPid >= 0 && secondPid >= 0;
    return result;
}
