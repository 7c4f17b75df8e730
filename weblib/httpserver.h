#pragma once

// The embedded web server: an event loop that owns every connection, and one servlet thread
// that runs the servlets.
//
// The event loop (the server thread) accepts connections, reads each until its request is
// whole (its head up to the first empty line, "\r\n\r\n" or "\n\n", at most kMaxHttpHeadBytes,
// and, when it carries a Content-Length, that many bytes of body, at most 65,536 bytes in all;
// a request without a Content-Length has no body), and writes replies as the connections
// drain. A head that has not ended within kMaxHttpHeadBytes is refused with a bare 431 as soon
// as that many bytes are there. A request with a Transfer-Encoding is refused with a bare 501,
// or 400 when it also carries a Content-Length; a request too large or with a malformed
// Content-Length gets a bare 400. Each refusal closes the connection, since where the next
// request would begin is unknown. It never waits on a client,
// a servlet or the database: static files, the status page ("/HttpStatus", from the copy of the
// session table that the servlet thread leaves before each reply of a request that used a session),
// the error pages and refusals are answered on the loop itself; a request for any other registered
// servlet goes to the servlet thread and its reply is written when it comes back. Idle
// connections cost nothing but their descriptor: thousands may be held at once.
//
// The rooms first: a request for a servlet that serves the rooms (HttpServlet::servesRooms:
// score events, pings, help messages) goes to the servlet thread at once and runs before every
// page request that waits, so that a room waits behind one page at most, whatever clients ask
// for. Page requests (every other servlet) wait in the loop in their order of arrival; the
// servlet thread is given kPagesWithServletThread of them at a time, and none while the server
// holds more than its bound (see Memory). At most kMaxHttpWaitingPages page requests wait: one
// beyond gets a bare 503 (logged as "Http request refused from <address>: too many requests
// wait") and its connection is closed. A client that leaves (closes or shuts down its side of
// the connection, or resets it) while its request waits or runs takes the request with it: it
// is dropped before it runs, and nothing is answered; once a second at most the log says how
// many: "Http requests dropped, their clients gone: <n>".
//
// A kept page (the quiz list, a small static file) reaches every connection that asks for it as
// one shared buffer (HttpServletResponse::setSharedBody, the static file cache): no request
// copies it. A larger file is sent from the file by the kernel.
//
// Time limits per connection: a request must be whole within the request time limit (5 s)
// from the moment the connection was accepted or its previous reply was sent; a client that
// takes no byte of its reply for the reply time limit (10 s) loses its connection.
//
// Memory: what the server holds for its clients (the requests being read, those that wait for
// the servlet thread or run there, and the replies not yet handed whole to the system, in its
// own buffers and in the system's) stays within about kMaxHttpHeldBytes against clients that
// take nothing, while every client that reads gets every byte of its reply. A shared buffer
// counts once, however many connections send it. The system holds at most about
// kMaxHttpUnsentBytes not yet sent per connection. When the whole passes the bound, the
// connections that have made no progress for longest are dropped with a reset: at once a
// request unfinished since its first byte (and bytes a connection sent ahead of its turn), a
// reply only once its client has taken nothing of it for kHttpStalledReplyMs; and once a second
// at most the log says how many: "Http server holds too much for its clients: connections
// dropped, the longest stalled first: <n>". Meanwhile no page request goes to the servlet
// thread, so replies that clients leave untaken make other pages wait instead of the server
// grow. Requests that wait for the servlet thread hold at most half the bound: a whole request
// beyond that gets a bare 503 as above. A connection that cannot be served to its end (its
// reply time ran out, the client went away, the file it is sent from became shorter than its
// head announced: "Http file <path> ended after <n> of <length> bytes") is reset too, so that
// the client sees it cut and the system drops what it still held for it. A failed send is
// logged with its error: "Unable to send http error info <errno>: <text>".
//
// Connections: a servlet's reply always closes its connection ("Connection: close"). A reply
// of the loop's own (a file, the status page, an error page) keeps the connection open for the
// next request when the client asked for it (HTTP/1.1 without "Connection: close", or HTTP/1.0
// with "Connection: keep-alive"), saying "Connection: keep-alive". A request that follows on a
// kept connection is read only once the reply before it has been taken. Requests sent at once
// (pipelined) are answered one after the other in their order, one per connection in each
// round of the loop; a reply that closes its connection ("Connection: close") drops the
// requests behind it unanswered. A small file leaves
// with its header block in one write; a large one is sent from the file by the kernel.
//
// The status page is a servlet reply in every other respect: a live session that the request
// presents is named in its "Set-Cookie" header and touched (by the servlet thread, after the
// reply), and the page shows the table as it was before.
//
// The servlet thread takes every room's request that waits for it at once and runs them one
// after the other, in arrival order; a page only when no room's request waits. Requests of
// servlets that join commit groups (HttpServlet::joinsCommitGroup) that wait together run
// inside one group of the installed ServletCommitGroup: the group is begun, each servlet runs,
// the group is committed once, and only then are the servlets' commit actions run and their
// replies released.
//
// After a servlet whose request has a session, the reply sets the cookie
// "marlosessionid=<id>; Path=/; HttpOnly; SameSite=Lax".
//
// A fault inside a servlet (an SException or any other exception that escapes it) is logged;
// the client gets a bare "500" reply and the connection is closed. Serving goes on.
//
// The session table (httpsession.h) belongs to the servlet thread while the server runs.
//
// Threads: StartHttpServer and StopHttpServer are called from one controlling thread (the main
// thread). The servlet thread is the only thread that runs servlets.

#include <cstddef>
#include <cstdint>
#include <string>

// The most bytes one request may have.
constexpr size_t kMaxHttpRequestBytes = 65536;
// The most bytes of a request's head (its request line and header lines with the empty line
// that ends them), as common servers allow.
constexpr size_t kMaxHttpHeadBytes = 16384;
// The most bytes the server holds for its clients at once.
constexpr size_t kMaxHttpHeldBytes = 32u << 20;
// The most bytes of a reply the system holds not yet sent, per connection.
constexpr int kMaxHttpUnsentBytes = 16 * 1024;
// How long a client may take nothing of its reply before the bound may drop it; a client that
// reads is never dropped for the bound.
constexpr int kHttpStalledReplyMs = 2000;
// The most page requests that wait for the servlet thread at once.
constexpr int kMaxHttpWaitingPages = 1024;
// How many page requests the servlet thread is given at a time: one to run and the next ready,
// so that it never waits for the loop between two pages.
constexpr int kPagesWithServletThread = 2;
// The port of StartHttpServer without argument.
constexpr int kDefaultHttpPort = 6258;
// The most connections held at once; further clients wait in the listener's queue.
constexpr int kMaxHttpConnections = 20000;
// The names of the server thread and of the servlet thread in the system's thread listings.
constexpr char kHttpThreadName[] = "rh-http";
constexpr char kServletThreadName[] = "rh-servlets";

// Reads the debug flag ("/Http/Debug" = "TRUE", any case) from the configuration, registers
// the status servlet at "/HttpStatus" and starts the server thread on port (0: a free port,
// see GetHttpServerPort). The thread waits a start delay of 5 seconds before it opens the
// listener, and tries ten times, a minute apart, when the port cannot be opened. Each open
// listener is logged ("Http server listening on port %d"), and after it "Http server
// started"; CRITICAL "Unable to start http thread %d" when no thread could be made. A server
// that is still running is left alone (logged).
void StartHttpServer(int port);
void StartHttpServer();

// Asks the server thread to end and waits for it (at most 99 seconds), the servlet thread
// included (a servlet that runs is finished first). Connections still open are shut down.
// Logs WARNING "Shutting Down Http server".
void StopHttpServer();

// The port the server listens on, -1 while it is not listening.
int GetHttpServerPort();

// Why the last attempt to open the listener failed ("Web server cannot listen on port 80:
// Permission denied"); "" when it succeeded or none was made. Any thread.
std::string GetHttpServerProblem();

// Number of whole requests that wait for the servlet thread and have not begun to run (the
// pages that wait in the loop included). Any thread.
int GetWaitingServletRequests();

// What the server holds for its clients (see Memory above). Any thread.
struct HttpServerMemory {
    size_t heldBytes = 0;             // now
    size_t mostHeldBytes = 0;         // the most at once since the server last started
    uint64_t droppedConnections = 0;  // dropped to stay within the bound, since then
};
HttpServerMemory GetHttpServerMemory();

// The outer bracket that groups the writes of several servlet requests into one commit.
// Called on the servlet thread only.
class ServletCommitGroup {
  public:
    virtual ~ServletCommitGroup() = default;
    // Opens a group; false when it could not be opened (the servlets then run alone).
    virtual bool Begin() = 0;
    // Closes the open group; true when everything written in it was stored.
    virtual bool Commit() = 0;
    // Called after the replies of a committed group have been handed to the event loop: room
    // for upkeep that should not delay them. Does nothing in the base.
    virtual void AfterReplies() {}
};

// Installs the commit group (null: none, every servlet runs alone). The group must live as
// long as the server. Before StartHttpServer.
void SetServletCommitGroup(ServletCommitGroup* group);

// Internal settings for tests only. Production keeps the defaults; a test sets them before
// StartHttpServer.
struct HttpServerTestSettings {
    int startDelayMs = 5000;        // wait before the listener is opened
    int listenRetryMs = 60000;      // wait between two attempts to open the listener
    int requestTimeLimitMs = 5000;  // until a request is whole (from accept or the last reply)
    int replyTimeLimitMs = 10000;   // longest time a client may take no byte of its reply
    std::string listenAddress;      // "" listens on every local IPv4 address
};
void SetHttpServerTestSettings(const HttpServerTestSettings& settings);
