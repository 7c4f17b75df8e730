#pragma once

// Servlets for testing the web server, shared by the server tests and the test server
// program:
//   "/echo"     writes the method, path, remote host and address and every parameter, one
//               per line ("param <name>=<value>"), as text/plain;
//   "/fault"    writes through a null pointer inside the servlet, or with "kind=throw"
//               throws a C++ exception;
//   "/session"  asks for a session with creating and writes "new session" or "known session";
//   "/bulk"     writes "bytes" (at most 16 MiB) letters "b" as text/plain.

// Registers the four servlets (once per process; later calls do nothing).
void RegisterTestServlets();
