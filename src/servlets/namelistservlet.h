#pragma once

// "/namelist" on the tournament server: the schedule file the room machines read their team,
// quizzer and schedule rows from when they check in.
//
// The file is "namesched.src" in the data folder, or, when there is none, "namelist.src"
// (both names matched without regard to letter case). The answer is status 200 with every
// line of the file trimmed of white space at both ends, blank lines left out, each ended by
// "\n". Status 400 with an empty body while the network is switched off or when neither file
// can be read.
//
// Runs on the HTTP server thread; reads the file without a lock, so a schedule import that
// replaces the file at the same moment may make one fetch fail or answer the previous file.

#include <string>

#include "weblib/http.h"

class NameListServlet : public HttpServlet {
  public:
    NameListServlet();

    void doPost(HttpServletRequest& request, HttpServletResponse& response) override;
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override;
};

// The path of the file in folder whose name equals name without regard to letter case ("" when
// there is none). folder ends in "/".
std::string FindFileNoCase(const std::string& folder, const std::string& name);
