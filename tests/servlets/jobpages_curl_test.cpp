/*
 * Tests who may change a job through the /Jobs pages of the running server, first with curl and
 * then with a real browser. A job is queued, changes are posted in several ways, and after each
 * attempt the job is looked up both in the queue in memory and in its database row. Forms are
 * built from a token read off a freshly fetched page, because the server accepts a change only
 * with such a token.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <string>

#include "browserscript.h"
#include "servlets/jobservertestfixture.h"
#include "servlets/jobservlet.h"
#include "support/jobtestsupport.h"
#include "testlib/httptexts.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "weblib/httpserver.h"

namespace {

using jobtest::FindQueued;
using jobtest::QueueSnapshot;
using testenv::Curl;

// The job pages of the program's server, wired as the program wires it.
class JobPagesOverHttp : public jobtest::JobServerFixture {
  protected:
    static std::string Url(const std::string& query) {
        return "'http://127.0.0.1:" + std::to_string(GetHttpServerPort()) + "/Jobs" + query + "'";
    }
};

TEST_F(JobPagesOverHttp, StatusLinesAndChangesOnlyByThePagesOwnFormFromThisMachine) {
    int key = Queue("http://127.0.0.1:1/scoreevent?e=1", true, true);
    SearchJobs();  // nothing listens there: the job stays, tried once

    std::string status = Curl(Url("?cmd=getstatus"));
    EXPECT_NE(status.find("HTTP/1.1 200 OK"), std::string::npos) << status;
    // The blank line ends the headers, so the counters must be the very start of the body. The try
    // just made is not counted as failed yet.
    EXPECT_NE(status.find("\r\n\r\ntotaljobs=1\njobscompleted=0\njobsfailed=0\njobspending=1\n"),
              std::string::npos)
        << status;

    // What the job page's form posts, with the token of a page fetched just now.
    auto pageForm = [&] {
        std::smatch token;
        const std::string page = Curl(Url("?key=" + std::to_string(key)));
        std::regex_search(page, token, std::regex("NAME=\"token\" VALUE=\"([0-9a-f]{32})\""));
        // The -d option makes curl send a POST with these form fields.
        return "-d 'key=" + std::to_string(key) + "&token=" + token[1].str() +
               "&wait=61&done=Y&ordered=Y&parm0=http://server/x&SUBMIT=Update' ";
    };
    // A refused change must leave no trace in either place: not done in the queue, and still state
    // A in the table.
    auto unchanged = [&](const std::string& what) {
        EXPECT_FALSE(FindQueued(QueueSnapshot(), key)->done) << what;
        EXPECT_EQ(jobtest::RowState(dbPath_, key), "A") << what;
    };

    // The link carries the form's fields, but as a GET it merely shows the page, hence 200 and no
    // redirect.
    std::string link = Curl(Url("?key=" + std::to_string(key) +
                                "&SUBMIT=Update&wait=61&done=Y&ordered=Y&parm0=http://server/x"));
    EXPECT_NE(link.find("HTTP/1.1 200 OK"), std::string::npos) << link;
    unchanged("a link");
    std::string otherMachine = Curl("--interface 127.0.0.2 " + pageForm() + Url(""));
    EXPECT_NE(otherMachine.find("HTTP/1.1 400"), std::string::npos) << otherMachine;
    unchanged("another machine");
    // Here the address and the token are right, and the Origin header is what gets the 403.
    std::string otherSite =
        Curl("-H 'Origin: http://quiz-results.example' " + pageForm() + Url(""));
    EXPECT_NE(otherSite.find("HTTP/1.1 403"), std::string::npos) << otherSite;
    unchanged("another site");
    std::string noToken =
        Curl("-d 'key=" + std::to_string(key) + "&done=Y&SUBMIT=Update' " + Url(""));
    EXPECT_NE(noToken.find("HTTP/1.1 403"), std::string::npos) << noToken;
    unchanged("no token");

    // The origin has to name the server's own host and port, and the port is known only at run
    // time.
    const std::string origin =
        "-H 'Origin: http://127.0.0.1:" + std::to_string(GetHttpServerPort()) + "' ";
    std::string accepted = Curl(origin + pageForm() + Url(""));
    EXPECT_NE(accepted.find("HTTP/1.1 302"), std::string::npos) << accepted;
    EXPECT_NE(accepted.find("Location: /Jobs?key=" + std::to_string(key) + "\r\n"),
              std::string::npos)
        << accepted;
    EXPECT_TRUE(FindQueued(QueueSnapshot(), key)->done);
    EXPECT_EQ(jobtest::RowState(dbPath_, key), "C");
}

TEST_F(JobPagesOverHttp, BrowserChangesAJobOnlyThroughItsOwnPage) {
    const int key = Queue("http://127.0.0.1:1/scoreevent?e=1", true, true);
    // Taken before the browser starts, so that the refusal searched for below comes from this run.
    const size_t mark = testenv::LogMark();
    const std::string base = "http://127.0.0.1:" + std::to_string(GetHttpServerPort());
    const std::string shots = std::string(RH_BINARY_DIR) + "/screenshots";
    // The script's findings come back as text by name. Page values are quoted strings, so the
    // letter Y arrives with its quotation marks.
    std::map<std::string, std::string> found =
        browsertest::RunBrowserScript("jobpagesbrowser.py", {base, std::to_string(key)}, shots);
    const std::string& output = found["output"];
    ASSERT_EQ("0", found["exit"]) << output;

    // Neither the other site's link nor its form changed the job.
    EXPECT_EQ("true", found["link_tried"]) << output;
    EXPECT_NE(std::string::npos, found["cross_site_post"].find("not changed")) << output;
    EXPECT_NE(std::string::npos,
              testenv::LogSince(mark).find(
                  "change from 127.0.0.1 refused: sent by a page of another site"));

    // The page's own form did.
    EXPECT_EQ("\"/Jobs?key=" + std::to_string(key) + "\"", found["after_own_form"]) << output;
    EXPECT_EQ("\"Y\"", found["done_shown"]);
    const auto jobs = QueueSnapshot();
    const auto* job = FindQueued(jobs, key);
    ASSERT_NE(nullptr, job);
    EXPECT_TRUE(job->done);
    // The job was queued without a wait of its own, so the 7 can only have come through the form,
    // while parm0 went through it unchanged.
    EXPECT_EQ(7, job->wait);
    EXPECT_EQ("http://127.0.0.1:1/scoreevent?e=1", job->parm0);
    EXPECT_EQ(jobtest::RowState(dbPath_, key), "C");
    // Shows that the browser sent the page's hidden token along with the form.
    EXPECT_NE(std::string::npos, found["job_posts"].find("token=")) << found["job_posts"];
    EXPECT_TRUE(testenv::FileExists(shots + "/job-page.png"));
    EXPECT_TRUE(testenv::FileExists(shots + "/job-page-changed.png"));
}

}  // namespace
