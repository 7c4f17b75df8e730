#pragma once

// aiosmtpd (Debian python3-aiosmtpd), a real SMTP server on a loopback port, run for the
// length of one test. Mails it accepts land as files in "<maildir>/new".

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/tcpsocket.h"

extern char** environ;

namespace testenv {

class SmtpServerProcess {
  public:
    SmtpServerProcess(int port, const std::string& maildir) : port_(port) {
        std::string listen = "127.0.0.1:" + std::to_string(port);
        std::vector<std::string> arguments = {
            "/usr/bin/python3",          "-m",   "aiosmtpd", "-n", "-l", listen, "-c",
            "aiosmtpd.handlers.Mailbox", maildir};
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    }
    ~SmtpServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status;
            waitpid(pid_, &status, 0);
        }
    }
    SmtpServerProcess(const SmtpServerProcess&) = delete;
    SmtpServerProcess& operator=(const SmtpServerProcess&) = delete;

    bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

    // Waits (at most 20 s) until the server takes connections; false when it never did.
    bool WaitReady() const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Running() && std::chrono::steady_clock::now() < deadline) {
            TcpSocket probe;
            if (probe.Connect("127.0.0.1", std::to_string(port_), 1000) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // A free loopback port for a server to come.
    static int FreePort() {
        TcpListener probe;
        if (probe.Listen("127.0.0.1", 0) != 0) return -1;
        int port = probe.Port();
        probe.Close();
        return port;
    }

  private:
    int port_;
    pid_t pid_ = -1;
};

}  // namespace testenv
