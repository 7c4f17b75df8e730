#pragma once

// A pair of connected pseudo-terminals made by socat, standing in for a serial device and
// the cable to it: what is written to one end is read from the other. PortPath is the end the
// program under test opens; the test plays the device on BoxPath (OpenBox gives it raw).
// The socat process is ended by its id when the pair goes out of scope.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "testlib/testenvironment.h"

extern char** environ;

namespace testenv {

class PtyPair {
  public:
    PtyPair() {
        std::string pattern = WorkFolder() + "/pty.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        std::string port = "pty,raw,echo=0,link=" + PortPath();
        std::string box = "pty,raw,echo=0,link=" + BoxPath();
        std::string program = "socat";
        char* argv[] = {program.data(), port.data(), box.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "socat", &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            if (access(PortPath().c_str(), F_OK) == 0 && access(BoxPath().c_str(), F_OK) == 0) {
                ready_ = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~PtyPair() { Stop(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool IsReady() const { return ready_; }
    std::string PortPath() const { return folder_ + "/port"; }
    std::string BoxPath() const { return folder_ + "/box"; }

    // Opens the device's end raw, reads returning after at most 100 ms; -1 on failure.
    int OpenBox() const {
        int fd = open(BoxPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return -1;
        struct termios settings;
        tcgetattr(fd, &settings);
        cfmakeraw(&settings);
        settings.c_cc[VMIN] = 0;
        settings.c_cc[VTIME] = 1;
        tcsetattr(fd, TCSANOW, &settings);
        return fd;
    }

    // Ends socat: both ends hang up.
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

  private:
    std::string folder_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace testenv
