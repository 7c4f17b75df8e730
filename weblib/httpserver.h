#pragma once

// The embedded web server: one thread that listens on a TCP port, reads one request from
// each connection, hands it to the servlet registered for its path (or serves a file from
// the document root), sends the reply and closes the connection.
//
// Every servlet runs on the server thread, one request after the other. The server never
// waits on one client for long: a request must arrive whole within a few seconds (its head
// up to the first empty line, "\r\n\r\n" or "\n\n", and, when it carries a Content-Length,
// that many bytes of body, at most 65,536 bytes in all; without a Content-Length the bytes
// that came with the head are its body). Replies never wait on their client: what a client
// does not take at once is kept with its connection (a file is read piece by piece as the
// connection drains) and sent from the serving loop while the other connections are served;
// a client that takes no byte of its reply for the reply time limit (10 seconds) loses its
// connection. Up to 63 connections are held at once; more wait in the listener's queue until
// a connection ends.
//
// A fault inside a servlet (an SException or any other exception that escapes it) is logged;
// the client gets a bare "500" reply when nothing has been sent yet, and the connection is
// closed. Serving goes on.
//
// Threads: StartHttpServer and StopHttpServer are called from one controlling thread (the main
// thread); SendHttpText, SendHttpBytes and CloseHttpClient only from the server thread (inside
// servlets and the file sender).

#include <cstddef>
#include <cstdint>
#include <string>

// Number of connections held at once.
constexpr int kHttpClientSlots = 63;
// The most bytes one request may have.
constexpr size_t kMaxHttpRequestBytes = 65536;
// The port of StartHttpServer without argument.
constexpr int kDefaultHttpPort = 6258;

// Reads the debug flag ("/Http/Debug" = "TRUE", any case) from the configuration, registers
// the status servlet at "/HttpStatus" and starts the server thread on port (0: a free port,
// see GetHttpServerPort). The thread waits a start delay of 5 seconds before it opens the
// listener, and tries ten times, a minute apart, when the port cannot be opened. Logs
// "Http server started", or CRITICAL "Unable to start http thread %d" when no thread could be
// made. A server that is still running is left alone (logged).
void StartHttpServer(int port);
void StartHttpServer();

// Asks the server thread to end and waits for it (at most 99 seconds). Connections still open
// are shut down. Logs WARNING "Shutting Down Http server".
void StopHttpServer();

// Sends text (without its NUL) to the connection in slot. Never waits: what the client does
// not take at once is kept and sent from the serving loop. False when the connection is
// gone, closing, or fails now; a failure is logged ("Unable to send http error info %d") and
// closes the connection.
bool SendHttpText(const char* text, int slot);
// Sends count bytes to the connection in slot. Result as SendHttpText; false also after
// SendHttpFileContent (a file ends its reply).
bool SendHttpBytes(const char* bytes, int slot, size_t count);
// Sends length bytes of the open file fd after what was sent before, read in pieces of 1024
// bytes as the connection drains; a file that ends early ends the reply there. Takes
// ownership of fd in every case. Result as SendHttpText.
bool SendHttpFileContent(int fd, uint64_t length, int slot);

// Closes the connection in slot (sending direction first) and frees the slot, once the
// client has taken what is left of its reply (or the reply has failed).
void CloseHttpClient(int slot);
// Closes every open connection now.
void CloseHttpClients();

// The port the server listens on, -1 while it is not listening.
int GetHttpServerPort();

// Why the last attempt to open the listener failed ("Web server cannot listen on port 80:
// Permission denied"); "" when it succeeded or none was made. Any thread.
std::string GetHttpServerProblem();

// Internal settings for tests only. Production keeps the defaults; a test sets them before
// StartHttpServer.
struct HttpServerTestSettings {
    int startDelayMs = 5000;        // wait before the listener is opened
    int listenRetryMs = 60000;      // wait between two attempts to open the listener
    int requestTimeLimitMs = 5000;  // from accepting a connection until its request is whole
    int replyTimeLimitMs = 10000;   // longest time a client may take no byte of its reply
    std::string listenAddress;      // "" listens on every local IPv4 address
};
void SetHttpServerTestSettings(const HttpServerTestSettings& settings);
