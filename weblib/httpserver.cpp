#include "weblib/httpserver.h"

#include <strings.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/tcpsocket.h"
#include "platform/wakeevent.h"
#include "weblib/config.h"
#include "weblib/http.h"
#include "weblib/httpservletrequest.h"
#include "weblib/httpsession.h"
#include "weblib/httpstatusservlet.h"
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
// Long enough for a burst of clients to wait while the slots are taken; a full queue drops
// connection attempts, and clients then retry only after growing pauses.
constexpr int kListenBacklog = 64;
constexpr int kRoundWaitMs = 5000;
constexpr int kStopWaitMs = 99000;
constexpr int kSendFailuresBeforeError = 10;
// A file is read in pieces of this size as its connection drains.
constexpr size_t kFilePieceBytes = 1024;
// The most bytes one connection is given in one round, so that a fast reader of a large file
// does not keep the others waiting.
constexpr size_t kRoundBytesPerConnection = 256 * 1024;

const char kIllegalRequestText[] = "<CENTER><H1>ERROR 404 - Illegal request type</H1></CENTER>";
const char kPageNotFoundText[] = "<CENTER><H1>ERROR 404 - Page Not Found</H1></CENTER>";
const char kSessionCookieName[] = "marlosessionid=";

// One connection from acceptance until it is closed. Once its reply has started, the
// connection is no longer read: what the client has not taken yet waits in outgoing (and in
// the file still to be read) and goes out from the serving loop as the socket drains.
struct ClientSlot {
    TcpSocket socket;
    std::string peer;      // dotted address of the connection's peer
    std::string received;  // bytes of the request read so far
    Clock::time_point requestDeadline;
    Clock::time_point replyDeadline;  // moves on whenever the client takes bytes
    bool replyStarted = false;
    bool closeWhenSent = false;
    std::string outgoing;  // bytes of the reply not yet taken, from outgoingSent on
    size_t outgoingSent = 0;
    int fileFd = -1;  // the file whose content follows outgoing
    uint64_t fileLeft = 0;

    bool HasPending() const { return outgoingSent < outgoing.size() || fileFd >= 0; }
};

// Everything the server keeps. Made once and never freed, so that a server thread still
// running while the process exits never meets destroyed objects.
struct ServerState {
    // Used by the server thread alone.
    ClientSlot clients[kHttpClientSlots];
    TcpListener listener;
    int sendFailures = 0;
    int replyTimeLimitMs = 0;

    // Shared with the controlling thread.
    std::atomic<int> state{kStateEnded};
    std::atomic<int> listeningPort{-1};
    // The errno of the last failed attempt to open the listener, 0 once it is open; and the
    // port asked for.
    std::atomic<int> listenError{0};
    std::atomic<int> wantedPort{-1};
    WakeEvent wake;
    std::mutex lock;  // guards thread, settings and the end of the thread
    std::condition_variable ended;
    std::thread* thread = nullptr;
    HttpServerTestSettings settings;
};

ServerState& Server() {
    static ServerState* state = new ServerState;
    return *state;
}

int MillisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool IsValidSlot(int slot) { return slot >= 0 && slot < kHttpClientSlots; }

// ---- Sending replies ---------------------------------------------------------------

// Drops what is left of a reply (and its file).
void DropPending(ClientSlot& client) {
    client.outgoing.clear();
    client.outgoingSent = 0;
    if (client.fileFd >= 0) ::close(client.fileFd);
    client.fileFd = -1;
    client.fileLeft = 0;
}

// Closes the connection in slot at once, whatever is left to send, and frees the slot.
void CloseNow(int slot) {
    ClientSlot& client = Server().clients[slot];
    if (client.socket.IsOpen()) {
        client.socket.ShutdownSend();
        // Bytes left unread would make the close reset the connection, and a reset can
        // destroy the reply before the client has read it.
        char discard[4096];
        for (int i = 0; i < 16 && client.socket.Receive(discard, sizeof discard, 0) > 0; ++i) {
        }
        client.socket.Close();
    }
    DropPending(client);
    client.peer.clear();
    client.received.clear();
    client.replyStarted = false;
    client.closeWhenSent = false;
}

// A reply that cannot be completed: logged, and the connection is closed.
void FailReply(int slot, int error) {
    ServerState& server = Server();
    ++server.sendFailures;
    if (server.sendFailures < kSendFailuresBeforeError) {
        LogInfo("Unable to send http error info %d", error);
    } else {
        LogError("Unable to send http error info %d", error);
    }
    CloseNow(slot);
}

void StartReply(ClientSlot& client) {
    if (client.replyStarted) return;
    client.replyStarted = true;
    client.replyDeadline = Clock::now() + std::chrono::milliseconds(Server().replyTimeLimitMs);
}

// Gives the connection in slot what is left of its reply, as much as the socket takes now
// and at most budget bytes. False when the reply failed (the connection is then closed).
// A reply sent whole closes a connection that asked for it.
bool FlushReply(int slot, size_t budget) {
    ServerState& server = Server();
    ClientSlot& client = server.clients[slot];
    while (budget > 0 && client.HasPending()) {
        if (client.outgoingSent == client.outgoing.size()) {
            client.outgoing.clear();
            client.outgoingSent = 0;
            char piece[kFilePieceBytes];
            size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof piece, client.fileLeft));
            ssize_t count = want > 0 ? ::read(client.fileFd, piece, want) : 0;
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) {
                // The end of the announced length, or a file that shrank meanwhile.
                ::close(client.fileFd);
                client.fileFd = -1;
                client.fileLeft = 0;
                continue;
            }
            client.fileLeft -= static_cast<uint64_t>(count);
            client.outgoing.assign(piece, static_cast<size_t>(count));
        }
        size_t left = std::min(client.outgoing.size() - client.outgoingSent, budget);
        long taken = client.socket.SendNow(client.outgoing.data() + client.outgoingSent, left);
        if (taken < 0) {
            FailReply(slot, errno);
            return false;
        }
        if (taken == 0) return true;  // the socket is full: the serving loop goes on later
        client.outgoingSent += static_cast<size_t>(taken);
        budget -= static_cast<size_t>(taken);
        client.replyDeadline = Clock::now() + std::chrono::milliseconds(server.replyTimeLimitMs);
    }
    if (!client.HasPending()) {
        client.outgoing.clear();
        client.outgoingSent = 0;
        if (server.sendFailures > 0) --server.sendFailures;
        if (client.closeWhenSent) CloseNow(slot);
    }
    return true;
}

bool EqualsIgnoringCase(const std::string& text, const char* other) {
    return ::strcasecmp(text.c_str(), other) == 0;
}

// ---- Reading requests --------------------------------------------------------------

enum class RequestCompleteness { kIncomplete, kComplete, kTooLarge, kMalformed };

// Whether bytes hold a whole request: its head up to the first empty line and, when the head
// carries a Content-Length, that many bytes of body. *length becomes the request's length:
// without a Content-Length, every byte received with the head (a POST's body may come with
// it). Lines may end with "\r\n" or with "\n" alone: the room machines' job sender writes
// its requests as "GET /<path> HTTP/1.0\n\n".
RequestCompleteness CheckRequest(const std::string& bytes, size_t* length) {
    size_t headEnd = FindHttpHeadEnd(bytes);
    if (headEnd == std::string::npos) {
        return bytes.size() >= kMaxHttpRequestBytes ? RequestCompleteness::kTooLarge
                                                    : RequestCompleteness::kIncomplete;
    }
    bool haveLength = false;
    unsigned long long bodyLength = 0;
    // Header lines follow the request line; the empty line ends them.
    size_t line = bytes.find('\n') + 1;
    while (line < headEnd) {
        size_t lineEnd = bytes.find('\n', line);
        if (lineEnd > line && bytes[lineEnd - 1] == '\r') --lineEnd;
        if (lineEnd == line) break;
        static const char kName[] = "content-length:";
        const size_t nameLength = sizeof kName - 1;
        if (lineEnd - line >= nameLength &&
            ::strncasecmp(bytes.c_str() + line, kName, nameLength) == 0) {
            size_t at = line + nameLength;
            while (at < lineEnd && (bytes[at] == ' ' || bytes[at] == '\t')) ++at;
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
    if (headEnd + bodyLength > kMaxHttpRequestBytes) return RequestCompleteness::kTooLarge;
    if (bytes.size() < headEnd + bodyLength) return RequestCompleteness::kIncomplete;
    // Like one receive of the cap, a request without a length keeps at most the cap's bytes.
    *length = haveLength ? headEnd + static_cast<size_t>(bodyLength)
                         : std::min(bytes.size(), kMaxHttpRequestBytes);
    return RequestCompleteness::kComplete;
}

// A reply of the header block alone.
void SendBareReply(int slot, int status) {
    std::string body;
    HttpServletResponse response(&body);
    response.setStatus(status);
    std::string head = response.getHeaderText();
    SendHttpBytes(head.data(), slot, head.size());
}

void SendReply(int slot, const HttpServletResponse& response, const std::string& body) {
    std::string head = response.getHeaderText();
    if (SendHttpBytes(head.data(), slot, head.size())) {
        // The body is text: it ends at its first NUL, as its Content-Length says.
        SendHttpBytes(body.c_str(), slot, std::strlen(body.c_str()));
    }
}

void SendErrorPage(int slot, const std::string& header, const char* message) {
    std::string body;
    HttpServletResponse response(&body);
    ResponseWriter writer = response.getWriter();
    writer.print(header);
    writer.print(message);
    writer.print(PageFooter());
    response.setStatus(404);
    SendReply(slot, response, body);
}

void DispatchHttpRequest(const std::string& text, int slot) {
    const std::string peer = Server().clients[slot].peer;
    HttpServletRequest request(text, peer);
    request.setRemoteAddr(peer);
    request.setRemoteHost(peer);
    std::string body;
    HttpServletResponse response(&body);

    const std::string method = request.getMethod();
    const bool isGet = EqualsIgnoringCase(method, "GET");
    const bool isPost = EqualsIgnoringCase(method, "POST");
    if (!isGet && !isPost) {
        SendErrorPage(slot, PlainPageHeader(0), kIllegalRequestText);
        CloseHttpClient(slot);
        return;
    }

    const std::string path = request.getPath();
    if (HttpServlet* servlet = FindServlet(path)) {
        if (isPost) {
            servlet->doPost(request, response);
        } else {
            servlet->doGet(request, response);
        }
        if (HttpSession* session = request.getSession(false)) {
            session->touch();
            response.setHeader("Set-Cookie", kSessionCookieName + session->getId());
        }
        SendReply(slot, response, body);
        if (IsHttpDebug()) {
            std::string output = MaskSecretsForLog(response.getHeaderText() + body.c_str());
            LogInfo("Http Output:\n%s", output.c_str());
        }
        CloseHttpClient(slot);
        return;
    }

    if (SendHttpFile(path, response, slot)) return;
    SendErrorPage(slot, PageHeader(0, "", "", true, "/"), kPageNotFoundText);
    LogInfo("Http Page not found\n%s", MaskSecretsForLog(text).c_str());
    CloseHttpClient(slot);
}

// Ends a connection whose request faulted: a bare 500 when nothing has been sent yet.
void FailConnection(int slot) {
    ClientSlot& client = Server().clients[slot];
    if (!client.socket.IsOpen()) return;
    if (!client.replyStarted) SendBareReply(slot, 500);
    CloseHttpClient(slot);
}

// Runs the request of slot; a fault inside it is logged and ends only that connection.
void DispatchGuarded(const std::string& text, int slot) {
    int stackMark = 0;
    try {
        DispatchHttpRequest(text, slot);
        return;
    } catch (const SException& fault) {
        LogInfo("Stack 0x%8.8x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(&stackMark)));
        LogInfo("%s", fault.GetText().c_str());
    } catch (const std::exception& fault) {
        LogInfo("Stack 0x%8.8x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(&stackMark)));
        LogInfo("%s", fault.what());
    } catch (...) {
        LogInfo("Stack 0x%8.8x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(&stackMark)));
        LogInfo("Unknown exception in http request");
    }
    FailConnection(slot);
}

void ReadHttpRequest(int slot) {
    ClientSlot& client = Server().clients[slot];
    size_t have = client.received.size();
    // One byte beyond the cap tells an oversized request from one that fills it exactly.
    client.received.resize(kMaxHttpRequestBytes + 1);
    long count = client.socket.Receive(&client.received[have], kMaxHttpRequestBytes + 1 - have, 0);
    int error = errno;
    client.received.resize(have + (count > 0 ? static_cast<size_t>(count) : 0));
    if (count == TcpSocket::kTimeout) return;  // nothing there after all
    if (count == TcpSocket::kClosed) {
        LogInfo("Http disconnect %d", slot);
        CloseHttpClient(slot);
        return;
    }
    if (count < 0) {
        if (error == ECONNRESET || error == ECONNABORTED) {
            LogInfo("Http disconnect %d", slot);
        } else {
            LogCritical("socket recv error %d", error);
        }
        CloseHttpClient(slot);
        return;
    }

    size_t length = 0;
    switch (CheckRequest(client.received, &length)) {
        case RequestCompleteness::kIncomplete:
            return;
        case RequestCompleteness::kTooLarge:
        case RequestCompleteness::kMalformed:
            LogInfo("Http request refused %d from %s", slot, client.peer.c_str());
            SendBareReply(slot, 400);
            CloseHttpClient(slot);
            return;
        case RequestCompleteness::kComplete:
            break;
    }
    // The request is text: it ends at its first NUL. An empty one gets no reply.
    std::string text(client.received.c_str(), std::strlen(client.received.c_str()));
    if (text.size() > length) text.resize(length);
    client.received.clear();
    if (text.empty()) {
        CloseHttpClient(slot);
        return;
    }
    DispatchGuarded(text, slot);
}

// ---- Accepting and the serving loop -------------------------------------------------

int FreeSlot() {
    for (int slot = 0; slot < kHttpClientSlots; ++slot) {
        if (!Server().clients[slot].socket.IsOpen()) return slot;
    }
    return -1;
}

// Accepts one waiting connection into a free slot; false when none was waiting.
bool AcceptConnection(int requestTimeLimitMs) {
    ServerState& server = Server();
    errno = 0;
    TcpSocket socket = server.listener.Accept(0);
    if (!socket.IsOpen()) {
        // Another client may have given up between the wait and the accept.
        if (errno != 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            LogError("Unable to accept new socket %d", errno);
        }
        return false;
    }
    int slot = FreeSlot();
    if (slot < 0) {  // callers only accept with a free slot
        LogError("Too many http sessions");
        return false;
    }
    ClientSlot& client = server.clients[slot];
    client.peer = socket.PeerAddress();
    client.socket = std::move(socket);
    client.received.clear();
    client.requestDeadline = Clock::now() + std::chrono::milliseconds(requestTimeLimitMs);
    client.replyStarted = false;
    client.closeWhenSent = false;
    DropPending(client);
    return true;
}

// Takes every waiting connection while slots are free, so that the listener's short queue
// never turns clients away. With all slots taken, further clients wait in the queue (the
// listener is left out of the wait) until a connection ends.
void AcceptConnections(int requestTimeLimitMs, bool* listenerParked) {
    ServerState& server = Server();
    for (;;) {
        if (FreeSlot() < 0) {
            std::vector<bool> waiting;
            if (WaitReadable({server.listener.Fd()}, &waiting, 0) > 0) {
                LogError("Too many http sessions");
                *listenerParked = true;
            }
            return;
        }
        if (!AcceptConnection(requestTimeLimitMs)) return;
    }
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
    for (ClientSlot& client : server.clients) client.socket.Close();
    server.listeningPort = server.listener.Port();
    return true;
}

bool StopRequested() { return Server().state.load() != kStateRunning; }

void ServeRound(const HttpServerTestSettings& settings, bool* listenerParked) {
    ServerState& server = Server();
    // The wake event, the listener, then one entry per slot: a connection is read until its
    // reply starts, and written while some of its reply is left.
    std::vector<SocketWait> sockets(2 + kHttpClientSlots);
    sockets[0].fd = server.wake.Fd();
    sockets[0].read = true;
    sockets[1].fd = *listenerParked ? -1 : server.listener.Fd();
    sockets[1].read = true;
    Clock::time_point wakeAt = Clock::now() + std::chrono::milliseconds(kRoundWaitMs);
    for (int slot = 0; slot < kHttpClientSlots; ++slot) {
        const ClientSlot& client = server.clients[slot];
        if (!client.socket.IsOpen()) continue;
        SocketWait& wait = sockets[2 + slot];
        wait.fd = client.socket.Fd();
        if (client.HasPending()) {
            wait.write = true;
            wakeAt = std::min(wakeAt, client.replyDeadline);
        } else if (!client.replyStarted) {
            wait.read = true;
            wakeAt = std::min(wakeAt, client.requestDeadline);
        }
    }
    if (WaitSockets(&sockets, MillisecondsUntil(wakeAt)) < 0) {
        LogError("Unable to wait for http sockets %d", errno);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return;
    }
    if (sockets[0].readable) server.wake.Clear();
    if (StopRequested()) return;

    if (sockets[1].readable) AcceptConnections(settings.requestTimeLimitMs, listenerParked);
    for (int slot = 0; slot < kHttpClientSlots; ++slot) {
        const SocketWait& wait = sockets[2 + slot];
        ClientSlot& client = server.clients[slot];
        // A slot closed and taken again during this round is left for the next one.
        if (wait.fd < 0 || client.socket.Fd() != wait.fd) continue;
        if (wait.writable && client.HasPending()) {
            FlushReply(slot, kRoundBytesPerConnection);
        } else if (wait.readable && !client.replyStarted) {
            ReadHttpRequest(slot);
        }
    }
    Clock::time_point now = Clock::now();
    for (int slot = 0; slot < kHttpClientSlots; ++slot) {
        ClientSlot& client = server.clients[slot];
        if (!client.socket.IsOpen()) continue;
        if (client.HasPending()) {
            if (client.replyDeadline <= now) FailReply(slot, ETIMEDOUT);
        } else if (!client.replyStarted && client.requestDeadline <= now) {
            LogInfo("Http request timed out %d from %s", slot, client.peer.c_str());
            CloseNow(slot);
        }
    }
    if (*listenerParked && FreeSlot() >= 0) *listenerParked = false;
}

void EndServerThread() {
    ServerState& server = Server();
    for (int slot = 0; slot < kHttpClientSlots; ++slot) {
        if (server.clients[slot].socket.IsOpen()) CloseNow(slot);
    }
    server.listener.Close();
    server.listeningPort = -1;
    std::lock_guard<std::mutex> lock(server.lock);
    server.state = kStateEnded;
    server.ended.notify_all();
}

void HttpServerThread(HttpServerTestSettings settings, int port) {
    ServerState& server = Server();
    LogInfo("Http server Thread ID = 0x%x", static_cast<unsigned>(::syscall(SYS_gettid)));
    server.replyTimeLimitMs = settings.replyTimeLimitMs;
    InstallStructuredExceptionTranslator();
    if (!server.wake.IsValid()) {
        LogError("Unable to create a timer event");
        EndServerThread();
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

    bool listenerParked = false;
    while (listening && !StopRequested()) {
        int stackMark = 0;
        try {
            ServeRound(settings, &listenerParked);
        } catch (const SException& fault) {
            LogInfo("Stack 0x%8.8x",
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(&stackMark)));
            LogInfo("%s", fault.GetText().c_str());
        } catch (...) {
            LogInfo("Stack 0x%8.8x",
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(&stackMark)));
            LogInfo("Unknown exception in http server round");
        }
    }
    EndServerThread();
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
        server.state = kStateRunning;
        try {
            server.thread = new std::thread(HttpServerThread, server.settings, port);
        } catch (const std::system_error& failure) {
            server.state = kStateEnded;
            LogCritical("Unable to start http thread %d", failure.code().value());
            return;
        }
    }
    LogInfo("Http server started");
    // Lives as long as the process, like every registered servlet.
    static HttpStatusServlet* statusServlet = new HttpStatusServlet;
    RegisterServlet("/HttpStatus", statusServlet);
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

bool SendHttpText(const char* text, int slot) {
    return SendHttpBytes(text, slot, std::strlen(text));
}

bool SendHttpBytes(const char* bytes, int slot, size_t count) {
    if (!IsValidSlot(slot)) return false;
    ClientSlot& client = Server().clients[slot];
    if (!client.socket.IsOpen() || client.closeWhenSent) return false;
    StartReply(client);
    if (client.outgoingSent > 0 && client.fileFd < 0) {
        client.outgoing.erase(0, client.outgoingSent);
        client.outgoingSent = 0;
    }
    if (client.fileFd >= 0) {
        // Bytes after a file would have to wait for all of it; nothing sends such a reply.
        return false;
    }
    client.outgoing.append(bytes, count);
    return FlushReply(slot, client.outgoing.size());
}

bool SendHttpFileContent(int fd, uint64_t length, int slot) {
    if (!IsValidSlot(slot)) {
        ::close(fd);
        return false;
    }
    ClientSlot& client = Server().clients[slot];
    if (!client.socket.IsOpen() || client.closeWhenSent || client.fileFd >= 0) {
        ::close(fd);
        return false;
    }
    StartReply(client);
    client.fileFd = fd;
    client.fileLeft = length;
    return FlushReply(slot, kRoundBytesPerConnection);
}

void CloseHttpClient(int slot) {
    if (!IsValidSlot(slot)) return;
    ClientSlot& client = Server().clients[slot];
    if (client.socket.IsOpen() && client.HasPending()) {
        client.closeWhenSent = true;
        return;
    }
    CloseNow(slot);
}

void CloseHttpClients() {
    for (int slot = 0; slot < kHttpClientSlots; ++slot) CloseNow(slot);
}

int GetHttpServerPort() { return Server().listeningPort.load(); }

std::string GetHttpServerProblem() {
    ServerState& server = Server();
    int error = server.listenError.load();
    if (error == 0) return std::string();
    return "Web server cannot listen on port " + std::to_string(server.wantedPort.load()) + ": " +
           std::strerror(error);
}

void SetHttpServerTestSettings(const HttpServerTestSettings& settings) {
    ServerState& server = Server();
    std::lock_guard<std::mutex> lock(server.lock);
    server.settings = settings;
}
