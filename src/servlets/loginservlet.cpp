/*
 * Serves the login form and weighs what it posts back. doPost handles every request, splitting it
 * into a salt query, a plain page request or a login attempt. An attempt passes the throttle
 * first, then has its challenge used up, then its response compared, and only then touches the
 * session. The order matters: a form held by the throttle costs no challenge and no digest, and
 * the session gets a new id before it is marked as logged in. Failures are reported back to the
 * throttle, successes also to the challenge store and the browser list.
 */
#include "servlets/loginservlet.h"

#include <cstring>
#include <optional>
#include <utility>

#include "servlets/coordinatorcredentials.h"
#include "servlets/coordinatorsession.h"
#include "weblib/httpservletrequest.h"
#include "weblib/httpsession.h"
#include "weblib/logger.h"
#include "weblib/mltemplate.h"
#include "weblib/pageframe.h"

std::string gMd5ScriptPage;

namespace {

constexpr char kTemplate[] = "/templates/login.html";
constexpr int kTooManyRequests = 429;
constexpr char kLoginPath[] = "/login";

// The MD5 of RFC 1321 over the UTF-8 bytes of a text, for the login page.
constexpr char kMd5Script[] = R"JS(function md5hex(text) {
  var bytes = new TextEncoder().encode(text);
  var n = bytes.length;
  var words = new Array((((n + 8) >> 6) + 1) * 16).fill(0);
  for (var i = 0; i < n; i++) words[i >> 2] |= bytes[i] << ((i % 4) * 8);
  words[n >> 2] |= 0x80 << ((n % 4) * 8);
  words[words.length - 2] = (n * 8) >>> 0;
  words[words.length - 1] = Math.floor(n / 536870912);
  var shifts = [7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21];
  var k = [];
  for (var i = 0; i < 64; i++) k[i] = Math.floor(Math.abs(Math.sin(i + 1)) * 4294967296) | 0;
  var h = [0x67452301, 0xefcdab89 | 0, 0x98badcfe | 0, 0x10325476];
  for (var block = 0; block < words.length; block += 16) {
    var a = h[0], b = h[1], c = h[2], d = h[3];
    for (var i = 0; i < 64; i++) {
      var f, g, round = i >> 4;
      if (round === 0) { f = (b & c) | (~b & d); g = i; }
      else if (round === 1) { f = (d & b) | (~d & c); g = (5 * i + 1) % 16; }
      else if (round === 2) { f = b ^ c ^ d; g = (3 * i + 5) % 16; }
      else { f = c ^ (b | ~d); g = (7 * i) % 16; }
      f = (f + a + k[i] + words[block + g]) | 0;
      var s = shifts[round * 4 + (i % 4)];
      a = d; d = c; c = b;
      b = (b + ((f << s) | (f >>> (32 - s)))) | 0;
    }
    h[0] = (h[0] + a) | 0; h[1] = (h[1] + b) | 0; h[2] = (h[2] + c) | 0; h[3] = (h[3] + d) | 0;
  }
  var hex = "";
  for (var w = 0; w < 4; w++) {
    for (var j = 0; j < 4; j++) hex += ((h[w] >>> (j * 8)) & 255).toString(16).padStart(2, "0");
  }
  return hex;
}
)JS";

// Outside text in a log line: printable ASCII only, at most 64 characters.
std::string LoggableName(const std::string& name) {
    std::string shown;
    for (char c : name.substr(0, 64)) shown += (c >= 0x20 && c < 0x7f) ? c : '?';
    return shown;
}

// Only a path of this server is a place to go after the login.
bool IsLocalPath(const std::string& url) {
    // "/rooms?x=1" passes. "//host" and "/\host" do not, since browsers read both as another
    // server's address, and a CR or LF could end the Location header early and add further ones.
    return url.size() >= 1 && url[0] == '/' &&
           (url.size() == 1 || (url[1] != '/' && url[1] != '\\')) &&
           url.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

const std::string& Md5Script() {
    // Built once at the first call and kept until the process ends, so the returned reference
    // stays valid.
    static const std::string script = kMd5Script;
    return script;
}

std::string BuildMd5ScriptPage() {
    return "<html><head><title>MD5</title><script>\n" + Md5Script() +
           "</script></head><body>\n"
           "<form onsubmit=\"this.digest.value = md5hex(this.text.value); return false;\">\n"
           "<input type=\"text\" name=\"text\" size=40>\n"
           "<input type=\"submit\" value=\"Digest\">\n"
           "<input type=\"text\" name=\"digest\" size=40 readonly>\n"
           "</form></body></html>\n";
}

// CoordinatorWebRoot is handed over as a function, not called here, so a web root that changes
// later is picked up by the next page.
LoginServlet::LoginServlet()
    : LoginServlet(CoordinatorWebRoot, CoordinatorCredentialsPath(), nullptr,
                   KnownDevices::DefaultPath()) {}

// The throttle and the challenges get copies of the same clock and so agree on the time. The
// browser list is given none and counts in system seconds, because its times must still mean
// something after a restart.
LoginServlet::LoginServlet(std::function<std::string()> webRoot, std::string credentialsPath,
                           LoginThrottle::Clock clock, std::string devicesPath)
    : webRoot_(std::move(webRoot)),
      credentialsPath_(std::move(credentialsPath)),
      throttle_(clock),
      challenges_(clock),
      devices_(std::move(devicesPath)) {
    gMd5ScriptPage = BuildMd5ScriptPage();
}

std::string LoginServlet::MakeChallenge() { return challenges_.Issue(); }

// GET and POST are treated alike; the parameters alone decide what happens.
void LoginServlet::doGet(HttpServletRequest& request, HttpServletResponse& response) {
    doPost(request, response);
}

void LoginServlet::ServeLoginPage(HttpServletRequest& request, HttpServletResponse& response,
                                  const std::string& message) {
    // A fresh challenge for every page, including the one sent with status 429, so the user can
    // post again from that page once the wait is over.
    std::string challenge = MakeChallenge();
    // A browser that has a session keeps its latest page's challenge there, so that an older
    // page of the same browser no longer counts.
    if (HttpSession* session = request.getSession(false)) {
        // Stored before the check for failure, so when no challenge could be made the session's
        // previous one is cleared as well.
        session->setAttribute(kSessionChallenge, challenge);
    }
    if (challenge.empty()) {
        LogError("Unable to read random bytes for a login challenge");
        // Replaces a 429 that doPost may have set before calling.
        response.setStatus(500);
        response.getWriter().println("<center>Login is not available.</center>");
        return;
    }
    MLTemplate page(webRoot_() + kTemplate);
    page.Replace("<!MD5SCRIPT>", Md5Script());
    page.Replace("<!CHALLENGE>", challenge);
    page.Replace("<!MESSAGE>", EscapeHtml(message));
    response.getWriter().print(page.GetText());
}

void LoginServlet::doPost(HttpServletRequest& request, HttpServletResponse& response) {
    const std::string saltFor = request.getParameter("saltfor");
    const std::string user = request.getParameter("username");
    // "saltfor" counts only without a user name; when both are sent, the request is a login
    // attempt.
    if (user.empty() && !saltFor.empty()) {
        response.setHeader("Content-Type", "text/plain");
        response.getWriter().print(LoginSaltFor(saltFor, credentialsPath_));
        return;
    }
    if (user.empty()) {
        ServeLoginPage(request, response);
        return;
    }

    const std::string address = request.getRemoteAddr();
    // The browser's mark for this user, when it has one (the first that is this user's).
    std::string mark;
    // A browser may send several cookies of this name. The match found here serves twice: it
    // softens the throttle below and is renewed by Remember after a good login.
    for (const std::string& presented : request.getCookies(KnownDevices::kDeviceCookie)) {
        if (devices_.IsKnown(user, presented)) {
            mark = presented;
            break;
        }
    }
    if (int64_t waitMs = throttle_.WaitBeforeTry(user, address, !mark.empty()); waitMs > 0) {
        // Not weighed at all: the guesser learns nothing until the wait is over, and the
        // server's thread goes on serving the rooms.
        const int64_t seconds = (waitMs + 999) / 1000;
        // Rounded up, so that a client that obeys Retry-After does not come back too early: 1 ms
        // gives 1 second, 1000 ms gives 1, 1001 ms gives 2. The status is set first because
        // ServeLoginPage leaves it alone unless it fails.
        response.setStatus(kTooManyRequests);
        response.setHeader("Retry-After", std::to_string(seconds));
        ServeLoginPage(request, response,
                       "Too many failed logins. Try again in " + std::to_string(seconds) +
                           (seconds == 1 ? " second." : " seconds."));
        return;
    }

    const std::string posted = request.getParameter("challenge");
    const std::string answer = request.getParameter("password");
    // One attempt per challenge, whatever its outcome; and in a browser with a session, only
    // its latest page counts.
    HttpSession* session = request.getSession(false);
    std::string latestPage;
    if (session != nullptr) {
        latestPage = session->getAttribute(kSessionChallenge);
        // Emptied before the outcome is known, so right and wrong answers alike use up the
        // session's page.
        session->setAttribute(kSessionChallenge, "");
    }
    // Take stands first so that it runs in every case: a good challenge from an older page is used
    // up even though the comparison after it then refuses it. An empty latestPage, as in a browser
    // without a session, leaves the decision to Take alone.
    const bool challengeGood = challenges_.Take(posted) == LoginChallenges::Outcome::kGood &&
                               (latestPage.empty() || ConstantTimeEquals(posted, latestPage));
    bool good = challengeGood;
    std::optional<CoordinatorCredential> credential;
    if (challengeGood) {
        // Looked up at each attempt and only after a good challenge, so a forged or replayed form
        // does not reach the coordinators file.
        credential = FindCoordinator(user, credentialsPath_);
        // An unknown user costs the same digest as a known one.
        std::string digest = credential ? credential->digest : std::string(32, '0');
        // The comparison comes before has_value(), so the response is computed for an unknown user
        // too; has_value() then refuses the login even if someone answers for the digest of zeros.
        good = ConstantTimeEquals(answer, LoginResponse(posted, digest)) && credential.has_value();
    }
    if (!good) {
        const std::string shownUser = LoggableName(user);
        LogWarning("Login failed for user %s from %s", shownUser.c_str(), address.c_str());
        // Only a weighed password counts as a guess; a stale page does not.
        const int slowed = challengeGood ? throttle_.RecordFailure(user, address) : 0;
        // The result is a set of bits, and one failure may start several slowdowns at once, hence
        // separate tests instead of an else chain. After a bad challenge it is 0 and none of them
        // logs.
        if (slowed & LoginThrottle::kUserAtAddress) {
            LogWarning("Failed logins for user %s from %s: further tries are slowed",
                       shownUser.c_str(), address.c_str());
        }
        if (slowed & LoginThrottle::kAddress) {
            LogWarning("Failed logins from %s: further tries from there are slowed",
                       address.c_str());
        }
        if (slowed & LoginThrottle::kUser) {
            LogWarning(
                "Failed logins for user %s from several addresses: further tries from "
                "addresses with failures are slowed",
                shownUser.c_str());
        }
        if (slowed & LoginThrottle::kUserEverywhere) {
            LogWarning(
                "Failed logins for user %s from many addresses: further tries from every address "
                "are slowed",
                shownUser.c_str());
        }
        // The reply is the same for an unknown user, a wrong password and a stale page; only the
        // log tells that a login failed.
        response.sendRedirect(kLoginPath);
        return;
    }
    // From here the challenge is among the last to be pushed out of the store, so the form that
    // just succeeded cannot be posted again while it lives.
    challenges_.MarkLoggedIn(posted);
    throttle_.RecordSuccess(user, address);

    // The browser's own session when it still has one (it may know where to go next), else a
    // new one.
    if (session == nullptr) session = GetCoordinatorSession(request, response);
    if (session == nullptr) return;
    std::string next = session->getAttribute(kSessionLoginNextUrl);
    // Checked at the point of use, so whatever put the address into the session, the redirect
    // stays on this server.
    if (!IsLocalPath(next)) next = "/";
    // Must come before the login attributes are set: an id that someone else knew or planted
    // before the login then never belongs to a logged-in session. If no new id can be had, the
    // session stays without a login and the user starts over with a new page.
    if (!session->RenewId()) {
        response.sendRedirect(kLoginPath);
        return;
    }
    session->setAttribute(kSessionLoginIsGood, "true");
    session->setAttribute(kSessionLoginUser, user);
    HoldLogin(*session, user);
    // mark is empty for a new browser, which then gets a new mark; a known one gets its own back
    // and its 180 days start again. An empty result only means that no cookie is sent; the login
    // itself stands.
    const std::string kept = devices_.Remember(user, mark);
    if (!kept.empty()) response.addCookie(KnownDevices::CookieText(kept));
    LogInfo("Coordinator %s logged in", user.c_str());
    response.sendRedirect(next);
}
