// What a client writes into a request reaches the program's log cut, whichever servlet of the
// tournament server answers it: a request whose values are as long as the server takes them
// writes a few lines of bounded length, as its request line is, and never the values whole.

#include <gtest/gtest.h>

#include <string>

#include "servlets/scoreeventclient.h"
#include "servlets/servletfixture.h"
#include "servlets/servlettestserver.h"
#include "testlib/testfiles.h"
#include "weblib/logger.h"
#include "weblib/logmask.h"

namespace {

using servlettest::EventFields;

// A value as long as a request of a few kilobytes carries four of.
const std::string kLong(1000, 'x');

// The target goes into the request line as it stands, so callers pass it already URL-encoded. The
// empty line ends the headers, and no body follows.
std::string Get(const std::string& target) { return "GET " + target + " HTTP/1.0\r\n\r\n"; }

// The body is sent unescaped, so its values must already be form-safe, as runs of x are.
// Content-Length is counted from the body itself and so stays right for any length of value.
std::string Post(const std::string& path, const std::string& body) {
    return "POST " + path + " HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Only these four texts are long; the other fields keep the defaults of EventFields, so a case can
// change one more of them before the path is built.
EventFields LongEvent() {
    EventFields fields;
    fields.bldgroom = kLong;
    fields.n = kLong;
    fields.p1 = kLong;
    fields.p2 = kLong;
    return fields;
}

class LongRequestLogTest : public servlettest::ServletTest {};

TEST_F(LongRequestLogTest, EveryServletLogsWhatTheClientWroteCut) {
    // Three long values that four of the cases share. The ping adds two more, which makes 5000
    // characters of x and still leaves room under the 7000 checked below.
    const std::string room = "bldgroom=" + kLong + "&key=k&tn=" + kLong + "&dn=" + kLong;
    struct Case {
        const char* servlet;
        std::string request;
    } cases[] = {
        {"score event, check value that does not match",
         Get(servlettest::EventPathWithCheck(EventFields(), std::string(4000, 'x')))},
        {"score event, signed with long texts", Get(servlettest::EventPath(LongEvent()))},
        {"score event, signed with long texts and a question outside the table",
         Get(servlettest::EventPath([] {
             EventFields fields = LongEvent();
             // A number of 201 digits, set before EventPath builds the path from the fields.
             fields.qn = "1" + std::string(200, '0');
             return fields;
         }()))},
        {"ping", Get("/pingmsg?" + room + "&rm=" + kLong + "&myip=" + kLong)},
        {"help message", Get("/helpmsg?" + room + "&msg=" + kLong)},
        {"ticker tape", Get("/tickertape?" + room + "&rd=" + kLong)},
        {"name list", Get("/namelist?x=" + kLong)},
        {"registration", Get("/registration?" + room)},
        {"building coordinator", Get("/bldgcoord?bldg=" + kLong)},
        {"building handler", Get("/bldg_handler?bldg=" + kLong)},
        {"login", Post("/login", "username=" + kLong + "&password=" + kLong +
                                     "&challenge=" + kLong + "&saltfor=" + kLong)},
        {"chat", Post("/chat_handler", "cmd=send&room=" + kLong + "&msg=" + kLong)},
        {"quiz list, resend", Get("/quizzes?cmd=resend&tournament=" + kLong + "&division=" + kLong +
                                  "&room=" + kLong + "&round=" + kLong)},
        {"quiz list, audit", Get("/quizzes?cmd=audit&tdrri=" + kLong)},
        {"jobs", Post("/Jobs", "key=1&SUBMIT=Submit&parm0=" + kLong + "&done=" + kLong +
                                   "&ordered=" + kLong)},
        {"status page", Get("/HttpStatus?x=" + kLong)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.servlet);
        ASSERT_LT(c.request.size(), 7000u);
        // Taken before the request goes out, so that the text read back below leaves out what
        // earlier cases logged.
        const size_t mark = testenv::LogMark();
        const std::string reply = servlettest::Send(c.request);
        // Any status will do, since a refused request must keep its log lines short too.
        ASSERT_EQ(0u, reply.find("HTTP/1.1 ")) << reply.substr(0, 200);
        // Log lines are handed off to be written, so they have to be flushed before the log is
        // read; otherwise the checks could pass on a log that lacks them.
        ASSERT_TRUE(FlushHandedOffLog(10000));
        const std::string log = testenv::LogSince(mark);
        // One x more than the limit in a row means that some value was logged past its cut.
        EXPECT_EQ(std::string::npos, log.find(std::string(kMaxLoggedText + 1, 'x')))
            << log.substr(0, 3000);
        // Values that are each cut could still add up over many lines, which the search for a
        // single long run would not notice.
        EXPECT_LT(log.size(), 3000u) << log.substr(0, 3000);
    }
}

}  // namespace
