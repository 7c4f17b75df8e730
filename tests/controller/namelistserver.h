#pragma once

// The tournament server's "/namelist" for the room's check-in tests: the program's own web
// server on 127.0.0.1 with a servlet that serves what the test sets.

#include <string>

namespace controllertest {

class NameListServer {
  public:
    // Starts the web server at a free port (the servlet is registered once per process).
    NameListServer();
    // Stops the web server.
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
};

}  // namespace controllertest
