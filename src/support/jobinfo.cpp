/*
 * Turns a queued job into an HTTP GET and decides from the reply whether it is done. Submit passes
 * to Enqueue, which gives the key, stores the row if asked and puts the job into gJobQueue; the
 * handler thread later calls Execute, which checks the address, sends through HttpJob and compares
 * the digest. The reply to a ping may hold resend commands, which QueueLocalCommands turns into
 * new jobs for the local web server. Once a job is queued, its state is shared under gJobMutex,
 * which is released for network and database work.
 */
#include "support/jobinfo.h"

#include <strings.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/tcpsocket.h"
#include "support/database.h"
#include "support/httpfile.h"
#include "support/httpget.h"
#include "support/jobhandler.h"
#include "support/jobtable.h"
#include "support/jobtiming.h"
#include "support/textcompare.h"
#include "weblib/config.h"
#include "weblib/httpserver.h"
#include "weblib/logger.h"
#include "weblib/logmask.h"
#include "weblib/sexception.h"

namespace {

const char kDigestMark[] = "sha1sum=";
constexpr size_t kDigestLength = 28;
// Stands for a reply without a digest; at eight characters it cannot equal a full digest of 28.
const char kNoDigest[] = "badbadbad";
const char kPingPath[] = "pingmsg";
// The one command the tournament server hands back in a ping reply.
const char kResendCommand[] = "quizzes?cmd=Resend&";
constexpr int kLocalCommandWait = 1;
constexpr size_t kReceiveChunk = 4095;
// Tries of a row insert when a job is queued.
constexpr int kStoreAttempts = 9;

// What the log may show of a URL or a reply: no session, key or digest values.
std::string ForLog(const std::string& text) { return MaskReplyDigest(MaskSecretsForLog(text)); }

// The host part of the tournament server's address, which may carry a port.
std::string ServerHostPart() {
    std::string host = GetJobServerHost();
    size_t colon = host.find(':');
    if (colon != std::string::npos) host.resize(colon);
    return host;
}

// The server builds the command from URL-encoded values only, so anything else (blanks, line
// ends, markup, another path) did not come from it.
bool IsResendCommand(const std::string& line) {
    if (line.compare(0, sizeof kResendCommand - 1, kResendCommand) != 0) return false;
    for (unsigned char c : line) {
        bool encoded = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '*' || c == '+' || c == '%' ||
                       c == '&' || c == '=' || c == '?';
        if (!encoded) return false;
    }
    return true;
}

}  // namespace

JobInfo::JobInfo() = default;

JobInfo::JobInfo(int wait, const std::string& orderedText, const std::string& parm0)
    : ordered_(EqualsNoCase(orderedText, "y") || EqualsNoCase(orderedText, "t")), wait_(wait) {
    SetParm(0, parm0);
}

std::string JobInfo::GetParm(int index) const {
    auto found = parms_.find(index);
    return found == parms_.end() ? std::string() : found->second;
}

void JobInfo::SetParm(int index, const std::string& value) {
    if (index < 0 || index >= kParmCount) {
        LogError("Illegal job parm index %d", index);
        return;
    }
    parms_[index] = value;
    if (index != 0) return;
    size_t colon = value.find(':');
    if (colon == std::string::npos) {
        // The type is a fallback only: Execute still parks the job, because SplitHttpUrl refuses a
        // URL without a colon.
        type_ = "http";
        LogError("Unknown job type assuming http");
    } else {
        type_ = value.substr(0, colon);
    }
}

void JobInfo::Submit(bool persist) { Enqueue(persist, false); }

// Takes over this object, which must come from new: it ends up in the queue or is deleted on
// return, so the caller must not touch it after Submit. A key taken here is used up even when
// gNoJobs drops the job.
void JobInfo::Enqueue(bool persist, bool transient) {
    std::unique_ptr<JobInfo> owned(this);
    transient_ = transient;
    lastExec_ = 0;
    if (key_ < 0) key_ = gNextJobKey.fetch_add(1);
    if (gNoJobs) return;
    created_ = JobNow();

    if (persist) {
        // No other thread can find the job in the queue yet, so its row is copied and stored
        // before the mutex is taken, and a slow insert holds nobody up.
        JobRowCopy row = CopyRow();
        needsRow_ = !StoreJobRow(row, kStoreAttempts);
        key_ = row.key;
    }

    MutexGuard guard(&gJobMutex, 0);
    if (guard.Lock(GetJobTiming().lockWaitMs, __FILE__, __LINE__) != 0) {
        LogError("Job deadlock");
        return;
    }
    try {
        // Keys grow with the time a job was made, so the queue in key order is the order in
        // which ordered jobs must go out; a stored job reloaded after newer jobs were queued
        // goes before them.
        auto position = gJobQueue.end();
        while (position != gJobQueue.begin() && (*(position - 1))->GetKey() > key_) --position;
        // The walk stops behind the last key not above key_, so a duplicate can stand only
        // directly before that place. With 3, 5 and 9 queued, 7 goes in before 9, while a second 5
        // is deleted on return.
        if (position != gJobQueue.begin() && (*(position - 1))->GetKey() == key_) {
            // A stored job that was queued before the table was loaded: it is there once.
            LogInfo("Job %d is queued already", key_);
            return;
        }
        gJobQueue.insert(position, std::move(owned));
        WakeJobHandler();
    } catch (const SException& e) {
        LogError("Job Handler Exception:\n%s", e.GetText().c_str());
    }
}

JobRowCopy JobInfo::CopyRow() const {
    JobRowCopy row;
    row.key = key_;
    row.created = created_;
    row.ordered = ordered_;
    row.type = type_;
    row.wait = wait_;
    for (int index = 0; index < kParmCount; ++index) row.parms[index] = GetParm(index);
    row.done = done_;
    return row;
}

// Works on a copy, so the caller must take row.key back into the job: it may have been replaced on
// the way.
bool StoreJobRow(JobRowCopy& row, int attempts) {
    std::string created = JobDateTimeText(row.created);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string error;
        bool keyTaken = false;
        if (InsertJob("", row.key, created, row.done ? "C" : "A", row.ordered, row.type, row.wait,
                      row.parms[0], row.parms[1], row.parms[2], row.parms[3], row.parms[4], &error,
                      &keyTaken)) {
            return true;
        }
        LogError("Unable to save job Key=%d to Job handler table!!\n%s", row.key, error.c_str());
        // A busy file goes away and the key keeps the job's place; only a key that another
        // row holds is changed, to one above every stored key and every key handed out.
        if (keyTaken) {
            // With 40 as the highest stored key and the counter at 12, the counter goes to 41, the
            // row gets 41 and the next job 42.
            UpdateNextJobKey(HighestJobKey(GetDatabasePath()));
            row.key = gNextJobKey.fetch_add(1);
        }
    }
    LogError("Unable to save job Key=%d to Job handler table!!\nGuard ran out", row.key);
    return false;
}

std::string JobInfo::ReplyDigest(const std::string& reply) {
    size_t mark = reply.find(kDigestMark);
    if (mark == std::string::npos) return kNoDigest;
    // The mark lies inside the reply, so the start is at most the reply's end and substr cannot
    // throw; a reply cut short gives fewer than 28 characters.
    return reply.substr(mark + sizeof kDigestMark - 1, kDigestLength);
}

std::string JobInfo::GetResponseSha1() const { return ReplyDigest(response_); }

// Gives 0 for a finished job, kParked for one set aside and -1 for a try that failed. The values
// it needs are copied under the mutex first, so that the network part runs without it.
int JobInfo::Execute() {
    JobTiming timing = GetJobTiming();
    std::string type;
    std::string url;
    std::string expected;
    bool transient;
    int key;
    {
        MutexGuard guard(&gJobMutex, 0);
        if (guard.Lock(timing.lockWaitMs, __FILE__, __LINE__) != 0) {
            LogError("Job deadlock");
            return -1;
        }
        // Stamped before the try, so the wait for a retry counts from its start; left at 0, the
        // job would be due again within the same pass.
        lastExec_ = JobNow();
        type = type_;
        url = GetParm(0);
        expected = GetParm(1);
        transient = transient_;
        key = key_;
    }
    // This program sends only http jobs; another kind fails without a word, but holds
    // back nothing.
    if (!EqualsNoCase(type, "http")) return Park(key, "its type is not http", false);

    HttpUrlParts parts;
    if (!SplitHttpUrl(url, &parts)) {
        LogError("Illegal job %s", ForLog(url).c_str());
        return Park(key, "its URL has no host or no valid port", true);
    }
    std::string hostProblem = ServerAddressProblem(parts.host);
    if (!hostProblem.empty()) return Park(key, hostProblem.c_str(), true);
    std::string server = ServerHostPart();
    // With no server set every host passes, and "localhost" passes whatever the server is, which
    // the resend jobs need.
    if (!server.empty() && !EqualsNoCase(parts.host, "localhost") &&
        !EqualsNoCase(parts.host, server)) {
        LogWarning("Job %d to %s dropped unsent: the tournament server is %s", key,
                   parts.host.c_str(), server.c_str());
        MutexGuard guard(&gJobMutex, 0);
        if (guard.Lock(timing.lockWaitMs, __FILE__, __LINE__) != 0) {
            LogError("Job deadlock");
            return -1;
        }
        done_ = true;
        return 0;
    }

    if (HttpJob(parts.host, parts.port, parts.path) != 0) return -1;

    std::string reply;
    {
        MutexGuard guard(&gJobMutex, 0);
        if (guard.Lock(timing.lockWaitMs, __FILE__, __LINE__) != 0) {
            LogError("Job deadlock");
            return -1;
        }
        // A 200 reply with another digest, or none, is a failed try. Jobs without an expected
        // digest and transient ones are judged by the status line alone.
        if (!transient && !expected.empty() && !EqualsNoCase(expected, GetResponseSha1())) {
            done_ = false;
            return -1;
        }
        done_ = true;
        // Copied so that the commands are queued after the mutex is released; Enqueue takes it by
        // itself.
        reply = response_;
    }
    // Compares the start of the path without regard to case, so "PingMsg?x=1" counts as a ping.
    if (strncasecmp(parts.path.c_str(), kPingPath, sizeof kPingPath - 1) == 0) {
        QueueLocalCommands(reply);
    }
    if (transient) return 0;
    return MarkJobRowCompleted(key) ? 0 : -1;
}

// SearchJobs passes over a parked job, and kParked tells it not to hold back later ordered jobs.
// On a lock time-out the mark is not set, so the job comes due again after its wait.
int JobInfo::Park(int key, const char* reason, bool log) {
    if (log) LogError("Job %d parked, it can never be sent: %s", key, reason);
    MutexGuard guard(&gJobMutex, 0);
    if (guard.Lock(GetJobTiming().lockWaitMs, __FILE__, __LINE__) != 0) {
        LogError("Job deadlock");
        return kParked;
    }
    parked_ = true;
    parkReason_ = reason;
    return kParked;
}

int JobInfo::HttpJob(const std::string& host, int port, const std::string& path) {
    JobTiming timing = GetJobTiming();
    if (gConfig != nullptr) {
        std::string override = gConfig->Get(kConfigJobsPortOverride);
        if (!override.empty()) port = std::atoi(override.c_str());
    }
    auto start = std::chrono::steady_clock::now();

    TcpSocket socket;
    if (!SendHttpGet(&socket, host, port, path, timing.connectWaitMs)) return -1;

    std::string reply;
    char chunk[kReceiveChunk];
    for (;;) {
        long count = socket.Receive(chunk, sizeof chunk, timing.receiveWaitMs);
        // A time-out ends the reading, not the try: what arrived is judged by its status line, and
        // a reply cut off before its digest fails the comparison in Execute when one is expected.
        // The limit is given to each receive, not to the whole reply.
        if (count == TcpSocket::kTimeout) {
            LogWarning("HttpJob Recv timeout occurred (>120 seconds)");
            break;
        }
        if (count == TcpSocket::kError) {
            LogWarning("HttpJob Error %d\n", errno);
            return -1;
        }
        if (count == TcpSocket::kClosed) break;
        // The reply is text: a NUL ends what this chunk adds.
        size_t length = 0;
        while (length < static_cast<size_t>(count) && chunk[length] != '\0') ++length;
        reply.append(chunk, length);
        // Checked after the append, so the reply can pass the limit by one chunk at most, 4095
        // characters.
        if (reply.size() > static_cast<size_t>(HttpFile::kDefaultMaxContentLength)) {
            LogWarning("HttpJob reply from %s longer than %lld bytes; judged on what arrived",
                       host.c_str(), static_cast<long long>(HttpFile::kDefaultMaxContentLength));
            break;
        }
    }
    socket.Close();

    std::string logPath = ForLog(path);
    std::string logReply = ForLog(reply);
    LogInfo("HTTP Page Read %s:%d/%s\n%s", host.c_str(), port, logPath.c_str(), logReply.c_str());
    auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - start)
                         .count();
    if (elapsedMs > timing.slowTryMs) {
        LogWarning("Job too long (%d secs) http://%s:%d/%s\nWeb Server/Servlet Stuck???",
                   static_cast<int>(elapsedMs / 1000), host.c_str(), port, logPath.c_str());
    }

    bool ok = IsHttpStatusOk(reply);
    {
        MutexGuard guard(&gJobMutex, 0);
        if (guard.Lock(timing.lockWaitMs, __FILE__, __LINE__) != 0) {
            LogError("Job deadlock");
            return -1;
        }
        response_ = reply;
    }
    if (ok) {
        LogInfo("Job http://%s:%d/%s completed\n%s", host.c_str(), port, logPath.c_str(),
                logReply.c_str());
        return 0;
    }
    LogWarning("Job http://%s:%d/%s didn't complete successfully\n%s", host.c_str(), port,
               logPath.c_str(), logReply.c_str());
    return -1;
}

// Queues a command when its line end is read, so a last line without one, as after a time-out, is
// ignored. Refused lines do not stop the ones behind them.
void JobInfo::QueueLocalCommands(const std::string& reply) {
    size_t bodyStart = 0;
    if (FindHttpHeaderEnd(reply, &bodyStart) == std::string::npos) return;
    size_t position = bodyStart;
    while (position < reply.size() &&
           (reply[position] == '\r' || reply[position] == '\n' || reply[position] == ' ')) {
        ++position;
    }
    std::string line;
    for (; position < reply.size(); ++position) {
        char c = reply[position];
        if (c != '\r' && c != '\n') {
            line.push_back(c);
            continue;
        }
        if (line.empty()) continue;
        if (!IsResendCommand(line)) {
            LogWarning("Command from the tournament server refused: %s", ForLog(line).c_str());
        } else if (GetHttpServerPort() < 0) {
            LogWarning("Command from the tournament server dropped, no local web server: %s",
                       ForLog(line).c_str());
        } else {
            auto* job = new JobInfo();
            // The line becomes the path behind the local host and port, so Execute lets the job
            // pass its check against the tournament server.
            job->SetParm(0, "http://localhost:" + std::to_string(GetHttpServerPort()) + "/" + line);
            LogInfo("Job Parm: %d->%s", 0, ForLog(job->GetParm(0)).c_str());
            job->SetWait(kLocalCommandWait);
            job->SetOrdered(false);
            // Hands the job over, so the log line that reads it must come first. Without a row the
            // command is not reloaded after a restart.
            job->Submit(false);
        }
        line.clear();
    }
}
