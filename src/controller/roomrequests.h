#pragma once

// The two requests a room machine sends to the tournament server on its own: the periodic
// ping and the help message. Both carry the room's identity (model/scoreeventrequest.h) and
// the current question; every text is URL-encoded (support/urlencode.h), the server host as
// UrlEncodeHost keeps it.
//
// The builders are pure functions. QueueServerRequest hands a request to the job queue;
// main thread.

#include <cstdint>
#include <string>

#include "model/scoreeventrequest.h"

// "http://<host>/pingmsg?bldgroom=..&key=..&tk=..&tn=..&dn=..&rm=..&rd=..&qn=%d&rhv=..&ts=%d
// &jp=%d", then "&myip=" and myIp when myIp is not empty. ts is the low 32 bits of now as a
// signed number.
std::string MakePingUrl(const ScoreEventIdentity& identity, int question,
                        const std::string& version, int64_t now, int pendingJobs,
                        const std::string& myIp);

// "http://<host>/helpmsg?bldgroom=..&key=..&tk=..&tn=..&dn=..&rm=..&rd=..&qn=%d&msg=..&ts=%d".
std::string MakeHelpMessageUrl(const ScoreEventIdentity& identity, int question,
                               const std::string& message, int64_t now);

// Queues the URL as a job that is not ordered and is tried again after the job timing's
// serverRetrySeconds until it is delivered; with store its row goes to the table jobs, so it
// survives a restart, else it is lost when the program ends. Logs INFO "Job Parm: %d->%s"
// with the URL, its identity and tournament keys masked.
void QueueServerRequest(const std::string& url, bool store);
