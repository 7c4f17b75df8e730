/*
 * Shows the job queue as web pages and lets an operator on this machine change a job. doPost
 * chooses between four answers: the counters, the list, one job's form, or the change that form
 * posts. ShowJob puts a token for its job into the form and UpdateJob takes it back before it
 * touches the job, so a change needs a form opened earlier. Jobs are read and changed under
 * gJobMutex, the tokens under tokensMutex_; ShowJob takes the second while holding the first, and
 * no path here takes them the other way round.
 */
#include "servlets/jobservlet.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/osrandom.h"
#include "servlets/coordinatorcredentials.h"
#include "servlets/pageorigin.h"
#include "support/jobhandler.h"
#include "support/jobinfo.h"
#include "support/jobtable.h"
#include "support/jobtiming.h"
#include "weblib/httpservletrequest.h"
#include "weblib/localpeer.h"
#include "weblib/logger.h"
#include "weblib/misc.h"
#include "weblib/pageframe.h"
#include "weblib/sexception.h"

namespace {

const char kJobsPath[] = "/Jobs";
const char kSubtitle[] = "Job Information";
constexpr int kRefreshSeconds = 90;
constexpr size_t kListedUrlLength = 4096;
constexpr int kDefaultWait = 300;
const char kDeadlockText[] = "Job Deadlock<BR>FAULT<BR>";
const char kTokenField[] = "token";
constexpr int kForbidden = 403;
constexpr size_t kTokenBytes = 16;

// Takes the queue's lock through guard and finds the job of key. On a time-out logs
// "Job deadlock" and writes deadlockText when one is given; when no job has the key writes
// the not-found line and the page foot. Null in both cases.
JobInfo* LockAndFindJob(MutexGuard& guard, int key, ResponseWriter& out, const char* deadlockText) {
    // The guard belongs to the caller, so the lock is still held after the return, and the job
    // pointer must not be used beyond that guard's life.
    if (guard.Lock(GetJobTiming().lockWaitMs, __FILE__, __LINE__) != 0) {
        LogError("Job deadlock");
        if (deadlockText) out.println(deadlockText);
        return nullptr;
    }
    for (const auto& job : gJobQueue) {
        if (job->GetKey() == key) return job.get();
    }
    out.println(FormatText("<H3>Key %d not found</H3>", key));
    out.println(PageFooter());
    return nullptr;
}

char YesNo(bool value) { return value ? 'Y' : 'N'; }

void RefuseChange(int key, const std::string& peer, const char* why,
                  HttpServletResponse& response) {
    LogWarning("Job %d change from %s refused: %s", key, peer.c_str(), why);
    response.setStatus(kForbidden);
    ResponseWriter out = response.getWriter();
    out.println(PageHeader(kRefreshSeconds, "", kSubtitle, true, kJobsPath));
    out.println(
        FormatText("<H3>Job %d not changed: change it with the form of its own page, "
                   "<A href=/Jobs?key=%d>opened again</A>.</H3>",
                   key, key));
    out.println(PageFooter());
}

// What the pages say before the URL of a job that can never be sent; "" for any other job.
std::string ParkedNote(const JobInfo& job) {
    if (!job.IsParked()) return std::string();
    return "<B>Parked:</B> " + EscapeHtml(job.GetParkReason()) + "<BR>";
}

}  // namespace

void JobServlet::doGet(HttpServletRequest& request, HttpServletResponse& response) {
    doPost(request, response);
}

void JobServlet::doPost(HttpServletRequest& request, HttpServletResponse& response) {
    std::string key = request.getParameter("key");
    try {
        if (strcasecmp(request.getParameter("cmd").c_str(), "getstatus") == 0) {
            ShowStatus(request, response);
        } else if (key.empty()) {
            ShowList(request, response);
        } else if (request.getParameter("SUBMIT").empty() || !request.isPost()) {
            // doGet comes through here too, so the method is tested: a GET with SUBMIT in its
            // query only shows the job and changes nothing.
            ShowJob(key, request, response);
        } else {
            UpdateJob(key, request, response);
        }
    } catch (const SException& e) {
        LogError("Job Handler Exception:\n%s", e.GetText().c_str());
    }
}

void JobServlet::ShowList(HttpServletRequest& request, HttpServletResponse& response) {
    ResponseWriter out = response.getWriter();
    out.println(PageHeader(kRefreshSeconds, "", kSubtitle, true, "/"));
    out.println("<TABLE ALIGN=\"CENTER\" BORDER=2>");
    out.println(
        "<TH>Key</TH><TH>Age (secs)</TH><TH>LastExec</TH><TH>Wait</TH><TH>Done</TH>"
        "<TH>Ordered</TH><TH>Parm0</TH>\n");
    MutexGuard guard(&gJobMutex, 0);
    if (guard.Lock(GetJobTiming().lockWaitMs, __FILE__, __LINE__) != 0) {
        LogError("Job deadlock");
        out.println(kDeadlockText);
        return;
    }
    int64_t now = JobNow();
    for (const auto& job : gJobQueue) {
        // Cut before escaping: a cut made afterwards could split an escape sequence in the middle.
        std::string url = job->GetParm(0).substr(0, kListedUrlLength);
        out.println(FormatText("<TR><TD><A href=/Jobs?key=%d>%d</A></TD><TD>%d</TD><TD>%d</TD>"
                               "<TD>%d</TD><TD>%c</TD><TD>%c</TD><TD>",
                               job->GetKey(), job->GetKey(),
                               static_cast<int>(now - job->GetCreated()),
                               static_cast<int>(now - job->GetLastExec()), job->GetWait(),
                               YesNo(job->IsDone()), YesNo(job->IsOrdered())) +
                    ParkedNote(*job) + EscapeHtml(url) + "</TD></TR>");
    }
    out.println("</TABLE>");
    out.println(PageFooter());
}

void JobServlet::ShowJob(const std::string& keyText, HttpServletRequest& request,
                         HttpServletResponse& response) {
    int key = std::atoi(keyText.c_str());
    ResponseWriter out = response.getWriter();
    out.println(PageHeader(kRefreshSeconds, "", kSubtitle, true, kJobsPath));
    MutexGuard guard(&gJobMutex, 0);
    JobInfo* job = LockAndFindJob(guard, key, out, kDeadlockText);
    if (job == nullptr) return;
    int64_t now = JobNow();
    out.println("<FORM ACTION=\"/Jobs\" METHOD=\"POST\">");
    out.println("<TABLE ALIGN=\"CENTER\" BORDER=0 COLS=2>");
    out.print(FormatText("<INPUT TYPE=HIDDEN NAME=\"key\" VALUE=\"%d\">", key));
    // Issued only once the job is known to exist. When no token could be made the field is empty,
    // and TakeToken will refuse the form.
    out.print("<INPUT TYPE=HIDDEN NAME=\"" + std::string(kTokenField) + "\" VALUE=\"" +
              IssueToken(key) + "\">");
    out.print("<TR><TD ALIGN=\"RIGHT\">Age</TD><TD>");
    out.println(FormatText("%d</TD></TR>", static_cast<int>(now - job->GetCreated())));
    out.print("<TR><TD ALIGN=\"RIGHT\">LastExec</TD><TD>");
    out.println(FormatText("%d</TD></TR>", static_cast<int>(now - job->GetLastExec())));
    out.print("<TR><TD ALIGN=\"RIGHT\">WaitTime (secs)</TD><TD>");
    out.println(FormatText("<INPUT TYPE=TEXT NAME=\"wait\" VALUE=\"%d\" SIZE=5></TD></TR>",
                           job->GetWait()));
    out.print("<TR><TD ALIGN=\"RIGHT\">Done</TD><TD>");
    out.println(FormatText("<INPUT TYPE=TEXT NAME=\"done\" VALUE=\"%c\" SIZE=1></TD></TR>",
                           YesNo(job->IsDone())));
    out.print("<TR><TD ALIGN=\"RIGHT\">Ordered</TD><TD>");
    out.println(FormatText("<INPUT TYPE=TEXT NAME=\"ordered\" VALUE=\"%c\" SIZE=1></TD></TR>",
                           YesNo(job->IsOrdered())));
    if (job->IsParked()) {
        out.println("<TR><TD ALIGN=\"RIGHT\">Parked</TD><TD>" + EscapeHtml(job->GetParkReason()) +
                    "</TD></TR>");
    }
    out.print("<TR><TD ALIGN=\"RIGHT\">Parm0</TD><TD>");
    out.print("<TEXTAREA NAME=\"parm0\" ROWS=20 COLS=60>");
    // The whole text, not the shortened one of the list: what the field holds comes back with the
    // form and replaces the parameter entirely. Escaping keeps a closing tag inside it from ending
    // the field early.
    out.print(EscapeHtml(job->GetParm(0)));
    out.println("</TEXTAREA></TD></TR>");
    out.print("<TR><TD ALIGN=\"RIGHT\"><INPUT TYPE=SUBMIT NAME=\"SUBMIT\" VALUE=\"Update\"></TD>");
    out.println("<TD><INPUT TYPE=RESET NAME=\"Cancel\" VALUE=\"Cancel\"></TD></TR>");
    out.println("</TABLE></FORM>");
    out.println(PageFooter());
}

// Runs three checks before the queue is locked: local peer, origin, token. The token comes last,
// so a request refused by the first two does not use it up; once it is taken, even a change that
// fails later needs the form opened again.
void JobServlet::UpdateJob(const std::string& keyText, HttpServletRequest& request,
                           HttpServletResponse& response) {
    int key = std::atoi(keyText.c_str());
    ResponseWriter out = response.getWriter();
    std::string peer = request.getRemoteAddr();
    if (!IsLocalPeer(peer)) {
        LogWarning("Job %d change from %s refused: only this machine may change jobs", key,
                   peer.c_str());
        response.setStatus(400);
        out.println("Jobs can only be changed from this machine");
        return;
    }
    // A browser on this machine counts as a local peer whatever page it shows, so the page's
    // origin is asked for as well.
    if (OriginOf(request) == PageOrigin::kForeign) {
        RefuseChange(key, peer, "sent by a page of another site", response);
        return;
    }
    if (!TakeToken(request.getParameter(kTokenField), key)) {
        RefuseChange(key, peer, "not posted from its own job page", response);
        return;
    }
    out.println(PageHeader(kRefreshSeconds, "", kSubtitle, true, "/"));
    MutexGuard guard(&gJobMutex, 0);
    JobInfo* job = LockAndFindJob(guard, key, out, nullptr);
    if (job == nullptr) return;
    // The change goes to the table as well, so that it outlives a restart; when the table
    // cannot take it, the job stays as it was.
    const int oldWait = job->GetWait();
    const bool oldDone = job->IsDone();
    const bool oldOrdered = job->IsOrdered();
    const std::string oldParm0 = job->GetParm(0);

    // atoi gives 0 for text that is no number, and 0 is kept; a negative wait becomes
    // kDefaultWait, so "-5" stores 300.
    int wait = std::atoi(request.getParameter("wait").c_str());
    job->SetWait(wait < 0 ? kDefaultWait : wait);
    std::string done = request.getParameter("done");
    // Only a one-character answer counts: "Y" or "y" sets it, any other single character clears
    // it, and a missing or longer value leaves the job as it was. Ordered below follows the same
    // rule.
    if (done.size() == 1) job->SetDone(done == "Y" || done == "y");
    std::string ordered = request.getParameter("ordered");
    if (ordered.size() == 1) job->SetOrdered(ordered == "Y" || ordered == "y");
    std::string parm0 = request.getParameter("parm0");
    for (char c : parm0) {
        if (c == '\r' || c == '\n') LogError("Parm0 has newline in it");
    }
    job->SetParm(0, parm0);

    // The row is written from the values just set, with the queue still locked, so other threads
    // that take the lock never see values that are put back after a failed write.
    if (!UpdateJobRow(key, job->GetWait(), job->IsOrdered(), job->GetType(), job->GetParm(0),
                      job->IsDone())) {
        job->SetWait(oldWait);
        job->SetDone(oldDone);
        job->SetOrdered(oldOrdered);
        job->SetParm(0, oldParm0);
        out.println(
            FormatText("<H3>Job %d not changed: the job table could not be written</H3>", key));
        out.println(PageFooter());
        return;
    }
    // The operator has had a look at it: a parked job gets its next try.
    job->Unpark();
    response.sendRedirect(FormatText("/Jobs?key=%d", key));
}

std::string JobServlet::IssueToken(int key) {
    static_assert(kTokenBytes == 16, "a token is the hex text of 16 random bytes");
    unsigned char random[kTokenBytes];
    if (!OsRandomBytes(random, sizeof random)) {
        LogError("Unable to read random bytes for a job page");
        return "";
    }
    const std::string token = DigestHex(random);
    std::lock_guard<std::mutex> hold(tokensMutex_);
    // Tokens are kept in order of issue, so the one dropped at the limit is the oldest; its form
    // can then no longer change the job.
    if (tokens_.size() >= kKeptTokens) tokens_.pop_front();
    tokens_.push_back({token, key, JobNow()});
    return token;
}

// Finds the token issued for this job and uses it up, so each token allows one change at most. An
// empty token is refused at once: it is what a form carries when IssueToken had no random bytes.
bool JobServlet::TakeToken(const std::string& token, int key) {
    if (token.empty()) return false;
    std::lock_guard<std::mutex> hold(tokensMutex_);
    const int64_t now = JobNow();
    for (auto it = tokens_.begin(); it != tokens_.end(); ++it) {
        // A token of another job is passed over and stays in the list for its own form.
        if (it->key != key || !ConstantTimeEquals(it->token, token)) continue;
        // An age of exactly kTokenLifeSeconds still counts. A token past it is erased too, but
        // refused.
        const bool live = now - it->issuedAt <= kTokenLifeSeconds;
        tokens_.erase(it);
        return live;
    }
    return false;
}

// Reads the counters without gJobMutex, so it answers even while the queue is held for long; the
// four are loaded one by one and may not belong to the same moment.
void JobServlet::ShowStatus(HttpServletRequest& request, HttpServletResponse& response) {
    ResponseWriter out = response.getWriter();
    out.println(FormatText("totaljobs=%d", gJobsTotal.load()));
    out.println(FormatText("jobscompleted=%d", gJobsCompleted.load()));
    out.println(FormatText("jobsfailed=%d", gJobsFailed.load()));
    out.println(FormatText("jobspending=%d", gJobsPending.load()));
}

// The static keeps one servlet, and with it the tokens it has issued, for the life of the process;
// a repeated call registers the same object.
void RegisterJobServlet() {
    static JobServlet* servlet = new JobServlet();
    RegisterServlet(kJobsPath, servlet);
}
