/*
 * Builds the ping and help URLs and hands finished URLs to the job queue. Both builders start from
 * CommonQuery, which opens the query string with "?", and append their own parameters with "&", so
 * the shared part has to come first. QueueServerRequest takes the URL as it is and does no
 * encoding itself.
 */
#include "controller/roomrequests.h"

#include <memory>

#include "support/jobinfo.h"
#include "support/jobtiming.h"
#include "support/urlencode.h"
#include "weblib/logger.h"
#include "weblib/logmask.h"

namespace {

// The part shared by both requests, from the path to the question number.
std::string CommonQuery(const ScoreEventIdentity& identity, int question, const char* path) {
    std::string url = "http://" + UrlEncodeHost(identity.host);
    url += path;
    url += "?bldgroom=" + UrlEncode(identity.bldgRoom);
    url += "&key=" + UrlEncode(identity.key4Server);
    url += "&tk=" + UrlEncode(identity.tournamentKey);
    url += "&tn=" + UrlEncode(identity.tournament);
    url += "&dn=" + UrlEncode(identity.division);
    url += "&rm=" + UrlEncode(identity.room);
    url += "&rd=" + UrlEncode(identity.round);
    url += "&qn=" + std::to_string(question);
    return url;
}

// Keeps the low 32 bits and reads them as signed: 2147483647 stays as it is, while 2147483648
// becomes "-2147483648".
std::string TimeStamp(int64_t now) {
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(now)));
}

}  // namespace

std::string MakePingUrl(const ScoreEventIdentity& identity, int question,
                        const std::string& version, int64_t now, int pendingJobs,
                        const std::string& myIp) {
    std::string url = CommonQuery(identity, question, "/pingmsg");
    url += "&rhv=" + UrlEncode(version);
    url += "&ts=" + TimeStamp(now);
    url += "&jp=" + std::to_string(pendingJobs);
    // An empty address drops the whole parameter rather than sending "&myip=" without a value.
    if (!myIp.empty()) url += "&myip=" + myIp;
    return url;
}

std::string MakeHelpMessageUrl(const ScoreEventIdentity& identity, int question,
                               const std::string& message, int64_t now) {
    std::string url = CommonQuery(identity, question, "/helpmsg");
    url += "&msg=" + UrlEncode(message);
    url += "&ts=" + TimeStamp(now);
    return url;
}

void QueueServerRequest(const std::string& url, bool store) {
    auto job = std::make_unique<JobInfo>();
    job->SetParm(0, url);
    // The job's parameter keeps the full URL, since the request needs the real keys; the masked
    // copy goes to the log alone.
    LogInfo("Job Parm: %d->%s", 0, MaskSecretsForLog(url).c_str());
    job->SetWait(GetJobTiming().serverRetrySeconds);
    job->SetOrdered(false);
    // The queue owns the job from here on.
    job.release()->Submit(store);
}
