/*
 * Checks the jobs a room queues for the tournament server: a help message, which is also stored in
 * the database, and a ping, which lives in the queue alone. Each goes from the controller through
 * a URL built from model and settings into gJobQueue, where the tests read it back. Queue, job
 * clock and server host are global, so the fixture sets a fixed clock and clears up after each
 * test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "controller/genericcontroller.h"
#include "model/genericmodel.h"
#include "model/modeltestsupport.h"
#include "support/jobhandler.h"
#include "support/jobinfo.h"
#include "support/jobtiming.h"
#include "support/myipaddress.h"
#include "testlib/testfiles.h"

namespace {

using modeltest::ScopedDatabase;
using modeltest::ScopedSettings;

int64_t FixedClock() { return 1300000000; }

struct QueuedJob {
    std::string url;
    int wait;
    bool ordered;
};

// Copies what the tests need while holding gJobMutex, so they can look at the result without the
// lock and without keeping pointers to jobs.
std::vector<QueuedJob> QueuedJobs() {
    std::vector<QueuedJob> jobs;
    std::lock_guard<RHMutex> lock(gJobMutex);
    for (const auto& job : gJobQueue) {
        jobs.push_back({job->GetParm(0), job->GetWait(), job->IsOrdered()});
    }
    return jobs;
}

// A room machine at question 7 that reports to the tournament server at 127.0.0.1.
class RoomJobsTest : public testing::Test {
  protected:
    void SetUp() override {
        previousModel_ = gModel;
        model_ = std::make_unique<GenericModel>();
        gModel = model_.get();
        controller_ = std::make_unique<GenericController>();
        model_->SetKey4Server("00000000feedface");
        model_->SetTournament("Spring");
        model_->SetDivision("Senior");
        model_->SetRoom("B");
        model_->SetRound("3");
        model_->SetCurrentQuestion(7);
        // A fixed clock makes the ts value in the URLs predictable, and clearing the cached
        // address keeps an earlier test's result out of myip.
        SetJobClock(FixedClock);
        ClearMyIpAddressCache();
    }
    void TearDown() override {
        // These are globals that outlive the fixture: a job left in the queue would be counted by
        // the next test.
        SetJobClock(nullptr);
        DiscardAllJobs();
        SetJobServerHost("");
        controller_.reset();
        gModel = previousModel_;
    }

    // These settings are in place before SetUp makes the model and the controller, which is how
    // the host, the tournament key TK9 and the building name reach the URLs.
    ScopedSettings settings_{
        "[RallyHall]\n/Tournament/UseServer=TRUE\n/Tournament/IpName=127.0.0.1\n"
        "/Tournament/Key=TK9\n/Tournament/BldgRoom=Main 4\n"};
    ScopedDatabase database_;
    GenericModel* previousModel_ = nullptr;
    std::unique_ptr<GenericModel> model_;
    std::unique_ptr<GenericController> controller_;
};

TEST_F(RoomJobsTest, AHelpMessageIsAStoredJob) {
    size_t mark = testenv::LogMark();
    controller_->SendHelpMessage("Need a judge!");
    const std::string url =
        "http://127.0.0.1/helpmsg?bldgroom=Main+4&key=00000000feedface&tk=TK9&tn=Spring"
        "&dn=Senior&rm=B&rd=3&qn=7&msg=Need+a+judge%21&ts=1300000000";
    // The columns follow the select: state A, not ordered, a longest wait of 61, and the full URL
    // with its keys.
    EXPECT_EQ(database_.Rows("select state, ordered, maxwait, parm0 from jobs"),
              std::vector<std::string>{"A|N|61|" + url});
    std::vector<QueuedJob> queued = QueuedJobs();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].url, url);
    EXPECT_FALSE(queued[0].ordered);

    // The stored URL needs the real keys, but the log must show both as ***, so neither value may
    // appear anywhere in it.
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(log.find("Job Parm: 0->http://127.0.0.1/helpmsg?bldgroom=Main+4&key=***&tk=***&"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("feedface"), std::string::npos);
    EXPECT_EQ(log.find("TK9"), std::string::npos);
}

TEST_F(RoomJobsTest, APingIsAJobThatIsNotStored) {
    // The ping reports this global count as jp=2. It goes back to 0 straight after the call so
    // that other tests do not see it.
    gJobsPending = 2;
    size_t mark = testenv::LogMark();
    controller_->SendPing();
    gJobsPending = 0;
    EXPECT_TRUE(database_.Rows("select parm0 from jobs").empty());
    std::vector<QueuedJob> queued = QueuedJobs();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].url,
              "http://127.0.0.1/pingmsg?bldgroom=Main+4&key=00000000feedface&tk=TK9&tn=Spring"
              "&dn=Senior&rm=B&rd=3&qn=7&rhv=4.2+L56&ts=1300000000&jp=2&myip=127.0.0.1");
    EXPECT_EQ(queued[0].wait, 61);
    EXPECT_FALSE(queued[0].ordered);
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(log.find("Job Parm: 0->http://127.0.0.1/pingmsg?"), std::string::npos) << log;
    EXPECT_EQ(log.find("feedface"), std::string::npos);
}

TEST_F(RoomJobsTest, TheServerHostGoesToTheModelAndTheJobQueue) {
    // One call has to reach both places, since the job queue keeps a host of its own beside the
    // model's.
    controller_->SetIpName("quiz-server:8080");
    EXPECT_EQ(model_->GetIpName(), "quiz-server:8080");
    EXPECT_EQ(GetJobServerHost(), "quiz-server:8080");
}

}  // namespace
