#include "weblib/httpservletrequest.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "weblib/http.h"
#include "weblib/httpsession.h"
#include "weblib/logger.h"
#include "weblib/logmask.h"
#include "weblib/misc.h"

namespace {

const char kSessionCookieName[] = "marlosessionid";

bool StartsWithNoCase(std::string_view text, size_t pos, std::string_view prefix) {
    if (pos > text.size() || text.size() - pos < prefix.size()) return false;
    return strncasecmp(text.data() + pos, prefix.data(), prefix.size()) == 0;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// One digit of a "%" pair: letters A-F in either case count 10 to 15, any other character
// counts its distance from "0" (so malformed pairs still give some byte).
int HexCount(char c) {
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - '0';
}

// Adds the values of the cookies named name (letters in any case) of one Cookie header value
// to values ("a=1; marlosessionid=...; b=2": cookies separated by ";", blanks around them
// ignored, the value possibly in double quotes), in order.
void AddCookieValues(const std::string& cookies, const std::string& name,
                     std::vector<std::string>* values) {
    size_t start = 0;
    while (start <= cookies.size()) {
        size_t end = cookies.find(';', start);
        if (end == std::string::npos) end = cookies.size();
        std::string cookie = Trim(cookies.substr(start, end - start));
        start = end + 1;
        if (cookie.size() <= name.size() || cookie[name.size()] != '=' ||
            strncasecmp(cookie.c_str(), name.c_str(), name.size()) != 0) {
            continue;
        }
        std::string value = cookie.substr(name.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        values->push_back(value);
    }
}

}  // namespace

size_t FindHttpHeadEnd(std::string_view text) {
    size_t crlf = text.find("\r\n\r\n");
    size_t lf = text.find("\n\n");
    size_t end = crlf == std::string_view::npos ? std::string_view::npos : crlf + 4;
    if (lf != std::string_view::npos && (end == std::string_view::npos || lf + 2 < end)) {
        end = lf + 2;
    }
    return end;
}

std::string LoggableRequestLine(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Masked whole first, so that a cut never leaves the start of a secret showing.
    return CutForLog(MaskSecretsForLog(line), HttpServletRequest::kMaxLoggedRequestLine);
}

HttpServletRequest::HttpServletRequest(const char* data, size_t length,
                                       const std::string& peerAddress)
    : HttpServletRequest(std::string_view(data, data ? strnlen(data, length) : 0), peerAddress) {}

HttpServletRequest::HttpServletRequest(std::string_view text, const std::string& peerAddress)
    : remoteAddr_(peerAddress), remoteHost_(peerAddress) {
    text = text.substr(0, text.find('\0'));
    // The request line says what was asked; the whole input (headers, a form's body) is
    // logged only while debugging, so that a day of room traffic stays within the log.
    if (IsHttpDebug()) {
        LogInfo("Input:\n%s", MaskSecretsForLog(text).c_str());
    } else {
        LogInfo("Http Request: %s %s", remoteAddr_.c_str(), LoggableRequestLine(text).c_str());
    }
    if (StartsWithNoCase(text, 0, "GET ")) {
        method_ = "GET";
        Parse(text.substr(4));
    } else if (StartsWithNoCase(text, 0, "POST ")) {
        method_ = "POST";
        post_ = true;
        Parse(text.substr(5));
    } else {
        LogError("Unsupported Request type\n%s", LoggableRequestLine(text).c_str());
    }
}

// text starts right after the method and its blank. Offsets handed to DecodeParameters stay
// relative to this view, whose end is the end of the request.
void HttpServletRequest::Parse(std::string_view text) {
    const size_t n = text.size();
    size_t pos = 0;
    while (pos < n && text[pos] != ' ' && text[pos] != '?' && !IsLineEnd(text[pos])) ++pos;
    // An over-long path is cut, but all of it is passed over so that the query and the
    // header lines are still found where they are.
    path_ = std::string(text.substr(0, std::min(pos, kMaxPathLength)));

    if (post_) {
        while (pos < n && text[pos] == ' ') ++pos;
        ReadHeaders(text, pos);
        size_t body = FindHttpHeadEnd(text);
        size_t begin = body == std::string_view::npos ? n : body;
        size_t end = begin;
        while (end < n && text[end] != ' ' && !IsLineEnd(text[end])) ++end;
        DecodeParameters(text, begin, end);
        return;
    }
    if (pos < n && text[pos] == '?') {
        size_t begin = pos + 1;
        size_t end = begin;
        while (end < n && text[end] != ' ' && text[end] != '\n') ++end;
        DecodeParameters(text, begin, end);
        pos = end;
    }
    if (pos < n && text[pos] == ' ') ++pos;
    ReadHeaders(text, pos);
}

void HttpServletRequest::ReadHeaders(std::string_view text, size_t pos) {
    const size_t n = text.size();
    size_t dropped = 0;
    size_t firstDropped = 0;
    while (pos < n && !IsLineEnd(text[pos])) {
        size_t lineStart = pos;
        if (StartsWithNoCase(text, pos, "HTTP/")) {
            // the rest of the request line
            while (pos < n && !IsLineEnd(text[pos])) ++pos;
        } else {
            while (pos < n && text[pos] != ':' && !IsLineEnd(text[pos])) ++pos;
            std::string name(text.substr(lineStart, pos - lineStart));
            if (pos < n && text[pos] == ':') ++pos;
            size_t valueStart = pos;
            while (pos < n && !IsLineEnd(text[pos])) ++pos;
            auto free = std::find_if(headers_.begin(), headers_.end(),
                                     [](const auto& pair) { return pair.first.empty(); });
            if (free == headers_.end()) {
                if (dropped++ == 0) firstDropped = lineStart;
            } else {
                free->first = std::move(name);
                free->second = std::string(text.substr(valueStart, pos - valueStart));
            }
        }
        if (pos < n && text[pos] == '\r') ++pos;
        if (pos < n && text[pos] == '\n') ++pos;
    }
    // One line per request, however many lines it floods the server with.
    if (dropped > 0) {
        LogError("Too many http headers: %zu lines dropped, the first:\n%s", dropped,
                 LoggableRequestLine(text.substr(firstDropped)).c_str());
    }
}

// Decodes the form text text[begin, end). A "%" pair may reach past end into the rest of the
// request, never past the request itself: a "%" with fewer than two characters left in the
// request is kept as it is.
void HttpServletRequest::DecodeParameters(std::string_view text, size_t begin, size_t end) {
    std::string collected;
    std::string name;
    auto add = [&collected](char c) {
        if (c != '\0' && collected.size() < kMaxParameterLength) collected += c;
    };
    size_t i = begin;
    while (i < end) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            add(static_cast<char>((HexCount(text[i + 1]) * 16 + HexCount(text[i + 2])) & 0xff));
            i += 3;
            continue;
        }
        if (c == '+') {
            add(' ');
        } else if (c == '=') {
            name = std::move(collected);
            collected.clear();
        } else if (c == '&') {
            parameters_[name] = std::move(collected);
            collected.clear();
        } else {
            add(c);
        }
        ++i;
    }
    parameters_[name] = std::move(collected);
}

std::string HttpServletRequest::getParameter(const std::string& name) const {
    auto found = parameters_.find(name);
    return found == parameters_.end() ? std::string() : found->second;
}

std::vector<std::string> HttpServletRequest::getParameterNames() const {
    std::vector<std::string> names;
    names.reserve(parameters_.size());
    for (const auto& entry : parameters_) names.push_back(entry.first);
    return names;
}

std::string HttpServletRequest::getHeader(const std::string& name, int& index) const {
    if (index < 0 || index > static_cast<int>(kMaxHeaders)) {
        LogError("Invalid header start %d", index);
        return std::string();
    }
    for (int i = index; i < static_cast<int>(kMaxHeaders); ++i) {
        const auto& [headerName, value] = headers_[i];
        if (!headerName.empty() && strcasecmp(headerName.c_str(), name.c_str()) == 0) {
            index = i;
            return value;
        }
    }
    index = -1;
    return std::string();
}

std::vector<std::string> HttpServletRequest::getCookies(const std::string& cookieName) const {
    std::vector<std::string> values;
    for (const auto& [name, value] : headers_) {
        if (name.empty() || strcasecmp(name.c_str(), "Cookie") != 0) continue;
        AddCookieValues(value, cookieName, &values);
    }
    return values;
}

std::vector<std::string> HttpServletRequest::getSessionCookieIds() const {
    return getCookies(kSessionCookieName);
}

HttpSession* HttpServletRequest::getSession(bool create) {
    if (session_ != nullptr) return session_;
    HttpSession* session = nullptr;
    for (const std::string& id : getSessionCookieIds()) {
        session = FindSession(id);
        if (session != nullptr) break;
    }
    if (session == nullptr && create) session = AllocateSession();
    if (session != nullptr) {
        session_ = session;
        session->setHost(remoteAddr_);
    }
    return session;
}
