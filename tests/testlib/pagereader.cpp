/*
 * Load drives the exchange: it connects when no socket is open, sends the request text built once
 * in the constructor, gathers pieces until the blank line that ends the head, then counts body
 * bytes against the announced length. Between loads only fd_ changes, and -1 there makes the next
 * load connect. A load that fails or falls short closes the socket, so late bytes of its reply
 * cannot be taken for the next one.
 */
#include "testlib/pagereader.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace testenv {

namespace {

constexpr int kWaitSeconds = 30;
constexpr size_t kPiece = 256 * 1024;

// The value of the header name (lower case, with its colon) in head, "" when absent.
std::string HeaderValue(const std::string& head, const char* name) {
    // Starting at the first line end skips the status line; comparing only right after a line end
    // keeps a name within another header's value from matching.
    size_t line = head.find("\r\n");
    const size_t length = std::char_traits<char>::length(name);
    while (line != std::string::npos && line + 2 < head.size()) {
        line += 2;
        if (::strncasecmp(head.c_str() + line, name, length) == 0) {
            size_t at = line + length;
            while (at < head.size() && head[at] == ' ') ++at;
            return head.substr(at, head.find("\r\n", at) - at);
        }
        line = head.find("\r\n", line);
    }
    return "";
}

}  // namespace

FastPageReader::FastPageReader(int port, std::string path, bool keepAlive, int receiveBuffer)
    : port_(port),
      request_("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
               (keepAlive ? "" : "Connection: close\r\n") + "\r\n"),
      keepAlive_(keepAlive),
      receiveBuffer_(receiveBuffer) {}

FastPageReader::~FastPageReader() { Disconnect(); }

bool FastPageReader::Connect() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    // The limit holds for each receive, not for the whole load; a receive that times out fails
    // without setting reset.
    struct timeval wait = {kWaitSeconds, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Set before connect, because TCP agrees on the window scale during the handshake.
    if (receiveBuffer_ > 0) {
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer_, sizeof receiveBuffer_);
    }
    struct sockaddr_in server = {};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port_));
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (::connect(fd_, reinterpret_cast<struct sockaddr*>(&server), sizeof server) != 0) {
        Disconnect();
        return false;
    }
    return true;
}

void FastPageReader::Disconnect() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

PageLoad FastPageReader::Load(std::string* body) {
    PageLoad load;
    if (fd_ < 0 && !Connect()) return load;
    // Without MSG_NOSIGNAL, sending on a connection the server has closed would raise SIGPIPE and
    // end the process.
    if (::send(fd_, request_.data(), request_.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request_.size())) {
        load.reset = errno == ECONNRESET || errno == EPIPE;
        Disconnect();
        return load;
    }
    std::vector<char> piece(kPiece);
    std::string head;
    size_t headEnd = std::string::npos;
    size_t want = 0;
    bool closes = !keepAlive_;
    for (;;) {
        const ssize_t got = ::recv(fd_, piece.data(), piece.size(), 0);
        if (got <= 0) {
            load.reset = got < 0 && errno == ECONNRESET;
            break;
        }
        if (headEnd == std::string::npos) {
            // The blank line may be split between two receives, so the gathered head is searched,
            // not the piece alone.
            head.append(piece.data(), static_cast<size_t>(got));
            headEnd = head.find("\r\n\r\n");
            if (headEnd == std::string::npos) continue;
            load.status = std::atoi(head.c_str() + head.find(' ') + 1);
            // A missing header gives 0, which ends the loop with the piece that completes the
            // head.
            want = std::strtoull(HeaderValue(head, "content-length:").c_str(), nullptr, 10);
            closes = closes || ::strcasecmp(HeaderValue(head, "connection:").c_str(), "close") == 0;
            const size_t bodyStart = headEnd + 4;
            // The piece may already hold body: a 120-byte head, blank line included, in 1000
            // received bytes leaves 880.
            const size_t inHead = head.size() - bodyStart;
            load.bodyBytes = inHead;
            if (body != nullptr) body->append(head, bodyStart, inHead);
        } else {
            load.bodyBytes += static_cast<size_t>(got);
            if (body != nullptr) body->append(piece.data(), static_cast<size_t>(got));
        }
        if (load.bodyBytes >= want) break;
    }
    load.whole = headEnd != std::string::npos && load.bodyBytes == want;
    if (!load.whole || closes) Disconnect();
    return load;
}

}  // namespace testenv
