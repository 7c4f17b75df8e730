/*
 * Tests the /Jobs servlet by calling it directly, with requests written out as text and a peer
 * address of the test's choice, so no server or network takes part. Reading is shown first: the
 * counters, the list and the form of one job. Then come the changes, which follow one path: fetch
 * a job's page, take its token, post the form, and compare the queue in memory with the stored
 * row. The fixture's clock, queue and database are shared by these steps, and a test moves the
 * clock itself to get known ages or an expired token.
 */
#include "servlets/jobservlet.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/jobtestsupport.h"
#include "testlib/testfiles.h"
#include "weblib/httpservletrequest.h"

namespace {

using jobtest::FindQueued;
using jobtest::QueueSnapshot;
using jobtest::RowState;

// What a test sees of an answer; location is empty when the servlet did not redirect.
struct Reply {
    int status;
    std::string location;
    std::string body;
};

class JobPages : public jobtest::JobFixture {
  protected:
    // Serves one request line ("GET /Jobs?..." or a POST with its form body) from peer.
    Reply Serve(const std::string& requestText, const std::string& peer = "127.0.0.1") {
        // The peer is handed in as text, which lets a test pose as another machine without a
        // connection.
        HttpServletRequest request(requestText, peer);
        std::string body;
        HttpServletResponse response(&body);
        if (request.isPost()) {
            servlet_.doPost(request, response);
        } else {
            servlet_.doGet(request, response);
        }
        // The response writes into body through the pointer it was given, so body is complete once
        // the servlet has returned.
        return {response.getStatus(), response.getHeader("Location"), body};
    }

    static std::string Get(const std::string& query) {
        return "GET /Jobs" + query + " HTTP/1.0\r\n\r\n";
    }

    // The extra headers are put in as they are, so each must end with its own CR LF.
    // Content-Length is worked out from the form, which therefore has to be complete, with its
    // escapes, when it is passed in.
    static std::string Post(const std::string& form, const std::string& headers = "") {
        return "POST /Jobs HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
               headers + "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form;
    }

    // The token of a fresh form page of the job key.
    std::string PageToken(int key) {
        std::smatch found;
        const std::string page = Serve(Get("?key=" + std::to_string(key))).body;
        // A page without a token, such as the one for an unknown key, gives an empty string here
        // rather than a failure.
        if (!std::regex_search(
                page, found,
                std::regex("<INPUT TYPE=HIDDEN NAME=\"token\" VALUE=\"([0-9a-f]*)\">"))) {
            return "";
        }
        return found[1];
    }

    // The form of the job page of key as a browser posts it: the page's own token and fields.
    std::string PageForm(int key, const std::string& fields) {
        // Each call fetches a new page and thus a new token. The key comes first in the text, and
        // a test below relies on that to swap it.
        return "key=" + std::to_string(key) + "&token=" + PageToken(key) + fields +
               "&SUBMIT=Update";
    }

    // One servlet answers all requests of a test, both the page that hands out a token and the
    // post that brings it back.
    JobServlet servlet_;
};

TEST_F(JobPages, StatusGivesTheFourCounterLines) {
    Queue("http://server/a", false, false);
    SearchJobs();  // counts: one job, never tried when the pass began
    // The command is matched without regard to case, and it wins over a key in the same query.
    for (const char* query : {"?cmd=getstatus", "?cmd=GETSTATUS", "?cmd=GetStatus&key=3"}) {
        Reply reply = Serve(Get(query));
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "totaljobs=1\njobscompleted=0\njobsfailed=0\njobspending=1\n")
            << query;
    }
}

TEST_F(JobPages, ListShowsEveryJobWithItsUrlCutAndEscaped) {
    // A fixed start makes the ages exact: 42 seconds later the list must show an age of 42.
    jobtest::gTestNow = 1700000000;
    int first = Queue("http://server/scoreevent?e=1", true, false);
    int second = Queue("http://server/" + std::string(5000, 'x'), false, false);
    int third = Queue("http://server/quizzes?cmd=Resend&a=<b>\"", false, false);
    jobtest::gTestNow += 42;
    Reply reply = Serve(Get(""));
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("Job Information"), std::string::npos);
    EXPECT_NE(reply.body.find("<TABLE ALIGN=\"CENTER\" BORDER=2>\n<TH>Key</TH><TH>Age (secs)</TH>"
                              "<TH>LastExec</TH><TH>Wait</TH><TH>Done</TH><TH>Ordered</TH>"
                              "<TH>Parm0</TH>\n\n"),
              std::string::npos);
    // For a job that was never tried, LastExec shows the clock itself, here 1700000000 + 42.
    std::string firstLine = "<TR><TD><A href=/Jobs?key=" + std::to_string(first) + ">" +
                            std::to_string(first) +
                            "</A></TD><TD>42</TD><TD>1700000042</TD><TD>61</TD><TD>N</TD>"
                            "<TD>Y</TD><TD>http://server/scoreevent?e=1</TD></TR>\n";
    EXPECT_NE(reply.body.find(firstLine), std::string::npos) << reply.body;
    std::string cut = "http://server/" + std::string(4096 - 14, 'x') + "</TD></TR>";
    EXPECT_NE(reply.body.find(cut), std::string::npos);
    EXPECT_NE(reply.body.find("key=" + std::to_string(second) + ">"), std::string::npos);
    EXPECT_NE(reply.body.find("quizzes?cmd=Resend&amp;a=&lt;b&gt;&quot;"), std::string::npos);
    EXPECT_NE(reply.body.find("key=" + std::to_string(third) + ">"), std::string::npos);
    EXPECT_NE(reply.body.find("</TABLE>\n</BODY></HTML>\n"), std::string::npos);
}

TEST_F(JobPages, JobFormShowsOneJob) {
    int key = Queue("http://server/helpmsg?msg=a&b", false, false, "", 61);
    Reply reply = Serve(Get("?key=" + std::to_string(key)));
    std::smatch token;
    // The token cannot be known beforehand, so it is read from the page and then put into the
    // expected text.
    ASSERT_TRUE(
        std::regex_search(reply.body, token, std::regex("NAME=\"token\" VALUE=\"([0-9a-f]{32})\"")))
        << reply.body;
    // The comparison covers the form from its first tag to the end of the page, so a change of
    // order or spacing in the servlet shows up here. The '&' in the URL has to appear escaped
    // inside the text area.
    std::string expected =
        "<FORM ACTION=\"/Jobs\" METHOD=\"POST\">\n"
        "<TABLE ALIGN=\"CENTER\" BORDER=0 COLS=2>\n"
        "<INPUT TYPE=HIDDEN NAME=\"key\" VALUE=\"" +
        std::to_string(key) + "\"><INPUT TYPE=HIDDEN NAME=\"token\" VALUE=\"" + token[1].str() +
        "\"><TR><TD ALIGN=\"RIGHT\">Age</TD><TD>0</TD></TR>\n"
        "<TR><TD ALIGN=\"RIGHT\">LastExec</TD><TD>1700000000</TD></TR>\n"
        "<TR><TD ALIGN=\"RIGHT\">WaitTime (secs)</TD><TD><INPUT TYPE=TEXT NAME=\"wait\" "
        "VALUE=\"61\" SIZE=5></TD></TR>\n"
        "<TR><TD ALIGN=\"RIGHT\">Done</TD><TD><INPUT TYPE=TEXT NAME=\"done\" VALUE=\"N\" "
        "SIZE=1></TD></TR>\n"
        "<TR><TD ALIGN=\"RIGHT\">Ordered</TD><TD><INPUT TYPE=TEXT NAME=\"ordered\" VALUE=\"N\" "
        "SIZE=1></TD></TR>\n"
        "<TR><TD ALIGN=\"RIGHT\">Parm0</TD><TD><TEXTAREA NAME=\"parm0\" ROWS=20 "
        "COLS=60>http://server/helpmsg?msg=a&amp;b</TEXTAREA></TD></TR>\n"
        "<TR><TD ALIGN=\"RIGHT\"><INPUT TYPE=SUBMIT NAME=\"SUBMIT\" VALUE=\"Update\"></TD><TD>"
        "<INPUT TYPE=RESET NAME=\"Cancel\" VALUE=\"Cancel\"></TD></TR>\n"
        "</TABLE></FORM>\n</BODY></HTML>\n";
    EXPECT_NE(reply.body.find(expected), std::string::npos) << reply.body;
    EXPECT_NE(reply.body.find("/Jobs"), std::string::npos);
    EXPECT_NE(token[1].str(), PageToken(key)) << "every page has a token of its own";

    // An unknown key gives an ordinary page with a message in place of the form.
    Reply missing = Serve(Get("?key=999"));
    EXPECT_NE(missing.body.find("<H3>Key 999 not found</H3>\n</BODY></HTML>\n"), std::string::npos);
}

TEST_F(JobPages, UpdateFromThisMachineChangesTheJobAndRedirects) {
    int key = Queue("http://server/scoreevent?e=1", true, true);
    // Tries the less usual spellings at once: a lower case y counts as yes, a negative wait
    // becomes 300, and the percent-encoded URL has to be decoded before it is stored.
    std::string form =
        PageForm(key, "&wait=-5&done=y&ordered=N&parm0=http%3A%2F%2Fserver%2Fscoreevent%3Fe%3D2");
    Reply reply = Serve(Post(form), "127.0.0.1");
    EXPECT_EQ(reply.status, 302);
    EXPECT_EQ(reply.location, "/Jobs?key=" + std::to_string(key));
    auto jobs = QueueSnapshot();
    const auto* job = FindQueued(jobs, key);
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(job->done);
    EXPECT_FALSE(job->ordered);
    EXPECT_EQ(job->wait, 300);
    EXPECT_EQ(job->parm0, "http://server/scoreevent?e=2");
    // The change is stored, so that it outlives a restart.
    auto rows = jobtest::ReadJobRows(dbPath_);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].state, "C");
    EXPECT_EQ(rows[0].ordered, "N");
    EXPECT_EQ(rows[0].maxwait, 300);
    EXPECT_EQ(rows[0].parm0, "http://server/scoreevent?e=2");

    // Clearing done queues it for retries again, in memory and in the table.
    Serve(Post(PageForm(key, "&done=N&wait=&parm0=http://x/y")));
    // The snapshot is a copy taken at one moment, so it is taken anew after the post. Replacing it
    // also ends the use of the pointer job, and the lookups are made again.
    jobs = QueueSnapshot();
    EXPECT_FALSE(FindQueued(jobs, key)->done);
    // An empty wait counts as 0, unlike a negative one, which becomes 300.
    EXPECT_EQ(FindQueued(jobs, key)->wait, 0);
    rows = jobtest::ReadJobRows(dbPath_);
    EXPECT_EQ(rows[0].state, "A");
    EXPECT_EQ(rows[0].maxwait, 0);
    EXPECT_EQ(rows[0].parm0, "http://x/y");
}

TEST_F(JobPages, ParkedJobIsShownAndAChangeGivesItAnotherTry) {
    // The URL has nothing between its second and third slash, so there is no host to send to. The
    // job pass that follows parks the job instead of leaving it for a retry.
    int key = Queue("http:///scoreevent?e=1", true, true);
    SearchJobs();
    Reply list = Serve(Get(""));
    EXPECT_NE(list.body.find("<B>Parked:</B> its URL has no host or no valid port<BR>"
                             "http:///scoreevent?e=1</TD></TR>"),
              std::string::npos)
        << list.body;
    Reply one = Serve(Get("?key=" + std::to_string(key)));
    EXPECT_NE(one.body.find("<TR><TD ALIGN=\"RIGHT\">Parked</TD><TD>its URL has no host or no "
                            "valid port</TD></TR>"),
              std::string::npos)
        << one.body;

    // The corrected URL is sent with the job's other values. The list then no longer shows it as
    // parked, so the next pass can try it.
    Serve(Post(
        PageForm(key, "&done=N&ordered=Y&wait=61&parm0=http%3A%2F%2Fserver%2Fscoreevent%3Fe%3D1")));
    EXPECT_EQ(Serve(Get("")).body.find("Parked"), std::string::npos);
    EXPECT_EQ(jobtest::ReadJobRows(dbPath_)[0].parm0, "http://server/scoreevent?e=1");
}

TEST_F(JobPages, ChangeThatCannotBeStoredLeavesTheJobAsItWas) {
    int key = Queue("http://server/scoreevent?e=1", true, true);
    // The write is going to find the database held by another connection, and a short timeout
    // makes it give up at once.
    SetDatabaseBusyTimeoutMs(5);
    SqlConnection reader(dbPath_);
    ASSERT_TRUE(SqlStatement(reader, "begin").Run());
    {
        // Reading inside the open transaction makes this connection hold the database while the
        // change is posted. The inner block ends the statement but not the transaction.
        SqlStatement look(reader, "select count(*) as n from jobs");
        ASSERT_TRUE(look.Next());
    }
    Reply reply = Serve(Post(PageForm(key, "&done=Y&ordered=N&wait=5&parm0=http://x/y")));
    // The reader lets go and the usual timeout is set again before the checks, since the timeout
    // is global and would affect the tests that follow.
    ASSERT_TRUE(SqlStatement(reader, "rollback").Run());
    SetDatabaseBusyTimeoutMs(kDatabaseBusyTimeoutMs);
    // A change that could not be stored is answered with a page saying so, not with a redirect,
    // which would look like success. Queue and table must still agree on the old values.
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.location, "");
    EXPECT_NE(reply.body.find("not changed"), std::string::npos) << reply.body;
    auto jobs = QueueSnapshot();
    const auto* job = FindQueued(jobs, key);
    EXPECT_FALSE(job->done);
    EXPECT_TRUE(job->ordered);
    EXPECT_EQ(job->wait, 61);
    EXPECT_EQ(job->parm0, "http://server/scoreevent?e=1");
    EXPECT_EQ(RowState(dbPath_, key), "A");
}

TEST_F(JobPages, UpdateFieldsFollowTheirRules) {
    int key = Queue("http://server/a", false, false, "", 61);
    const std::string parm0 = "&parm0=http://server/a";
    // The cases run in order on one job, and each starts from what the one before left. Done and
    // ordered change only on a single character: y or Y means yes, another one no, while an empty,
    // missing or longer value leaves them alone. In the last case ordered is empty and so stays
    // true from the third. A wait that is no number gives 0, a negative one 300.
    struct Case {
        const char* fields;
        bool done;
        bool ordered;
        int wait;
    } cases[] = {
        {"&done=YY&ordered=Y&wait=70", false, true, 70},  // two characters change nothing
        {"&done=Y&ordered=x&wait=abc", true, false, 0},
        {"&done=n&ordered=y&wait=5", false, true, 5},
        {"&ordered=&wait=-1", false, true, 300},
    };
    for (const Case& c : cases) {
        Reply reply = Serve(Post(PageForm(key, parm0 + c.fields)));
        // A field that is ignored does not make the whole change fail.
        EXPECT_EQ(reply.status, 302) << c.fields;
        auto jobs = QueueSnapshot();
        EXPECT_EQ(FindQueued(jobs, key)->done, c.done) << c.fields;
        EXPECT_EQ(FindQueued(jobs, key)->ordered, c.ordered) << c.fields;
        EXPECT_EQ(FindQueued(jobs, key)->wait, c.wait) << c.fields;
    }
    size_t mark = testenv::LogMark();
    Serve(Post(PageForm(key, "&parm0=http://a/b%0D%0Ac")));
    EXPECT_EQ(FindQueued(QueueSnapshot(), key)->parm0, "http://a/b\r\nc");
    std::string log = testenv::LogSince(mark);
    // The line break is kept in the stored URL and merely logged, and the second search shows that
    // the message is written at least twice.
    size_t first = log.find("Parm0 has newline in it");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find("Parm0 has newline in it", first + 1), std::string::npos);

    // The job left the queue while its page was open.
    const std::string form = PageForm(key, "&done=Y");
    DiscardAllJobs();
    // The form was made while the job existed, so it reaches the servlet with a key that is gone.
    // The answer is the same message page as for an unknown key, with status 200.
    Reply missing = Serve(Post(form));
    EXPECT_NE(missing.body.find("<H3>Key " + std::to_string(key) + " not found</H3>"),
              std::string::npos);
    EXPECT_EQ(missing.status, 200);
}

TEST_F(JobPages, UpdateFromAnotherMachineIsRefused) {
    int key = Queue("http://server/scoreevent?e=1", true, true);
    for (const char* peer : {"127.0.0.2", "10.1.2.3"}) {
        size_t mark = testenv::LogMark();
        Reply reply = Serve(Post(PageForm(key, "&done=Y&parm0=http://x/")), peer);
        EXPECT_EQ(reply.status, 400) << peer;
        EXPECT_EQ(reply.location, "");
        EXPECT_NE(testenv::LogSince(mark).find(std::string("refused")), std::string::npos);
    }
    auto jobs = QueueSnapshot();
    EXPECT_FALSE(FindQueued(jobs, key)->done);
    EXPECT_EQ(FindQueued(jobs, key)->parm0, "http://server/scoreevent?e=1");
    EXPECT_EQ(RowState(dbPath_, key), "A");
    // Reading stays open to everyone.
    EXPECT_EQ(Serve(Get("?key=" + std::to_string(key)), "10.1.2.3").status, 200);
    EXPECT_EQ(Serve(Get("?cmd=getstatus"), "10.1.2.3").status, 200);
}

TEST_F(JobPages, OnlyThePagesOwnPostChangesAJob) {
    const int key = Queue("http://server/scoreevent?e=1", true, true);
    const int other = Queue("http://server/scoreevent?e=2", true, true);
    const std::string fields = "&wait=5&done=Y&parm0=http://attacker/x";
    // Host and Origin agree, as they do when a browser posts a form of the server's own page.
    const std::string own = "Host: 127.0.0.1:6258\r\nOrigin: http://127.0.0.1:6258\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    // A change that leaves the job as it was went through with this page's token.
    const std::string used =
        PageForm(key, "&wait=61&done=N&ordered=Y&parm0=http%3A%2F%2Fserver%2Fscoreevent%3Fe%3D1");
    // This post uses up the token in its text. It sends the values the job already has, so the
    // checks in the loop still find the job unchanged.
    ASSERT_EQ(302, Serve(Post(used, own)).status);
    // The tokens are fetched while this table is built, before the first case is served. Apart
    // from the cases about the token itself, each request carries a good one, so the other flaw
    // decides. For another job's token, the key is replaced from position 4, just after "key=":
    // with keys 1 and 2, "key=2&token=..." becomes "key=1&token=...", still with the token of job
    // 2.
    const Case cases[] = {
        {"a link with the page's token",
         Get("?key=" + std::to_string(key) + "&token=" + PageToken(key) + fields + "&SUBMIT=Up"),
         200},
        {"no token", Post("key=" + std::to_string(key) + fields + "&SUBMIT=Update", own), 403},
        {"a made-up token",
         Post("key=" + std::to_string(key) + "&token=" + std::string(32, 'a') + fields +
                  "&SUBMIT=Update",
              own),
         403},
        {"another job's token",
         Post(PageForm(other, fields).replace(4, std::to_string(other).size(), std::to_string(key)),
              own),
         403},
        {"a token used before", Post(used + fields, own), 403},
        {"a page of another site",
         Post(PageForm(key, fields),
              "Host: 127.0.0.1:6258\r\n"
              "Origin: http://evil.example\r\n"),
         403},
        {"another port of this machine",
         Post(PageForm(key, fields), "Host: 127.0.0.1:6258\r\nOrigin: http://127.0.0.1:8080\r\n"),
         403},
        {"a page without an origin",
         Post(PageForm(key, fields),
              "Host: 127.0.0.1:6258\r\n"
              "Origin: null\r\n"),
         403},
        {"an origin without a host", Post(PageForm(key, fields), "Origin: http://127.0.0.1\r\n"),
         403},
    };
    for (const Case& c : cases) {
        const size_t mark = testenv::LogMark();
        Reply reply = Serve(c.request);
        EXPECT_EQ(c.status, reply.status) << c.what;
        EXPECT_EQ("", reply.location) << c.what;
        const auto jobs = QueueSnapshot();
        const auto* job = FindQueued(jobs, key);
        // Checked after each case, because a change that slipped through would also spoil the
        // cases after it.
        EXPECT_FALSE(job->done) << c.what;
        EXPECT_EQ("http://server/scoreevent?e=1", job->parm0) << c.what;
        EXPECT_EQ("A", RowState(dbPath_, key)) << c.what;
        // The refusals say so on the page and in the log. The link, with status 200, is no attempt
        // at a change but a request to show the form.
        if (c.status == 403) {
            EXPECT_NE(std::string::npos, reply.body.find("not changed")) << c.what;
            EXPECT_NE(std::string::npos,
                      testenv::LogSince(mark).find("Job " + std::to_string(key) +
                                                   " change from 127.0.0.1 refused"))
                << c.what;
        } else {
            EXPECT_NE(std::string::npos, reply.body.find("NAME=\"token\"")) << "only shown";
        }
    }
    // A page left open for more than an hour has to be opened again.
    const std::string old = PageForm(key, fields);
    // The clock is moved one second past a token's life, after the form was built, so the token is
    // too old when it arrives although it was never used.
    jobtest::gTestNow += JobServlet::kTokenLifeSeconds + 1;
    EXPECT_EQ(403, Serve(Post(old, own)).status);
    EXPECT_FALSE(FindQueued(QueueSnapshot(), key)->done);

    // The page's own form, as a browser posts it, goes through.
    Reply changed = Serve(Post(PageForm(key, fields), own));
    // The form is built after the clock was moved, so its token is fresh. The same fields and
    // headers now succeed, which shows that the refusals above were not caused by them.
    EXPECT_EQ(302, changed.status);
    EXPECT_TRUE(FindQueued(QueueSnapshot(), key)->done);
    EXPECT_EQ("C", RowState(dbPath_, key));
}

}  // namespace
