#pragma once

// The process-wide job queue and its one handler thread.
//
// Jobs (support/jobinfo.h) wait in gJobQueue in key order, which is the order they were made
// (a reloaded job takes its place before newer ones). The handler thread loads the
// stored jobs at its start and then, every passWaitMs or when a new job wakes it, runs a pass
// (SearchJobs) that tries every due job: a job is due when it was never tried or its wait has
// passed since its last try. Ordered jobs go out strictly in queue order: an ordered job that
// waits for its retry, or whose try failed in this pass, holds back every later ordered job;
// jobs that are not ordered are never held back. A done job stays visible for
// doneKeepSeconds after its last try, then is deleted. Between 01:00 and 04:59 local time
// the completed rows of the table jobs older than seven days are pruned, once a day.
//
// Locks: gJobMutex guards gJobQueue, the jobs in it and the counters; it is taken through
// MutexGuard with JobTiming::lockWaitMs (a time-out logs "Job deadlock") and never held across
// a try or a database bracket of the job thread. The job pages take it and then a database
// bracket; nothing here takes them in the other order.
//
// Waits and the clock come from support/jobtiming.h.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "weblib/mutexguard.h"

class JobInfo;

// The queued jobs in key order; the queue owns them. Guarded by gJobMutex.
extern std::vector<std::unique_ptr<JobInfo>> gJobQueue;
extern RHMutex gJobMutex;
// 0 while the thread runs, 1 when a stop is asked, 2 once the thread has ended.
extern std::atomic<int> gJobHandlerState;
// Set by the configuration line "NOJOBS=true": nothing is queued, stored or loaded.
extern std::atomic<bool> gNoJobs;
// The key the next new job receives.
extern std::atomic<int> gNextJobKey;
// Counts taken at the start of the last pass: all jobs, done jobs, jobs tried and not done,
// jobs never tried. Written under gJobMutex, read without it.
extern std::atomic<int> gJobsTotal;
extern std::atomic<int> gJobsCompleted;
extern std::atomic<int> gJobsFailed;
extern std::atomic<int> gJobsPending;

// Wakes the handler thread for a pass now (auto-reset).
void WakeJobHandler();

// Resets the state flags, reads "NOJOBS=" from the configuration, raises gNextJobKey above
// the highest key of the table jobs (so that jobs queued before the load never share a key
// with a stored one; the loaded jobs take their places in key order), and starts the handler
// thread, which first calls registerPages (when given; the server layer registers the job
// pages there), prunes the table, loads the stored jobs, then waits firstPassWaitMs (or
// until woken) before its first pass. Logs "Job Handler started", or CRITICAL
// "Unable to start job thread %d" when the thread cannot be made. A running handler is left
// alone. Main thread.
void StartJobHandler(void (*registerPages)() = nullptr);
// Asks the thread to stop, wakes it and waits for it in stopSteps steps of stopStepMs;
// returns either way. Main thread.
void StopJobHandler();

// The tournament server's host ("host" or "host:port"); jobs to any other host but
// "localhost" are dropped unsent. Empty: every job is sent. Any thread.
void SetJobServerHost(const std::string& host);
std::string GetJobServerHost();

// gJobsPending: jobs never tried, as counted by the last pass (the ping reports it).
int GetPendingJobCount();

// Called by the table loader for every row: when key >= gNextJobKey - 1, gNextJobKey
// becomes key + 1.
void UpdateNextJobKey(int key);

// One pass over the queue (see above). It first stores the rows that could not be committed
// when their jobs were queued (StoreMissingJobRows). A parked job (JobInfo::IsParked) is
// skipped and holds back nothing. Job thread, or a test while no thread runs.
void SearchJobs();
// Whether a job with that key is queued.
bool IsJobQueued(int key);
// One try at the row of every queued job that is not done and whose row is still missing.
void StoreMissingJobRows();
// Loads the table jobs into the queue unless gNoJobs; logs
// "Job table loaded %d jobs out of %d jobs total in %d seconds".
void LoadJobTable();
// Deletes the completed rows of the table jobs created before the local day seven days
// before today.
void PruneJobTable();

// Deletes every queued job and resets the counters; for tests and a clean restart while no
// handler thread runs.
void DiscardAllJobs();
