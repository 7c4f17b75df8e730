#pragma once

// A page of individual statistics: the template "web/individualstats.html" (relative to the
// working folder) answered unchanged with status 200; an empty page when the template is
// missing (the template loader logs that). The query key "division" is read and not used.
//
// The program registers no instance of it; a caller that wants the page registers one.
// Runs on the HTTP server thread.

#include "weblib/http.h"

class IndividualStatsServlet : public HttpServlet {
  public:
    IndividualStatsServlet();

    void doPost(HttpServletRequest& request, HttpServletResponse& response) override;
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override;
};
