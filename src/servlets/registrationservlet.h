#pragma once

// "/registration": a placeholder page for logged-in coordinators; others are sent to "/login"
// and back here afterwards. The parameter "bldgroom" is read and not used.
//
// Threads: the HTTP server thread.

#include "weblib/http.h"

class RegistrationServlet : public HttpServlet {
  public:
    void doPost(HttpServletRequest& request, HttpServletResponse& response) override;
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override;
};
