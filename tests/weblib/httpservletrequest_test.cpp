/*
 * Builds HTTP requests as raw text, hands each one to HttpServletRequest and checks both what the
 * object reads back and what its constructor wrote to the log. A table of cases covers method,
 * path and parameters; separate tests cover header lookup, the end of the head, the order of
 * parameter names, and the cutting and masking of logged lines. Log checks set a mark, construct
 * the request and then read what was added since, in that order. The flag behind SetHttpDebug is
 * shared by all requests, so a test that turns it on also turns it off.
 */
#include "weblib/httpservletrequest.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testlib/testfiles.h"
#include "weblib/http.h"

namespace {

// The headers are numbered from 1, so a test can tell by name which ones were kept: a count of 2
// gives the request line, "H1: v", "H2: v" and the empty line.
std::string ManyHeaders(int count) {
    std::string text = "GET /h HTTP/1.1\r\n";
    for (int i = 1; i <= count; ++i) {
        text += 'H';
        text += std::to_string(i);
        text += ": v\r\n";
    }
    return text + "\r\n";
}

// An empty method marks a request that the parser must refuse. Since getParameter gives "" both
// for a missing name and for an empty value, absent shows only that no text was stored under a
// name.
struct RequestCase {
    const char* name;
    std::string text;
    std::string method;
    std::string path;
    std::map<std::string, std::string> parameters;  // each must read so
    std::vector<std::string> absent;                // each must read ""
    // Counts log messages, not dropped headers: 70 headers lose six lines but give 1 here.
    int tooManyLines;
};

// Some expected values follow from how a query is split. In "x&a=1&b" a piece without an equals
// sign becomes the value of the name before it: x has no name yet and lands under "", and b
// replaces the 1 under a. A percent sign takes two characters even past the end of the query, so
// "%4 1" uses the space after the 4: 4 * 16 + (32 - 48) = 48, the character 0. With fewer than two
// characters left, as in "1%" or "%4", the text stays as it is.
std::vector<RequestCase> Cases() {
    // Both texts exceed what is kept: 4096 characters of a value and 16380 of a path. The
    // parameter behind each of them must still be read, so the surplus has to be skipped up to the
    // next separator.
    std::string longValue(5000, 'v');
    std::string longPath(20000, 'p');
    longPath[0] = '/';
    // The body cases differ in where the head ends. The first empty line decides, be it two bare
    // line feeds or two CR LF pairs, and the form data stops at the next line end: after "Host: x"
    // and two line feeds the body is "room=4", and "late=1" further on is not read. A body without
    // Content-Length is decoded too.
    return {
        {"TickerTapeLine",
         "GET /tickertape?bldgroom=3&msg=Hello+World%21 HTTP/1.0\r\nHost: x\r\n\r\n",
         "GET",
         "/tickertape",
         {{"bldgroom", "3"}, {"msg", "Hello World!"}},
         {},
         0},
        {"LowerCaseGet", "get /x HTTP/1.0\r\n\r\n", "GET", "/x", {}, {""}, 0},
        {"PostBody",
         "POST /login HTTP/1.0\r\nContent-Length: 15\r\n\r\nuser=ab%20c&pw=",
         "POST",
         "/login",
         {{"user", "ab c"}, {"pw", ""}},
         {},
         0},
        {"PostQueryIsNotDecoded",
         "POST /login?next=1 HTTP/1.0\r\n\r\na=b",
         "POST",
         "/login",
         {{"a", "b"}},
         {"next"},
         0},
        {"PostBodyAfterBareLineFeeds",
         "POST /login HTTP/1.0\nContent-Length: 15\n\nuser=ab%20c&pw=",
         "POST",
         "/login",
         {{"user", "ab c"}, {"pw", ""}},
         {},
         0},
        {"PostBodyAfterMixedLineEnds",
         "POST /p HTTP/1.0\r\nHost: x\n\nroom=4\r\n\r\nlate=1",
         "POST",
         "/p",
         {{"room", "4"}},
         {"late"},
         0},
        {"PostBodyAfterEarlierBareBlankLine",
         "POST /p HTTP/1.0\n\na=1&b=2\r\nX: y\r\n\r\nc=3",
         "POST",
         "/p",
         {{"a", "1"}, {"b", "2"}},
         {"c"},
         0},
        {"NulBytesAreDropped",
         "GET /f?a=x%00y&b%00c=%001&z=%00 HTTP/1.0\r\n\r\n",
         "GET",
         "/f",
         {{"a", "xy"}, {"bc", "1"}, {"z", ""}},
         {"b"},
         0},
        {"PostWithoutBody", "POST /p HTTP/1.0\r\nHost: x\r\n", "POST", "/p", {{"", ""}}, {}, 0},
        // The six lines past the limit are logged once, by their number and the first.
        {"SeventyHeaders", ManyHeaders(70), "GET", "/h", {}, {}, 1},
        {"LongValueIsCut",
         "GET /v?a=" + longValue + "&b=2 HTTP/1.0\r\n\r\n",
         "GET",
         "/v",
         {{"a", std::string(4096, 'v')}, {"b", "2"}},
         {},
         0},
        {"LongPathIsCut",
         "GET " + longPath + "?q=1 HTTP/1.0\r\n\r\n",
         "GET",
         longPath.substr(0, 16380),
         {{"q", "1"}},
         {},
         0},
        {"QueryForms",
         "GET /f?x&a=1&b HTTP/1.0\r\n\r\n",
         "GET",
         "/f",
         {{"a", "b"}, {"", "x"}},
         {"b"},
         0},
        {"EncodedSeparatorsAreData",
         "GET /f?a=%3D%26%2b HTTP/1.0\r\n\r\n",
         "GET",
         "/f",
         {{"a", "=&+"}},
         {},
         0},
        {"PercentPairFromRestOfRequest",
         "GET /f?a=%4 1 HTTP/1.0\r\n\r\n",
         "GET",
         "/f",
         {{"a", std::string(1, static_cast<char>(4 * 16 + (' ' - '0')))}},
         {},
         0},
        {"PutIsUnsupported", "PUT /x HTTP/1.0\r\n\r\n", "", "", {}, {""}, 0},
        {"PercentAtVeryEnd", "GET /e?a=1%", "GET", "/e", {{"a", "1%"}}, {}, 0},
        {"PercentAndOneAtVeryEnd", "GET /e?a=%4", "GET", "/e", {{"a", "%4"}}, {}, 0},
    };
}

class RequestTable : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestTable, ParsesMethodPathAndParameters) {
    const RequestCase& c = GetParam();
    // An exactly sized heap copy without terminator: reading past it is caught.
    std::unique_ptr<char[]> bytes(new char[c.text.size()]);
    std::copy(c.text.begin(), c.text.end(), bytes.get());
    // The constructor parses and logs in one go, so the mark has to be set before it.
    size_t mark = testenv::LogMark();
    HttpServletRequest request(bytes.get(), c.text.size(), "10.0.0.7");
    std::string log = testenv::LogSince(mark);

    EXPECT_EQ(request.getMethod(), c.method);
    EXPECT_EQ(request.getPath(), c.path);
    for (const auto& [name, value] : c.parameters) {
        EXPECT_EQ(request.getParameter(name), value) << "parameter " << name;
    }
    for (const auto& name : c.absent) EXPECT_EQ(request.getParameter(name), "") << name;
    EXPECT_EQ(testenv::CountOf(log, "Too many http headers: "), c.tooManyLines);
    EXPECT_EQ(request.getRemoteAddr(), "10.0.0.7");
    EXPECT_EQ(request.getRemoteHost(), "10.0.0.7");
    // The message quotes the request line up to its carriage return, "PUT /x HTTP/1.0" in the
    // table's one refused case.
    if (c.method.empty()) {
        EXPECT_NE(log.find("Unsupported Request type\n" + c.text.substr(0, c.text.find('\r'))),
                  std::string::npos)
            << log;
    } else {
        EXPECT_EQ(log.find("Unsupported Request type"), std::string::npos);
    }
}

// The case name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores and wants each name once.
INSTANTIATE_TEST_SUITE_P(Texts, RequestTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A flood of header lines costs one log line, whatever its size.
TEST(HttpServletRequest, HeaderLinesPastTheLimitAreLoggedOncePerRequest) {
    // With 64 lines kept, 70 headers report 6 dropped and 13000 report 12936; H65 is the first
    // dropped in both.
    for (int count : {70, 13000}) {
        const size_t mark = testenv::LogMark();
        HttpServletRequest request(ManyHeaders(count), "127.0.0.1");
        const std::string log = testenv::LogSince(mark);
        EXPECT_EQ(1, testenv::CountOf(log, " ERROR ")) << count;
        EXPECT_NE(std::string::npos,
                  log.find("Too many http headers: " + std::to_string(count - 64) +
                           " lines dropped, the first:\nH65: v"))
            << log.substr(0, 400);
        EXPECT_EQ(std::string::npos, log.find("H66")) << count;
        EXPECT_LT(log.size(), 400u) << count;
    }
}

TEST(HttpServletRequest, KeepsFirstSixtyFourHeaders) {
    HttpServletRequest request(ManyHeaders(70), "127.0.0.1");
    int index = 0;
    // Names match in any letter case, the value keeps the space after the colon, and index returns
    // the header's position counted from zero, so H64 is at 63.
    EXPECT_EQ(request.getHeader("h64", index), " v");
    EXPECT_EQ(index, 63);
    // index is both the start of the search and its result, so it is set again before each lookup.
    // A miss leaves -1 in it.
    index = 0;
    EXPECT_EQ(request.getHeader("H65", index), "");
    EXPECT_EQ(index, -1);
}

TEST(HttpServletRequest, HeaderLookupStartsAtIndexAndChecksIt) {
    HttpServletRequest request(
        std::string_view("GET / HTTP/1.1\r\nAccept: a\r\nX: 1\r\naccept:b\r\nNoColon\r\n\r\n"),
        "127.0.0.1");
    // The headers sit at positions 0 to 3. Starting at 1 passes over the first Accept and finds
    // the one at 2, which is how a caller can step through repeated headers.
    int index = 0;
    EXPECT_EQ(request.getHeader("ACCEPT", index), " a");
    EXPECT_EQ(index, 0);
    index = 1;
    EXPECT_EQ(request.getHeader("Accept", index), "b");
    EXPECT_EQ(index, 2);
    index = 0;
    // A header without a colon has the value "", just like a missing one; only index tells them
    // apart, 3 here against -1 for a miss.
    EXPECT_EQ(request.getHeader("NoColon", index), "");
    EXPECT_EQ(index, 3);
    size_t mark = testenv::LogMark();
    // A start outside the table gives "" and a log message that names the bad number.
    index = 65;
    EXPECT_EQ(request.getHeader("Accept", index), "");
    index = -1;
    EXPECT_EQ(request.getHeader("Accept", index), "");
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(log.find("Invalid header start 65"), std::string::npos) << log;
    EXPECT_NE(log.find("Invalid header start -1"), std::string::npos) << log;
}

TEST(HttpServletRequest, StopsAtNulByte) {
    // The length 28 counts the NUL byte and all that follows it. Without it the string would
    // already end after "x=1", and y would be missing for the wrong reason.
    std::string text("GET /a?x=1\0&y=2 HTTP/1.0\r\n\r\n", 28);
    HttpServletRequest request(text.data(), text.size(), "127.0.0.1");
    EXPECT_EQ(request.getParameter("x"), "1");
    EXPECT_EQ(request.getParameter("y"), "");
}

// The result is the offset just past the empty line: 14 characters of request line and two CR LF
// pairs make 18. A bare line feed followed by one CR LF does not count as an empty line, so the
// fourth text ends at 15 + 4 = 19. Without an empty line the result is npos.
TEST(HttpServletRequest, HeadEndsAtFirstEmptyLineOfEitherForm) {
    const struct {
        const char* text;
        size_t end;
    } cases[] = {
        {"GET / HTTP/1.0\r\n\r\nrest", 18},
        {"GET / HTTP/1.0\n\nrest", 16},
        {"GET / HTTP/1.0\r\nA: b\n\nc\r\n\r\n", 22},
        {"GET / HTTP/1.0\n\r\n\r\n", 19},
        {"GET / HTTP/1.0\r\nA: b\r\n", std::string_view::npos},
        {"", std::string_view::npos},
    };
    for (const auto& c : cases) EXPECT_EQ(FindHttpHeadEnd(c.text), c.end) << c.text;
}

TEST(HttpServletRequest, ParameterNamesInByteOrder) {
    // Byte order puts capitals first: B is 66, a is 97.
    HttpServletRequest request(std::string_view("GET /n?b=1&a=2&B=3 HTTP/1.0\r\n\r\n"), "1.2.3.4");
    EXPECT_EQ(request.getParameterNames(), (std::vector<std::string>{"B", "a", "b"}));
}

// The request line says what was asked; headers and a form's body stay out of the log.
TEST(HttpServletRequest, LogsTheRequestLineOnly) {
    size_t mark = testenv::LogMark();
    // The "%25s" has to reach the log undecoded and must not act as a format there.
    HttpServletRequest request(
        std::string_view("POST /log?a=%25s HTTP/1.0\r\nHost: h\r\nContent-Length: 9\r\n\r\n"
                         "room=4&x=y"),
        "192.168.1.9");
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(log.find("Http Request: 192.168.1.9 POST /log?a=%25s HTTP/1.0"), std::string::npos)
        << log;
    EXPECT_EQ(1, testenv::CountOf(log, "\n[")) << "one entry\n" << log;
    for (const char* absent : {"Input", "Host: h", "room=4"}) {
        EXPECT_EQ(log.find(absent), std::string::npos) << absent << "\n" << log;
    }
}

// However long a line a client sends, the log takes its first 200 characters.
TEST(HttpServletRequest, LongLinesAreCutInTheLog) {
    const std::string path = "/" + std::string(5000, 'p');
    // The limit applies to the masked request line without the message's own prefix. "GET " and
    // 196 characters of path make 200. In the secret case 7 + 185 characters and "&key=***" make
    // exactly 200, so the mask is whole and the dots follow. "GET /", 186 letters and " HTTP/1.1"
    // also make 200, with nothing left to cut. With 194 letters the line stands at 199, and the
    // next letter would need bytes 200 and 201.
    const struct {
        std::string text;
        std::string logged;  // the entry's message, or its start when it is not cut
        bool cut;
    } cases[] = {
        {"GET " + path + " HTTP/1.1\r\n\r\n",
         "Http Request: 10.0.0.5 GET " + path.substr(0, 196) + "...", true},
        {"PUT " + path + " HTTP/1.1\r\n\r\n",
         "Unsupported Request type\nPUT " + path.substr(0, 196) + "...", true},
        // A secret that the cut would split is masked before the cut.
        {"GET /e?" + std::string(185, 'a') + "&key=SECRET9 HTTP/1.1\r\n\r\n",
         "Http Request: 10.0.0.5 GET /e?" + std::string(185, 'a') + "&key=***...", true},
        // A line of exactly the limit is not cut.
        {"GET /" + std::string(186, 'b') + " HTTP/1.1\r\n\r\n",
         "Http Request: 10.0.0.5 GET /" + std::string(186, 'b') + " HTTP/1.1", false},
        // A letter of two bytes that the limit would split is left out whole.
        {"GET /" + std::string(194, 'c') + "\xc3\xa9\xc3\xa9 HTTP/1.1\r\n\r\n",
         "Http Request: 10.0.0.5 GET /" + std::string(194, 'c') + "...", true},
    };
    for (const auto& c : cases) {
        const size_t mark = testenv::LogMark();
        HttpServletRequest request(c.text, "10.0.0.5");
        const std::string log = testenv::LogSince(mark);
        EXPECT_NE(std::string::npos, log.find(c.logged)) << log.substr(0, 600);
        EXPECT_EQ(c.cut, log.find("...") != std::string::npos) << log.substr(0, 600);
        EXPECT_EQ(std::string::npos, log.find("SECRET9")) << log;
        // One entry, or two for an unsupported request (its request line and the error).
        EXPECT_LT(log.size(), 700u) << log.substr(0, 800);
    }
}

TEST(HttpServletRequest, DebugFlagLogsWholeTextOnly) {
    SetHttpDebug(true);
    size_t mark = testenv::LogMark();
    HttpServletRequest request(std::string_view("GET /dbg HTTP/1.0\r\n\r\n"), "1.1.1.1");
    std::string log = testenv::LogSince(mark);
    // Turned off as soon as the log is read; left on, it would make the requests of later tests
    // log their whole text.
    SetHttpDebug(false);
    EXPECT_NE(log.find("Input:\nGET /dbg HTTP/1.0\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Http Request:"), std::string::npos) << log;
}

TEST(HttpServletRequest, SecretsNeverReachTheLog) {
    const std::string text =
        "POST /scoreevent?bldgroom=1&key=ROOMKEY77&tk=TOURKEY88&s1s=DIGEST99%3D HTTP/1.0\r\n"
        "Cookie: theme=x; marlosessionid=0123456789abcdef0123456789abcdef\r\n\r\n"
        "username=amy&password=hunter2secret&newPassword=x9y8z7";
    // The request line alone, and the whole text while debugging: masked either way.
    for (const bool debug : {false, true}) {
        SetHttpDebug(debug);
        size_t mark = testenv::LogMark();
        HttpServletRequest request(text, "127.0.0.1");
        std::string log = testenv::LogSince(mark);
        SetHttpDebug(false);
        for (const char* secret : {"ROOMKEY77", "TOURKEY88", "DIGEST99", "hunter2secret", "x9y8z7",
                                   "0123456789abcdef0123456789abcdef"}) {
            EXPECT_EQ(log.find(secret), std::string::npos) << secret << "\n" << log;
        }
        // A mask ends at the next "&" or at the space before the protocol, so the neighbouring
        // text stays readable.
        EXPECT_NE(log.find("bldgroom=1&key=***&tk=***&s1s=*** HTTP/1.0"), std::string::npos) << log;
        if (debug) {
            // Of the session id's 32 characters the first eight stay visible.
            EXPECT_NE(log.find("marlosessionid=01234567...\r\n"), std::string::npos) << log;
            EXPECT_NE(log.find("username=amy&password=***&newPassword=***"), std::string::npos)
                << log;
        }
        // Masking changes only the logged text; the request still returns the real value.
        EXPECT_EQ(request.getParameter("password"), "hunter2secret");
    }
}

}  // namespace
