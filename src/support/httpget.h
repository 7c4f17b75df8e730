#pragma once

// The request form and reply checks shared by the job sender and HttpFile: both send a bare
// HTTP/1.0 GET and judge the reply by its status line.

#include <cstddef>
#include <string>

class TcpSocket;

struct HttpUrlParts {
    std::string host;
    int port = 80;
    std::string path;  // the text behind the "/" that follows the host (path and query)
};

// Splits "scheme://host[:port]/path". The host starts three characters after the first ":"
// and ends at the next "/" (or the end); a ":" inside it starts the decimal port, else the
// port is 80; the path is the text behind that "/" ("" when there is none). False when the
// URL has no ":", no host, or a port that is not a number from 1 to 65535.
bool SplitHttpUrl(const std::string& url, HttpUrlParts* parts);

// Why a server address ("host" or "host:port") can never be reached; "" when it is well
// formed: a host of letters, digits, "-", "_" and "." (a name or a dotted address) and, after
// an optional ":", a port from 1 to 65535.
std::string ServerAddressProblem(const std::string& address);

// Why a machine's name ("host", no port) can never be reached; "" when it is well formed: a
// host of letters, digits, "-", "_" and "." (a name or a dotted address).
std::string HostNameProblem(const std::string& host);

// "GET /<path> HTTP/1.0\n\n": the request line and an empty line, each ended by a line feed
// alone, no header lines; any length of path.
std::string MakeHttpGetRequest(const std::string& path);

// Connects socket to host:port within waitMs and sends the GET for path. False after logging
// the failure: WARNING "Unable to find host %s", "Connect to %s failed WSA error=%d\n" or
// "Send to %s failed WSA error=%d\n"; the socket is then closed.
bool SendHttpGet(TcpSocket* socket, const std::string& host, int port, const std::string& path,
                 int waitMs);

// Finds the end of the header: walking line by line (a line ends with a line feed), the
// first empty line, written as "\n" or "\r\n" directly after a line end. Returns the offset
// of that empty line's first character and sets bodyStart behind it; std::string::npos when
// the text holds no empty line.
size_t FindHttpHeaderEnd(const std::string& text, size_t* bodyStart);

// True when the text starts with a status line "HTTP/<major>.<minor> 200 OK" (the reason's
// first word compared without regard to case).
bool IsHttpStatusOk(const std::string& text);

// The text with the value behind every "sha1sum=" replaced by "*", for logging a reply
// without the digest it carries.
std::string MaskReplyDigest(const std::string& text);
