/*
 * Runs the job queue against a real database file and scripted HTTP peers, and checks what is
 * sent, what is stored and what a reload brings back. The tests queue jobs through the fixture,
 * run a pass with SearchJobs or let the handler's thread do it, and then read the outcome from a
 * snapshot of the queue, the stored rows and the log text since a mark. Queue, key counter,
 * settings and clock are shared by the whole process, so a test with several cases has to reset
 * what the case before it left.
 */
#include "support/jobhandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "jobtestsupport.h"
#include "scriptedpeer.h"
#include "support/jobtable.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "testlib/testfiles.h"

namespace {

using jobtest::FindQueued;
using jobtest::gTestNow;
using jobtest::JobFixture;
using jobtest::QueueSnapshot;
using jobtest::ReadJobRows;
using jobtest::RowState;

// Only stored and read back in these tests; no reply is compared with it.
const char kDigest[] = "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=";

class JobQueueTest : public JobFixture {};

// Both peers answer at once, so only the order and the ordered flag decide what goes out: the
// first job fails, the second is ordered and must wait, the third is not ordered and passes them.
TEST_F(JobQueueTest, FailedOrderedJobBlocksOnlyInThePassItFailed) {
    // The reason still reads OK, so it is the number 400 alone that makes the try fail.
    ScriptedPeer down([](const std::string&) { return HttpReply("400 OK", "", "refused"); });
    ScriptedPeer up([](const std::string&) { return HttpReply("200 OK", "", "ok"); });
    int first = Queue(down.Url("scoreevent?e=1"), true, false);
    int second = Queue(up.Url("scoreevent?e=2"), true, false);
    int third = Queue(up.Url("pingmsg?x=1"), false, false);
    SearchJobs();
    auto jobs = QueueSnapshot();
    EXPECT_FALSE(FindQueued(jobs, first)->done);
    // Zero is the last execution time of a job never tried, which tells held back apart from tried
    // and failed.
    EXPECT_EQ(FindQueued(jobs, second)->lastExec, 0);
    EXPECT_TRUE(FindQueued(jobs, third)->done);
    EXPECT_EQ(gJobsPending, 3);  // counted at the start of the pass
    SearchJobs();
    // The second pass counts before it sends: the third job is completed, the first has failed,
    // and the second, not yet tried, is the one pending.
    EXPECT_EQ(gJobsTotal, 3);
    EXPECT_EQ(gJobsCompleted, 1);
    EXPECT_EQ(gJobsFailed, 1);
    EXPECT_EQ(gJobsPending, 1);
    EXPECT_EQ(GetPendingJobCount(), 1);
}

// Each case puts an ordered job that can never go out in front of an ordered one that can. If the
// bad job were treated as an ordinary failure, it would hold back the good one in this very pass.
TEST_F(JobQueueTest, UnsendableOrderedJobIsParkedAndHoldsBackNothing) {
    ScriptedPeer up([](const std::string&) { return HttpReply("200 OK", "", "ok"); });
    const struct {
        const char* url;
        // How many "parked" lines the log must hold after both passes. The smtp job is parked like
        // the others, but silently.
        int logged;
    } cases[] = {
        {"http:///scoreevent?e=1", 1},          // an empty server name
        {"http://server:0/scoreevent", 1},      // a port out of range
        {"http://server:99999/scoreevent", 1},  // likewise
        {"http://server:8o/scoreevent", 1},     // not a number
        {"http://bad server/scoreevent", 1},    // not a host name
        {"scoreevent?e=1", 1},                  // no scheme at all
        {"smtp://server/x", 0},                 // not http: fails without a word
    };
    for (const auto& c : cases) {
        const char* url = c.url;
        // Empties the queue in memory, so that the parked job of the previous case does not take
        // part in this one. The rows in the database stay.
        DiscardAllJobs();
        int bad = Queue(url, true, true);
        int good = Queue(up.Url("scoreevent?e=2"), true, true);
        // Set after both jobs are queued, so the text read below comes from the two passes alone.
        size_t mark = testenv::LogMark();
        SearchJobs();
        auto jobs = QueueSnapshot();
        EXPECT_FALSE(FindQueued(jobs, bad)->done) << url;
        EXPECT_TRUE(FindQueued(jobs, good)->done) << url;
        EXPECT_EQ(RowState(dbPath_, good), "C") << url;
        // Parked once, and left alone by later passes, also after its wait.
        gTestNow += 600;
        SearchJobs();
        std::string log = testenv::LogSince(mark);
        EXPECT_EQ(testenv::CountOf(log, "Job " + std::to_string(bad) +
                                            " parked, it can never be sent"),
                  c.logged)
            << url << "\n"
            << log;
        EXPECT_TRUE(FindQueued(QueueSnapshot(), bad)->parked) << url;
        // A parked job is not overdue: 600 seconds after it was queued the pass must not report it
        // as late.
        EXPECT_EQ(testenv::CountOf(log, "is 600 seconds late"), 0) << url;
        // The row stays open, not completed, although the job is parked in memory.
        EXPECT_EQ(RowState(dbPath_, bad), "A") << url;
    }
}

// The keep time is inclusive: exactly doneKeepSeconds after the job was done it is still listed,
// and one second later the pass drops it.
TEST_F(JobQueueTest, DoneJobStaysVisibleForItsKeepTime) {
    ScriptedPeer up([](const std::string&) { return HttpReply("200 OK", "", "ok"); });
    int key = Queue(up.Url("helpmsg"), false, false);
    SearchJobs();
    ASSERT_TRUE(FindQueued(QueueSnapshot(), key)->done);
    gTestNow += GetJobTiming().doneKeepSeconds;
    SearchJobs();
    EXPECT_NE(FindQueued(QueueSnapshot(), key), nullptr);
    gTestNow += 1;
    SearchJobs();
    EXPECT_EQ(FindQueued(QueueSnapshot(), key), nullptr);
}

// Rows are inserted out of key order and with states in both cases. Only "A" and "a" are loaded,
// so 3, 5 and 6 come back, sorted by key, while the completed 7 and 4 stay in the table.
TEST_F(JobQueueTest, StoredJobsComeBackAfterRestartWithTheirKeys) {
    struct Row {
        int key;
        const char* state;
        const char* ordered;
    } rows[] = {{3, "A", "Y"}, {7, "C", "Y"}, {5, "a", "n"}, {4, "c", "t"}, {6, "A", ""}};
    for (const Row& row : rows) {
        // InsertJob takes the flag as a bool, so the texts "t" and "" cannot be written this way
        // and are set by the updates below.
        ASSERT_TRUE(InsertJob("", row.key, "2024-01-01-10.00.00.000000", row.state,
                              std::string(row.ordered) == "Y", "http", 61,
                              "http://server/scoreevent?e=" + std::to_string(row.key),
                              "digest" + std::to_string(row.key), "", "", ""));
    }
    // The ordered column as other writers left it.
    {
        // The connection lives only inside this block, so the test holds nothing on the file when
        // the table is loaded.
        SqlConnection connection(dbPath_);
        SqlStatement fix(connection, "update jobs set ordered=? where jobkey=?");
        fix.Bind(1, "t");
        fix.Bind(2, 4);
        ASSERT_TRUE(fix.Run());
        SqlStatement empty(connection, "update jobs set ordered='' where jobkey=6");
        ASSERT_TRUE(empty.Run());
    }
    size_t mark = testenv::LogMark();
    LoadJobTable();
    EXPECT_NE(testenv::LogSince(mark).find("Job table loaded 3 jobs out of 5 jobs total"),
              std::string::npos);
    auto jobs = QueueSnapshot();
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].key, 3);
    EXPECT_TRUE(jobs[0].ordered);
    EXPECT_EQ(jobs[0].parm0, "http://server/scoreevent?e=3");
    EXPECT_EQ(jobs[0].parm1, "digest3");
    EXPECT_EQ(jobs[0].wait, 61);
    EXPECT_EQ(jobs[1].key, 5);
    EXPECT_FALSE(jobs[1].ordered);
    EXPECT_EQ(jobs[2].key, 6);
    EXPECT_FALSE(jobs[2].ordered);
    // One above the highest stored key, 7, although that row is completed and was not loaded.
    // Counting only the loaded keys would give 7 and clash with it.
    EXPECT_EQ(gNextJobKey, 8);
    // Reloaded jobs are not stored again.
    EXPECT_EQ(ReadJobRows(dbPath_).size(), 5u);
}

// The row inserted first proves that nothing is loaded, and the live peer proves that nothing is
// sent: the table must still hold just that one row at the end.
TEST_F(JobQueueTest, NoJobsQueuesStoresAndLoadsNothing) {
    ASSERT_TRUE(InsertJob("", 1, "2024-01-01-10.00.00.000000", "A", true, "http", 61,
                          "http://server/x", "", "", "", ""));
    // Has to come before StartJobHandler, which sets gNoJobs from the settings.
    jobtest::LoadSettings("NOJOBS=TRUE\n");
    StartJobHandler();
    EXPECT_TRUE(gNoJobs);
    ScriptedPeer up([](const std::string&) { return HttpReply("200 OK", "", "ok"); });
    Queue(up.Url("scoreevent"), true, true);
    LoadJobTable();
    StopJobHandler();
    // The same state that stopping a running thread leaves, so a caller need not know whether jobs
    // were switched off.
    EXPECT_EQ(gJobHandlerState, 2);
    EXPECT_TRUE(QueueSnapshot().empty());
    EXPECT_EQ(ReadJobRows(dbPath_).size(), 1u);
    EXPECT_TRUE(up.Requests().empty());
    EXPECT_EQ(GetPendingJobCount(), 0);
}

// Name and value are read without regard to case and a blank after the value is ignored. An empty
// value or a line behind "#" leaves the jobs on.
TEST_F(JobQueueTest, NoJobsLineMustSayTrue) {
    struct Case {
        const char* settings;
        bool noJobs;
    } cases[] = {
        {"NOJOBS=true\n", true}, {"nojobs=True \n", true},   {"NOJOBS=false\n", false},
        {"NOJOBS=\n", false},    {"# NOJOBS=true\n", false},
    };
    for (const Case& c : cases) {
        jobtest::LoadSettings(c.settings);
        StartJobHandler();
        EXPECT_EQ(gNoJobs, c.noJobs) << c.settings;
        // Ends this case's handler before the next one starts with other settings.
        StopJobHandler();
    }
}

// The row with key 0 is written directly, so the key counter does not know of it. The first try
// with key 0 fails and is logged, then the job takes 1, one above the highest stored key, and the
// counter goes on from there to 2.
TEST_F(JobQueueTest, KeyClashTakesAKeyAboveTheStoredOnesAndStillQueues) {
    ASSERT_TRUE(InsertJob("", 0, "2024-01-01-10.00.00.000000", "A", false, "http", 61,
                          "http://server/old", "", "", "", ""));
    size_t mark = testenv::LogMark();
    Queue("http://server/new", true, true);
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(log.find("Unable to save job Key=0 to Job handler table!!"), std::string::npos)
        << log;
    auto jobs = QueueSnapshot();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].key, 1);
    EXPECT_EQ(RowState(dbPath_, 1), "A");
    // Later jobs come after it.
    EXPECT_EQ(Queue("http://server/later", true, true), 2);
}

// Another program keeps the database file while score events are queued: a reader's open
// transaction makes every commit fail, a writer's makes every insert wait.
TEST_F(JobQueueTest, RowThatCannotBeStoredKeepsItsKeyAndIsStoredOnTheNextPass) {
    struct Case {
        const char* holder;
        const char* hold;
    } cases[] = {
        {"reader", "select count(*) as n from jobs"},
        {"writer", "insert into jobs (jobkey, state) values (-5, 'C')"},
    };
    ScriptedPeer down([](const std::string&) { return HttpReply("400 OK", "", "refused"); });
    for (const Case& c : cases) {
        DiscardAllJobs();
        {
            // Discarding the queue leaves the rows, and rows of the previous case would change the
            // keys and the count after the reload.
            SqlConnection clean(dbPath_);
            ASSERT_TRUE(SqlStatement(clean, "delete from jobs").Run());
        }
        // The log texts below name key 0, so each holder has to start from it.
        gNextJobKey = 0;
        // Each of the ten tries may wait this long for the file, so the timeout is cut to keep the
        // test quick.
        SetDatabaseBusyTimeoutMs(5);
        SqlConnection other(dbPath_);
        // The open transaction keeps the hold on the file after the statement below has ended,
        // until the rollback.
        ASSERT_TRUE(SqlStatement(other, "begin").Run()) << c.holder;
        {
            SqlStatement held(other, c.hold);
            // Stepping is what runs the statement, and going on to the end shows that it did not
            // fail.
            held.Next();
            while (held.Next()) {
            }
            ASSERT_FALSE(held.Failed()) << c.holder;
        }
        size_t mark = testenv::LogMark();
        int first = Queue(down.Url("scoreevent?e=1"), true, true);
        std::string log = testenv::LogSince(mark);
        // Every try keeps key 0: the file is busy, the key is not taken.
        EXPECT_EQ(testenv::CountOf(log, "Unable to save job Key=0 to Job handler table!!"), 10)
            << c.holder << "\n"
            << log;
        EXPECT_NE(log.find("Unable to save job Key=0 to Job handler table!!\nGuard ran out"),
                  std::string::npos)
            << c.holder;
        EXPECT_EQ(testenv::CountOf(log, "Key=1"), 0) << c.holder;
        // The job is queued in memory even though no row could be written, so the score event is
        // not lost while the file is busy.
        ASSERT_EQ(QueueSnapshot().size(), 1u) << c.holder;

        // The holder lets go; the next pass stores the row before it tries the job.
        ASSERT_TRUE(SqlStatement(other, "rollback").Run()) << c.holder;
        // The timeout was shortened for the whole process; the normal one has to be back before
        // the next pass writes.
        SetDatabaseBusyTimeoutMs(kDatabaseBusyTimeoutMs);
        SearchJobs();
        // The peer refuses the job, so an open row shows that it was stored without having been
        // sent successfully.
        EXPECT_EQ(RowState(dbPath_, first), "A") << c.holder;
        int second = Queue(down.Url("scoreevent?e=2"), true, true);
        EXPECT_EQ(second, first + 1);

        // After a restart the two go out in the order they were made.
        DiscardAllJobs();
        // Reads the two jobs back from their rows alone, since the queue has just been emptied.
        LoadJobTable();
        auto jobs = QueueSnapshot();
        ASSERT_EQ(jobs.size(), 2u) << c.holder;
        EXPECT_EQ(jobs[0].parm0, down.Url("scoreevent?e=1"));
        EXPECT_EQ(jobs[1].parm0, down.Url("scoreevent?e=2"));
    }
}

// The limit is midnight seven days before today, not seven times 24 hours before now. Key 1 lies
// one second before it and goes, key 2 lies exactly on it and stays. Key 4 is older than both but
// still open, so age alone does not remove a row.
TEST_F(JobQueueTest, PruneRemovesOnlyCompletedRowsBeforeTheLimitDay) {
    // 2024-03-15 02:30 local time; the limit is 2024-03-08 00:00.
    struct tm now = {};
    // Years count from 1900 and months from 0, so 124 and 2 stand for March 2024.
    now.tm_year = 124;
    now.tm_mon = 2;
    now.tm_mday = 15;
    now.tm_hour = 2;
    now.tm_min = 30;
    // Leaves it to mktime to find out whether daylight saving applies, so that the hour is right
    // in the local zone.
    now.tm_isdst = -1;
    gTestNow = mktime(&now);
    struct Row {
        int key;
        const char* created;
        const char* state;
        bool kept;
    } rows[] = {
        {1, "2024-03-07-23.59.59.000000", "C", false}, {2, "2024-03-08-00.00.00.000000", "C", true},
        {3, "2024-02-01-08.00.00.000000", "c", false}, {4, "2024-02-01-08.00.00.000000", "A", true},
        {5, "2024-03-15-01.00.00.000000", "C", true},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(InsertJob("", row.key, row.created, row.state, false, "http", 61,
                              "http://server/x", "", "", "", ""));
    }
    size_t mark = testenv::LogMark();
    PruneJobTable();
    EXPECT_NE(testenv::LogSince(mark).find("Job table pruned."), std::string::npos);
    auto left = ReadJobRows(dbPath_);
    for (const Row& row : rows) {
        bool found = false;
        for (const auto& stored : left) found = found || stored.key == row.key;
        EXPECT_EQ(found, row.kept) << row.created << " " << row.state;
    }
}

TEST_F(JobQueueTest, StoredRowHoldsTheJob) {
    gTestNow = 1700000000;
    int key = Queue("http://server/scoreevent?e=1", true, true, kDigest);
    auto rows = ReadJobRows(dbPath_);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].key, key);
    EXPECT_EQ(rows[0].state, "A");
    EXPECT_EQ(rows[0].ordered, "Y");
    EXPECT_EQ(rows[0].maxwait, 61);
    EXPECT_EQ(rows[0].parm0, "http://server/scoreevent?e=1");
    EXPECT_EQ(rows[0].parm1, kDigest);
    EXPECT_EQ(rows[0].jobdatetime, JobDateTimeText(1700000000));
    // Nineteen characters for date and time down to the second, then a dot and six digits. The
    // clock counts whole seconds, so these digits are zeros.
    EXPECT_EQ(rows[0].jobdatetime.size(), 26u);
    EXPECT_EQ(rows[0].jobdatetime.substr(19), ".000000");
}

// Runs the real thread with waits of a minute. A job that goes out promptly can therefore only
// have been sent because queueing or loading it woke the thread.
TEST_F(JobQueueTest, ThreadSendsNewJobsAtOnceAndStops) {
    SetJobClock(nullptr);
    JobTiming timing = GetJobTiming();
    timing.firstPassWaitMs = 60000;
    timing.passWaitMs = 60000;
    SetJobTiming(timing);
    ScriptedPeer up([](const std::string&) { return HttpReply("200 OK", "", "ok"); });
    // Static so that the lambda below can use it without a capture, and atomic because the
    // callback runs on the handler's thread. It is set to 0 again in case the test runs more than
    // once in a process.
    static std::atomic<int> registered{0};
    registered = 0;
    ASSERT_TRUE(InsertJob("", 40, JobDateTimeText(time(nullptr)), "A", true, "http", 61,
                          up.Url("stored"), "", "", "", ""));
    StartJobHandler([] { ++registered; });
    // The reloaded job wakes the thread; the long first wait does not delay it.
    EXPECT_TRUE(jobtest::WaitUntil([&] { return RowState(dbPath_, 40) == "C"; }));
    EXPECT_EQ(registered, 1);
    int key = Queue(up.Url("helpmsg"), false, false);
    // The stored key 40 has moved the counter on, so the new job gets the next one.
    EXPECT_EQ(key, 41);
    EXPECT_TRUE(jobtest::WaitUntil([&] {
        const auto jobs = QueueSnapshot();
        const auto* job = FindQueued(jobs, key);
        return job && job->done;
    }));
    auto start = std::chrono::steady_clock::now();
    StopJobHandler();
    // Stopping has to break into the minute-long wait instead of sitting it out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(gJobHandlerState, 2);
}

// Holds the handler's thread in its start callback until the test has queued a job; atomic because
// the two threads share it.
std::atomic<bool> gQueuedBeforeLoad{false};

TEST_F(JobQueueTest, JobsQueuedBeforeTheLoadGetKeysAboveTheStoredOnes) {
    ScriptedPeer down([](const std::string&) { return HttpReply("400 OK", "", "refused"); });
    for (int key : {3, 7}) {
        ASSERT_TRUE(InsertJob("", key, "2024-01-01-10.00.00.000000", "A", true, "http", 61,
                              down.Url("scoreevent?e=" + std::to_string(key)), "", "", "", ""));
    }
    gQueuedBeforeLoad = false;
    // The thread loads the table only once the test has queued its job.
    StartJobHandler([] { jobtest::WaitUntil([] { return gQueuedBeforeLoad.load(); }); });
    // The table is not loaded yet at this point, but the key must already be 8, above the stored 3
    // and 7. Starting at 0 would place the new job ahead of older ones after a restart.
    int early = Queue(down.Url("scoreevent?e=new"), true, true);
    gQueuedBeforeLoad = true;
    EXPECT_EQ(early, 8);
    ASSERT_TRUE(jobtest::WaitUntil([] { return QueueSnapshot().size() == 3; }));
    // Stopped before the snapshot is checked, so that no pass changes the queue meanwhile.
    StopJobHandler();
    auto jobs = QueueSnapshot();
    ASSERT_EQ(jobs.size(), 3u);
    // The loaded jobs stand in front of the one queued before them, because the queue follows the
    // keys.
    EXPECT_EQ(jobs[0].key, 3);
    EXPECT_EQ(jobs[1].key, 7);
    EXPECT_EQ(jobs[2].key, 8);
    EXPECT_EQ(jobs[2].parm0, down.Url("scoreevent?e=new"));
    // Two stored rows and the new one: the load has not written any job a second time.
    EXPECT_EQ(ReadJobRows(dbPath_).size(), 3u);
}

// With no thread to report its end, the stop gives up only after all its steps: 5 of 20 ms make at
// least 100 ms.
TEST_F(JobQueueTest, StopWithoutThreadWaitsAllSteps) {
    JobTiming timing = GetJobTiming();
    timing.stopSteps = 5;
    timing.stopStepMs = 20;
    SetJobTiming(timing);
    auto start = std::chrono::steady_clock::now();
    StopJobHandler();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

}  // namespace
