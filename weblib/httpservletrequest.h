#pragma once

// One HTTP request as the web server read it: method, path, decoded parameters, up to 64
// header lines, the client's address and, on demand, the client's session.
//
// The server builds the request from the bytes it received and the peer address of that
// same connection, hands it to the servlet and destroys it after the reply. Servlets read
// their input with getParameter and ask for the session with getSession.
//
// Parsing never reads beyond the bytes given; it stops early at a NUL byte, since the request
// is text. Malformed input yields an empty method (and a log line), never a failure. A POST's
// body starts after the empty line that ends the head, found by FindHttpHeadEnd (the rule the
// server uses to see that a head is whole), and holds whatever followed it in the text.
//
// Parameters never hold a NUL byte: a "%00" in a query or body gives no byte (the rest of the
// name or value is kept), so no value is cut short by pages or reaches the database with a
// NUL.
//
// Thread safety: a request is made, used and destroyed on the server thread.

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "weblib/logmask.h"

class HttpSession;

// The first line of text as the log shows it: secrets masked (logmask.h), a CR before its end
// left out, and cut to HttpServletRequest::kMaxLoggedRequestLine characters followed by "..."
// when it is longer. Any thread.
std::string LoggableRequestLine(std::string_view text);

// The offset just past the empty line that ends the head of request text: after the first
// "\r\n\r\n" or "\n\n", whichever ends first (lines may end with "\r\n" or "\n" alone).
// std::string_view::npos while the text holds no such line.
size_t FindHttpHeadEnd(std::string_view text);

class HttpServletRequest {
  public:
    static constexpr size_t kMaxPathLength = 16380;
    static constexpr size_t kMaxHeaders = 64;
    static constexpr size_t kMaxParameterLength = 4096;
    // The most characters of a request line (or of any other line of a request) that go to
    // the log: a client must not be able to fill the log with long paths or queries.
    static constexpr size_t kMaxLoggedRequestLine = kMaxLoggedText;

    // Parses length bytes at data (no terminator needed) and logs the request (secrets
    // masked): its request line (LoggableRequestLine), or, while the server's debug flag is
    // set, its whole text. Header lines past kMaxHeaders are dropped and logged once, by their
    // number and the first of them, cut as a request line is. An unsupported method logs ERROR
    // "Unsupported Request type\n<request line>". peerAddress is the dotted address of the
    // connection the bytes came from; it becomes both the remote address and the remote host.
    HttpServletRequest(const char* data, size_t length, const std::string& peerAddress);
    HttpServletRequest(std::string_view text, const std::string& peerAddress);

    // "GET", "POST", or "" for any other request line.
    std::string getMethod() const { return method_; }
    bool isPost() const { return post_; }
    // The URL path without its query, at most kMaxPathLength characters; not decoded.
    std::string getPath() const { return path_; }
    std::string getRemoteAddr() const { return remoteAddr_; }
    std::string getRemoteHost() const { return remoteHost_; }
    void setRemoteAddr(const std::string& address) { remoteAddr_ = address; }
    void setRemoteHost(const std::string& host) { remoteHost_ = host; }
    // The port of this server that the request came to; 0 when not known (a request not read
    // by the server). The server sets it.
    int getLocalPort() const { return localPort_; }
    void setLocalPort(int port) { localPort_ = port; }

    // The value of the parameter of exactly that name, "" when there is none.
    std::string getParameter(const std::string& name) const;
    // The parameter names in byte order.
    std::vector<std::string> getParameterNames() const;

    // From header position index on, the value of the first header whose name equals name
    // ignoring case; index becomes its position. With none: "" and index -1. An index below 0
    // or above 64 logs ERROR "Invalid header start %d" and gives "". Values keep the blank
    // that follows the colon.
    std::string getHeader(const std::string& name, int& index) const;

    // The request's session. Once found or made it stays the request's session. Otherwise
    // every cookie of every "Cookie" header is looked at, in order: the first one named
    // "marlosessionid" (any case) whose value names a live session gives the session, wherever
    // it stands among the other cookies. With none and create set, a new session is made
    // (null when the table is full of logins). A session returned gets the remote address as
    // its host; it is not touched here.
    HttpSession* getSession(bool create);
    HttpSession* getSession() { return getSession(true); }

    // The values of every cookie named name (letters in any case) of every "Cookie" header,
    // in order (double quotes around a value removed).
    std::vector<std::string> getCookies(const std::string& name) const;
    // getCookies("marlosessionid"): the ids in the order getSession looks at them. Reads no
    // session.
    std::vector<std::string> getSessionCookieIds() const;

  private:
    void Parse(std::string_view text);
    void ReadHeaders(std::string_view text, size_t pos);
    void DecodeParameters(std::string_view text, size_t begin, size_t end);

    HttpSession* session_ = nullptr;
    std::string method_;
    bool post_ = false;
    std::string path_;
    std::map<std::string, std::string> parameters_;
    std::string remoteAddr_;
    std::string remoteHost_;
    int localPort_ = 0;
    // A pair with an empty name is free.
    std::array<std::pair<std::string, std::string>, kMaxHeaders> headers_;
};
