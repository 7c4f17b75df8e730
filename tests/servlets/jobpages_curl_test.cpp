#include <gtest/gtest.h>

#include <cstdio>

#include "servlets/jobservlet.h"
#include "support/jobtestsupport.h"
#include "testlib/httptexts.h"
#include "weblib/httpserver.h"

namespace {

using jobtest::FindQueued;
using jobtest::QueueSnapshot;
using testenv::Curl;

class JobPagesOverHttp : public jobtest::JobFixture {
  protected:
    static void SetUpTestSuite() {
        HttpServerTestSettings settings;
        settings.startDelayMs = 0;
        settings.listenAddress = "";  // 127.0.0.2 must reach it too
        SetHttpServerTestSettings(settings);
        RegisterJobServlet();
        StartHttpServer(0);
        ASSERT_TRUE(jobtest::WaitUntil([] { return GetHttpServerPort() > 0; }));
    }
    static void TearDownTestSuite() { StopHttpServer(); }

    static std::string Url(const std::string& query) {
        return "'http://127.0.0.1:" + std::to_string(GetHttpServerPort()) + "/Jobs" + query + "'";
    }
};

TEST_F(JobPagesOverHttp, StatusLinesAndLoopbackOnlyUpdate) {
    int key = Queue("http://127.0.0.1:1/scoreevent?e=1", true, true);
    SearchJobs();  // nothing listens there: the job stays, tried once

    std::string status = Curl(Url("?cmd=getstatus"));
    EXPECT_NE(status.find("HTTP/1.1 200 OK"), std::string::npos) << status;
    EXPECT_NE(status.find("\r\n\r\ntotaljobs=1\njobscompleted=0\njobsfailed=0\njobspending=1\n"),
              std::string::npos)
        << status;

    std::string update = Url("?key=" + std::to_string(key) +
                             "&SUBMIT=Update&wait=61&done=Y&ordered=Y&parm0=http://server/x");
    std::string refused = Curl("--interface 127.0.0.2 " + update);
    EXPECT_NE(refused.find("HTTP/1.1 400"), std::string::npos) << refused;
    EXPECT_FALSE(FindQueued(QueueSnapshot(), key)->done);
    EXPECT_EQ(jobtest::RowState(dbPath_, key), "A");

    std::string accepted = Curl(update);
    EXPECT_NE(accepted.find("HTTP/1.1 302"), std::string::npos) << accepted;
    EXPECT_NE(accepted.find("Location: /Jobs?key=" + std::to_string(key) + "\r\n"),
              std::string::npos)
        << accepted;
    EXPECT_TRUE(FindQueued(QueueSnapshot(), key)->done);
    EXPECT_EQ(jobtest::RowState(dbPath_, key), "C");
}

}  // namespace
