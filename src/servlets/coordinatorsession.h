#pragma once

// The login state of the coordinator pages, kept in the HTTP session: the attribute names, the
// logged-in test, and the page a request gets when no session can be had.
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

// The request's session, made when it has none. When no session slot is free: logs ERROR
// "Unable to get session", writes the "Unable to get session" page to the response and returns
// null.
HttpSession* GetCoordinatorSession(HttpServletRequest& request, HttpServletResponse& response);

// The folder the coordinator pages read their templates from: the tournament's web root, or
// the working folder's "web" before the tournament model exists. Any thread.
std::string CoordinatorWebRoot();

// A live session whose "/Login/isGood" is "true" (any case) and whose "/Login/User" is set.
bool IsCoordinatorLoggedIn(HttpSession* session);
