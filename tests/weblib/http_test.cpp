/*
 * Checks how a reply is built and how a path finds its servlet. A response writes through a
 * pointer to a body string owned by the test, and getHeaderText derives the status line, headers
 * and length from the state at the time of the call, so the tests set headers and fill the body
 * first. The servlet tests share one map, filled by RegisterServlet and read by FindServlet, and
 * therefore use separate paths.
 */
#include "weblib/http.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "testlib/testfiles.h"
#include "weblib/httpservletrequest.h"

namespace {

// Expected after the headers set by the caller and before the default length and type.
const char kFixedTail[] =
    "Cache-Control: no-cache\r\nCache-Control: no-store\r\nConnection: close\r\n";

TEST(HttpServletResponse, EmptyReplyHasExactHeaderBlock) {
    std::string body;
    HttpServletResponse response(&body);
    EXPECT_EQ(response.getHeaderText(),
              "HTTP/1.1 200 OK\r\nServer: Brisane 4.2 L56\r\nCache-Control: no-cache\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\nContent-Length: 0\r\n"
              "Content-Type: text/html\r\n\r\n");
}

// Byte order puts capitals before small letters, so Location, Set-Cookie and x-small come out in
// that order although Location was set last. sendRedirect supplies both the 302 status and the
// Location header.
TEST(HttpServletResponse, HeadersInByteOrderThenFixedLinesThenLength) {
    std::string body;
    HttpServletResponse response(&body);
    response.setHeader("Set-Cookie", "marlosessionid=abc");
    response.setHeader("x-small", "1");
    response.sendRedirect("/next");
    response.getWriter().print("hello");
    EXPECT_EQ(response.getHeaderText(),
              std::string("HTTP/1.1 302 Found\r\nServer: Brisane 4.2 L56\r\n"
                          "Location: /next\r\nSet-Cookie: marlosessionid=abc\r\nx-small: 1\r\n") +
                  kFixedTail + "Content-Length: 5\r\nContent-Type: text/html\r\n\r\n");
}

TEST(HttpServletResponse, OwnTypeAndLengthReplaceDefaultsIgnoringCase) {
    std::string body = "abc";
    HttpServletResponse response(&body);
    response.setHeader("content-type", "text/plain");
    // The given 99 wins over the real body size of 3, and no second length line is added.
    response.setHeader("CONTENT-LENGTH", "99");
    response.setStatus(400);
    EXPECT_EQ(response.getHeaderText(),
              std::string("HTTP/1.1 400 Bad Request\r\nServer: Brisane 4.2 L56\r\n"
                          "CONTENT-LENGTH: 99\r\ncontent-type: text/plain\r\n") +
                  kFixedTail + "\r\n");
}

TEST(HttpServletResponse, TheStatusLineSaysWhatHappened) {
    const struct {
        int32_t status;
        const char* line;
    } cases[] = {
        {200, "HTTP/1.1 200 OK\r\n"},
        {302, "HTTP/1.1 302 Found\r\n"},
        {400, "HTTP/1.1 400 Bad Request\r\n"},
        {404, "HTTP/1.1 404 Not Found\r\n"},
        {500, "HTTP/1.1 500 Internal Server Error\r\n"},
        {503, "HTTP/1.1 503 Service Unavailable\r\n"},
        {299, "HTTP/1.1 299 Unknown\r\n"},
    };
    for (const auto& c : cases) {
        std::string body;
        HttpServletResponse response(&body);
        response.setStatus(c.status);
        EXPECT_EQ(0u, response.getHeaderText().find(std::string(c.line) + "Server: Brisane "))
            << c.status;
    }
}

TEST(HttpServletResponse, SetHeaderReplacesSameNameAndKeepsOtherCase) {
    std::string body;
    HttpServletResponse response(&body);
    response.setHeader("X-A", "1");
    response.setHeader("X-A", "2");
    // Stored names are told apart by case, so x-a becomes a header of its own beside X-A, whereas
    // the default type and length give way to a differently cased name.
    response.setHeader("x-a", "3");
    std::string head = response.getHeaderText();
    EXPECT_NE(head.find("X-A: 2\r\nx-a: 3\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("X-A: 1"), std::string::npos);
}

TEST(HttpServletResponse, LineBreaksCannotAddHeaderLines) {
    std::string body;
    HttpServletResponse response(&body);
    response.sendRedirect("/x\r\nSet-Cookie: evil=1");
    std::string head = response.getHeaderText();
    // CR and LF are dropped and the rest of the value is kept, so the text stays inside the
    // Location line.
    EXPECT_NE(head.find("Location: /xSet-Cookie: evil=1\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("\r\nSet-Cookie"), std::string::npos);
}

TEST(ResponseWriter, PrintsTextAndNumbersAndMeasuresUpToNul) {
    std::string body;
    HttpServletResponse response(&body);
    ResponseWriter writer = response.getWriter();
    ResponseWriter copy = writer;
    writer.print("a");
    copy.println(-12);
    writer.println(std::string("b"));
    writer.print(7);
    EXPECT_EQ(body, "a-12\nb\n7");
    EXPECT_EQ(writer.length(), 8u);
    // The explicit 4 keeps the NUL, at which the constructor without a length would stop. The body
    // now has 8 + 4 = 12 bytes, but length() counts 8 + 1 = 9, and Content-Length agrees with it.
    body += std::string("x\0yz", 4);
    EXPECT_EQ(copy.length(), 9u);
    EXPECT_NE(response.getHeaderText().find("Content-Length: 9\r\n"), std::string::npos);
}

TEST(HttpServletResponse, CopyKeepsHeadersAndWritesSameBody) {
    std::string body;
    HttpServletResponse response(&body);
    response.setHeader("A", "1");
    // The copy writes to the same body but has its own status: 404 on the copy leaves 200 on the
    // original.
    HttpServletResponse copy = response;
    copy.getWriter().print("xyz");
    copy.setStatus(404);
    EXPECT_EQ(body, "xyz");
    EXPECT_EQ(response.getStatus(), 200);
    EXPECT_EQ(copy.getHeader("A"), "1");
}

class RecordingServlet : public HttpServlet {
  public:
    void doPost(HttpServletRequest& request, HttpServletResponse& response) override {
        response.getWriter().print("post " + request.getParameter("a"));
    }
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override {
        doPost(request, response);
    }
};

TEST(ServletMap, LookupIsExactAndDuplicatesIgnoringCaseAreRefused) {
    // Static, because the map hands back the registered address and nothing here takes it out
    // again, so the object has to outlive the test.
    static RecordingServlet first;
    static RecordingServlet second;
    size_t mark = testenv::LogMark();
    RegisterServlet("/Jobs", &first);
    RegisterServlet("/JOBS", &second);
    RegisterServlet("/jobs", &second);
    EXPECT_EQ(FindServlet("/Jobs"), &first);
    EXPECT_EQ(FindServlet("/jobs"), nullptr);
    EXPECT_EQ(FindServlet("/JOBS"), nullptr);
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(log.find("Url /JOBS already registered"), std::string::npos) << log;
    EXPECT_NE(log.find("Url /jobs already registered"), std::string::npos) << log;
}

TEST(ServletMap, DispatchedServletWritesTheBody) {
    static RecordingServlet servlet;
    RegisterServlet("/echo-dispatch", &servlet);
    // The view points at a string literal, so the bytes outlive the request. The lookup is exact,
    // so getPath must return the path without ?a=1.
    HttpServletRequest request(std::string_view("GET /echo-dispatch?a=1 HTTP/1.0\r\n\r\n"),
                               "127.0.0.1");
    std::string body;
    HttpServletResponse response(&body);
    HttpServlet* found = FindServlet(request.getPath());
    ASSERT_NE(found, nullptr);
    found->doGet(request, response);
    EXPECT_EQ(body, "post 1");
}

TEST(ServletMap, RegistrationFromSeveralThreadsKeepsEveryPath) {
    static RecordingServlet servlet;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                RegisterServlet("/threaded/" + std::to_string(t) + "/" + std::to_string(i),
                                &servlet);
                // Looks up while other threads register; the result is ignored because the path
                // may not be there yet.
                FindServlet("/threaded/0/0");
            }
        });
    }
    // The checks wait for the joins, after which all 4 x 50 = 200 paths have to be present.
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 50; ++i) {
            EXPECT_EQ(FindServlet("/threaded/" + std::to_string(t) + "/" + std::to_string(i)),
                      &servlet);
        }
    }
}

}  // namespace
