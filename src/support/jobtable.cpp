/*
 * Keeps the table jobs in step with the queue in memory. Each writer opens a DbBracket, runs one
 * bound statement in an inner block, and returns true only after Close has succeeded. The readers
 * open the file at the given path through DbFileAccess instead. LoadJobs links the two sides: it
 * turns rows that are not completed back into queued jobs and moves the next key past the stored
 * ones.
 */
#include "support/jobtable.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "support/database.h"
#include "support/dbfileaccess.h"
#include "support/jobhandler.h"
#include "support/jobinfo.h"
#include "support/quiztimestamp.h"
#include "support/sqlstatement.h"
#include "weblib/logger.h"
#include "weblib/misc.h"

namespace {

const char kInsertJob[] =
    "insert into jobs (jobkey, jobdatetime, state, ordered, jobtype, maxwait, parm0, parm1, "
    "parm2, parm3, parm4) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char kSelectJobs[] = "select * from jobs order by jobkey";
const char kCompleteJob[] = "update jobs set state='C' where jobkey=?";
// The dates are compared as text, which works because both sides start with year, month and day at
// fixed width.
const char kPruneJobs[] = "delete from jobs where jobdatetime < ? and upper(state) = 'C'";
// On an empty table max still yields one row, holding NULL; HighestJobKey sees that as empty text
// and returns -1.
const char kHighestKey[] = "select max(jobkey) as k from jobs";
// The marks count from left to right: the URL is value 3, the type value 4 and the key value 6.
// UpdateJobRow binds by these positions, so both must change together.
const char kUpdateJob[] =
    "update jobs set maxwait=?, ordered=?, parm0=?, jobtype=?, state=? where jobkey=?";
// What InsertJob hands back when the row was written but its commit failed.
const char kCommitFailed[] = "the commit failed; the row was not stored";

}  // namespace

std::string JobDateTimeText(int64_t when) { return QuizTimestampText(when); }

bool InsertJob(const std::string& path, int key, const std::string& created,
               const std::string& state, bool ordered, const std::string& type, int wait,
               const std::string& parm0, const std::string& parm1, const std::string& parm2,
               const std::string& parm3, const std::string& parm4, std::string* errorText,
               bool* keyTaken) {
    if (keyTaken) *keyTaken = false;
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        LogError("Failed to opend database");
        return false;
    }
    {
        // The block ends the statement's life before Close commits the bracket.
        SqlStatement st(kInsertJob, "Unable to write db");
        st.Bind(1, key);
        st.Bind(2, created);
        st.Bind(3, state);
        st.Bind(4, ordered ? "Y" : "N");
        st.Bind(5, type);
        st.Bind(6, wait);
        st.Bind(7, parm0);
        st.Bind(8, parm1);
        st.Bind(9, parm2);
        st.Bind(10, parm3);
        st.Bind(11, parm4);
        if (!st.Run()) {
            if (errorText) *errorText = st.ErrorMessage();
            // SQLite keeps the primary code in the low byte of an extended one: 1555 (primary key
            // constraint) & 0xff is 19, SQLITE_CONSTRAINT. A busy file gives 5 and leaves keyTaken
            // false, so the caller can try the same key again.
            if (keyTaken) *keyTaken = (st.ErrorCode() & 0xff) == SQLITE_CONSTRAINT;
            return false;
        }
    }
    if (!db.Close()) {
        // The statement itself succeeded, so it has no message to pass on; keyTaken stays false
        // here too.
        if (errorText) *errorText = kCommitFailed;
        return false;
    }
    return true;
}

int HighestJobKey(const std::string& path) {
    DbFileAccess db(path);
    if (!db.IsOpen()) return -1;
    SqlStatement st(db.Handle(), kHighestKey, "Unable to read db");
    if (!st.Next() || !st.HasColumn("k")) return -1;
    return st.GetText("k").empty() ? -1 : st.GetInt("k");
}

bool LoadJobs(const std::string& path, int* rowsRead, int* jobsQueued) {
    struct StoredJob {
        int key, wait;
        std::string state, ordered, parms[5];
    };
    std::vector<StoredJob> stored;
    bool failed = false;
    {
        // Read whole first: the queue's lock is never taken inside a database bracket (the job
        // pages take the two the other way round).
        DbFileAccess db(path);
        if (!db.IsOpen()) return false;
        SqlStatement st(db.Handle(), kSelectJobs, "Unable to read db");
        while (st.Next()) {
            // The values fill StoredJob in the order its members are declared, so a change there
            // must be matched here.
            stored.push_back({st.GetInt("jobkey"),
                              st.GetInt("maxwait"),
                              st.GetText("state"),
                              st.GetText("ordered"),
                              {st.GetText("parm0"), st.GetText("parm1"), st.GetText("parm2"),
                               st.GetText("parm3"), st.GetText("parm4")}});
        }
        // Next also ends the loop on an error, so only this tells a broken read from the end of
        // the table. The rows read up to then are still queued below.
        failed = st.Failed();
    }
    int queued = 0;
    for (const StoredJob& row : stored) {
        // A job queued before the load may have been stored already; it is not queued twice.
        if (row.state != "C" && row.state != "c" && !IsJobQueued(row.key)) {
            auto* job = new JobInfo(row.wait, row.ordered, row.parms[0]);
            // Starts at 1 because the constructor has already set parameter 0, and the type with
            // it.
            for (int i = 1; i < 5; ++i) job->SetParm(i, row.parms[i]);
            // Must come before Submit, which would give a job with a key below 0 a new one and so
            // part it from its row.
            job->SetKey(row.key);
            job->Submit(false);
            ++queued;
        }
        // Completed rows count too, since their keys are still taken in the table. With rows 7
        // (state A) and 9 (state C), only 7 is queued, but the next key must lie above 9.
        UpdateNextJobKey(row.key);
    }
    if (rowsRead) *rowsRead = static_cast<int>(stored.size());
    if (jobsQueued) *jobsQueued = queued;
    return !failed;
}

bool MarkJobRowCompleted(int key) {
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        LogError("Unable to open db");
        return false;
    }
    {
        SqlStatement st(kCompleteJob, nullptr);
        st.Bind(1, key);
        if (!st.Run()) {
            if (st.ErrorMessage().empty()) {
                LogError("Unable to update job %d to completed db %s", key, st.Text());
            } else {
                LogError("Unable to update job %d to completed db %s\n%s", key, st.Text(),
                         st.ErrorMessage().c_str());
            }
        }
    }
    // A lost commit leaves the row to be sent again after a restart: not done as far as the
    // table goes.
    return db.Close();
}

bool UpdateJobRow(int key, int wait, bool ordered, const std::string& type,
                  const std::string& parm0, bool done) {
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        LogError("Unable to open db");
        return false;
    }
    {
        SqlStatement st(kUpdateJob, "Unable to update db");
        st.Bind(1, wait);
        st.Bind(2, ordered ? "Y" : "N");
        st.Bind(3, parm0);
        st.Bind(4, type);
        // Writing "A" reopens a completed row, so the next LoadJobs queues it again.
        st.Bind(5, done ? "C" : "A");
        st.Bind(6, key);
        if (!st.Run()) return false;
    }
    return db.Close();
}

bool DeleteCompletedJobRowsBefore(int year, int month, int day) {
    char limit[32];
    // A row of the limit day itself is kept: after the equal date, its text goes on with "-" where
    // the limit has a space, and "-" sorts higher. With the limit 2024-03-05, a row of
    // 2024-03-04-23.59.59 goes and one of 2024-03-05-00.00.00 stays.
    std::snprintf(limit, sizeof limit, "%4.4d-%2.2d-%2.2d 00:00:00.0", year, month, day);
    DbBracket db(__FILE__, __LINE__);
    if (!db.IsOpen()) {
        LogError("Unable to open db");
        return false;
    }
    {
        SqlStatement st(kPruneJobs, "Unable to read db");
        st.Bind(1, std::string(limit));
        if (!st.Run()) return false;
    }
    if (!db.Close()) return false;
    LogInfo("Job table pruned.");
    return true;
}
