#pragma once

// The login state of the coordinator pages, kept in the HTTP session: the attribute names, the
// logged-in test, and the page a request gets when no session can be had.
//
// A session is made only where something must be remembered for the browser (the page to
// return to after the login, a good login); every other anonymous request, the login page
// included, is answered without one, so that such traffic does not fill the session table. A
// session that logs in is marked as holding its user's login (weblib/httpsession.h), which keeps
// it from being given up to a newcomer while it lives; one user's logins hold a small share of
// the table at most.
//
// Threads: the HTTP server thread (sessions belong to it).

#include <string>

class HttpServletRequest;
class HttpServletResponse;
class HttpSession;

// Session attributes.
inline constexpr char kSessionChallenge[] = "challenge";
inline constexpr char kSessionLoginIsGood[] = "/Login/isGood";
inline constexpr char kSessionLoginUser[] = "/Login/User";
inline constexpr char kSessionLoginNextUrl[] = "/Login/nexturl";
inline constexpr char kSessionChatToken[] = "/Chat/token";

// The request's session, made when it has none. When no session slot is free: logs ERROR
// "Unable to get session", writes the "Unable to get session" page to the response and returns
// null.
HttpSession* GetCoordinatorSession(HttpServletRequest& request, HttpServletResponse& response);

// The folder the coordinator pages read their templates from: the tournament's web root, or
// the data folder's "web" (DefaultWebRoot) before the tournament model exists. Any thread.
std::string CoordinatorWebRoot();

// A live session whose "/Login/isGood" is "true" (any case) and whose "/Login/User" is set.
bool IsCoordinatorLoggedIn(HttpSession* session);

// The request's session when it is logged in (IsCoordinatorLoggedIn); null otherwise. Makes no
// session.
HttpSession* LoggedInCoordinatorSession(HttpServletRequest& request);

// The token that the session's coordinator page sends its chat messages with (32 hex digits
// from the operating system's random source), made when the session has none; "" when no
// random bytes could be had.
std::string CoordinatorChatToken(HttpSession& session);

// Sends the browser to "/login", remembering nextUrl in its session (made when it has none) as
// "/Login/nexturl". When no session can be had, answers as GetCoordinatorSession does.
void SendCoordinatorToLogin(HttpServletRequest& request, HttpServletResponse& response,
                            const std::string& nextUrl);
