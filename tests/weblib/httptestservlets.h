#pragma once

// Servlets for testing the web server, shared by the server tests and the test server
// program:
//   "/echo"     writes the method, path, remote host and address and every parameter, one
//               per line ("param <name>=<value>"), as text/plain;
//   "/fault"    writes through a null pointer inside the servlet, or with "kind=throw"
//               throws a C++ exception;
//   "/session"  asks for a session with creating and writes "new session" or "known session";
//   "/bulk"     writes "bytes" (at most 16 MiB) letters "b" as text/plain;
//   "/shared"   answers "bytes" (at most 16 MiB) letters "s" as text/plain, every request of
//               one size with the same buffer as its shared body;
//   "/page"     a page that notes "page <n>" (its parameter n) among the runs;
//   "/room"     a room's request (HttpServlet::servesRooms) that notes "room <n>".

#include <string>
#include <vector>

// Registers the servlets (once per process; later calls do nothing).
void RegisterTestServlets();

// What "/page" and "/room" noted, in the order they ran, since ClearTestServletRuns. Any
// thread.
std::vector<std::string> TestServletRuns();
void ClearTestServletRuns();
