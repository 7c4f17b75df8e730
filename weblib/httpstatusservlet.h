#pragma once

// The server's own status page at "/HttpStatus": the page frame with a 90-second refresh and
// a table of all 256 session entries (user, host, created, last used, and the shortened
// session id as key). User and host names are HTML-escaped. Reading the page changes no
// session. Runs on the server thread like every servlet.

#include "weblib/http.h"

class HttpStatusServlet : public HttpServlet {
  public:
    void doPost(HttpServletRequest& request, HttpServletResponse& response) override;
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override;
};
