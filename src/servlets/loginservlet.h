#pragma once

// "/login": the challenge-response login of the building coordinators.
//
// A request without "username" gets the login page: the template "templates/login.html" under
// the web root with "<!CHALLENGE>" replaced by a fresh challenge (loginchallenges.h),
// "<!MD5SCRIPT>" by the page's MD5 script and "<!MESSAGE>" by nothing. The page makes no
// session: the server checks the challenge it comes back with by its signature. A browser that
// already has a session keeps its latest page's challenge there as "challenge". A request with
// "saltfor" gets, as plain text, the salt the page digests that user's password with
// (coordinatorcredentials.h). The posted form carries "username", "password" (the response,
// MD5Hex(challenge + MD5Hex(salt + password)) in lower-case hex) and "challenge".
//
// A challenge serves one login attempt within its life: every posted form, right or wrong,
// uses it up, and in a browser with a session only its latest page's challenge counts. The
// posted challenge and response must equal the expected ones exactly; both are compared in
// constant time. A forged, expired, used or older page's challenge, an unknown user or a wrong
// response redirect to "/login" and log "Login failed for user <name> from <address>" (the
// name only). A good login takes the browser's session (a new one when it has none or it was
// given up meanwhile), gives it a new id, marks it as holding the user's login (HoldLogin: the
// user's least recently used login goes when the user would hold more than
// kLoginSessionsPerUser), sets "/Login/isGood" and "/Login/User" and redirects to
// "/Login/nexturl" ("/" when empty or not a path of this server). Neither the password nor the
// response nor the challenge is ever logged.
//
// A good login also marks the browser as one where the user has logged in (knowndevices.h):
// the reply sets the cookie "rhdevice" (HttpOnly, SameSite=Lax, sent back to "/login" only), a
// browser's own mark again when it had one. The mark is never logged.
//
// Guessing is slowed (loginthrottle.h): failed passwords (unknown user or wrong response with
// a good challenge) count for the user, for the client's address and for both together. A
// browser that presents its mark for the user it was given to is not held by the user's own
// streak, which guessers elsewhere feed; its address's streaks still hold it. A form
// posted while it must still wait is not weighed: it gets status 429 with "Retry-After" (whole
// seconds) and a fresh login page whose "<!MESSAGE>" says when to try again. The first slowed
// failure of a streak logs a WARNING: "Failed logins for user <name> from <address>: further
// tries are slowed", "Failed logins from <address>: further tries from there are slowed",
// "Failed logins for user <name> from several addresses: further tries from addresses with
// failures are slowed" or "Failed logins for user <name> from many addresses: further tries
// from every address are slowed".
//
// Threads: the HTTP server thread.

#include <functional>
#include <string>

#include "servlets/knowndevices.h"
#include "servlets/loginchallenges.h"
#include "servlets/loginthrottle.h"
#include "weblib/http.h"

class LoginServlet : public HttpServlet {
  public:
    // The program's servlet: the tournament's web root, and the coordinators file and the file
    // of their browsers (KnownDevices::DefaultPath) in the data folder.
    LoginServlet();
    // webRoot gives the current web root (read on every request); credentialsPath is the
    // coordinators file; clock is the clock of the guessing throttle and of the challenges'
    // life (milliseconds; null: the steady clock); devicesPath keeps the coordinators'
    // browsers ("": in memory only).
    LoginServlet(std::function<std::string()> webRoot, std::string credentialsPath,
                 LoginThrottle::Clock clock = nullptr, std::string devicesPath = "");

    void doPost(HttpServletRequest& request, HttpServletResponse& response) override;
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override;

    // A new signed challenge (LoginChallenges::Issue: 32 base64 characters). Empty when the
    // random source fails.
    std::string MakeChallenge();

  private:
    void ServeLoginPage(HttpServletRequest& request, HttpServletResponse& response,
                        const std::string& message = "");

    std::function<std::string()> webRoot_;
    std::string credentialsPath_;
    LoginThrottle throttle_;
    LoginChallenges challenges_;
    KnownDevices devices_;
};

// The MD5 script that the login page runs (a function md5hex(text) over the text's UTF-8
// bytes, giving lower-case hex).
const std::string& Md5Script();

// A page with the MD5 script and a small form to try it on; the servlet's constructor keeps it
// in gMd5ScriptPage. Nothing sends it.
std::string BuildMd5ScriptPage();
extern std::string gMd5ScriptPage;
