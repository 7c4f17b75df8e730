#pragma once

// A server program started by a test as a child process: its standard output is read until it
// prints "listening on <port>"; the test then talks to that port and ends the child, politely
// or with SIGKILL. The child's environment is the test's with some variables replaced. After
// the port line its output is read and dropped, so that a child that logs a lot never waits
// on a full pipe.

#include <sys/types.h>

#include <string>
#include <thread>
#include <vector>

namespace servlettest {

class ChildServer {
  public:
    ChildServer() = default;
    ~ChildServer();
    ChildServer(const ChildServer&) = delete;
    ChildServer& operator=(const ChildServer&) = delete;

    // Starts arguments[0] with the rest as its arguments and "NAME=value" entries of
    // environment replacing or adding variables; waits up to 30 s for the port line. False,
    // with the child ended, when it did not come.
    bool Start(const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment);
    int Port() const { return port_; }
    // Sends the signal and waits for the child to end.
    void Stop(int signal);

  private:
    pid_t pid_ = -1;
    int output_ = -1;
    int port_ = -1;
    std::thread drain_;
};

}  // namespace servlettest
