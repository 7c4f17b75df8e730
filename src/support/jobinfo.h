#pragma once

// One queued HTTP request that this copy of the program sends to another in the background:
// a room's score events, pings and help messages to the tournament server, the re-sent events
// of a quiz, and the commands the tournament server hands back to a room.
//
// A job is created with new, filled, and handed to the queue with Submit or Enqueue; from
// then on the queue owns it (support/jobhandler.h) and the creator keeps no pointer. The job
// handler thread tries it when it is due; a try sends parm 0 as a bare HTTP/1.0 GET and the
// job is done only when the request was sent and its reply accepted: status 200 "OK" and,
// when parm 1 is set, that digest after "sha1sum=" in the reply.
//
// Threads: before it is queued a job belongs to its creator. Once queued, its fields are read
// and changed only under gJobMutex (the job pages do so from the HTTP server thread); a try
// takes what it needs under the lock, sends without it, and writes its result under it.

#include <cstdint>
#include <map>
#include <string>

// The fields of a job's row in the table jobs, copied so that the row can be written while
// the queue is not locked.
struct JobRowCopy {
    int key = -1;
    int64_t created = 0;
    bool ordered = false;
    std::string type;
    int wait = 0;
    std::string parms[5];
    bool done = false;
};

class JobInfo {
  public:
    // What Execute returns for a job that can never be sent (see IsParked).
    static constexpr int kParked = -2;
    static constexpr int kDefaultWait = 300;
    // Parameters 0 to kParmCount - 1 exist.
    static constexpr int kParmCount = 5;

    // Key -1, empty type, wait 300 seconds, not ordered, not done.
    JobInfo();
    // The table loader's job: ordered when orderedText is "y" or "t" in either case; parm0 is
    // set through SetParm (so the type follows from it).
    JobInfo(int wait, const std::string& orderedText, const std::string& parm0);
    JobInfo(const JobInfo&) = delete;
    JobInfo& operator=(const JobInfo&) = delete;

    int GetKey() const { return key_; }
    void SetKey(int key) { key_ = key; }
    int GetWait() const { return wait_; }
    void SetWait(int seconds) { wait_ = seconds; }
    bool IsOrdered() const { return ordered_; }
    void SetOrdered(bool ordered) { ordered_ = ordered; }
    bool IsDone() const { return done_; }
    void SetDone(bool done) { done_ = done; }
    bool IsTransient() const { return transient_; }
    // Seconds since 1970 (the job clock) when the job was queued.
    int64_t GetCreated() const { return created_; }
    // Start of the last try; 0 = never tried.
    int64_t GetLastExec() const { return lastExec_; }
    // A job whose URL can never be sent (not http, no host, a malformed host, a bad port).
    // A parked job is not tried again and holds back no other job; it stays queued, shown
    // so on the job pages, until it is changed there or marked done.
    bool IsParked() const { return parked_; }
    const std::string& GetParkReason() const { return parkReason_; }
    void Unpark() {
        parked_ = false;
        parkReason_.clear();
    }
    // Its row was asked for but is not committed yet; the job thread stores it again on its
    // next pass.
    bool NeedsRow() const { return needsRow_; }
    void SetRowStored(int key) {
        key_ = key;
        needsRow_ = false;
    }
    // The fields of its row. Caller holds gJobMutex once the job is queued.
    JobRowCopy CopyRow() const;
    // The URL's scheme, "http" for every job the program makes.
    const std::string& GetType() const { return type_; }
    // The full text of the last reply.
    const std::string& GetResponse() const { return response_; }

    // The parameter's text; "" for an index never set or outside 0 to 4.
    std::string GetParm(int index) const;
    // Sets parameter 0 to 4 (another index is logged and ignored). Parameter 0 is the URL and
    // sets the type to the text before its first ":"; without ":" the type is "http" and the
    // error "Unknown job type assuming http" is logged. Parameter 1 is the digest a good reply
    // carries after "sha1sum=" (28 characters), "" when the reply is not checked.
    void SetParm(int index, const std::string& value);

    // Enqueue(persist, false).
    void Submit(bool persist);
    // Queues this job, which the caller made with new; the queue owns it from now on (it may
    // already be deleted when this returns). Gives it the next key when its key is below 0;
    // with "NOJOBS=true" discards it silently; else stamps its creation time, stores its row
    // (state "A") when persist is set, puts it in the queue in key order and wakes the job
    // thread. A job whose key is queued already (a stored job queued before the table was
    // loaded, then loaded) is dropped. A transient job skips the reply-digest check and the
    // table update. A row that cannot be committed is logged (ERROR) and the job is queued
    // all the same, marked to be stored again by the job thread (NeedsRow). Any thread.
    void Enqueue(bool persist, bool transient);

    // One try, on the job thread, without gJobMutex held by the caller: stamps lastExec, sends
    // the request and judges the reply. 0 when the job completed (or was dropped as addressed
    // to another host than the tournament server), negative when the try failed: kParked
    // when the job can never be sent, which parks it and logs why.
    int Execute();
    // Sends the GET for path to host:port ("/Jobs/PortOverride", when set, replaces the port)
    // and reads the whole reply into the job's response. 0 when the reply's status is 200
    // "OK", -1 otherwise. Does not mark the job done; Execute decides that.
    int HttpJob(const std::string& host, int port, const std::string& path);
    // The 28 characters after the first "sha1sum=" of the last reply (fewer when it ends
    // sooner); "badbadbad" when the reply has none. Caller holds gJobMutex.
    std::string GetResponseSha1() const;
    // Queues each line of a ping reply's body as a job to this machine's own web server
    // at the port it listens on (wait 1 second, not ordered, not stored). Only the tournament
    // server's re-send command is accepted: "quizzes?cmd=Resend&" followed by URL-encoded
    // values (letters, digits, "-_.*+%&="); other lines are logged and dropped, as are all
    // lines while no local web server listens. Text after the last line end is not queued.
    void QueueLocalCommands(const std::string& reply);

    // The digest rule of GetResponseSha1 applied to any reply text.
    static std::string ReplyDigest(const std::string& reply);

  private:
    // Marks the job parked (with log, once, as ERROR with the reason); returns kParked.
    int Park(int key, const char* reason, bool log);

    int key_ = -1;
    std::string type_;
    bool ordered_ = false;
    int wait_ = kDefaultWait;
    std::map<int, std::string> parms_;
    int64_t created_ = 0;
    int64_t lastExec_ = 0;
    bool done_ = false;
    std::string response_;
    bool transient_ = false;
    bool parked_ = false;
    std::string parkReason_;
    bool needsRow_ = false;
};

// Writes the row of a job (state "A", or "C" for a done job) in up to attempts tries. A busy
// or locked file is tried again with the same key; only a key another row already holds is
// replaced, by one above every stored key and every key handed out, and row.key then holds
// the new key. Each failure is logged as ERROR "Unable to save job Key=%d to Job handler
// table!!\n%s", and running out of tries as "...\nGuard ran out". True once committed.
bool StoreJobRow(JobRowCopy& row, int attempts);
