#pragma once

// The job queue's pages at "/Jobs" on the program's own web server: the list of queued jobs,
// one job's form, the update that the form posts, and the queue's counters as plain text
// ("cmd=getstatus") for monitoring.
//
// Anyone may read the pages. A request that changes a job (the posted form) is accepted only
// from this machine (peer 127.0.0.1 or ::1); any other peer gets status 400 and a log line.
//
// Threads: runs on the HTTP server thread; reads and changes jobs only under gJobMutex, and
// the update opens the database while holding it (support/jobhandler.h gives the lock order).

#include <string>

#include "weblib/http.h"

class JobServlet : public HttpServlet {
  public:
    void doPost(HttpServletRequest& request, HttpServletResponse& response) override;
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override;
    virtual void ShowJob(const std::string& key, HttpServletRequest& request,
                         HttpServletResponse& response);
    virtual void UpdateJob(const std::string& key, HttpServletRequest& request,
                           HttpServletResponse& response);
    virtual void ShowStatus(HttpServletRequest& request, HttpServletResponse& response);

  private:
    void ShowList(HttpServletRequest& request, HttpServletResponse& response);
};

// Makes the one JobServlet (it lives until the process ends) and registers it at "/Jobs".
// Passed to StartJobHandler, whose thread calls it first.
void RegisterJobServlet();
