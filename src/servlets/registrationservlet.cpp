/*
 * Shows a fixed heading to a request with a coordinator's session; for others doPost passes the
 * request's own path to SendCoordinatorToLogin and returns without writing the heading.
 */
#include "servlets/registrationservlet.h"

#include "servlets/coordinatorsession.h"
#include "weblib/httpservletrequest.h"

void RegistrationServlet::doGet(HttpServletRequest& request, HttpServletResponse& response) {
    doPost(request, response);
}

void RegistrationServlet::doPost(HttpServletRequest& request, HttpServletResponse& response) {
    request.getParameter("bldgroom");
    if (LoggedInCoordinatorSession(request) == nullptr) {
        SendCoordinatorToLogin(request, response, request.getPath());
        return;
    }
    response.getWriter().println("<center><h1>Registration</h1></center>");
}
