/*
 * Provides the steps of a plain HTTP GET, keeping no state between calls. SplitHttpUrl cuts a URL
 * into the host, port and path that SendHttpGet needs to connect and send the request.
 * FindHttpHeaderEnd and IsHttpStatusOk then examine the reply text the caller has received. The
 * two address checks return a message, where an empty string means no problem was found.
 */
#include "support/httpget.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/tcpsocket.h"
#include "weblib/logger.h"

namespace {

const char kDigestMark[] = "sha1sum=";

bool ParsePort(const std::string& text, int* port) {
    // Five digits give at most 99999, so value cannot overflow before the range check. On failure
    // the caller's port keeps its value.
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    *port = value;
    return true;
}

bool IsHostName(const std::string& host) {
    if (host.empty()) return false;
    for (char c : host) {
        bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace

std::string ServerAddressProblem(const std::string& address) {
    if (address.empty()) return "the server name is empty";
    size_t colon = address.find(':');
    // Without a colon the position is npos, and substr takes the whole address as host.
    std::string host = address.substr(0, colon);
    if (!IsHostName(host)) return "the server name \"" + address + "\" is not a host name";
    int port = 0;
    // The port is parsed only to check it. A colon with nothing after it is refused, because
    // ParsePort rejects empty text.
    if (colon != std::string::npos && !ParsePort(address.substr(colon + 1), &port)) {
        return "the server name \"" + address + "\" has no valid port after its \":\"";
    }
    return std::string();
}

std::string HostNameProblem(const std::string& host) {
    if (host.empty()) return "the server name is empty";
    // A colon is not an allowed character, so "host:80" is refused here although
    // ServerAddressProblem accepts it.
    if (!IsHostName(host)) return "the server name \"" + host + "\" is not a host name";
    return std::string();
}

bool SplitHttpUrl(const std::string& url, HttpUrlParts* parts) {
    size_t colon = url.find(':');
    if (colon == std::string::npos) return false;
    size_t hostStart = colon + 3;
    if (hostStart >= url.size()) return false;
    size_t slash = url.find('/', hostStart);
    std::string hostPart =
        url.substr(hostStart, slash == std::string::npos ? std::string::npos : slash - hostStart);
    parts->path = slash == std::string::npos ? std::string() : url.substr(slash + 1);
    parts->port = 80;
    size_t portColon = hostPart.find(':');
    if (portColon != std::string::npos) {
        if (!ParsePort(hostPart.substr(portColon + 1), &parts->port)) return false;
        hostPart.resize(portColon);
    }
    if (hostPart.empty()) return false;
    parts->host = hostPart;
    return true;
}

// The second "\n" forms the empty line that ends the request header.
std::string MakeHttpGetRequest(const std::string& path) { return "GET /" + path + " HTTP/1.0\n\n"; }

bool SendHttpGet(TcpSocket* socket, const std::string& host, int port, const std::string& path,
                 int waitMs) {
    int rc = socket->Connect(host, std::to_string(port), waitMs);
    if (rc == EHOSTUNREACH) {
        LogWarning("Unable to find host %s", host.c_str());
        return false;
    }
    if (rc != 0) {
        LogWarning("Connect to %s failed WSA error=%d\n", host.c_str(), rc);
        return false;
    }
    // On success the socket stays open for the caller to receive the reply; on failure errno is
    // logged before Close can change it.
    if (!socket->SendAll(MakeHttpGetRequest(path), waitMs)) {
        LogWarning("Send to %s failed WSA error=%d\n", host.c_str(), errno);
        socket->Close();
        return false;
    }
    return true;
}

// Returns where the empty line starts, so the header keeps its last line end. In "A: 1\r\n\r\nxy"
// the first "\n" is at 5, the result is 6 and bodyStart 8. Without an empty line, bodyStart is
// left untouched.
size_t FindHttpHeaderEnd(const std::string& text, size_t* bodyStart) {
    size_t lineEnd = text.find('\n');
    while (lineEnd != std::string::npos) {
        size_t next = lineEnd + 1;
        if (next < text.size() && text[next] == '\n') {
            *bodyStart = next + 1;
            return next;
        }
        if (next + 1 < text.size() && text[next] == '\r' && text[next + 1] == '\n') {
            *bodyStart = next + 2;
            return next;
        }
        lineEnd = text.find('\n', next);
    }
    return std::string::npos;
}

bool IsHttpStatusOk(const std::string& text) {
    int major = 0;
    int minor = 0;
    int status = 0;
    char word[32] = {0};
    // All four fields must be present, so "HTTP/1.0 200" without a word after it fails. The width
    // 31 leaves room for the NUL in word.
    if (std::sscanf(text.c_str(), "HTTP/%d.%d %d %31s", &major, &minor, &status, word) != 4) {
        return false;
    }
    return status == 200 && strcasecmp(word, "OK") == 0;
}

// Replaces each digest value with one "*", whatever its length: "sha1sum=ab12&x=1" becomes
// "sha1sum=*&x=1". The character that ends the value is kept, because copying resumes at it.
std::string MaskReplyDigest(const std::string& text) {
    std::string masked;
    size_t from = 0;
    const size_t markLength = sizeof kDigestMark - 1;
    for (;;) {
        size_t mark = text.find(kDigestMark, from);
        if (mark == std::string::npos) break;
        masked.append(text, from, mark + markLength - from);
        masked.push_back('*');
        size_t end = mark + markLength;
        while (end < text.size() && text[end] != '&' && text[end] != '\r' && text[end] != '\n' &&
               text[end] != ' ') {
            ++end;
        }
        from = end;
    }
    masked.append(text, from, std::string::npos);
    return masked;
}
