/*
 * Drives the /quizzes page over HTTP with curl, against the program's server running on a database
 * made for the test. A test stores games and events, requests a list, an audit or a resend, and
 * checks the reply. A resend answers with one short line and puts a request per event on the job
 * queue. That queue is shared by the whole process, so the fixture empties it before and after
 * each test, and no job pass takes requests from it in between.
 */
#include "servlets/displayquizzesservlet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "servlets/servlettestserver.h"
#include "support/database.h"
#include "support/jobhandler.h"
#include "support/jobinfo.h"
#include "support/jobtestsupport.h"
#include "support/quiztimestamp.h"
#include "support/scoreevent.h"
#include "support/scoretable.h"
#include "testlib/httptexts.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/testfiles.h"
#include "weblib/httpserver.h"

namespace {

using testenv::BodyOf;
using testenv::Curl;
using testenv::QueryValue;

// The list page is compared as exact text from its start, so this has to match the servlet's
// heading character for character, newline included.
const char kHeader[] =
    "<table border=1><th>TDRRI</th><th>Tournament</th><th>Division</th><th>Room</th>"
    "<th>Round</th><th>Resend</th><th>Audit</th>\n";

// The program's server on the test's database, as the program wires it; the queued requests
// stay queued for the test to read.
class QuizListServletTest : public testing::Test {
  protected:
    // The queue, gNoJobs and the job server host are global, so they are put in a known state
    // here, whatever an earlier test left in them.
    void SetUp() override {
        servlettest::TestServerOptions options;
        options.jobPassesByTest = true;
        server_ = std::make_unique<servlettest::TestServer>(database_.Path(), options);
        DiscardAllJobs();
        gNoJobs = false;
        SetJobServerHost("");
    }
    // The server stops before the queue is emptied, so that no late request can add a job
    // afterwards.
    void TearDown() override {
        server_.reset();
        DiscardAllJobs();
    }

    // The single quotes keep the '&' of a query inside one curl argument; options such as
    // --interface go in front of them.
    static std::string Url(const std::string& query) {
        return "'http://127.0.0.1:" + std::to_string(GetHttpServerPort()) + "/quizzes" + query +
               "'";
    }

    // Game 4, "Spring <Cup>", with three events, the second named with markup.
    void AddQuizFour() {
        ASSERT_TRUE(database_.InsertGame(4, "Spring <Cup>", "Senior & Open", "Room \"7\"", "3",
                                         "room-key-7"));
        // The text "stored" stands where a digest belongs, which lets the audit test see whether
        // the stored one is shown. The second event alone has a parameter, x<y.
        ASSERT_TRUE(database_.InsertEvents(
            4,
            {{1, 0, "Eagles", 0, 0, "TN", "2009-03-14-10.22.33.000000", "stored"},
             {2, 0, "<i>Ann & Bo</i>", 0, 1, "TC", "2009-03-14-10.23.05.000000", "stored", "x<y"},
             {3, 0, "No Jump", 0, 0, "NJ", "2009-03-14-10.24.00.000000", "stored"}}));
    }

    // These settings come back in the resent URLs: IpName as host and port, Key as tk, and
    // BldgRoom as bldgroom=North+7.
    testenv::ScopedConfig settings_{
        "/Tournament/IpName=quiz.example:8080\n/Tournament/Key=tk-1\n"
        "/Tournament/BldgRoom=North 7\n"};
    testenv::ScopedDatabase database_;
    std::unique_ptr<servlettest::TestServer> server_;
};

TEST_F(QuizListServletTest, EmptyDatabaseListsNoGame) {
    std::string reply = Curl(Url(""));
    EXPECT_NE(std::string::npos, reply.find("HTTP/1.1 200 OK")) << reply;
    EXPECT_EQ(std::string(kHeader) + "</table>\n\n", BodyOf(reply));
}

TEST_F(QuizListServletTest, ListShowsTheGamesFromTwoOnEscaped) {
    ASSERT_TRUE(database_.InsertGame(1, "Sample", "S", "R", "1"));
    ASSERT_TRUE(database_.InsertGame(2, "Spring", "Senior", "Room 7", "1", "k"));
    ASSERT_TRUE(database_.InsertGame(5, "<b>Fall</b>", "A&B", "Room 8", "2", "k"));
    std::string body = BodyOf(Curl(Url("?cmd=list")));
    const std::string form =
        "<td><form action=\"/quizzes\" name=\"quizzes\" method=\"GET\">"
        "<input type=hidden name=\"tdrri\" value=\"2\">";
    // The text up to the row of game 5 is compared exactly. The rest is copied from the body
    // itself, so it is the searches below that check it.
    EXPECT_EQ(std::string(kHeader) +
                  "<tr><td>2</td><td>Spring</td><td>Senior</td><td>Room 7</td><td>1</td>\n" + form +
                  "<input type=submit name=\"cmd\" value=\"Resend\"></form></td>\n" + form +
                  "<input type=submit name=\"cmd\" value=\"Audit\"></form></td></tr>\n" +
                  body.substr(body.find("<tr><td>5</td>")),
              body);
    EXPECT_NE(std::string::npos,
              body.find("<tr><td>5</td><td>&lt;b&gt;Fall&lt;/b&gt;</td><td>A&amp;B</td>"));
    EXPECT_EQ(std::string::npos, body.find("Sample"));
    // Neither listed game has round 3, so this cell could only come from a row for the unused
    // number 3.
    EXPECT_EQ(std::string::npos, body.find("<td>3</td>"));
    EXPECT_TRUE(body.size() > 8 && body.substr(body.size() - 10) == "</table>\n\n");
}

// The games are stored in the order 0, 9, 3, 3, so the order of the list has to come from the
// numbers and not from the rows.
TEST_F(QuizListServletTest, ListTakesTheLastRowOfANumberStoredTwiceAndSkipsGapsAndLowNumbers) {
    ASSERT_TRUE(database_.InsertGame(0, "Zero", "S", "R", "1"));
    ASSERT_TRUE(database_.InsertGame(9, "Late", "Senior", "Room 9", "4"));
    ASSERT_TRUE(database_.InsertGame(3, "Old", "Senior", "Room 3", "1"));
    ASSERT_TRUE(database_.InsertGame(3, "New", "Junior", "Room 3", "2"));
    std::string body = BodyOf(Curl(Url("")));
    const size_t three = body.find(
        "<tr><td>3</td><td>New</td><td>Junior</td><td>Room 3</td>"
        "<td>2</td>\n");
    const size_t nine = body.find("<tr><td>9</td><td>Late</td>");
    EXPECT_NE(std::string::npos, three) << body;
    EXPECT_NE(std::string::npos, nine) << body;
    EXPECT_LT(three, nine);
    // Four rows are stored but two are listed: 0 is too low, and the two rows of number 3 give one
    // line with the later values.
    EXPECT_EQ(2, testenv::CountOf(body, "value=\"Resend\""));
    EXPECT_EQ(std::string::npos, body.find("Old"));
    EXPECT_EQ(std::string::npos, body.find("Zero"));
}

TEST_F(QuizListServletTest, AuditShowsTheEventsEscaped) {
    AddQuizFour();
    // The second run shows that an audit can be repeated: events must not pile up from one request
    // to the next.
    for (int run = 0; run < 2; ++run) {
        std::string body = BodyOf(Curl(Url("?cmd=AUDIT&tdrri=4")));
        EXPECT_EQ(0u, body.find("<table border=1><th>Question</th><th>EventNum</th><th>Name</th>"
                                "<th>Team</th><th>Quizzer</th><th>Event</th><th>Parm1</th>"
                                "<th>Parm2</th><th>Timestamp</th><th>md5digest</th><tr>"))
            << body;
        // The row tag that ends the heading text above already opens the first event's row, so
        // three events give three tags in all.
        EXPECT_EQ(3, testenv::CountOf(body, "<tr>")) << body;
        // The stored time 2009-03-14-10.23.05.000000 is shown with colons and without its
        // fraction, and the empty second parameter as a non-breaking space.
        EXPECT_NE(std::string::npos,
                  body.find("<tr><td>2</td><td>0</td><td>&lt;i&gt;Ann &amp; Bo&lt;/i&gt;</td>"
                            "<td>0</td><td>1</td><td>TC</td><td>x&lt;y</td><td>&nbsp;</td>"
                            "<td>2009-03-14-10:23:05</td><td>"))
            << body;
        // The digest is the one each event got entering the table, not the stored one.
        EXPECT_EQ(std::string::npos, body.find("stored"));
        // A dot in this regex does not match a newline, so the 32 hex digits have to stand on the
        // line of the NJ event, as the last cell of its row.
        EXPECT_TRUE(std::regex_search(body, std::regex("<td>NJ</td>.*<td>[0-9a-f]{32}</td></tr>")));
        // The closing tag and its newline are 9 characters, so the first one found must also be
        // the end of the page.
        EXPECT_EQ(body.size() - 9, body.find("</table>\n"));
    }
}

TEST_F(QuizListServletTest, ResendQueuesEveryEventAsOrderedRequest) {
    AddQuizFour();
    std::string reply = Curl(Url("?cmd=Resend&tdrri=4"));
    EXPECT_EQ("Quiz 4 resent\n", BodyOf(reply)) << reply;

    std::vector<jobtest::QueuedJob> jobs = jobtest::QueueSnapshot();
    ASSERT_EQ(3u, jobs.size());
    ScoreTable expected;
    // The names are expected as stored, not HTML-escaped as on the audit page.
    const char* names[] = {"Eagles", "<i>Ann & Bo</i>", "No Jump"};
    const char* codes[] = {"TN", "TC", "NJ"};
    const char* stamps[] = {"2009-03-14-10.22.33.000000", "2009-03-14-10.23.05.000000",
                            "2009-03-14-10.24.00.000000"};
    for (int i = 0; i < 3; ++i) {
        const jobtest::QueuedJob& job = jobs[i];
        EXPECT_TRUE(job.ordered);
        EXPECT_EQ(61, job.wait);
        EXPECT_EQ("", job.parm1);
        EXPECT_EQ(0u, job.parm0.find("http://quiz.example:8080/scoreevent?bldgroom=North+7&"))
            << job.parm0;
        // key belongs to the game, while tk comes from the tournament settings.
        EXPECT_EQ("room-key-7", QueryValue(job.parm0, "key"));
        EXPECT_EQ("tk-1", QueryValue(job.parm0, "tk"));
        EXPECT_EQ("Spring <Cup>", QueryValue(job.parm0, "tn"));
        EXPECT_EQ("Senior & Open", QueryValue(job.parm0, "dn"));
        EXPECT_EQ("Room \"7\"", QueryValue(job.parm0, "rm"));
        EXPECT_EQ(names[i], QueryValue(job.parm0, "n"));
        EXPECT_EQ(codes[i], QueryValue(job.parm0, "ec"));
        // Each request carries the digest of the game's events up to and including its own.
        ScoreEvent event(i + 1, 0, names[i], 0, i == 1 ? 1 : 0, codes[i], i == 1 ? "x<y" : "", "",
                         ParseQuizTimestamp(stamps[i]), "");
        expected.insertEvent(event);
        EXPECT_EQ(expected.computeDigest(), QueryValue(job.parm0, "md5")) << i;
        EXPECT_FALSE(QueryValue(job.parm0, "nonce").empty());
        EXPECT_FALSE(QueryValue(job.parm0, "s1s").empty());
    }
    EXPECT_NE(QueryValue(jobs[0].parm0, "nonce"), QueryValue(jobs[1].parm0, "nonce"));
}

TEST_F(QuizListServletTest, ResendByNamesOrNumberAndItsRefusals) {
    AddQuizFour();
    ASSERT_TRUE(database_.InsertGame(6, "Fall", "Open", "Room 9", "1"));
    ASSERT_TRUE(database_.InsertEvents(6, {{1, 0, "Owls", 2, 2, "TN"}}));
    struct Case {
        const char* query;
        const char* interface;
        int status;
        const char* body;
        size_t jobs;
    } cases[] = {
        {"?cmd=resend&tdrri=4&tournament=Fall&division=Open&room=Room+9&round=1", "", 200,
         "Quiz 6 resent\n", 1},
        {"?cmd=resend&tdrri=6&tournament=Fall&division=Open&room=Room+9", "", 200,
         "Quiz 6 resent\n", 1},
        {"?cmd=resend&tournament=Fall&division=Open&room=Room+9&round=2", "", 400, "", 0},
        {"?cmd=resend&tdrri=3", "", 400, "", 0},
        {"?cmd=resend&tdrri=4", "--interface 127.0.0.2 ", 400, "", 0},
    };
    for (const Case& c : cases) {
        // The queue outlives a request, so without this the counts of earlier cases would add up.
        DiscardAllJobs();
        std::string reply = Curl(std::string(c.interface) + Url(c.query));
        EXPECT_NE(std::string::npos, reply.find("HTTP/1.1 " + std::to_string(c.status) + " "))
            << c.query << "\n"
            << reply;
        EXPECT_EQ(c.body, BodyOf(reply)) << c.query;
        EXPECT_EQ(c.jobs, jobtest::QueueSnapshot().size()) << c.query;
    }
}

TEST_F(QuizListServletTest, UnreadableDatabaseIsAFailureTheJobRetries) {
    AddQuizFour();
    // The path is changed while the server runs, after the quiz was stored, so the failure comes
    // from the database and not from an unknown quiz number.
    SetDatabasePath(testenv::Root() + "/no such folder/quiz.sdb");
    for (const char* query : {"?cmd=resend&tdrri=4", "?cmd=audit&tdrri=4"}) {
        std::string reply = Curl(Url(query));
        EXPECT_NE(std::string::npos, reply.find("HTTP/1.1 400")) << query << "\n" << reply;
        EXPECT_EQ("", BodyOf(reply));
    }
    EXPECT_TRUE(jobtest::QueueSnapshot().empty());
}

}  // namespace
