#pragma once

// The server's own status page at "/HttpStatus": the page frame with a 90-second refresh and
// a table of all 256 session entries (user, host, created, last used, and the shortened
// session id as key). User and host names are HTML-escaped. Reading the page changes no
// session. The rows name the logged-in coordinators and where they are: they are shown only
// to a caller on this machine (localpeer.h); anyone else gets the table without rows.
//
// The web server answers the page on its event loop from the copy of the session table that
// the servlet thread leaves after its work (WritePage), so that the page never waits behind
// servlets. doGet and doPost read the table itself and are for the thread that uses it.

#include <vector>

#include "weblib/http.h"

struct SessionSummary;

class HttpStatusServlet : public HttpServlet {
  public:
    void doPost(HttpServletRequest& request, HttpServletResponse& response) override;
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override;

    // Writes the page for the given entries into response. Any thread.
    static void WritePage(const std::vector<SessionSummary>& sessions,
                          HttpServletResponse& response);
};
