#pragma once

// The table jobs: the queued jobs that must survive a restart.
//
// A row holds jobkey, jobdatetime (the creation time as local time
// "%4.4d-%2.2d-%2.2d-%2.2d.%2.2d.%2.2d.%6.6d"), state ("A" while the job is to be sent, "C"
// once it completed), ordered ("Y"/"N"), jobtype, maxwait and parm0 to parm4. Every value is
// a bound parameter. InsertJob, MarkJobRowCompleted and DeleteCompletedJobRowsBefore run in a
// database bracket of their own; HighestJobKey and LoadJobs read the file at path through
// DbFileAccess (on the tournament file: the kept connection, in a bracket).

#include <cstdint>
#include <string>

// The jobdatetime text of a time (seconds since 1970) in local time; the fraction is 0.
std::string JobDateTimeText(int64_t when);

// Inserts one row; path is not used (the bracket opens the program's database). True only
// once the row is committed. False when the bracket cannot be opened
// ("Failed to opend database"), the insert fails ("Unable to write db %s\n%s") or its commit
// fails; then errorText, when given, receives SQLite's message (or a line saying the commit
// failed), and keyTaken, when given, tells whether the key was already in the table (any
// other failure, such as a busy file, may go away with the same key).
bool InsertJob(const std::string& path, int key, const std::string& created,
               const std::string& state, bool ordered, const std::string& type, int wait,
               const std::string& parm0, const std::string& parm1, const std::string& parm2,
               const std::string& parm3, const std::string& parm4, std::string* errorText = nullptr,
               bool* keyTaken = nullptr);

// The highest jobkey of the table at path; -1 for an empty table or when
// the table cannot be read.
int HighestJobKey(const std::string& path);

// Reads every row of the table at path in jobkey order. Each row whose state is not "C" in
// either case and whose key is not queued yet becomes a job with the row's wait, ordered flag, key
// and parms, queued with JobInfo::Submit without storing it again; every row raises the next key
// above its key (UpdateNextJobKey). Counts the rows read and the jobs queued. False when the file
// cannot be opened ("Unable to open db %d") or the select fails ("Unable to read db %s\n%s").
bool LoadJobs(const std::string& path, int* rowsRead = nullptr, int* jobsQueued = nullptr);

// Sets the row of key to state "C". Returns false when the bracket cannot be opened
// (logged "Unable to open db") or its commit fails; a failed statement is logged
// ("Unable to update job %d to completed db %s\n%s") and counts as done.
bool MarkJobRowCompleted(int key);

// Stores what the job pages changed: the row of key gets the wait, ordered flag, type, URL
// and state ("C" when done, else "A"). True once committed (also when no row has the key: a
// job that was never stored). Logs "Unable to open db" or "Unable to update db %s\n%s".
bool UpdateJobRow(int key, int wait, bool ordered, const std::string& type,
                  const std::string& parm0, bool done);

// Deletes the rows in state "C" (either case) whose jobdatetime lies before the given local
// date's midnight. Logs "Unable to open db", "Unable to read db %s\n%s", or on success
// "Job table pruned.".
bool DeleteCompletedJobRowsBefore(int year, int month, int day);
