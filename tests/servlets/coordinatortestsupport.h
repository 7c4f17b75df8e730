#pragma once

// Calling the coordinator pages' servlets directly, as the web server would, with the
// browser's session cookie.

#include <filesystem>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include "servlets/coordinatorcredentials.h"
#include "support/jobtestsupport.h"
#include "support/urlencode.h"
#include "weblib/http.h"
#include "weblib/httpserver.h"
#include "weblib/httpservletrequest.h"
#include "weblib/httpsession.h"
#include "weblib/misc.h"

namespace coordtest {

// The repository's default web site, whose templates the pages use.
inline std::string WebRoot() { return std::string(RH_SOURCE_DIR) + "/web"; }

struct Reply {
    int status = 0;
    std::string location;
    std::string retryAfter;
    std::string body;
    std::string sessionId;  // the cookie the server would set ("" without a session)
    // What the servlet's reply head sets with "Set-Cookie", one text a cookie.
    std::vector<std::string> cookies;
};

// One GET (body empty) or POST (form body) of target ("/path?query") with the session cookie
// and further header lines ("Origin: http://t"; the request's "Host" is "t").
inline Reply Call(HttpServlet& servlet, const std::string& target, const std::string& sessionId,
                  const std::string& form = "", const std::string& peer = "127.0.0.1",
                  const std::vector<std::string>& headers = {}) {
    std::string text = (form.empty() ? "GET " : "POST ") + target + " HTTP/1.1\r\nHost: t\r\n";
    if (!sessionId.empty()) text += "Cookie: marlosessionid=" + sessionId + "\r\n";
    for (const std::string& header : headers) text += header + "\r\n";
    if (!form.empty()) {
        text += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                std::to_string(form.size()) + "\r\n";
    }
    text += "\r\n" + form;
    HttpServletRequest request(text, peer);
    std::string body;
    HttpServletResponse response(&body);
    if (form.empty()) {
        servlet.doGet(request, response);
    } else {
        servlet.doPost(request, response);
    }
    Reply reply;
    reply.status = response.getStatus();
    reply.location = response.getHeader("Location");
    reply.retryAfter = response.getHeader("Retry-After");
    reply.body = body;
    const std::string head = response.getHeaderText();
    const std::string setCookie = "\r\nSet-Cookie: ";
    for (size_t at = head.find(setCookie); at != std::string::npos;
         at = head.find(setCookie, at + 1)) {
        const size_t start = at + setCookie.size();
        reply.cookies.push_back(head.substr(start, head.find("\r\n", start) - start));
    }
    if (HttpSession* session = request.getSession(false)) reply.sessionId = session->getId();
    return reply;
}

// Starts the program's web server at once on a free port of 127.0.0.1, with the servlets
// registered so far; false when it is not listening within seconds.
inline bool StartLoopbackServer() {
    HttpServerTestSettings settings;
    settings.startDelayMs = 0;
    settings.listenAddress = "127.0.0.1";
    SetHttpServerTestSettings(settings);
    StartHttpServer(0);
    return jobtest::WaitUntil([] { return GetHttpServerPort() > 0; });
}

// A new session already logged in as user.
inline std::string LoggedInSession(const std::string& user) {
    HttpSession* session = AllocateSession();
    if (session == nullptr) return "";
    session->setAttribute("/Login/isGood", "true");
    session->setAttribute("/Login/User", user);
    HoldLogin(*session, user);
    return session->getId();
}

// The challenge a login page carries, read from its script line ("" when none).
inline std::string PageChallenge(const std::string& page) {
    std::smatch found;
    if (!std::regex_search(page, found, std::regex("var challenge=\"([^\"]*)\";"))) return "";
    return found[1];
}

// The form the login page's script posts for user and password against challenge, with the
// salt of the coordinators file at credentialsPath.
inline std::string LoginForm(const std::string& user, const std::string& password,
                             const std::string& challenge, const std::string& credentialsPath) {
    const std::string digest = MD5Hex(LoginSaltFor(user, credentialsPath) + password);
    return "username=" + UrlEncode(user) + "&password=" + LoginResponse(challenge, digest) +
           "&challenge=" + UrlEncode(challenge);
}

// The files in a mail folder ("<maildir>/new"), none when it does not exist.
inline std::vector<std::string> MailFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        files.push_back(entry.path().string());
    }
    return files;
}

}  // namespace coordtest
