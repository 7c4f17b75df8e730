/*
 * Checks which lines of a ping reply become requests to the program's own web server. A scripted
 * peer answers the ping with command lines, the first SearchJobs call turns the accepted ones into
 * new queue entries, and a second call sends those to a servlet that records them. The web server
 * and the servlet are shared by the whole suite, while the queue is new for each test.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "jobtestsupport.h"
#include "scriptedpeer.h"
#include "testlib/testfiles.h"
#include "weblib/http.h"
#include "weblib/httpserver.h"
#include "weblib/httpservletrequest.h"

namespace {

using jobtest::QueueSnapshot;

// Stands in for the room's quiz servlet: records what reaches it.
class RecordingServlet : public HttpServlet {
  public:
    // Requests are recorded here while the test thread may be reading in Calls, so both take the
    // mutex.
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override {
        std::lock_guard<std::mutex> hold(mutex_);
        calls_.push_back(request.getParameter("cmd") + " " + request.getParameter("tournament"));
        response.getWriter().println("ok");
    }
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> hold(mutex_);
        return calls_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

class LocalCommands : public jobtest::JobFixture {
  protected:
    // The server is started once for the suite. Its port is known only some time after the start,
    // so the set-up waits until it is above 0; the tests build their expected addresses from it.
    static void SetUpTestSuite() {
        HttpServerTestSettings settings;
        settings.startDelayMs = 0;
        settings.listenAddress = "127.0.0.1";
        SetHttpServerTestSettings(settings);
        RegisterServlet("/quizzes", Quizzes());
        StartHttpServer(0);
        ASSERT_TRUE(jobtest::WaitUntil([] { return GetHttpServerPort() > 0; }));
    }
    static void TearDownTestSuite() { StopHttpServer(); }

    // Created on first use and never deleted, so the pointer stays good while the server runs. Its
    // record is not cleared between tests, so a second test that reached the servlet would add to
    // the same list.
    static RecordingServlet* Quizzes() {
        static RecordingServlet* servlet = new RecordingServlet();
        return servlet;
    }
};

TEST_F(LocalCommands, OnlyResendCommandsOfAPingReplyReachTheOwnServer) {
    // Two lines should pass: the first, despite the blank line and space before it, and the one
    // for Second. Four are refused for markup, another target, a raw space or another cmd. The
    // last has no line end and must yield neither a job nor a request.
    const std::string body =
        "\r\n quizzes?cmd=Resend&tournament=Spring%20Meet&division=A&room=1&round=2\r\n"
        "quizzes?cmd=Resend&tournament=<script>\n"
        "Jobs?key=***&SUBMIT=Update&done=Y\n"
        "\n"
        "quizzes?cmd=Resend&tournament=two words\n"
        "quizzes?cmd=Audit&tournament=x\n"
        "quizzes?cmd=Resend&tournament=Second\n"
        "quizzes?cmd=Resend&tournament=Unfinished";
    ScriptedPeer server([&](const std::string&) { return HttpReply("200 OK", "", body); });
    size_t mark = testenv::LogMark();
    int ping = Queue(server.Url("pingmsg?bldgroom=A1"), false, false);
    SearchJobs();

    std::string port = std::to_string(GetHttpServerPort());
    std::vector<std::string> local;
    for (const auto& job : QueueSnapshot()) {
        // The ping itself is still in the queue, marked done; whatever else is there came from its
        // reply.
        if (job.key == ping) {
            EXPECT_TRUE(job.done);
            continue;
        }
        EXPECT_EQ(job.wait, 1);
        EXPECT_FALSE(job.ordered);
        local.push_back(job.parm0);
    }
    EXPECT_EQ(local,
              (std::vector<std::string>{
                  "http://localhost:" + port +
                      "/quizzes?cmd=Resend&tournament=Spring%20Meet&division=A&room=1&round=2",
                  "http://localhost:" + port + "/quizzes?cmd=Resend&tournament=Second"}));
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(log.find("Job Parm: 0->http://localhost:" + port + "/quizzes?cmd=Resend"),
              std::string::npos);
    for (const char* refused :
         {"quizzes?cmd=Resend&tournament=<script>\n", "Jobs?key=***&SUBMIT=Update&done=Y\n",
          "quizzes?cmd=Resend&tournament=two words\n", "quizzes?cmd=Audit&tournament=x\n"}) {
        EXPECT_NE(log.find(std::string("refused: ") + refused), std::string::npos) << refused;
    }

    SearchJobs();
    // The servlet's record is polled, and the calls must arrive in the order of the reply, with
    // %20 decoded to a space.
    EXPECT_TRUE(jobtest::WaitUntil([] { return Quizzes()->Calls().size() == 2; }));
    EXPECT_EQ(Quizzes()->Calls(),
              (std::vector<std::string>{"Resend Spring Meet", "Resend Second"}));
    for (const auto& job : QueueSnapshot()) EXPECT_TRUE(job.done) << job.parm0;
}

TEST_F(LocalCommands, OnlyPingRepliesCarryCommands) {
    ScriptedPeer server([](const std::string&) {
        return HttpReply("200 OK", "", "quizzes?cmd=Resend&tournament=T\n");
    });
    Queue(server.Url("helpmsg?msg=hi"), false, false);
    Queue(server.Url("PINGMSG?x=1"), false, false);
    SearchJobs();
    // Two queued jobs plus one from a reply make 3. Had both replies been obeyed it would be 4,
    // and had the upper-case PINGMSG not counted as a ping, 2.
    EXPECT_EQ(QueueSnapshot().size(), 3u);
}

}  // namespace
