#pragma once

// The job queue's pages at "/Jobs" on the program's own web server: the list of queued jobs,
// one job's form, the update that the form posts, and the queue's counters as plain text
// ("cmd=getstatus") for monitoring.
//
// Anyone may read the pages. A change goes only through the job form: a POST carrying "SUBMIT"
// and the random token that the form page was served with. Each page's token is good for one
// change of its own job within an hour; the servlet keeps the latest kKeptTokens of them. A GET
// never changes anything: with "SUBMIT" it shows the job like a GET without it. A change is
// refused (status 400, or 403, with a WARNING naming the job and the peer, the job left as it
// was) when the peer is not this machine (127.0.0.1 or ::1), when the request carries an
// "Origin" other than the page's own ("http://" + its "Host"), or when its token is missing,
// used, too old or another page's: so a page from elsewhere, open in a browser on this machine,
// can neither change a job by a link nor by a form of its own.
//
// Threads: runs on the HTTP server thread; reads and changes jobs only under gJobMutex, and
// the update opens the database while holding it (support/jobhandler.h gives the lock order).

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "weblib/http.h"

class JobServlet : public HttpServlet {
  public:
    static constexpr size_t kKeptTokens = 64;
    static constexpr int64_t kTokenLifeSeconds = 3600;

    void doPost(HttpServletRequest& request, HttpServletResponse& response) override;
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override;
    virtual void ShowJob(const std::string& key, HttpServletRequest& request,
                         HttpServletResponse& response);
    virtual void UpdateJob(const std::string& key, HttpServletRequest& request,
                           HttpServletResponse& response);
    virtual void ShowStatus(HttpServletRequest& request, HttpServletResponse& response);

  private:
    struct PageToken {
        std::string token;
        int key = 0;
        int64_t issuedAt = 0;
    };

    void ShowList(HttpServletRequest& request, HttpServletResponse& response);
    // A fresh token for a form of the job key; "" when no random bytes could be had.
    std::string IssueToken(int key);
    // Whether token is a live token of a form of the job key; it is used up when it is.
    bool TakeToken(const std::string& token, int key);

    std::mutex tokensMutex_;
    std::deque<PageToken> tokens_;  // oldest first
};

// Makes the one JobServlet (it lives until the process ends) and registers it at "/Jobs".
// Passed to StartJobHandler, whose thread calls it first.
void RegisterJobServlet();
