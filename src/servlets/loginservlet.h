#pragma once

// "/login": the challenge-response login of the building coordinators.
//
// A request without "username" gets the login page: the template "templates/login.html" under
// the web root with "<!CHALLENGE>" replaced by a fresh challenge (also stored in the session as
// "challenge", replacing the one before, the session made when the request has none),
// "<!MD5SCRIPT>" by the page's MD5 script and "<!MESSAGE>" by nothing. A request with "saltfor"
// gets, as plain text, the salt the page digests that user's password with
// (coordinatorcredentials.h). The posted form carries "username", "password" (the response,
// MD5Hex(challenge + MD5Hex(salt + password)) in lower-case hex) and "challenge". Only the login
// page makes a session.
//
// A challenge is 32 characters from the operating system's random source and serves one login
// attempt: every posted form, right or wrong, takes the session's challenge away. The posted
// challenge and response must equal the expected ones exactly; both are compared in constant
// time. A wrong challenge, an unknown user or a wrong response redirect to "/login" and log
// "Login failed for user <name> from <address>" (the name only). A good login gives the session
// a new id, marks it as holding a login, sets "/Login/isGood" and "/Login/User" and redirects to
// "/Login/nexturl" ("/" when empty or not a path of this server). Neither the password nor the
// response nor the challenge is ever logged.
//
// Guessing is slowed (loginthrottle.h): failed passwords (unknown user or wrong response with
// the right challenge) count for the user and for the client's address. A form posted while
// either must still wait is not weighed: it gets status 429 with "Retry-After" (whole seconds)
// and a fresh login page whose "<!MESSAGE>" says when to try again. The first slowed failure of
// a streak logs the WARNING "Failed logins for user <name> from <address>: further tries are
// slowed".
//
// Threads: the HTTP server thread.

#include <functional>
#include <string>

#include "servlets/loginthrottle.h"
#include "weblib/http.h"

class HttpSession;

class LoginServlet : public HttpServlet {
  public:
    // The program's servlet: the tournament's web root and the coordinators file of the data
    // folder.
    LoginServlet();
    // webRoot gives the current web root (read on every request); credentialsPath is the
    // coordinators file; throttleClock is the guessing throttle's clock (null: the steady
    // clock).
    LoginServlet(std::function<std::string()> webRoot, std::string credentialsPath,
                 LoginThrottle::Clock throttleClock = nullptr);

    void doPost(HttpServletRequest& request, HttpServletResponse& response) override;
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override;

    // 32 characters, each drawn uniformly from the 90-character alphabet (capital letters,
    // digits, 28 punctuation characters that need no quoting inside a script string, small
    // letters). Empty when the random source fails.
    static std::string MakeChallenge();

  private:
    void ServeLoginPage(HttpSession& session, HttpServletResponse& response,
                        const std::string& message = "");

    std::function<std::string()> webRoot_;
    std::string credentialsPath_;
    LoginThrottle throttle_;
};

// The MD5 script that the login page runs (a function md5hex(text) over the text's UTF-8
// bytes, giving lower-case hex).
const std::string& Md5Script();

// A page with the MD5 script and a small form to try it on; the servlet's constructor keeps it
// in gMd5ScriptPage. Nothing sends it.
std::string BuildMd5ScriptPage();
extern std::string gMd5ScriptPage;
