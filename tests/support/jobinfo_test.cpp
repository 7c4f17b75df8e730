/*
 * Checks a single job: how it takes its type from the URL, how a try judges the reply, which jobs
 * are sent at all and what reaches the log. The plain tests need only a JobInfo, while those on
 * JobTry also use the fixture's clock, settings and database and a scripted peer. Most of these
 * call Execute directly; where the stored row or the queued state matters, the job goes through
 * the queue and a pass of SearchJobs.
 */
#include "support/jobinfo.h"

#include <gtest/gtest.h>

#include "jobtestsupport.h"
#include "scriptedpeer.h"
#include "testlib/testfiles.h"

namespace {

using jobtest::JobFixture;

// At 28 characters this is as long as a digest that ReplyDigest returns can get; the test with
// "xyz" behind it relies on that.
const char kDigest[] = "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=";

// Searches only what was logged since the mark, so a message of an earlier case cannot satisfy a
// later one.
bool LogHas(size_t mark, const std::string& text) {
    return testenv::LogSince(mark).find(text) != std::string::npos;
}

// An unset parm and an index as high as 9 both read as empty text instead of failing.
TEST(JobInfo, NewJobDefaults) {
    JobInfo job;
    EXPECT_EQ(job.GetKey(), -1);
    EXPECT_EQ(job.GetType(), "");
    EXPECT_EQ(job.GetWait(), 300);
    EXPECT_FALSE(job.IsOrdered());
    EXPECT_FALSE(job.IsDone());
    EXPECT_EQ(job.GetLastExec(), 0);
    EXPECT_EQ(job.GetParm(3), "");
    EXPECT_EQ(job.GetParm(9), "");
}

// Only the single letters Y and T count, in either case. Longer words do not, so "yes" gives an
// unordered job.
TEST(JobInfo, LoaderConstructorReadsOrderedText) {
    struct Case {
        const char* text;
        bool ordered;
    } cases[] = {{"Y", true},  {"y", true}, {"T", true},    {"t", true},
                 {"N", false}, {"", false}, {"yes", false}, {"1", false}};
    for (const Case& c : cases) {
        JobInfo job(61, c.text, "http://server/x");
        EXPECT_EQ(job.IsOrdered(), c.ordered) << c.text;
        EXPECT_EQ(job.GetWait(), 61);
        EXPECT_EQ(job.GetType(), "http");
    }
}

// The text in front of the colon becomes the type. Without a scheme the job falls back to http and
// says so in the log, and the parm itself is kept as it was given.
TEST(JobInfo, FirstParmSetsTheType) {
    struct Case {
        const char* url;
        const char* type;
        bool error;
    } cases[] = {{"http://server/x", "http", false},
                 {"smtp://mail", "smtp", false},
                 {"no scheme at all", "http", true},
                 {"", "http", true}};
    for (const Case& c : cases) {
        size_t mark = testenv::LogMark();
        JobInfo job;
        job.SetParm(0, c.url);
        EXPECT_EQ(job.GetType(), c.type) << c.url;
        EXPECT_EQ(job.GetParm(0), c.url);
        EXPECT_EQ(LogHas(mark, "Unknown job type assuming http"), c.error) << c.url;
    }
}

TEST(JobInfo, ReplyDigestIsTheTextAfterTheFirstMark) {
    // The digest ends after 28 characters, so the "xyz" behind it is cut off, and the second mark
    // is not looked at.
    EXPECT_EQ(JobInfo::ReplyDigest("HTTP/1.1 200 OK\r\n\r\nsha1sum=" + std::string(kDigest) +
                                   "xyz\nsha1sum=other"),
              kDigest);
    EXPECT_EQ(JobInfo::ReplyDigest("sha1sum=short"), "short");
    // Without a mark the result is a text that differs from a real digest, so a job expecting one
    // stays undone.
    EXPECT_EQ(JobInfo::ReplyDigest("no mark"), "badbadbad");
}

class JobTry : public JobFixture {};

// A job is done when the status is 200, the reason is OK and, if parm 1 holds a digest, the reply
// carries the same one in either case. An empty parm 1 or a transient job skips the digest but not
// the status line. A peer that stalls after a complete answer is judged by what has arrived.
TEST_F(JobTry, ReplyDecidesWhetherTheJobIsDone) {
    std::string lowerDigest = kDigest;
    for (char& c : lowerDigest) c = static_cast<char>(std::tolower(c));
    struct Case {
        const char* name;
        std::string reply;
        std::string parm1;
        bool transient;
        bool done;
    } cases[] = {
        {"right digest", HttpReply("200 OK", "", "sha1sum=" + std::string(kDigest)), kDigest, false,
         true},
        {"digest in other case", HttpReply("200 OK", "", "sha1sum=" + lowerDigest), kDigest, false,
         true},
        {"wrong digest", HttpReply("200 OK", "", "sha1sum=AAAA+NkcGgWq6PiVxeFDCbJzQ2J0="), kDigest,
         false, false},
        {"no digest", HttpReply("200 OK", "", "stored"), kDigest, false, false},
        {"status 400 with digest", HttpReply("400 OK", "", "sha1sum=" + std::string(kDigest)),
         kDigest, false, false},
        {"reason not OK", HttpReply("200 Fine", "", "x"), "", false, false},
        {"no status line", "garbage", "", false, false},
        {"empty reply", "", "", false, false},
        {"unchecked reply", HttpReply("200 OK", "", ""), "", false, true},
        {"transient skips the digest", HttpReply("200 OK", "", "resent"), kDigest, true, true},
        {"stalled after a good head",
         HttpReply("200 OK", "", "sha1sum=" + std::string(kDigest)) + ScriptedPeer::kSilent,
         kDigest, false, true},
    };
    for (const Case& c : cases) {
        ScriptedPeer peer([&](const std::string&) { return c.reply; });
        // Made with new and not deleted here, because Enqueue hands the job over to the queue.
        auto* job = new JobInfo();
        job->SetParm(0, peer.Url("scoreevent?e=1"));
        job->SetParm(1, c.parm1);
        job->SetOrdered(true);
        // A transient job passes false as the first flag, and its row is not looked up below; the
        // others must have one.
        job->Enqueue(!c.transient, c.transient);
        // The counter already points one past the key just given out. This holds only while
        // nothing else is queued in between.
        int key = gNextJobKey - 1;
        SearchJobs();
        const auto jobs = jobtest::QueueSnapshot();
        const auto* queued = jobtest::FindQueued(jobs, key);
        ASSERT_NE(queued, nullptr) << c.name;
        EXPECT_EQ(queued->done, c.done) << c.name;
        // One pass makes one try, also when the reply is refused.
        EXPECT_EQ(peer.Requests().size(), 1u) << c.name;
        if (!c.transient) {
            EXPECT_EQ(jobtest::RowState(dbPath_, key), c.done ? "C" : "A") << c.name;
        }
        DiscardAllJobs();
    }
}

TEST_F(JobTry, RequestIsABareGetOfTheUrlPath) {
    ScriptedPeer peer([](const std::string&) { return HttpReply("200 OK", "", ""); });
    JobInfo job;
    job.SetParm(0, peer.Url("pingmsg?bldgroom=A%201&qn=3"));
    EXPECT_EQ(job.Execute(), 0);
    ASSERT_EQ(peer.Requests().size(), 1u);
    // The path and query go out as they stand in the URL, with %20 still encoded, followed by no
    // headers and bare line feeds.
    EXPECT_EQ(peer.Requests()[0], "GET /pingmsg?bldgroom=A%201&qn=3 HTTP/1.0\n\n");
    EXPECT_EQ(job.GetLastExec(), jobtest::gTestNow.load());
}

TEST_F(JobTry, ServerHostDecidesWhichJobsAreSent) {
    ScriptedPeer peer([](const std::string&) { return HttpReply("200 OK", "", ""); });
    std::string port = std::to_string(peer.Port());
    struct Case {
        const char* serverHost;
        std::string url;
        bool sent;
    } cases[] = {
        {"", peer.Url("x"), true},
        {"127.0.0.1", peer.Url("x"), true},
        {"127.0.0.1:8080", peer.Url("x"), true},  // compared by host part
        {"LOCALHOST", "http://localhost:" + port + "/x", true},
        {"10.9.9.9", "http://localhost:" + port + "/x", true},
        {"10.9.9.9", peer.Url("x"), false},
        {"10.9.9.9:80", peer.Url("x"), false},
    };
    // The peer keeps its requests over all cases, so the expected number is a running total.
    size_t requests = 0;
    for (const Case& c : cases) {
        SetJobServerHost(c.serverHost);
        size_t mark = testenv::LogMark();
        JobInfo job;
        job.SetParm(0, c.url);
        EXPECT_EQ(job.Execute(), 0) << c.serverHost << " " << c.url;
        EXPECT_TRUE(job.IsDone());
        if (c.sent) ++requests;
        EXPECT_EQ(peer.Requests().size(), requests) << c.serverHost << " " << c.url;
        EXPECT_EQ(LogHas(mark, "dropped unsent"), !c.sent) << c.serverHost;
    }
}

// Nothing of the test listens on port 1, so the request can reach the peer only through the
// override.
TEST_F(JobTry, PortOverrideReplacesTheUrlPort) {
    ScriptedPeer peer([](const std::string&) { return HttpReply("200 OK", "", ""); });
    jobtest::LoadSettings("/Jobs/PortOverride=" + std::to_string(peer.Port()) + "\n");
    JobInfo job;
    job.SetParm(0, "http://127.0.0.1:1/scoreevent");
    EXPECT_EQ(job.Execute(), 0);
    EXPECT_EQ(peer.Requests().size(), 1u);
}

TEST_F(JobTry, FailuresAreLoggedAndLeaveTheJobUndone) {
    int refusedPort;
    {
        // Port 0 lets the system pick a free port. The listener closes at the end of the block, so
        // a connect to that port is refused, which Linux reports as error 111.
        TcpListener closed;
        ASSERT_EQ(closed.Listen("127.0.0.1", 0), 0);
        refusedPort = closed.Port();
    }
    ScriptedPeer silent([](const std::string&) { return std::string(ScriptedPeer::kSilent); });
    struct Case {
        std::string url;
        const char* logged;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(refusedPort) + "/x",
         "Connect to 127.0.0.1 failed WSA error=111"},
        {"http://no-such-host.invalid/x", "Unable to find host no-such-host.invalid"},
        {silent.Url("x"), "HttpJob Recv timeout occurred (>120 seconds)"},
        {"nocolon", "Illegal job nocolon"},
        {"http://host:99999/x", "Illegal job http://host:99999/x"},
    };
    for (const Case& c : cases) {
        size_t mark = testenv::LogMark();
        JobInfo job;
        job.SetParm(0, c.url);
        // Every failure returns a negative value and leaves the job undone, so that it differs
        // from a job dropped unsent, which returns 0.
        EXPECT_LT(job.Execute(), 0) << c.url;
        EXPECT_FALSE(job.IsDone()) << c.url;
        EXPECT_TRUE(LogHas(mark, c.logged)) << c.url << "\n" << testenv::LogSince(mark);
    }
    size_t mark = testenv::LogMark();
    JobInfo mail;
    mail.SetParm(0, "smtp://mail");
    EXPECT_LT(mail.Execute(), 0);
    // A type other than http fails as well, but without a line in the log.
    EXPECT_EQ(testenv::LogSince(mark), "");
}

TEST_F(JobTry, SlowTryIsLoggedAndStillJudged) {
    JobTiming timing = GetJobTiming();
    // The peer takes 150 ms, three times this limit, so the try counts as slow. The log gives
    // whole seconds, which is why it reads 0.
    timing.slowTryMs = 50;
    SetJobTiming(timing);
    ScriptedPeer slow([](const std::string&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return HttpReply("200 OK", "", "");
    });
    size_t mark = testenv::LogMark();
    JobInfo job;
    job.SetParm(0, slow.Url("helpmsg"));
    EXPECT_EQ(job.Execute(), 0);
    EXPECT_TRUE(LogHas(mark, "Job too long (0 secs) http://127.0.0.1:"));
    EXPECT_TRUE(LogHas(mark, "Web Server/Servlet Stuck???"));
}

// The secrets stand in the URL and the digest in parm 1 and in the reply, so each step that logs
// one of these texts has to mask it.
TEST_F(JobTry, DigestAndSecretsNeverReachTheLog) {
    ScriptedPeer peer([](const std::string&) {
        return HttpReply("200 OK", "", "sha1sum=" + std::string(kDigest) + "\n");
    });
    size_t mark = testenv::LogMark();
    auto* job = new JobInfo();
    job->SetParm(0, peer.Url("scoreevent?key=ROOMKEY123&tk=TOURNEYKEY&s1s=SIGNATURE&e=1"));
    job->SetParm(1, kDigest);
    job->Submit(true);
    SearchJobs();
    std::string log = testenv::LogSince(mark);
    EXPECT_TRUE(jobtest::QueueSnapshot()[0].done);
    EXPECT_EQ(log.find(kDigest), std::string::npos) << log;
    EXPECT_EQ(log.find("ROOMKEY123"), std::string::npos) << log;
    EXPECT_EQ(log.find("TOURNEYKEY"), std::string::npos) << log;
    EXPECT_EQ(log.find("SIGNATURE"), std::string::npos) << log;
    // Shows that the job was logged at all; an empty log would pass the checks above as well.
    EXPECT_NE(log.find("completed"), std::string::npos) << log;
}

}  // namespace
