#pragma once

// The waits of the job queue and of the HTTP client, and the clock they measure against.
//
// Every wait lives here so that tests can shorten them in one place; the program keeps the
// defaults. The clock gives seconds since 1970 and can be replaced by a test clock.
//
// Thread safety: GetJobTiming and JobNow may be called from any thread; SetJobTiming and
// SetJobClock are meant for start-up and tests, before the job thread runs or while it
// sleeps (the values are read under a lock, so a change is seen whole at the next read).

#include <cstdint>

struct JobTiming {
    // Before the job thread's first pass over a freshly loaded queue.
    int firstPassWaitMs = 60000;
    // Between two passes when nothing wakes the thread.
    int passWaitMs = 30000;
    // The time between tries of a job to the tournament server; the creators of score
    // events, pings and help messages set it as the job's wait.
    int serverRetrySeconds = 61;
    // Each wait for reply data, of a job's try and of an HttpFile read.
    int receiveWaitMs = 120000;
    // Connecting to a peer, and each step of sending a request.
    int connectWaitMs = 30000;
    // A try that takes longer than this is logged as stuck.
    int slowTryMs = 60000;
    // A done job stays in the queue, visible on the job pages, this long after its last try.
    int doneKeepSeconds = 900;
    // The least time between two prunes of the table jobs.
    int pruneIntervalSeconds = 82800;
    // The queue's lock.
    int lockWaitMs = 30000;
    // StopJobHandler waits in this many steps of this length for the thread to end.
    int stopStepMs = 1000;
    int stopSteps = 60;
};

JobTiming GetJobTiming();
void SetJobTiming(const JobTiming& timing);

// Seconds since 1970 from the job clock (the system's unless a test installed another).
int64_t JobNow();
// Installs a clock; nullptr restores the system clock.
void SetJobClock(int64_t (*clock)());
