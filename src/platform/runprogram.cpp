#include "platform/runprogram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

const char kNullDevice[] = "/dev/null";
// The null device's numbers on Linux.
constexpr unsigned kNullMajor = 1;
constexpr unsigned kNullMinor = 3;

std::string& NullDevicePath() {
    static std::string path = kNullDevice;
    return path;
}

// The child's standard input: an open file that is at its end for good. The null device when
// the name /dev/null leads to it. A root process that deletes /dev/null and then writes
// "> /dev/null" leaves a plain file under that name, whose lines a child would read; the child
// then gets the read end of a pipe whose write end closes once it is started. Both ends are
// closed on exec, so no program that another thread starts meanwhile holds them.
struct EmptyInput {
    int fd = -1;
    int writeEnd = -1;

    EmptyInput() {
        fd = ::open(NullDevicePath().c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info;
        if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) &&
            major(info.st_rdev) == kNullMajor && minor(info.st_rdev) == kNullMinor) {
            return;
        }
        if (fd >= 0) ::close(fd);
        fd = -1;
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            fd = ends[0];
            writeEnd = ends[1];
        }
    }
    ~EmptyInput() {
        if (writeEnd >= 0) ::close(writeEnd);
        if (fd >= 0) ::close(fd);
    }
    EmptyInput(const EmptyInput&) = delete;
    EmptyInput& operator=(const EmptyInput&) = delete;
};

// Starts the program with the empty input as its standard input; the error number, 0 when it
// started.
int Spawn(const std::vector<std::string>& arguments, bool searchPath, pid_t* child) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    EmptyInput input;
    if (input.fd < 0) return errno != 0 ? errno : EMFILE;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that tried to read a terminal would block a server thread for ever.
    int error = posix_spawn_file_actions_adddup2(&actions, input.fd, 0);
    if (error == 0) {
        error = searchPath ? posix_spawnp(child, argv[0], &actions, nullptr, argv.data(), environ)
                           : posix_spawn(child, argv[0], &actions, nullptr, argv.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

}  // namespace

void SetNullDevicePathForTests(const std::string& path) {
    NullDevicePath() = path.empty() ? kNullDevice : path;
}

int RunProgram(const std::vector<std::string>& arguments, int* startError) {
    if (startError != nullptr) *startError = 0;
    if (arguments.empty()) {
        if (startError != nullptr) *startError = EINVAL;
        return -1;
    }
    pid_t child = 0;
    int error = Spawn(arguments, true, &child);
    if (error != 0) {
        if (startError != nullptr) *startError = error;
        return -1;
    }

    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            if (startError != nullptr) *startError = errno;
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int StartProgram(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return EINVAL;
    pid_t child = 0;
    return Spawn(arguments, false, &child);
}
