/*
 * Ties the coordinator pages to the HTTP session: it finds or makes the session, tests its login
 * attributes and keeps the chat token and the return address there. Pages that only need to know
 * who is asking use the lookup that makes no session, while the way to the login page makes one.
 */
#include "servlets/coordinatorsession.h"

#include "model/tournamentmodel.h"
#include "platform/osrandom.h"
#include "support/textcompare.h"
#include "weblib/http.h"
#include "weblib/httpservletrequest.h"
#include "weblib/httpsession.h"
#include "weblib/logger.h"
#include "weblib/misc.h"
#include "weblib/pageframe.h"

HttpSession* GetCoordinatorSession(HttpServletRequest& request, HttpServletResponse& response) {
    HttpSession* session = request.getSession(true);
    // Past this point the error page has been written, so a caller that gets null must not answer
    // again.
    if (session != nullptr) return session;
    LogError("Unable to get session");
    ResponseWriter out = response.getWriter();
    out.println(PlainPageHeader());
    out.println("<CENTER><H3>Login Manager</H3></CENTER>\n");
    out.println("<HR><CENTER>");
    out.println("<H4>Unable to get session</H4></CENTER>");
    out.println(PageFooter());
    return nullptr;
}

std::string CoordinatorWebRoot() {
    if (gTournamentModel != nullptr) return gTournamentModel->GetWebRoot();
    return DefaultWebRoot();
}

bool IsCoordinatorLoggedIn(HttpSession* session) {
    return session != nullptr && !session->isExpired() &&
           EqualsNoCase(session->getAttribute(kSessionLoginIsGood), "true") &&
           !session->getAttribute(kSessionLoginUser).empty();
}

HttpSession* LoggedInCoordinatorSession(HttpServletRequest& request) {
    HttpSession* session = request.getSession(false);
    return IsCoordinatorLoggedIn(session) ? session : nullptr;
}

std::string CoordinatorChatToken(HttpSession& session) {
    std::string token = session.getAttribute(kSessionChatToken);
    // Reusing the token keeps every page already open in this session valid; a new one per page
    // would invalidate the earlier pages' messages.
    if (!token.empty()) return token;
    unsigned char random[16];
    if (!OsRandomBytes(random, sizeof random)) {
        LogError("Unable to read random bytes for a chat token");
        return "";
    }
    token = DigestHex(random);
    session.setAttribute(kSessionChatToken, token);
    return token;
}

void SendCoordinatorToLogin(HttpServletRequest& request, HttpServletResponse& response,
                            const std::string& nextUrl) {
    HttpSession* session = GetCoordinatorSession(request, response);
    // The response already holds the error page, so no redirect may follow.
    if (session == nullptr) return;
    session->setAttribute(kSessionLoginNextUrl, nextUrl);
    response.sendRedirect("/login");
}
