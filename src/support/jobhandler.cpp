/*
 * Keeps the queue of jobs and runs one thread that tries the due ones in turn. StartJobHandler
 * raises the key counter and starts RunPasses, which prunes and loads the job table and then loops
 * over SearchJobs until gJobHandlerState leaves 0. SearchJobs chooses a job under gJobMutex, lets
 * go of the mutex for the try and starts over at the front of the queue. Other threads steer the
 * loop through the state and the wake event, which cuts its waits short.
 */
#include "support/jobhandler.h"

#include <strings.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>

#include "support/autoresetevent.h"
#include "support/database.h"
#include "support/jobinfo.h"
#include "support/jobtable.h"
#include "support/jobtiming.h"
#include "weblib/config.h"
#include "weblib/logger.h"
#include "weblib/misc.h"
#include "weblib/sexception.h"

std::vector<std::unique_ptr<JobInfo>> gJobQueue;
RHMutex gJobMutex;
std::atomic<int> gJobHandlerState{2};
std::atomic<bool> gNoJobs{false};
std::atomic<int> gNextJobKey{0};
std::atomic<int> gJobsTotal{0};
std::atomic<int> gJobsCompleted{0};
std::atomic<int> gJobsFailed{0};
std::atomic<int> gJobsPending{0};

namespace {

// The count is compared after a try, so the 1001st try is the last of a pass; jobs still due wait
// for the next one.
constexpr int kMaxTriesPerPass = 1000;
constexpr int kPruneDays = 7;

// Made on first use and never deleted, so a handler thread left detached at exit can still wait on
// it.
AutoResetEvent& WakeEvent() {
    static AutoResetEvent* event = new AutoResetEvent();
    return *event;
}

std::mutex& ServerHostLock() {
    static std::mutex* lock = new std::mutex();
    return *lock;
}

std::string& ServerHost() {
    static std::string* host = new std::string();
    return *host;
}

// Kept on the heap for good: destroying a std::thread that is still joinable would end the program
// through std::terminate.
std::thread& HandlerThread() {
    static std::thread* thread = new std::thread();
    return *thread;
}

int LocalHour(int64_t now) {
    time_t when = static_cast<time_t>(now);
    struct tm local;
    localtime_r(&when, &local);
    return local.tm_hour;
}

void RunPasses(void (*registerPages)()) {
    LogInfo("Job Handler Thread ID = 0x%x", static_cast<unsigned>(syscall(SYS_gettid)));
    InstallStructuredExceptionTranslator();
    if (registerPages) registerPages();
    PruneJobTable();
    LoadJobTable();

    WakeEvent().Wait(GetJobTiming().firstPassWaitMs);
    int64_t lastPrune = 0;
    while (gJobHandlerState == 0) {
        try {
            SearchJobs();
            int64_t now = JobNow();
            int hour = LocalHour(now);
            if (hour >= 1 && hour <= 4 && now - lastPrune > GetJobTiming().pruneIntervalSeconds) {
                // Noted before the call, so a prune that throws is not repeated by the passes that
                // follow at once.
                lastPrune = now;
                PruneJobTable();
            }
        } catch (const SException& e) {
            LogError("Job Handler Exception:\n%s", e.GetText().c_str());
        }
        if (gJobHandlerState != 0) break;
        WakeEvent().Wait(GetJobTiming().passWaitMs);
    }
    gJobHandlerState = 2;
}

}  // namespace

void WakeJobHandler() { WakeEvent().Set(); }

void StartJobHandler(void (*registerPages)()) {
    std::thread& thread = HandlerThread();
    if (thread.joinable()) {
        if (gJobHandlerState != 2) {
            LogWarning("Job Handler already running");
            return;
        }
        // The thread has ended but was not joined yet; assigning a new thread to a joinable one
        // would terminate the program.
        thread.join();
    }
    gJobHandlerState = 0;
    gNoJobs = false;
    std::optional<std::string> noJobs = GetConfigLine(kConfigLineNoJobs);
    if (noJobs && strcasecmp(Trim(*noJobs).c_str(), "true") == 0) gNoJobs = true;
    // Jobs may be queued before the thread has loaded the table; their keys must already lie
    // above every stored key, or a new job would share a key with a stored one.
    UpdateNextJobKey(HighestJobKey(GetDatabasePath()));
    WakeEvent().Reset();
    try {
        thread = std::thread(RunPasses, registerPages);
    } catch (const std::system_error& e) {
        gJobHandlerState = 2;
        LogCritical("Unable to start job thread %d", e.code().value());
        return;
    }
    LogInfo("Job Handler started");
}

void StopJobHandler() {
    LogWarning("Shutting Down Job Handler");
    // A thread that has already ended keeps its 2; a 1 written over it would never change back,
    // and the loop below would run through all its steps.
    if (gJobHandlerState == 0) gJobHandlerState = 1;
    WakeJobHandler();
    JobTiming timing = GetJobTiming();
    std::thread& thread = HandlerThread();
    for (int step = 0; step < timing.stopSteps && (gJobHandlerState != 2 || !thread.joinable());
         ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timing.stopStepMs));
    }
    if (thread.joinable()) {
        if (gJobHandlerState == 2) {
            thread.join();
        } else {
            // A try still blocks on the network; the process ends without waiting for it.
            thread.detach();
        }
    }
}

void SetJobServerHost(const std::string& host) {
    std::lock_guard<std::mutex> hold(ServerHostLock());
    ServerHost() = host;
}

std::string GetJobServerHost() {
    std::lock_guard<std::mutex> hold(ServerHostLock());
    return ServerHost();
}

int GetPendingJobCount() { return gJobsPending; }

// Raises the counter without a lock: a failed exchange reloads next and the test runs again, so a
// higher value set by another thread is kept. With the counter at 5, key 3 changes nothing, key 4
// writes 5 again and key 7 makes it 8.
void UpdateNextJobKey(int key) {
    int next = gNextJobKey.load();
    while (key >= next - 1 && !gNextJobKey.compare_exchange_weak(next, key + 1)) {
    }
}

// A lock time-out gives false as well, so false does not prove that the key is absent.
bool IsJobQueued(int key) {
    MutexGuard guard(&gJobMutex, 0);
    if (guard.Lock(GetJobTiming().lockWaitMs, __FILE__, __LINE__) != 0) {
        LogError("Job deadlock");
        return false;
    }
    for (const auto& job : gJobQueue) {
        if (job->GetKey() == key) return true;
    }
    return false;
}

// Copies the rows under the mutex and inserts them without it, so a slow database does not hold up
// threads that queue jobs. A row that fails keeps its mark and is tried again at the next pass.
void StoreMissingJobRows() {
    JobTiming timing = GetJobTiming();
    std::vector<JobRowCopy> rows;
    {
        MutexGuard guard(&gJobMutex, 0);
        if (guard.Lock(timing.lockWaitMs, __FILE__, __LINE__) != 0) {
            LogError("Job deadlock");
            return;
        }
        for (const auto& job : gJobQueue) {
            if (job->NeedsRow() && !job->IsDone()) rows.push_back(job->CopyRow());
        }
    }
    for (JobRowCopy& row : rows) {
        int key = row.key;
        if (!StoreJobRow(row, 1)) continue;
        MutexGuard guard(&gJobMutex, 0);
        if (guard.Lock(timing.lockWaitMs, __FILE__, __LINE__) != 0) {
            LogError("Job deadlock");
            return;
        }
        for (const auto& job : gJobQueue) {
            if (job->GetKey() == key) job->SetRowStored(row.key);
        }
    }
}

void SearchJobs() {
    JobTiming timing = GetJobTiming();
    StoreMissingJobRows();
    MutexGuard guard(&gJobMutex, 0);
    if (guard.Lock(timing.lockWaitMs, __FILE__, __LINE__) != 0) {
        LogError("Job deadlock");
        return;
    }
    int total = 0;
    int completed = 0;
    int pending = 0;
    int failed = 0;
    for (const auto& job : gJobQueue) {
        ++total;
        if (job->IsDone()) {
            ++completed;
        } else if (job->GetLastExec() == 0) {
            ++pending;
        } else {
            ++failed;
        }
    }
    gJobsTotal = total;
    gJobsCompleted = completed;
    gJobsPending = pending;
    gJobsFailed = failed;

    // One time for the whole pass: a job tried in it gets a last try no earlier than this, so with
    // a wait of 0 or more it is not due again and the repeated scans come to an end.
    const int64_t now = JobNow();
    for (auto it = gJobQueue.begin(); it != gJobQueue.end();) {
        // The counts above still include the jobs deleted here. With doneKeepSeconds at 60, a job
        // last tried at 1000 goes once the clock reads 1061.
        if ((*it)->IsDone() && (*it)->GetLastExec() + timing.doneKeepSeconds < now) {
            it = gJobQueue.erase(it);
        } else {
            ++it;
        }
    }

    LogInfo("Searching jobs");
    // Outlives the rescans, so one failed or waiting ordered job holds back ordered jobs until the
    // pass ends.
    bool blocked = false;
    int tries = 0;
    size_t index = 0;
    while (index < gJobQueue.size()) {
        JobInfo* job = gJobQueue[index].get();
        ++index;
        if (job->IsDone() || job->IsParked()) continue;
        if (job->IsOrdered() && blocked) continue;
        int64_t lastExec = job->GetLastExec();
        bool due = lastExec == 0 || now > lastExec + job->GetWait();
        if (!due) {
            if (job->IsOrdered()) blocked = true;
            continue;
        }
        if (lastExec != 0) {
            LogWarning("Error Job %d is %d seconds late", job->GetKey(),
                       static_cast<int>(now - lastExec));
        }
        bool ordered = job->IsOrdered();
        // Nothing may delete a queued job while its try runs unlocked. An insert moves the
        // unique_ptr, not the job, so the pointer still holds.
        guard.Unlock();
        int result = job->Execute();
        if (guard.Lock(timing.lockWaitMs, __FILE__, __LINE__) != 0) {
            LogError("Job deadlock");
            return;
        }
        if (result < 0 && result != JobInfo::kParked && ordered) blocked = true;
        if (++tries > kMaxTriesPerPass) break;
        // Starts over because jobs may have been inserted during the try, even ahead of this one.
        index = 0;
    }
}

void LoadJobTable() {
    if (gNoJobs) return;
    auto start = std::chrono::steady_clock::now();
    int rows = 0;
    int queued = 0;
    LoadJobs(GetDatabasePath(), &rows, &queued);
    int seconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count());
    LogInfo("Job table loaded %d jobs out of %d jobs total in %d seconds", queued, rows, seconds);
}

void PruneJobTable() {
    time_t now = static_cast<time_t>(JobNow());
    struct tm today;
    localtime_r(&now, &today);
    // Calendar arithmetic: mktime would re-read the time zone while other threads log.
    using namespace std::chrono;
    year_month_day date{year{today.tm_year + 1900}, month{static_cast<unsigned>(today.tm_mon + 1)},
                        day{static_cast<unsigned>(today.tm_mday)}};
    // Through sys_days the subtraction crosses month and year ends: 3 March less 7 days is 24
    // February, or 25 February in a leap year.
    year_month_day limit{sys_days{date} - days{kPruneDays}};
    DeleteCompletedJobRowsBefore(static_cast<int>(limit.year()),
                                 static_cast<int>(static_cast<unsigned>(limit.month())),
                                 static_cast<int>(static_cast<unsigned>(limit.day())));
}

void DiscardAllJobs() {
    MutexGuard guard(&gJobMutex, 0);
    if (guard.Lock(GetJobTiming().lockWaitMs, __FILE__, __LINE__) != 0) {
        LogError("Job deadlock");
        return;
    }
    gJobQueue.clear();
    gJobsTotal = 0;
    gJobsCompleted = 0;
    gJobsFailed = 0;
    gJobsPending = 0;
}
