/*
 * Sets up a fresh job queue for a test and gives it ways to look at the result. JobFixture makes a
 * new database file, shortens the waits, swaps in a clock that stands still and empties the queue
 * before a test body runs. A test then puts jobs in through Queue and reads them back from two
 * sides: ReadJobRows for the stored rows and QueueSnapshot for the queue in memory. The queue, the
 * clock, the timing and the settings are process-wide, so two of these fixtures cannot run side by
 * side in one process.
 */
#pragma once

// Shared set-up of the job queue tests: a database file with the table jobs, a test clock,
// short waits and an empty queue, restored when the fixture ends.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/database.h"
#include "support/databasecheck.h"
#include "support/jobhandler.h"
#include "support/jobinfo.h"
#include "support/jobtiming.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "testlib/testenvironment.h"
#include "weblib/config.h"

namespace jobtest {

// The clock is handed over as a plain function pointer and so cannot carry state, which is why the
// time is a global. It moves only when a test assigns it.
inline std::atomic<int64_t> gTestNow{1700000000};
inline int64_t TestClock() { return gTestNow.load(); }

struct JobRow {
    int key;
    std::string state;
    std::string ordered;
    std::string jobdatetime;
    int maxwait;
    std::string parm0;
    std::string parm1;
};

inline std::vector<JobRow> ReadJobRows(const std::string& path) {
    std::vector<JobRow> rows;
    SqlConnection connection(path);
    SqlStatement st(connection, "select * from jobs order by jobkey");
    while (st.Next()) {
        rows.push_back({st.GetInt("jobkey"), st.GetText("state"), st.GetText("ordered"),
                        st.GetText("jobdatetime"), st.GetInt("maxwait"), st.GetText("parm0"),
                        st.GetText("parm1")});
    }
    return rows;
}

inline std::string RowState(const std::string& path, int key) {
    for (const JobRow& row : ReadJobRows(path)) {
        if (row.key == key) return row.state;
    }
    return "(none)";
}

// A copy of what the queue holds, taken under its lock.
struct QueuedJob {
    int key;
    bool done;
    bool ordered;
    int wait;
    int64_t lastExec;
    std::string parm0;
    std::string parm1;
    bool parked;
};

// An empty result can also mean that the lock was not had within 5000 ms, not just that the queue
// is empty.
inline std::vector<QueuedJob> QueueSnapshot() {
    std::vector<QueuedJob> jobs;
    MutexGuard guard(&gJobMutex, 0);
    if (guard.Lock(5000, __FILE__, __LINE__) != 0) return jobs;
    for (const auto& job : gJobQueue) {
        jobs.push_back({job->GetKey(), job->IsDone(), job->IsOrdered(), job->GetWait(),
                        job->GetLastExec(), job->GetParm(0), job->GetParm(1), job->IsParked()});
    }
    return jobs;
}

// The pointer leads into the vector passed in, so keep the snapshot in a variable for as long as
// the result is used.
inline const QueuedJob* FindQueued(const std::vector<QueuedJob>& jobs, int key) {
    for (const QueuedJob& job : jobs) {
        if (job.key == key) return &job;
    }
    return nullptr;
}

// Waits up to timeoutMs for condition, polling.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look after the deadline, so the condition runs at least once even with a timeout of
    // 0.
    return condition();
}

// Writes the settings file and loads it as the application's settings.
inline void LoadSettings(const std::string& text) {
    static Config* settings = new Config();
    std::string path = testenv::Root() + "/jobsettings.ini";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(text.c_str(), file);
    std::fclose(file);
    ASSERT_TRUE(loadcfg(path));
    gConfig = settings;
}

class JobFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        static int counter = 0;
        dbPath_ = testenv::Root() + "/jobs" + std::to_string(getpid()) + "_" +
                  std::to_string(++counter) + ".sdb";
        SetDatabasePath(dbPath_);
        CreateJobsTable(dbPath_);
        savedTiming_ = GetJobTiming();
        JobTiming timing = savedTiming_;
        timing.firstPassWaitMs = 100;
        timing.passWaitMs = 100;
        timing.receiveWaitMs = 500;
        timing.connectWaitMs = 2000;
        timing.stopStepMs = 10;
        timing.stopSteps = 300;
        SetJobTiming(timing);
        gTestNow = 1700000000;
        SetJobClock(&TestClock);
        // The old jobs go before the key counter restarts at 0, so a leftover cannot share a key
        // with a new job.
        DiscardAllJobs();
        gNextJobKey = 0;
        gNoJobs = false;
        SetJobServerHost("");
        LoadSettings("");
    }

    void TearDown() override {
        // The handler is stopped before the queue, clock and timing it works with are changed.
        if (gJobHandlerState != 2) StopJobHandler();
        DiscardAllJobs();
        SetJobClock(nullptr);
        SetJobTiming(savedTiming_);
        SetJobServerHost("");
        gNoJobs = false;
    }

    // Queues a job for url; returns its key.
    static int Queue(const std::string& url, bool ordered, bool persist,
                     const std::string& digest = "", int wait = 61) {
        auto* job = new JobInfo();
        job->SetParm(0, url);
        if (!digest.empty()) job->SetParm(1, digest);
        job->SetOrdered(ordered);
        job->SetWait(wait);
        // Read before Submit, on the understanding that Submit gives the job this key; another
        // submit in between would make the returned key wrong.
        int key = gNextJobKey;
        job->Submit(persist);
        return key;
    }

    std::string dbPath_;
    JobTiming savedTiming_;
};

}  // namespace jobtest
