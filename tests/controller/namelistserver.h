#pragma once

// The tournament server's "/namelist" for the room's check-in tests: the program's server, wired
// as the program wires it on a tournament database of its own, in the room's process, with a
// servlet that serves what the test sets in place of its name list.

#include <memory>
#include <string>

#include "servlets/servlettestserver.h"
#include "testlib/scopeddatabase.h"

namespace controllertest {

class NameListServer {
  public:
    // Starts the server at a free port (the servlet is registered once per process, before the
    // office's own). The room's match model, controller and database path stay the room's.
    NameListServer();
    // Stops the server.
    ~NameListServer();
    NameListServer(const NameListServer&) = delete;
    NameListServer& operator=(const NameListServer&) = delete;

    // "127.0.0.1:<port>", the server name a room is set to.
    std::string Host() const;
    // 200 with the body and its length.
    void Serve(const std::string& body);
    // 200 announcing announced bytes but sending only the body, then closing.
    void ServeTruncated(const std::string& body, int announced);
    // 404.
    void ServeNotFound();
    // Requests of "/namelist" answered so far.
    int Requests() const;

  private:
    std::string roomDatabase_;
    std::unique_ptr<testenv::ScopedDatabase> database_;
    std::unique_ptr<servlettest::TestServer> server_;
};

}  // namespace controllertest
