#include "servlets/registrationservlet.h"

#include "servlets/coordinatorsession.h"
#include "weblib/httpservletrequest.h"
#include "weblib/httpsession.h"

void RegistrationServlet::doGet(HttpServletRequest& request, HttpServletResponse& response) {
    doPost(request, response);
}

void RegistrationServlet::doPost(HttpServletRequest& request, HttpServletResponse& response) {
    HttpSession* session = GetCoordinatorSession(request, response);
    if (session == nullptr) return;
    request.getParameter("bldgroom");
    if (!IsCoordinatorLoggedIn(session)) {
        session->setAttribute(kSessionLoginNextUrl, request.getPath());
        response.sendRedirect("/login");
        return;
    }
    response.getWriter().println("<center><h1>Registration</h1></center>");
}
