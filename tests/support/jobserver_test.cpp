/*
 * Runs the job queue against the program's own web server, with recording servlets on two of its
 * paths. A queued job travels over HTTP to such a servlet, which notes the call, and its answer
 * decides whether the job is done and whether later ordered jobs may follow. The last two tests
 * add a scripted peer as the remote server, whose ping replies carry commands that become new jobs
 * for the own server. The servlets live as long as the process, so their records have to be
 * cleared between uses.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <mutex>

#include "jobtestsupport.h"
#include "scriptedpeer.h"
#include "servlets/jobservertestfixture.h"
#include "testlib/testfiles.h"
#include "weblib/http.h"
#include "weblib/httpserver.h"
#include "weblib/httpservletrequest.h"

namespace {

using jobtest::FindQueued;
using jobtest::QueueSnapshot;
using jobtest::RowState;

// Given to a job as parm 1, so that its reply has to bring the same digest.
const char kDigest[] = "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=";

// Stands in for a servlet of the room or of the tournament server: records the requests that
// reach it and, once told to, answers event 1 with "sha1sum=" and the digest.
class RecordingServlet : public HttpServlet {
  public:
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override {
        // The server calls this while the test may be reading the list, so both sides take the
        // lock.
        std::lock_guard<std::mutex> hold(mutex_);
        // For "scoreevent?e=1" there is no cmd, so the entry is " 1" with a leading blank; a
        // resend for Second gives "Resend Second".
        calls_.push_back(request.getParameter("cmd") + " " + request.getParameter("tournament") +
                         request.getParameter("e"));
        if (request.getParameter("e") == "1" && answerDigest) {
            // The digest compares without regard to case.
            std::string lower = kDigest;
            for (char& c : lower) c = static_cast<char>(std::tolower(c));
            response.getWriter().println("sha1sum=" + lower);
        } else {
            response.getWriter().println("stored");
        }
    }
    // Returns a copy, so the caller can compare it without holding the lock.
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> hold(mutex_);
        return calls_;
    }
    void Clear() {
        std::lock_guard<std::mutex> hold(mutex_);
        calls_.clear();
    }

    // Atomic because the test switches it while the server may be answering.
    std::atomic<bool> answerDigest{false};

  private:
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

// The program's server wired as the program wires it, with the recording servlets in place of
// its quiz list and score events.
class JobsAgainstWebServer : public jobtest::JobServerFixture {
  protected:
    void SetUp() override {
        // Registered before the office registers its own: the first registration of a path
        // stays.
        static const bool registered = [] {
            // Runs once per process, as the initializer of a static, however many tests use the
            // fixture.
            RegisterServlet("/quizzes", Quizzes());
            RegisterServlet("/scoreevent", Scores());
            return true;
        }();
        (void)registered;
        JobServerFixture::SetUp();
    }

    static RecordingServlet* Quizzes() {
        // Created on first use and never deleted, because the registration of its path outlasts
        // each single test.
        static RecordingServlet* servlet = new RecordingServlet();
        return servlet;
    }
    static RecordingServlet* Scores() {
        static RecordingServlet* servlet = new RecordingServlet();
        return servlet;
    }
    static std::string Url(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(GetHttpServerPort()) + "/" + path;
    }
};

// The first job expects a digest and the servlet answers "stored", so it stays undone and the
// second is not tried. The help job is not ordered and goes out in the same pass.
TEST_F(JobsAgainstWebServer, OrderedJobWithoutDigestHoldsBackLaterOrderedJobsOnly) {
    Scores()->Clear();
    Scores()->answerDigest = false;
    int first = Queue(Url("scoreevent?e=1"), true, true, kDigest);
    int second = Queue(Url("scoreevent?e=2"), true, true);
    int help = Queue(Url("scoreevent?e=help"), false, true);

    SearchJobs();
    EXPECT_EQ(Scores()->Calls(), (std::vector<std::string>{" 1", " help"}));
    auto jobs = QueueSnapshot();
    EXPECT_FALSE(FindQueued(jobs, first)->done);
    EXPECT_EQ(FindQueued(jobs, second)->lastExec, 0);
    EXPECT_TRUE(FindQueued(jobs, help)->done);
    EXPECT_EQ(RowState(dbPath_, first), "A");
    EXPECT_EQ(RowState(dbPath_, second), "A");
    EXPECT_EQ(RowState(dbPath_, help), "C");

    // Within the retry wait the first job is not due and still holds back the second.
    jobtest::gTestNow += 61;
    // The retry is due only after more than 61 seconds: at 61 nothing is sent, at 62 the first job
    // goes again.
    SearchJobs();
    EXPECT_EQ(Scores()->Calls().size(), 2u);

    Scores()->answerDigest = true;
    jobtest::gTestNow += 1;
    SearchJobs();
    // Once the first job succeeds, the second follows within the same pass, so the order of the
    // score events is kept.
    EXPECT_EQ(Scores()->Calls(), (std::vector<std::string>{" 1", " help", " 1", " 2"}));
    jobs = QueueSnapshot();
    EXPECT_TRUE(FindQueued(jobs, first)->done);
    EXPECT_TRUE(FindQueued(jobs, second)->done);
    EXPECT_EQ(RowState(dbPath_, first), "C");
    EXPECT_EQ(RowState(dbPath_, second), "C");
}

TEST_F(JobsAgainstWebServer, OnlyResendCommandsOfAPingReplyReachTheOwnServer) {
    // Two of these lines are good. The first has line ends and a blank in front that must be
    // trimmed. Markup, another path, a raw blank and a command other than Resend are refused, and
    // the last line is left out because no line feed ends it.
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
        if (job.key == ping) {
            EXPECT_TRUE(job.done);
            continue;
        }
        // Jobs made from commands wait only 1 second before a retry and are not ordered, so they
        // cannot hold back score events.
        EXPECT_EQ(job.wait, 1);
        EXPECT_FALSE(job.ordered);
        local.push_back(job.parm0);
    }
    // The commands go to localhost with the server's own port, not to the peer that sent them, and
    // keep their encoding and order.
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
        // The text includes the line feed, so the log has to show the refused line to its end.
        EXPECT_NE(log.find(std::string("refused: ") + refused), std::string::npos) << refused;
    }

    // This pass sends the jobs that the reply has put in the queue.
    SearchJobs();
    EXPECT_TRUE(jobtest::WaitUntil([] { return Quizzes()->Calls().size() == 2; }));
    EXPECT_EQ(Quizzes()->Calls(),
              (std::vector<std::string>{"Resend Spring Meet", "Resend Second"}));
    // The servlet outlives this test, so its calls must not be left for the next one.
    Quizzes()->Clear();
    for (const auto& job : QueueSnapshot()) EXPECT_TRUE(job.done) << job.parm0;
}

TEST_F(JobsAgainstWebServer, OnlyPingRepliesCarryCommands) {
    ScriptedPeer server([](const std::string&) {
        return HttpReply("200 OK", "", "quizzes?cmd=Resend&tournament=T\n");
    });
    Queue(server.Url("helpmsg?msg=hi"), false, false);
    Queue(server.Url("PINGMSG?x=1"), false, false);
    SearchJobs();
    // Two jobs queued by the test and one made from a command: the help reply is ignored, and the
    // ping is recognized in capitals too.
    EXPECT_EQ(QueueSnapshot().size(), 3u);
}

}  // namespace
