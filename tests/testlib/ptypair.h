#pragma once

// A pair of connected pseudo-terminals made by socat, standing in for a serial device and
// the cable to it: what is written to one end is read from the other. PortPath is the end the
// program under test opens; the test plays the device on BoxPath (OpenBox gives it raw).
// The socat process is ended by its id when the pair goes out of scope.

#include <fcntl.h>
#include <poll.h>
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
#include "testlib/testfiles.h"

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
        std::string verbose = "-d";
        char* argv[] = {program.data(), verbose.data(), verbose.data(),
                        port.data(),    box.data(),     nullptr};
        std::string log = folder_ + "/socat.log";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawnp(&pid_, "socat", &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // socat has set both terminals up once it reports its transfer loop.
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            if (ReadFile(log).find("starting data transfer loop") != std::string::npos) {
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

    // Opens the device's end raw and non-blocking; -1 on failure. Read it with ReadSome.
    int OpenBox() const {
        int fd = open(BoxPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return -1;
        struct termios settings;
        tcgetattr(fd, &settings);
        cfmakeraw(&settings);
        tcsetattr(fd, TCSANOW, &settings);
        return fd;
    }

    // Waits at most timeoutMs for bytes on fd and reads what is there: the count, 0 when
    // nothing came, -1 when the other end is gone.
    static long ReadSome(int fd, char* buffer, size_t size, int timeoutMs) {
        struct pollfd p = {fd, POLLIN, 0};
        int ready = poll(&p, 1, timeoutMs);
        if (ready <= 0) return 0;
        if (!(p.revents & POLLIN)) return -1;
        long n = read(fd, buffer, size);
        return n > 0 ? n : 0;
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
