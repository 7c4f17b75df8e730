/*
 * Renders the status page through HttpStatusServlet and compares its HTML with the session table.
 * StatusPage does one GET and returns the body; the fixture fixes both the clock and the time
 * zone, because the page prints times of day.
 */
#include "weblib/httpstatusservlet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <iterator>
#include <regex>
#include <string>

#include "testlib/testfiles.h"
#include "weblib/httpservletrequest.h"
#include "weblib/httpsession.h"

namespace {

// The response writes into body through the pointer, so body is declared first and outlives it.
std::string StatusPage() {
    HttpServletRequest request(std::string("GET /HttpStatus HTTP/1.1\r\n\r\n"), "127.0.0.1");
    std::string body;
    HttpServletResponse response(&body);
    HttpStatusServlet servlet;
    servlet.doGet(request, response);
    EXPECT_EQ(200, response.getStatus());
    return body;
}

int64_t gNow = 0;
int64_t TestClock() { return gNow; }

class HttpStatusServletTest : public ::testing::Test {
  protected:
    // localtime follows a changed TZ reliably only after tzset, so the two calls belong together
    // and in this order.
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        gNow = 3000000000;  // 05:20:00 UTC, after every session other tests leave live
        SetSessionClock(TestClock);
    }
    void TearDown() override { SetSessionClock(nullptr); }
};

TEST_F(HttpStatusServletTest, ListsEveryEntryOfTheTable) {
    std::string page = StatusPage();
    EXPECT_EQ(0u, page.find("<HTML><META HTTP-EQUIV=\"REFRESH\" CONTENT=\"90\"><BODY")) << page;
    EXPECT_NE(std::string::npos,
              page.find("<CENTER><H3>Http Status</H3></CENTER>\n<HR><A HREF=/>Main</A>&nbsp;"
                        "<A HREF=/Torvi>Previous</A>&nbsp;"));
    EXPECT_NE(std::string::npos,
              page.find("<HR>\n<TABLE ALIGN=\"CENTER\" BORDER=2>\n"
                        "<TH>User</TH><TH>Host</TH><TH>Created</TH><TH>Last Used</TH>"
                        "<TH>Key</TH>\n<TR>"));
    // The heading cells have no row tag before them, so the number of row tags equals the number
    // of entries, used or not.
    EXPECT_EQ(kSessionCount, testenv::CountOf(page, "<TR>"));
    EXPECT_EQ(kSessionCount, testenv::CountOf(page, "</TD></TR>"));
    // User and host may be empty, but each row needs two times and a shortened key.
    std::regex row(
        "<TR><TD>[^<]*</TD><TD>[^<]*</TD><TD>[0-2][0-9]:[0-5][0-9]</TD>"
        "<TD>[0-2][0-9]:[0-5][0-9]</TD><TD>[0-9a-f]{8}\\.\\.\\.</TD></TR>");
    auto rows = std::sregex_iterator(page.begin(), page.end(), row);
    EXPECT_EQ(kSessionCount, std::distance(rows, std::sregex_iterator()));
    std::string tail = "</TD></TR></TABLE>\n</BODY></HTML>\n";
    EXPECT_EQ(tail, page.substr(page.size() - tail.size()));
}

TEST_F(HttpStatusServletTest, ShowsUserAndHostEscapedAndLeavesSessionsAlone) {
    HttpSession* session = AllocateSession();
    ASSERT_NE(nullptr, session);
    session->setAttribute("/Login/User", "<b>Ann & \"Bo\"</b>");
    session->setHost("<script>alert(1)</script>");
    // The session is created at 05:20 and touched at 06:20, and the page is drawn at 06:30. The
    // row must still say 06:20.
    gNow += 3600;
    session->touch();
    gNow += 600;

    std::string page = StatusPage();
    std::string row =
        "<TR><TD>&lt;b&gt;Ann &amp; &quot;Bo&quot;&lt;/b&gt;</TD>"
        "<TD>&lt;script&gt;alert(1)&lt;/script&gt;</TD>"
        "<TD>05:20</TD><TD>06:20</TD>";
    EXPECT_NE(std::string::npos, page.find(row)) << page.substr(0, 2000);
    EXPECT_EQ(std::string::npos, page.find("<script>"));
    EXPECT_NE(std::string::npos, page.find("<TD>" + ShortSessionId(session->getId()) + "</TD>"));
    EXPECT_EQ(std::string::npos, page.find(session->getId())) << "the whole id is not shown";
    // Drawing the page must not count as use, or watching it would keep sessions alive.
    EXPECT_EQ(3000000000 + 3600, session->getLastAccessedTime());
}

}  // namespace
