/*
 * Renders session entries as an HTML table, working from copies so that the sessions stay
 * unchanged. doGet passes to doPost, which picks the rows by the caller's address and hands them
 * to WritePage. WritePage shows whatever entries it is given, so its caller decides who may see
 * them.
 */
#include "weblib/httpstatusservlet.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "weblib/httpservletrequest.h"
#include "weblib/httpsession.h"
#include "weblib/localpeer.h"
#include "weblib/logger.h"
#include "weblib/pageframe.h"
#include "weblib/sexception.h"

namespace {

struct tm LocalTime(int64_t seconds) {
    time_t time = static_cast<time_t>(seconds);
    struct tm local = {};
    // localtime_r fills the caller's struct, so pages written on several threads do not share one
    // result.
    localtime_r(&time, &local);
    return local;
}

std::string NoneWhenEmpty(const std::string& text) { return text.empty() ? "None" : text; }

}  // namespace

void HttpStatusServlet::doGet(HttpServletRequest& request, HttpServletResponse& response) {
    doPost(request, response);
}

void HttpStatusServlet::doPost(HttpServletRequest& request, HttpServletResponse& response) {
    WritePage(
        IsLocalPeer(request.getRemoteAddr()) ? SummarizeSessions() : std::vector<SessionSummary>(),
        response);
}

void HttpStatusServlet::WritePage(const std::vector<SessionSummary>& sessions,
                                  HttpServletResponse& response) {
    ResponseWriter out = response.getWriter();
    out.println(PageHeader(90, "", "Http Status", true, "/Torvi"));
    out.println("<TABLE ALIGN=\"CENTER\" BORDER=2>");
    out.println("<TH>User</TH><TH>Host</TH><TH>Created</TH><TH>Last Used</TH><TH>Key</TH>");
    try {
        for (const SessionSummary& session : sessions) {
            std::string user = EscapeHtml(NoneWhenEmpty(session.user));
            std::string host = EscapeHtml(NoneWhenEmpty(session.host));
            struct tm created = LocalTime(session.created);
            struct tm used = LocalTime(session.lastAccessed);
            char row[128];
            // Only hour and minute are shown, without the day: a use at five past nine gives
            // 09:05.
            std::snprintf(row, sizeof row, "<TD>%2.2d:%2.2d</TD><TD>%2.2d:%2.2d</TD>",
                          created.tm_hour, created.tm_min, used.tm_hour, used.tm_min);
            out.print("<TR><TD>" + user + "</TD><TD>" + host + "</TD>" + row);
            out.print("<TD>" + ShortSessionId(session.id) + "</TD></TR>");
        }
    } catch (const SException& fault) {
        // A fault ends the rows but not the page: the closing tag and the footer are still
        // written.
        LogError("HttpStatus Servlet Handler Exception:\n%s", fault.GetText().c_str());
    }
    out.println("</TABLE>");
    out.println(PageFooter());
}
