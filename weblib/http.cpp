/*
 * Collects one reply in memory and keeps the process-wide table from path to servlet. Text printed
 * through a writer goes into a string the caller owns, while status, headers and cookies gather in
 * the response; getHeaderText turns these into the header block, so it has to run after the last
 * change, a commit action's included. The servlet map has a lock and the debug flag is atomic,
 * since several threads share them; a response has neither.
 */
#include "weblib/http.h"

#include <strings.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "weblib/logger.h"
#include "weblib/misc.h"
#include "weblib/programglobals.h"

namespace {

// Each CR or LF is dropped by itself, so "a\r\nb: c" becomes "ab: c" and stays one header line.
std::string WithoutLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') out += c;
    }
    return out;
}

// The servlet map, ordered by path in byte order. It does not own the servlets. Built on
// first use so that servlets may register from static initialisation as well.
struct ServletMap {
    std::mutex lock;
    std::map<std::string, HttpServlet*> servlets;
};

ServletMap& gServletMap() {
    // The language runs this initialiser once even when several threads arrive together, so
    // reaching the map needs no lock.
    static ServletMap* map = new ServletMap;  // never freed: servlets outlive main
    return *map;
}

std::atomic<bool> gHttpDebug{false};

}  // namespace

ResponseWriter::ResponseWriter(std::string* body) : body_(body) {}

void ResponseWriter::print(const std::string& text) { body_->append(text); }

void ResponseWriter::print(const char* text) {
    if (text != nullptr) body_->append(text);
}

void ResponseWriter::print(int32_t value) { body_->append(IntToString(value)); }

void ResponseWriter::println(const std::string& text) {
    print(text);
    body_->push_back('\n');
}

void ResponseWriter::println(const char* text) {
    print(text);
    body_->push_back('\n');
}

void ResponseWriter::println(int32_t value) {
    print(value);
    body_->push_back('\n');
}

// Must agree with the text the server sends, which stops at the first NUL: for "ab\0cd" this gives
// 2, not 5. The size bounds the search.
size_t ResponseWriter::length() const { return strnlen(body_->data(), body_->size()); }

HttpServletResponse::HttpServletResponse(std::string* body) : writer_(body) {}

ResponseWriter HttpServletResponse::getWriter() const { return writer_; }

void HttpServletResponse::setHeader(const std::string& name, const std::string& value) {
    headers_[WithoutLineBreaks(name)] = WithoutLineBreaks(value);
}

void HttpServletResponse::addCookie(const std::string& cookie) {
    // Kept apart from headers_, which holds one value per name: a second cookie there would
    // replace the first.
    cookies_.push_back(WithoutLineBreaks(cookie));
}

void HttpServletResponse::sendRedirect(const std::string& url) {
    setHeader("Location", url);
    status_ = 302;
}

void HttpServletResponse::setStatus(int32_t code) { status_ = code; }

std::string HttpServletResponse::getHeader(const std::string& name) const {
    auto found = headers_.find(name);
    return found == headers_.end() ? std::string() : found->second;
}

const char* HttpReasonPhrase(int32_t status) {
    static const struct {
        int32_t status;
        const char* reason;
    } kReasons[] = {
        {200, "OK"},
        {204, "No Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {413, "Content Too Large"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {503, "Service Unavailable"},
    };
    for (const auto& entry : kReasons) {
        if (entry.status == status) return entry.reason;
    }
    return "Unknown";
}

std::string HttpServletResponse::getHeaderText() const {
    char line[160];
    snprintf(line, sizeof line, "HTTP/1.1 %d %s\r\nServer: Brisane %s\r\n", status_,
             HttpReasonPhrase(status_), gVersionString);
    std::string text = line;
    bool hasType = false;
    bool hasLength = false;
    for (const auto& [name, value] : headers_) {
        text += name;
        text += ": ";
        text += value;
        text += "\r\n";
        // headers_ keeps names as they were spelled, so a "content-type" set by a servlet must
        // also suppress the default line below.
        if (strcasecmp(name.c_str(), "Content-Type") == 0) hasType = true;
        if (strcasecmp(name.c_str(), "Content-Length") == 0) hasLength = true;
    }
    for (const std::string& cookie : cookies_) text += "Set-Cookie: " + cookie + "\r\n";
    text += keepAlive_
                ? "Cache-Control: no-cache\r\nCache-Control: no-store\r\n"
                  "Connection: keep-alive\r\n"
                : "Cache-Control: no-cache\r\nCache-Control: no-store\r\nConnection: close\r\n";
    if (!hasLength) {
        // A shared body goes out whole, NULs included, so its full size counts; the writer's text
        // counts only up to its first NUL.
        const size_t length = sharedBody_ ? sharedBody_->size() : writer_.length();
        snprintf(line, sizeof line, "Content-Length: %zu\r\n", length);
        text += line;
    }
    if (!hasType) text += "Content-Type: text/html\r\n";
    text += "\r\n";
    return text;
}

void HttpServletResponse::setSharedBody(std::shared_ptr<const std::string> body) {
    sharedBody_ = std::move(body);
}

void HttpServletResponse::setCommitAction(CommitAction action) {
    commitAction_ = std::move(action);
}

void HttpServletResponse::runCommitAction(bool stored) {
    // Taken out before the call, so a second run does nothing and the action may set another one
    // without destroying itself while it runs. A moved-from std::function has no specified
    // content, hence the explicit null.
    CommitAction action = std::move(commitAction_);
    commitAction_ = nullptr;
    if (action) action(stored, *this);
}

HttpServlet::HttpServlet() = default;
HttpServlet::~HttpServlet() = default;

bool HttpServlet::joinsCommitGroup() const { return false; }

bool HttpServlet::servesRooms() const { return false; }

// A servlet that overrides only one of the two answers the other method with status 200 and an
// empty body.
void HttpServlet::doPost(HttpServletRequest&, HttpServletResponse&) {}
void HttpServlet::doGet(HttpServletRequest&, HttpServletResponse&) {}

void RegisterServlet(const std::string& path, HttpServlet* servlet) {
    ServletMap& map = gServletMap();
    std::lock_guard<std::mutex> hold(map.lock);
    // The map orders by bytes, so a lookup of "/httpstatus" would miss "/HttpStatus"; only a scan
    // finds such a match. The lock covers scan and insertion together, or two threads could both
    // find the path free.
    for (const auto& entry : map.servlets) {
        if (strcasecmp(entry.first.c_str(), path.c_str()) == 0) {
            LogInfo("Url %s already registered", path.c_str());
            return;
        }
    }
    map.servlets.emplace(path, servlet);
}

HttpServlet* FindServlet(const std::string& path) {
    ServletMap& map = gServletMap();
    std::lock_guard<std::mutex> hold(map.lock);
    // Letter case counts here, unlike at registration: with "/HttpStatus" registered,
    // "/httpstatus" yields null.
    auto found = map.servlets.find(path);
    return found == map.servlets.end() ? nullptr : found->second;
}

void SetHttpDebug(bool on) { gHttpDebug.store(on); }

bool IsHttpDebug() { return gHttpDebug.load(); }
