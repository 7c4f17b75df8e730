#include "weblib/httpserver.h"

#include <strings.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/eventpoller.h"
#include "platform/tcpsocket.h"
#include "platform/threadname.h"
#include "platform/wakeevent.h"
#include "weblib/config.h"
#include "weblib/heldbytesledger.h"
#include "weblib/http.h"
#include "weblib/httpservletrequest.h"
#include "weblib/httpsession.h"
#include "weblib/httpstatusservlet.h"
#include "weblib/localpeer.h"
#include "weblib/logger.h"
#include "weblib/logmask.h"
#include "weblib/pageframe.h"
#include "weblib/sexception.h"
#include "weblib/staticfiles.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStateRunning = 0;
constexpr int kStateStopRequested = 1;
constexpr int kStateEnded = 2;

constexpr int kListenAttempts = 10;
// Long enough for a burst of clients to wait while the loop takes them.
constexpr int kListenBacklog = 1024;
// An idle server still looks at its time limits this often.
constexpr int kLongestWaitMs = 5000;
constexpr int kStopWaitMs = 99000;
constexpr int kSendFailuresBeforeError = 10;
// How long a stopping server waits for the log to take the entries its loop handed off.
constexpr int kLogFlushWaitMs = 5000;
// The most bytes one connection is given in one round, so that a fast reader of a large file
// does not keep the others waiting.
constexpr size_t kRoundBytesPerConnection = 256 * 1024;
constexpr int kMaxEventsPerWait = 512;
// How long the listener rests when the process is out of descriptors.
constexpr int kDescriptorPauseMs = 100;
constexpr size_t kReceivePiece = 16 * 1024;
// The share of kMaxHttpHeldBytes that requests waiting for the servlet thread may hold.
constexpr size_t kMaxServletQueueBytes = kMaxHttpHeldBytes / 2;
// How often at most the log tells of connections dropped for the bound, and of requests
// dropped because their clients had gone.
constexpr int kDropLogEveryMs = 1000;

constexpr uint64_t kListenerKey = 1;
constexpr uint64_t kWakeKey = 2;
constexpr uint64_t kFirstConnectionKey = 16;

const char kIllegalRequestText[] = "<CENTER><H1>ERROR 404 - Illegal request type</H1></CENTER>";
const char kPageNotFoundText[] = "<CENTER><H1>ERROR 404 - Page Not Found</H1></CENTER>";
const char kSessionCookieName[] = "marlosessionid=";
// The pages' own scripts never need the id, and no other site's page may make the browser use
// it; the top-level links into the pages from elsewhere (a bookmark, a mail) keep it.
const char kSessionCookieAttributes[] = "; Path=/; HttpOnly; SameSite=Lax";

enum class Stage {
    kReading,  // until its request is whole
    kWaiting,  // its page request waits in the loop for its turn with the servlet thread
    kServlet,  // its request is with the servlet thread
    kWriting,  // until its reply has been taken
};

// Set by the event loop when the client of a request has gone; read by the servlet thread,
// which then drops the request instead of running it.
using GoneFlag = std::shared_ptr<std::atomic<bool>>;

// A request on its way through the servlet thread.
struct ServletWork {
    uint64_t key = 0;
    std::unique_ptr<HttpServletRequest> request;
    HttpServlet* servlet = nullptr;
    bool isPost = false;
    bool forRooms = false;  // HttpServlet::servesRooms
    GoneFlag gone = std::make_shared<std::atomic<bool>>(false);
    std::string body;
    std::unique_ptr<HttpServletResponse> response;
    bool faulted = false;
    bool usedSession = false;  // the request came with or made a session
    size_t requestBytes = 0;   // counted toward the server's bound until the reply is back
};

// What a connection sends: bytes, then a shared buffer, then a file's content.
struct Reply {
    std::string bytes;
    std::shared_ptr<const std::string> shared;
    int fileFd = -1;  // owned by the reply
    uint64_t fileLength = 0;
    std::string filePath;  // the path asked for, for the log
};

// One connection from acceptance until it is closed. Used by the event loop alone.
struct Connection {
    uint64_t key = 0;
    TcpSocket socket;
    std::string peer;      // dotted address of the connection's peer
    std::string received;  // bytes of the request read so far
    Stage stage = Stage::kReading;
    // Reading: when the request must be whole. Writing: when the client must have taken more.
    Clock::time_point deadline;
    bool keepAlive = false;  // read the next request after this reply
    std::string outgoing;    // bytes of the reply not yet taken, from outgoingSent on
    size_t outgoingSent = 0;
    // The shared buffer that follows outgoing, from sharedSent on.
    std::shared_ptr<const std::string> shared;
    size_t sharedSent = 0;
    int fileFd = -1;  // the file whose content follows them
    uint64_t fileLeft = 0;
    uint64_t fileLength = 0;
    long long fileOffset = 0;
    std::string filePath;
    bool watchingWrite = false;
    // Waiting: the page request, and its place in the loop's queue of pages.
    std::unique_ptr<ServletWork> page;
    uint64_t pageTicket = 0;
    // Waiting and with the servlet thread: set when the client has gone.
    GoneFlag gone;
    // What the connection holds, for the server's bound: since when it has made no progress
    // (reading: since its request began; writing: since the client last took bytes), and the
    // reply bytes the system held for it at the last write.
    HeldBytesLedger::Entry held;
    Clock::time_point stalledSince;
    size_t queuedInSystem = 0;

    bool HasPending() const {
        return outgoingSent < outgoing.size() || (shared && sharedSent < shared->size()) ||
               fileFd >= 0;
    }
};

struct FinishedReply {
    uint64_t key = 0;
    std::string bytes;
    std::shared_ptr<const std::string> shared;
    bool page = false;     // the request was a page's (not a room's)
    bool dropped = false;  // not run: its client had gone
};

// A session presented to a reply made on the loop, for the servlet thread to touch.
struct SessionTouch {
    std::string id;
    std::string host;
};

// Everything the server keeps. Made once and never freed, so that a server thread still
// running while the process exits never meets destroyed objects.
struct ServerState {
    // Used by the server thread (the event loop) alone.
    std::unique_ptr<EventPoller> poller;
    TcpListener listener;
    std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections;
    uint64_t nextKey = kFirstConnectionKey;
    int sendFailures = 0;
    HttpServerTestSettings limits;
    bool listenerWatched = false;
    Clock::time_point listenerRestAt;  // out of descriptors: accept again from then on
    bool listenerResting = false;
    Clock::time_point nextSweep;
    // Kept connections whose next request came with the one before: each is looked at once a
    // round, so that a client sending many requests at once keeps no one else waiting.
    std::vector<uint64_t> pipelined;
    // What the connections hold, and the drops not yet logged.
    HeldBytesLedger ledger;
    uint64_t dropsToLog = 0;
    uint64_t goneToLog = 0;  // requests dropped because their clients had gone
    Clock::time_point dropsLoggedAt;
    // Page requests that wait for the servlet thread, in their order of arrival (ticket to
    // connection key), and how many the servlet thread has been given.
    std::map<uint64_t, uint64_t> pages;
    uint64_t nextPageTicket = 1;
    int pagesOut = 0;

    // Shared with the controlling thread.
    std::atomic<int> state{kStateEnded};
    std::atomic<int> listeningPort{-1};
    // The errno of the last failed attempt to open the listener, 0 once it is open; and the
    // port asked for.
    std::atomic<int> listenError{0};
    std::atomic<int> wantedPort{-1};
    // Stop requests and replies that came back from the servlet thread.
    WakeEvent wake;
    std::mutex lock;  // guards thread, settings and the end of the thread
    std::condition_variable ended;
    std::thread* thread = nullptr;
    HttpServerTestSettings settings;
    std::atomic<ServletCommitGroup*> commitGroup{nullptr};

    // Between the event loop and the servlet thread: the rooms' requests, and the pages the
    // loop has let through.
    std::mutex workLock;
    std::condition_variable workReady;
    std::deque<std::unique_ptr<ServletWork>> roomWork;
    std::deque<std::unique_ptr<ServletWork>> pageWork;
    std::vector<SessionTouch> touches;
    bool servletStop = false;
    // Requests that wait for the servlet thread and have not begun: in the loop's queue of
    // pages or handed over.
    std::atomic<int> waitingWork{0};
    // The bytes of the requests handed to the servlet thread whose replies are not back yet.
    std::atomic<size_t> servletBytes{0};
    // What GetHttpServerMemory tells.
    std::atomic<size_t> heldBytes{0};
    std::atomic<size_t> mostHeldBytes{0};
    std::atomic<uint64_t> droppedConnections{0};
    std::mutex doneLock;
    std::vector<FinishedReply> done;

    // The copy of the session table that the status page is answered from on the loop: made
    // by the thread that uses the table (the servlet thread, or the server thread before the
    // servlet thread starts), read by the loop.
    std::mutex sessionsLock;
    std::shared_ptr<const std::vector<SessionSummary>> sessions;
};

ServerState& Server() {
    static ServerState* state = new ServerState;
    return *state;
}

// The status servlet that StartHttpServer registers; lives as long as the process.
HttpStatusServlet* StatusServlet() {
    static HttpStatusServlet* servlet = new HttpStatusServlet;
    return servlet;
}

// Leaves a fresh copy of the session table for the status page. On the thread that uses the
// table.
void PublishSessions() {
    auto copy = std::make_shared<const std::vector<SessionSummary>>(SummarizeSessions());
    ServerState& server = Server();
    std::lock_guard<std::mutex> hold(server.sessionsLock);
    server.sessions = std::move(copy);
}

int MillisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool EqualsIgnoringCase(const std::string& text, const char* other) {
    return ::strcasecmp(text.c_str(), other) == 0;
}

// ---- Requests ----------------------------------------------------------------------

enum class RequestCompleteness {
    kIncomplete,
    kComplete,
    kHeadTooLarge,
    kTooLarge,
    kMalformed,
    kUnsupported
};

// The status of a refusal.
int RefusalStatus(RequestCompleteness completeness) {
    switch (completeness) {
        case RequestCompleteness::kHeadTooLarge:
            return 431;
        case RequestCompleteness::kUnsupported:
            return 501;
        default:
            return 400;
    }
}

// Whether a header line text[line, lineEnd) is named name (lower case, with its colon); *value
// becomes the offset just past the colon and the blanks after it.
bool IsHeaderLine(const std::string& text, size_t line, size_t lineEnd, std::string_view name,
                  size_t* value) {
    if (lineEnd - line < name.size() ||
        ::strncasecmp(text.c_str() + line, name.data(), name.size()) != 0) {
        return false;
    }
    size_t at = line + name.size();
    while (at < lineEnd && (text[at] == ' ' || text[at] == '\t')) ++at;
    *value = at;
    return true;
}

// Whether bytes begin with a whole request: its head up to the first empty line and, when the
// head carries a Content-Length, that many bytes of body. A request without a Content-Length
// has no body: the bytes after its head are the next request. *length becomes the request's
// length. Lines may end with "\r\n" or with "\n" alone: the room machines' job sender writes
// its requests as "GET /<path> HTTP/1.0\n\n". A Transfer-Encoding is not served: without a
// Content-Length it is refused as unsupported, beside one (two ways to find the request's end)
// as malformed.
RequestCompleteness CheckRequest(const std::string& bytes, size_t* length) {
    size_t headEnd = FindHttpHeadEnd(bytes);
    if (headEnd == std::string::npos) {
        return bytes.size() >= kMaxHttpHeadBytes ? RequestCompleteness::kHeadTooLarge
                                                 : RequestCompleteness::kIncomplete;
    }
    if (headEnd > kMaxHttpHeadBytes) return RequestCompleteness::kHeadTooLarge;
    bool haveLength = false;
    bool haveEncoding = false;
    unsigned long long bodyLength = 0;
    // Header lines follow the request line; the empty line ends them.
    size_t line = bytes.find('\n') + 1;
    while (line < headEnd) {
        size_t lineEnd = bytes.find('\n', line);
        if (lineEnd > line && bytes[lineEnd - 1] == '\r') --lineEnd;
        if (lineEnd == line) break;
        size_t at = 0;
        if (IsHeaderLine(bytes, line, lineEnd, "transfer-encoding:", &at)) haveEncoding = true;
        if (IsHeaderLine(bytes, line, lineEnd, "content-length:", &at)) {
            size_t digitsEnd = at;
            unsigned long long value = 0;
            while (digitsEnd < lineEnd && bytes[digitsEnd] >= '0' && bytes[digitsEnd] <= '9' &&
                   value <= kMaxHttpRequestBytes) {
                value = value * 10 + static_cast<unsigned>(bytes[digitsEnd] - '0');
                ++digitsEnd;
            }
            size_t rest = digitsEnd;
            while (rest < lineEnd && (bytes[rest] == ' ' || bytes[rest] == '\t')) ++rest;
            if (digitsEnd == at) return RequestCompleteness::kMalformed;
            if (rest != lineEnd) {
                // Digits beyond the cap are not read; anything else makes no number.
                bool tooLong = bytes[digitsEnd] >= '0' && bytes[digitsEnd] <= '9';
                return tooLong ? RequestCompleteness::kTooLarge : RequestCompleteness::kMalformed;
            }
            if (haveLength && value != bodyLength) return RequestCompleteness::kMalformed;
            haveLength = true;
            bodyLength = value;
        }
        line = bytes.find('\n', line) + 1;
    }
    if (haveEncoding) {
        return haveLength ? RequestCompleteness::kMalformed : RequestCompleteness::kUnsupported;
    }
    if (headEnd + bodyLength > kMaxHttpRequestBytes) return RequestCompleteness::kTooLarge;
    if (bytes.size() < headEnd + bodyLength) return RequestCompleteness::kIncomplete;
    *length = headEnd + static_cast<size_t>(bodyLength);
    return RequestCompleteness::kComplete;
}

// Whether the client asked to keep its connection: HTTP/1.1 unless it said "close", HTTP/1.0
// only when it said "keep-alive".
bool WantsKeepAlive(const std::string& text, HttpServletRequest& request) {
    size_t lineEnd = text.find('\n');
    std::string line = text.substr(0, lineEnd == std::string::npos ? text.size() : lineEnd);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    size_t blank = line.rfind(' ');
    std::string version = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    int index = 0;
    std::string connection = request.getHeader("Connection", index);
    for (char& c : connection) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (EqualsIgnoringCase(version, "HTTP/1.1")) {
        return connection.find("close") == std::string::npos;
    }
    return EqualsIgnoringCase(version, "HTTP/1.0") &&
           connection.find("keep-alive") != std::string::npos;
}

// A reply of the header block alone.
std::string BareReply(int status) {
    std::string body;
    HttpServletResponse response(&body);
    response.setStatus(status);
    return response.getHeaderText();
}

std::string ReplyBytes(const HttpServletResponse& response, const std::string& body) {
    // The body is text: it ends at its first NUL, as its Content-Length says.
    return response.getHeaderText() + body.c_str();
}

std::string ErrorPage(const std::string& header, const char* message, bool keepAlive) {
    std::string body;
    HttpServletResponse response(&body);
    ResponseWriter writer = response.getWriter();
    writer.print(header);
    writer.print(message);
    writer.print(PageFooter());
    response.setStatus(404);
    response.setKeepAlive(keepAlive);
    return ReplyBytes(response, body);
}

void LogFault(const char* what) {
    int stackMark = 0;
    LogInfo("Stack 0x%8.8x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(&stackMark)));
    LogInfo("%s", what);
}

// ---- The servlet thread --------------------------------------------------------------

// Gives the reply of work to the event loop (with dropped: word that it was not run, its
// client having gone); its request no longer counts toward the bound.
void HandBack(ServletWork& work, std::string bytes, std::shared_ptr<const std::string> shared,
              bool dropped = false) {
    ServerState& server = Server();
    {
        std::lock_guard<std::mutex> hold(server.doneLock);
        server.done.push_back(
            {work.key, std::move(bytes), std::move(shared), !work.forRooms, dropped});
    }
    server.servletBytes -= work.requestBytes;
    work.requestBytes = 0;
    server.wake.Signal();
}

// Runs work; a fault that escapes it is logged and makes the result false.
template <typename Work>
bool RunGuarded(Work work) {
    try {
        work();
        return true;
    } catch (const SException& fault) {
        LogFault(fault.GetText().c_str());
    } catch (const std::exception& fault) {
        LogFault(fault.what());
    } catch (...) {
        LogFault("Unknown exception in http request");
    }
    return false;
}

void RunServlet(ServletWork& work) {
    work.response = std::make_unique<HttpServletResponse>(&work.body);
    work.faulted = !RunGuarded([&work] {
        if (work.isPost) {
            work.servlet->doPost(*work.request, *work.response);
        } else {
            work.servlet->doGet(*work.request, *work.response);
        }
        if (HttpSession* session = work.request->getSession(false)) {
            session->touch();
            work.response->setHeader(
                "Set-Cookie", kSessionCookieName + session->getId() + kSessionCookieAttributes);
        }
    });
    work.usedSession = work.request->getSession(false) != nullptr;
}

// Runs what waited for the commit and hands the reply back to the event loop.
void FinishServlet(ServletWork& work, bool stored) {
    if (!work.faulted && work.response->hasCommitAction()) {
        work.faulted = !RunGuarded([&work, stored] { work.response->runCommitAction(stored); });
    }
    // A client that got its reply finds what it did to its session on the status page.
    if (work.usedSession) PublishSessions();
    if (work.faulted) {
        HandBack(work, BareReply(500), nullptr);
        return;
    }
    // A shared body goes to the connection as it is: the page a thousand clients load is
    // never copied for them.
    std::shared_ptr<const std::string> shared = work.response->getSharedBody();
    std::string bytes =
        shared ? work.response->getHeaderText() : ReplyBytes(*work.response, work.body);
    if (IsHttpDebug()) {
        std::string output = MaskSecretsForLog(shared ? bytes + *shared : bytes);
        LogInfo("Http Output:\n%s", output.c_str());
    }
    HandBack(work, std::move(bytes), std::move(shared));
}

// Whether the client of work has gone: its request is dropped instead of run.
bool ClientGone(const ServletWork& work) { return work.gone->load(); }

void DropWork(ServletWork& work) { HandBack(work, std::string(), nullptr, true); }

// Runs the requests taken at once, in order; neighbours that join commit groups share one. A
// request whose client has gone by its turn is dropped, not run.
void RunServletBatch(std::deque<std::unique_ptr<ServletWork>>& batch) {
    ServerState& server = Server();
    size_t next = 0;
    while (next < batch.size()) {
        ServletCommitGroup* group = server.commitGroup.load();
        if (ClientGone(*batch[next])) {
            DropWork(*batch[next]);
            batch[next].reset();
            ++next;
            continue;
        }
        if (group == nullptr || !batch[next]->servlet->joinsCommitGroup()) {
            RunServlet(*batch[next]);
            FinishServlet(*batch[next], true);
            batch[next].reset();
            ++next;
            continue;
        }
        size_t end = next;
        while (end < batch.size() && batch[end]->servlet->joinsCommitGroup()) ++end;
        // A group that cannot be opened leaves each servlet to its own bracket and commit.
        const bool grouped = group->Begin();
        for (size_t i = next; i < end; ++i) {
            if (!ClientGone(*batch[i])) RunServlet(*batch[i]);
        }
        const bool stored = grouped ? group->Commit() : true;
        for (size_t i = next; i < end; ++i) {
            if (batch[i]->response) {
                FinishServlet(*batch[i], stored);
            } else {
                DropWork(*batch[i]);
            }
            batch[i].reset();
        }
        if (grouped) group->AfterReplies();
        next = end;
    }
}

void ServletThread() {
    NameCurrentThread(kServletThreadName);
    ServerState& server = Server();
    InstallStructuredExceptionTranslator();
    for (;;) {
        std::deque<std::unique_ptr<ServletWork>> batch;
        std::vector<SessionTouch> touches;
        {
            std::unique_lock<std::mutex> hold(server.workLock);
            server.workReady.wait(hold, [&server] {
                return server.servletStop || !server.roomWork.empty() || !server.pageWork.empty() ||
                       !server.touches.empty();
            });
            if (server.servletStop) return;
            // Every room's request that waits goes first; a page only when none does.
            if (!server.roomWork.empty()) {
                batch.swap(server.roomWork);
            } else if (!server.pageWork.empty()) {
                batch.push_back(std::move(server.pageWork.front()));
                server.pageWork.pop_front();
            }
            touches.swap(server.touches);
            server.waitingWork -= static_cast<int>(batch.size());
        }
        // Touches come from replies already sent: they precede the requests taken now.
        for (const SessionTouch& touch : touches) TouchSession(touch.id, touch.host);
        if (!touches.empty()) PublishSessions();
        RunServletBatch(batch);
    }
}

// ---- Connections -----------------------------------------------------------------------

Connection* FindConnection(uint64_t key) {
    auto found = Server().connections.find(key);
    return found == Server().connections.end() ? nullptr : found->second.get();
}

// The connection's number in the log lines that name it.
int ConnectionNumber(const Connection& connection) {
    return static_cast<int>(connection.key % 1000000000);
}

void SetDeadline(Connection& connection, int fromNowMs) {
    connection.deadline = Clock::now() + std::chrono::milliseconds(fromNowMs);
    ServerState& server = Server();
    if (connection.deadline < server.nextSweep) server.nextSweep = connection.deadline;
}

void Watch(Connection& connection, bool read, bool write, bool peerClose = false) {
    connection.watchingWrite = write;
    Server().poller->Change(connection.socket.Fd(), connection.key, read, write, peerClose);
}

// The connection sends the shared buffer; the server's bound counts it once for all of them.
void HoldShared(Connection& connection, std::shared_ptr<const std::string> shared) {
    if (shared) Server().ledger.HoldShared(shared.get(), shared->size());
    connection.shared = std::move(shared);
    connection.sharedSent = 0;
}

void ReleaseShared(Connection& connection) {
    if (connection.shared) Server().ledger.ReleaseShared(connection.shared.get());
    connection.shared.reset();
    connection.sharedSent = 0;
}

void DropPending(Connection& connection) {
    std::string().swap(connection.outgoing);
    connection.outgoingSent = 0;
    ReleaseShared(connection);
    if (connection.fileFd >= 0) ::close(connection.fileFd);
    connection.fileFd = -1;
    connection.fileLeft = 0;
}

// Leaves the figures of what the server holds for GetHttpServerMemory.
void PublishHeld() {
    ServerState& server = Server();
    const size_t held = server.ledger.Total() + server.servletBytes.load();
    server.heldBytes = held;
    if (held > server.mostHeldBytes.load()) server.mostHeldBytes = held;
}

// Tells the ledger what the connection holds now of its own: the buffer of its request, its
// reply and, while it writes, what the system held of the reply at the last write. A reply is
// dropped for the bound only once its client has taken nothing for a while; whatever else a
// connection holds (a request that is not coming whole, bytes sent ahead of their turn) may go
// at once.
void Account(Connection& connection) {
    const bool writing = connection.stage == Stage::kWriting;
    const size_t bytes = (connection.received.empty() ? 0 : connection.received.capacity()) +
                         (connection.outgoing.empty() ? 0 : connection.outgoing.capacity()) +
                         (writing ? connection.queuedInSystem : 0);
    Server().ledger.Set(
        connection.held, connection.key, bytes, connection.stalledSince,
        writing ? HeldBytesLedger::Drop::kAfterStall : HeldBytesLedger::Drop::kAtOnce);
    PublishHeld();
}

bool OverBound() {
    ServerState& server = Server();
    return server.ledger.Total() + server.servletBytes.load() > kMaxHttpHeldBytes;
}

void LogDrops(Clock::time_point now) {
    ServerState& server = Server();
    if ((server.dropsToLog == 0 && server.goneToLog == 0) ||
        now - server.dropsLoggedAt < std::chrono::milliseconds(kDropLogEveryMs)) {
        return;
    }
    if (server.dropsToLog > 0) {
        LogWarning(
            "Http server holds too much for its clients: connections dropped, the longest "
            "stalled first: %llu",
            static_cast<unsigned long long>(server.dropsToLog));
    }
    if (server.goneToLog > 0) {
        LogInfo("Http requests dropped, their clients gone: %llu",
                static_cast<unsigned long long>(server.goneToLog));
    }
    server.dropsToLog = 0;
    server.goneToLog = 0;
    server.dropsLoggedAt = now;
}

// Closes the connection at once, whatever is left to send, and forgets it. With reset, the
// system drops what it still holds for the client too.
void CloseNow(uint64_t key, bool reset = false) {
    ServerState& server = Server();
    auto found = server.connections.find(key);
    if (found == server.connections.end()) return;
    Connection& connection = *found->second;
    // A page request that waits for its turn goes with its connection; one that the servlet
    // thread has is dropped there.
    if (connection.page) {
        server.pages.erase(connection.pageTicket);
        server.servletBytes -= connection.page->requestBytes;
        --server.waitingWork;
        connection.page.reset();
    }
    if (connection.gone) connection.gone->store(true);
    server.ledger.Remove(connection.held, key);
    if (reset) {
        connection.socket.Abort();
    } else if (connection.socket.IsOpen()) {
        // Closing the descriptor also takes it out of the poller: nothing else refers to it.
        // Bytes left unread would make the close reset the connection, and a reset can
        // destroy the reply before the client has read it: with such bytes, the end of the
        // reply is announced first and they are read away. Without, the close alone ends it.
        char discard[4096];
        if (connection.socket.ReceiveNow(discard, sizeof discard) > 0) {
            connection.socket.ShutdownSend();
            for (int i = 0; i < 16 && connection.socket.ReceiveNow(discard, sizeof discard) > 0;
                 ++i) {
            }
        }
        connection.socket.Close();
    }
    DropPending(connection);
    server.connections.erase(found);
    PublishHeld();
}

// A request was dropped before it ran, its client gone: the log tells within a second.
void NoteGone() {
    ServerState& server = Server();
    ++server.goneToLog;
    const Clock::time_point now = Clock::now();
    LogDrops(now);
    const Clock::time_point next =
        server.dropsLoggedAt + std::chrono::milliseconds(kDropLogEveryMs);
    if (server.goneToLog > 0 && next < server.nextSweep) server.nextSweep = next;
}

// The client of a request that waits for the servlet thread, or runs there, has gone (or
// shut its side): nobody is left for the reply.
void ClientLeft(Connection& connection) {
    if (connection.stage == Stage::kWaiting) NoteGone();
    CloseNow(connection.key);
}

// Brings what the server holds within its bound: the connections stalled longest are reset,
// a reply only once its client has taken nothing for kHttpStalledReplyMs. While readers that
// take their replies keep the server over the bound, it looks again when the first of the
// others may go.
void DropOverBound() {
    ServerState& server = Server();
    const Clock::time_point now = Clock::now();
    const auto stall = std::chrono::milliseconds(kHttpStalledReplyMs);
    uint64_t dropped = 0;
    while (OverBound()) {
        const uint64_t key = server.ledger.FirstToDrop(now, stall);
        if (key == 0) {
            const Clock::time_point next = server.ledger.NextDroppable(stall);
            if (next < server.nextSweep) server.nextSweep = next;
            break;
        }
        CloseNow(key, true);
        ++dropped;
    }
    if (dropped == 0) return;
    server.droppedConnections += dropped;
    server.dropsToLog += dropped;
    LogDrops(now);
}

// Hands the servlet thread the next page requests in their order of arrival, as long as it
// has fewer than kPagesWithServletThread and the server holds no more than its bound: while
// clients leave replies untaken, pages wait instead of adding replies to what the server
// holds. The rooms' requests never wait here.
void DispatchPages() {
    ServerState& server = Server();
    while (server.pagesOut < kPagesWithServletThread && !server.pages.empty() && !OverBound()) {
        auto first = server.pages.begin();
        Connection* connection = FindConnection(first->second);
        server.pages.erase(first);
        if (connection == nullptr || !connection->page) continue;
        std::unique_ptr<ServletWork> work = std::move(connection->page);
        connection->stage = Stage::kServlet;
        ++server.pagesOut;
        {
            std::lock_guard<std::mutex> hold(server.workLock);
            server.pageWork.push_back(std::move(work));
        }
        server.workReady.notify_one();
    }
}

// A reply that cannot be completed: logged with the reason, and the connection is reset.
void FailReply(uint64_t key, int error) {
    ServerState& server = Server();
    ++server.sendFailures;
    if (server.sendFailures < kSendFailuresBeforeError) {
        LogInfo("Unable to send http error info %d: %s", error, std::strerror(error));
    } else {
        LogError("Unable to send http error info %d: %s", error, std::strerror(error));
    }
    CloseNow(key, true);
}

void ProcessReceived(Connection& connection);

// The reply has been taken whole: the connection waits for its next request, or closes.
void EndReply(Connection& connection) {
    ServerState& server = Server();
    if (server.sendFailures > 0) --server.sendFailures;
    if (!connection.keepAlive) {
        CloseNow(connection.key);
        return;
    }
    connection.stage = Stage::kReading;
    connection.keepAlive = false;
    // The whole reply is with the system now, which delivers the rest on its own.
    connection.queuedInSystem = 0;
    SetDeadline(connection, server.limits.requestTimeLimitMs);
    Watch(connection, true, false);
    Account(connection);
    if (!connection.received.empty()) server.pipelined.push_back(connection.key);
}

// Gives the connection what is left of its reply, as much as the socket takes now and at
// most budget bytes. False when the connection has been closed.
bool FlushReply(Connection& connection, size_t budget) {
    ServerState& server = Server();
    const uint64_t key = connection.key;
    while (budget > 0 && connection.HasPending()) {
        long taken;
        const size_t ownLeft = connection.outgoing.size() - connection.outgoingSent;
        const size_t sharedLeft =
            connection.shared ? connection.shared->size() - connection.sharedSent : 0;
        if (ownLeft + sharedLeft > 0) {
            // The reply's own bytes and the shared buffer after them leave in one write.
            const size_t own = std::min(ownLeft, budget);
            const size_t fromShared = std::min(sharedLeft, budget - own);
            const std::string_view pieces[] = {
                std::string_view(connection.outgoing).substr(connection.outgoingSent, own),
                connection.shared
                    ? std::string_view(*connection.shared).substr(connection.sharedSent, fromShared)
                    : std::string_view()};
            taken = connection.socket.SendPiecesNow(pieces, 2);
            if (taken > 0) {
                const size_t toOwn = std::min(static_cast<size_t>(taken), own);
                connection.outgoingSent += toOwn;
                connection.sharedSent += static_cast<size_t>(taken) - toOwn;
            }
        } else if (connection.fileLeft == 0) {
            // The announced length has gone out.
            ::close(connection.fileFd);
            connection.fileFd = -1;
            continue;
        } else {
            const size_t want =
                static_cast<size_t>(std::min<uint64_t>(connection.fileLeft, budget));
            taken = connection.socket.SendFileNow(connection.fileFd, &connection.fileOffset, want);
            if (taken == TcpSocket::kFileEnded) {
                // The file is shorter now than the length its head announced: the reply cannot
                // be finished, and a reset tells the client that what it got is not the file.
                LogInfo("Http file %s ended after %lld of %llu bytes",
                        CutForLog(connection.filePath).c_str(), connection.fileOffset,
                        static_cast<unsigned long long>(connection.fileLength));
                CloseNow(key, true);
                return false;
            }
            if (taken > 0) connection.fileLeft -= static_cast<uint64_t>(taken);
        }
        if (taken < 0) {
            FailReply(key, errno);
            return false;
        }
        if (taken == 0) break;  // the socket is full: the loop goes on when it drains
        budget -= static_cast<size_t>(taken);
        SetDeadline(connection, server.limits.replyTimeLimitMs);
        connection.stalledSince = Clock::now();
    }
    connection.queuedInSystem = connection.socket.QueuedSendBytes();
    if (connection.HasPending()) {
        if (!connection.watchingWrite) Watch(connection, false, true);
        Account(connection);
        return true;
    }
    std::string().swap(connection.outgoing);
    connection.outgoingSent = 0;
    ReleaseShared(connection);
    EndReply(connection);
    return FindConnection(key) != nullptr;
}

void StartReply(Connection& connection, Reply reply, bool keepAlive) {
    connection.stage = Stage::kWriting;
    connection.keepAlive = keepAlive;
    connection.outgoing = std::move(reply.bytes);
    connection.outgoingSent = 0;
    HoldShared(connection, std::move(reply.shared));
    connection.fileFd = reply.fileFd;
    connection.fileLeft = reply.fileFd >= 0 ? reply.fileLength : 0;
    connection.fileLength = connection.fileLeft;
    connection.fileOffset = 0;
    connection.filePath = std::move(reply.filePath);
    connection.stalledSince = Clock::now();
    SetDeadline(connection, Server().limits.replyTimeLimitMs);
    // Most replies leave in this one write.
    FlushReply(connection, kRoundBytesPerConnection);
}

void StartReply(Connection& connection, std::string bytes, bool keepAlive) {
    Reply reply;
    reply.bytes = std::move(bytes);
    StartReply(connection, std::move(reply), keepAlive);
}

// The status page from the last copy of the session table: the loop never waits for the
// servlet thread, which owns the table. A live session that the request presents is named in
// the reply and touched afterwards by the servlet thread, as after a servlet's reply. The rows
// of the table go to a caller on this machine only.
void AnswerStatusPage(Connection& connection, const HttpServletRequest& request, bool keepAlive) {
    ServerState& server = Server();
    std::shared_ptr<const std::vector<SessionSummary>> sessions;
    {
        std::lock_guard<std::mutex> hold(server.sessionsLock);
        sessions = server.sessions;
    }
    const std::vector<SessionSummary> none;
    const std::vector<SessionSummary>& table = sessions ? *sessions : none;
    std::string body;
    HttpServletResponse response(&body);
    HttpStatusServlet::WritePage(IsLocalPeer(connection.peer) ? table : none, response);
    const SessionSummary* live = nullptr;
    for (const std::string& id : request.getSessionCookieIds()) {
        live = FindSessionSummary(table, id);
        if (live != nullptr) break;
    }
    if (live != nullptr) {
        response.setHeader("Set-Cookie", kSessionCookieName + live->id + kSessionCookieAttributes);
        {
            std::lock_guard<std::mutex> hold(server.workLock);
            server.touches.push_back({live->id, connection.peer});
        }
        server.workReady.notify_one();
    }
    response.setKeepAlive(keepAlive);
    std::string bytes = ReplyBytes(response, body);
    if (IsHttpDebug()) {
        std::string output = MaskSecretsForLog(bytes);
        LogInfo("Http Output:\n%s", output.c_str());
    }
    StartReply(connection, std::move(bytes), keepAlive);
}

// Sends the pages and files of the loop's own; hands servlet requests to the servlet thread.
void DispatchHttpRequest(Connection& connection, const std::string& text) {
    ServerState& server = Server();
    auto request = std::make_unique<HttpServletRequest>(text, connection.peer);
    request->setRemoteAddr(connection.peer);
    request->setRemoteHost(connection.peer);
    request->setLocalPort(server.listeningPort.load());

    const std::string method = request->getMethod();
    const bool isGet = EqualsIgnoringCase(method, "GET");
    const bool isPost = EqualsIgnoringCase(method, "POST");
    if (!isGet && !isPost) {
        StartReply(connection, ErrorPage(PlainPageHeader(0), kIllegalRequestText, false), false);
        return;
    }

    const std::string path = request->getPath();
    const bool keepAlive = WantsKeepAlive(text, *request);
    HttpServlet* servlet = FindServlet(path);
    if (servlet != nullptr && servlet == StatusServlet()) {
        AnswerStatusPage(connection, *request, keepAlive);
        return;
    }
    if (servlet != nullptr) {
        const bool forRooms = servlet->servesRooms();
        if (server.servletBytes.load() + text.size() > kMaxServletQueueBytes ||
            (!forRooms && server.pages.size() >= static_cast<size_t>(kMaxHttpWaitingPages))) {
            LogInfo("Http request refused from %s: too many requests wait",
                    connection.peer.c_str());
            StartReply(connection, BareReply(503), false);
            return;
        }
        auto work = std::make_unique<ServletWork>();
        work->key = connection.key;
        work->request = std::move(request);
        work->servlet = servlet;
        work->isPost = isPost;
        work->forRooms = forRooms;
        work->requestBytes = text.size();
        server.servletBytes += work->requestBytes;
        ++server.waitingWork;
        connection.gone = work->gone;
        // Until its reply, the loop listens only for the client leaving.
        Watch(connection, false, false, true);
        if (forRooms) {
            connection.stage = Stage::kServlet;
            Account(connection);
            {
                std::lock_guard<std::mutex> hold(server.workLock);
                server.roomWork.push_back(std::move(work));
            }
            server.workReady.notify_one();
            return;
        }
        connection.stage = Stage::kWaiting;
        connection.page = std::move(work);
        connection.pageTicket = server.nextPageTicket++;
        server.pages.emplace(connection.pageTicket, connection.key);
        Account(connection);
        DispatchPages();
        return;
    }

    HttpFileReply file;
    if (SendHttpFile(path, keepAlive, &file)) {
        Reply reply;
        reply.bytes = std::move(file.bytes);
        reply.shared = std::move(file.shared);
        reply.fileFd = file.fd;
        reply.fileLength = file.fileLength;
        if (file.fd >= 0) reply.filePath = path;
        StartReply(connection, std::move(reply), keepAlive);
        return;
    }
    // The request line names what was missing; the request's own log line came first.
    LogInfo("Http Page not found\n%s", LoggableRequestLine(text).c_str());
    StartReply(connection,
               ErrorPage(PageHeader(0, "", "", true, "/"), kPageNotFoundText, keepAlive),
               keepAlive);
}

// Runs the request of a connection; a fault inside it is logged and ends only that connection.
void DispatchGuarded(Connection& connection, const std::string& text) {
    const uint64_t key = connection.key;
    if (RunGuarded([&connection, &text] { DispatchHttpRequest(connection, text); })) return;
    Connection* still = FindConnection(key);
    if (still == nullptr) return;
    if (still->stage == Stage::kReading) {
        StartReply(*still, BareReply(500), false);
    } else {
        CloseNow(key);
    }
}

// Looks at what a reading connection has received: a whole request goes on to its dispatch.
void ProcessReceived(Connection& connection) {
    size_t length = 0;
    const RequestCompleteness completeness = CheckRequest(connection.received, &length);
    switch (completeness) {
        case RequestCompleteness::kIncomplete:
            return;
        case RequestCompleteness::kHeadTooLarge:
        case RequestCompleteness::kTooLarge:
        case RequestCompleteness::kMalformed:
        case RequestCompleteness::kUnsupported:
            // Where this request ends, and so where the next begins, is unknown: the
            // connection ends with the refusal.
            LogInfo("Http request refused from %s", connection.peer.c_str());
            std::string().swap(connection.received);
            StartReply(connection, BareReply(RefusalStatus(completeness)), false);
            return;
        case RequestCompleteness::kComplete:
            break;
    }
    // The request is text: it ends at its first NUL. An empty one gets no reply.
    std::string text(connection.received.c_str(), strnlen(connection.received.c_str(), length));
    connection.received.erase(0, length);
    if (connection.received.empty()) {
        std::string().swap(connection.received);
    } else {
        connection.stalledSince = Clock::now();  // the next request has begun
    }
    Account(connection);
    if (text.empty()) {
        CloseNow(connection.key);
        return;
    }
    DispatchGuarded(connection, text);
}

void ReadConnection(Connection& connection) {
    const uint64_t key = connection.key;
    char piece[kReceivePiece];
    for (;;) {
        // A head is read up to its limit; a request up to its cap and one byte beyond, which
        // tells an oversized request from one that fills it exactly.
        const size_t limit = FindHttpHeadEnd(connection.received) == std::string::npos
                                 ? kMaxHttpHeadBytes
                                 : kMaxHttpRequestBytes + 1;
        if (connection.received.size() >= limit) break;
        long count = connection.socket.ReceiveNow(
            piece, std::min(sizeof piece, limit - connection.received.size()));
        int error = errno;
        if (count == TcpSocket::kTimeout) break;  // nothing more there now
        // A client that goes away between requests, or before it sent anything, ends its
        // connection as it may: only one that leaves a request unfinished is logged, so that
        // connecting and leaving again and again writes nothing.
        if (count == TcpSocket::kClosed) {
            if (!connection.received.empty()) {
                LogInfo("Http disconnect %d", ConnectionNumber(connection));
            }
            CloseNow(key);
            return;
        }
        if (count < 0) {
            if (error == ECONNRESET || error == ECONNABORTED) {
                if (!connection.received.empty()) {
                    LogInfo("Http disconnect %d", ConnectionNumber(connection));
                }
            } else {
                LogCritical("socket recv error %d", error);
            }
            CloseNow(key);
            return;
        }
        if (connection.received.empty()) connection.stalledSince = Clock::now();
        connection.received.append(piece, static_cast<size_t>(count));
        if (static_cast<size_t>(count) < sizeof piece) break;
    }
    Account(connection);
    ProcessReceived(connection);
}

// ---- Accepting and the loop -----------------------------------------------------------

void WatchListener(bool on) {
    ServerState& server = Server();
    if (server.listenerWatched == on) return;
    server.listenerWatched = on;
    server.poller->Change(server.listener.Fd(), kListenerKey, on, false);
}

// Takes every waiting connection, up to the most that are held at once.
void AcceptConnections() {
    ServerState& server = Server();
    for (;;) {
        if (server.connections.size() >= static_cast<size_t>(kMaxHttpConnections)) {
            // Further clients wait in the listener's queue until a connection ends.
            LogError("Too many http sessions");
            WatchListener(false);
            return;
        }
        errno = 0;
        TcpSocket socket = server.listener.AcceptNow();
        if (!socket.IsOpen()) {
            int error = errno;
            if (error == EAGAIN || error == EWOULDBLOCK || error == ECONNABORTED) return;
            LogError("Unable to accept new socket %d", error);
            if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
                // Out of descriptors: rest instead of waking for the same client at once.
                WatchListener(false);
                server.listenerResting = true;
                server.listenerRestAt =
                    Clock::now() + std::chrono::milliseconds(kDescriptorPauseMs);
                if (server.listenerRestAt < server.nextSweep)
                    server.nextSweep = server.listenerRestAt;
            }
            return;
        }
        auto connection = std::make_unique<Connection>();
        connection->key = server.nextKey++;
        connection->peer = socket.PeerAddress();
        socket.SetNoDelay();
        socket.LimitUnsentBytes(kMaxHttpUnsentBytes);
        connection->socket = std::move(socket);
        if (!server.poller->Add(connection->socket.Fd(), connection->key, true, false)) {
            LogError("Unable to watch http socket %d", errno);
            continue;
        }
        SetDeadline(*connection, server.limits.requestTimeLimitMs);
        server.connections.emplace(connection->key, std::move(connection));
    }
}

// Closes the connections whose time ran out and finds the next moment to look again.
void SweepDeadlines() {
    ServerState& server = Server();
    Clock::time_point now = Clock::now();
    Clock::time_point next = now + std::chrono::milliseconds(kLongestWaitMs);
    std::vector<uint64_t> late;
    for (auto& [key, connection] : server.connections) {
        // A request that waits for the servlet thread, or runs there, has no time limit of
        // its own: its client may leave, which ends it.
        if (connection->stage == Stage::kServlet || connection->stage == Stage::kWaiting) continue;
        if (connection->deadline <= now) {
            late.push_back(key);
        } else if (connection->deadline < next) {
            next = connection->deadline;
        }
    }
    for (uint64_t key : late) {
        Connection* connection = FindConnection(key);
        if (connection == nullptr) continue;
        if (connection->stage == Stage::kWriting) {
            FailReply(key, ETIMEDOUT);
        } else {
            if (!connection->received.empty()) {
                LogInfo("Http request timed out from %s", connection->peer.c_str());
            }
            CloseNow(key);
        }
    }
    if (server.listenerResting) {
        if (server.listenerRestAt <= now) {
            server.listenerResting = false;
        } else if (server.listenerRestAt < next) {
            next = server.listenerRestAt;
        }
    }
    if (!server.listenerResting &&
        server.connections.size() < static_cast<size_t>(kMaxHttpConnections)) {
        WatchListener(true);
    }
    LogDrops(now);
    if (server.dropsToLog > 0 || server.goneToLog > 0)
        next = std::min(next, now + std::chrono::milliseconds(kDropLogEveryMs));
    server.nextSweep = next;
    // Replies whose clients have taken nothing for long enough may go now.
    DropOverBound();
    DispatchPages();
}

// Writes the replies that came back from the servlet thread.
void TakeFinishedReplies() {
    ServerState& server = Server();
    std::vector<FinishedReply> finished;
    {
        std::lock_guard<std::mutex> hold(server.doneLock);
        finished.swap(server.done);
    }
    for (FinishedReply& reply : finished) {
        if (reply.page) --server.pagesOut;
        if (reply.dropped) NoteGone();
        Connection* connection = FindConnection(reply.key);
        if (connection == nullptr || connection->stage != Stage::kServlet) continue;  // gone
        if (reply.dropped) {
            CloseNow(reply.key);
            continue;
        }
        connection->gone.reset();
        Reply out;
        out.bytes = std::move(reply.bytes);
        out.shared = std::move(reply.shared);
        StartReply(*connection, std::move(out), false);
        DropOverBound();
    }
    DispatchPages();
}

bool OpenHttpListener(const std::string& address, int port) {
    ServerState& server = Server();
    server.wantedPort = port;
    int error = server.listener.Listen(address, port, kListenBacklog);
    server.listenError = error;
    if (error != 0) {
        switch (server.listener.FailedStep()) {
            case TcpListener::Step::kSocket:
                LogError("Unable to open http base socket %d", error);
                break;
            case TcpListener::Step::kListen:
                LogError("Unable to listen base socket");
                break;
            default:
                LogError("Unable to bind http base socket to port %d: %s", port,
                         std::strerror(error));
                break;
        }
        return false;
    }
    server.listeningPort = server.listener.Port();
    LogInfo("Http server listening on port %d", server.listeningPort.load());
    return true;
}

bool StopRequested() { return Server().state.load() != kStateRunning; }

// Answers the next request of each kept connection whose request came with the one before.
void ServePipelined() {
    ServerState& server = Server();
    std::vector<uint64_t> keys;
    keys.swap(server.pipelined);
    for (uint64_t key : keys) {
        Connection* connection = FindConnection(key);
        if (connection != nullptr && connection->stage == Stage::kReading) {
            ProcessReceived(*connection);
            DropOverBound();
        }
    }
}

void ServeRound(std::vector<EventPoller::Event>& events) {
    ServerState& server = Server();
    int waitMs = server.pipelined.empty() ? MillisecondsUntil(server.nextSweep) : 0;
    if (server.poller->Wait(&events, kMaxEventsPerWait, waitMs) < 0) {
        LogError("Unable to wait for http sockets %d", errno);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return;
    }
    for (const EventPoller::Event& event : events) {
        if (event.key == kWakeKey) {
            server.wake.Clear();
            if (StopRequested()) return;
            TakeFinishedReplies();
            continue;
        }
        if (event.key == kListenerKey) {
            AcceptConnections();
            continue;
        }
        Connection* connection = FindConnection(event.key);
        if (connection == nullptr) continue;  // closed earlier in this round
        if (connection->stage == Stage::kWriting && (event.writable || event.failed)) {
            FlushReply(*connection, kRoundBytesPerConnection);
        } else if (connection->stage == Stage::kReading && event.readable) {
            ReadConnection(*connection);
        } else if ((connection->stage == Stage::kWaiting || connection->stage == Stage::kServlet) &&
                   event.peerClosed) {
            // The client went away while its request waits or runs.
            ClientLeft(*connection);
        }
        DropOverBound();
    }
    ServePipelined();
    DispatchPages();
    if (Clock::now() >= server.nextSweep) SweepDeadlines();
}

void EndServerThread(std::thread* servlets) {
    ServerState& server = Server();
    if (servlets != nullptr) {
        {
            std::lock_guard<std::mutex> hold(server.workLock);
            server.servletStop = true;
        }
        server.workReady.notify_all();
        servlets->join();
        delete servlets;
    }
    {
        std::lock_guard<std::mutex> hold(server.workLock);
        server.roomWork.clear();
        server.pageWork.clear();
        server.touches.clear();
        server.servletStop = false;
    }
    {
        std::lock_guard<std::mutex> hold(server.doneLock);
        server.done.clear();
    }
    server.pipelined.clear();
    std::vector<uint64_t> keys;
    for (const auto& entry : server.connections) keys.push_back(entry.first);
    for (uint64_t key : keys) CloseNow(key);
    server.pages.clear();
    server.pagesOut = 0;
    server.waitingWork = 0;
    server.servletBytes = 0;
    // The next run's figures start afresh.
    server.heldBytes = 0;
    server.mostHeldBytes = 0;
    server.droppedConnections = 0;
    server.dropsToLog = 0;
    server.goneToLog = 0;
    server.listener.Close();
    server.listeningPort = -1;
    server.poller.reset();
    std::lock_guard<std::mutex> lock(server.lock);
    server.state = kStateEnded;
    server.ended.notify_all();
}

void HttpServerThread(HttpServerTestSettings settings, int port) {
    NameCurrentThread(kHttpThreadName);
    ServerState& server = Server();
    LogInfo("Http server Thread ID = 0x%x", static_cast<unsigned>(::syscall(SYS_gettid)));
    server.limits = settings;
    InstallStructuredExceptionTranslator();
    server.poller = std::make_unique<EventPoller>();
    if (!server.wake.IsValid() || !server.poller->IsValid()) {
        LogError("Unable to create a timer event");
        EndServerThread(nullptr);
        return;
    }
    server.wake.Wait(settings.startDelayMs);

    bool listening = false;
    for (int attempt = 1; attempt <= kListenAttempts && !StopRequested(); ++attempt) {
        listening = OpenHttpListener(settings.listenAddress, port);
        if (listening || attempt == kListenAttempts) break;
        LogError("Unable to start http server");
        server.wake.Wait(settings.listenRetryMs);
    }
    std::thread* servlets = nullptr;
    if (listening) {
        server.poller->Add(server.wake.Fd(), kWakeKey, true, false);
        server.poller->Add(server.listener.Fd(), kListenerKey, true, false);
        server.listenerWatched = true;
        server.listenerResting = false;
        server.nextSweep = Clock::now() + std::chrono::milliseconds(kLongestWaitMs);
        // The servlet thread takes the table over from here.
        PublishSessions();
        try {
            servlets = new std::thread(ServletThread);
            // Only a server that listens has started: the log says so after the bind.
            LogInfo("Http server started");
        } catch (const std::system_error& failure) {
            LogCritical("Unable to start http thread %d", failure.code().value());
            listening = false;
        }
    }

    std::vector<EventPoller::Event> events;
    // The loop serves every connection: it never waits on the log file.
    LogWithoutWaiting(true);
    while (listening && !StopRequested()) {
        try {
            ServeRound(events);
        } catch (const SException& fault) {
            LogFault(fault.GetText().c_str());
        } catch (...) {
            LogFault("Unknown exception in http server round");
        }
    }
    LogWithoutWaiting(false);
    // Whoever stops the server finds the loop's entries in the file.
    FlushHandedOffLog(kLogFlushWaitMs);
    EndServerThread(servlets);
}

}  // namespace

void StartHttpServer(int port) {
    ServerState& server = Server();
    {
        std::lock_guard<std::mutex> lock(server.lock);
        if (server.state.load() != kStateEnded) {
            LogError("Http server already running");
            return;
        }
        if (server.thread != nullptr) {
            server.thread->join();
            delete server.thread;
            server.thread = nullptr;
        }
        server.wake.Clear();
        SetHttpDebug(gConfig != nullptr &&
                     ::strcasecmp(gConfig->Get(kConfigHttpDebug).c_str(), "TRUE") == 0);
        // Every idle connection holds a descriptor.
        RaiseDescriptorLimit();
        server.state = kStateRunning;
        try {
            server.thread = new std::thread(HttpServerThread, server.settings, port);
        } catch (const std::system_error& failure) {
            server.state = kStateEnded;
            LogCritical("Unable to start http thread %d", failure.code().value());
            return;
        }
    }
    RegisterServlet("/HttpStatus", StatusServlet());
}

void StartHttpServer() { StartHttpServer(kDefaultHttpPort); }

void StopHttpServer() {
    ServerState& server = Server();
    LogWarning("Shutting Down Http server");
    std::unique_lock<std::mutex> lock(server.lock);
    if (server.thread == nullptr) return;
    int running = kStateRunning;
    server.state.compare_exchange_strong(running, kStateStopRequested);
    server.wake.Signal();
    if (server.ended.wait_for(lock, std::chrono::milliseconds(kStopWaitMs),
                              [&server] { return server.state.load() == kStateEnded; })) {
        server.thread->join();
        delete server.thread;
        server.thread = nullptr;
    }
}

int GetHttpServerPort() { return Server().listeningPort.load(); }

std::string GetHttpServerProblem() {
    ServerState& server = Server();
    int error = server.listenError.load();
    if (error == 0) return std::string();
    return "Web server cannot listen on port " + std::to_string(server.wantedPort.load()) + ": " +
           std::strerror(error);
}

int GetWaitingServletRequests() { return Server().waitingWork.load(); }

HttpServerMemory GetHttpServerMemory() {
    ServerState& server = Server();
    HttpServerMemory memory;
    memory.heldBytes = server.heldBytes.load();
    memory.mostHeldBytes = server.mostHeldBytes.load();
    memory.droppedConnections = server.droppedConnections.load();
    return memory;
}

void SetServletCommitGroup(ServletCommitGroup* group) { Server().commitGroup = group; }

void SetHttpServerTestSettings(const HttpServerTestSettings& settings) {
    ServerState& server = Server();
    std::lock_guard<std::mutex> lock(server.lock);
    server.settings = settings;
}
