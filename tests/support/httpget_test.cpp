/*
 * Tests the string functions behind the HTTP client without a network: splitting a URL, building
 * the request, finding the end of the header, judging the status line and masking digests for
 * output. Each function is checked on its own with literal input.
 */
#include "support/httpget.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpGet, SplitsUrls) {
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"http://server/namelist", true, "server", 80, "namelist"},
        {"http://10.1.2.3:8080/scoreevent?a=1&b=2", true, "10.1.2.3", 8080, "scoreevent?a=1&b=2"},
        {"http://server", true, "server", 80, ""},
        {"http://server:81", true, "server", 81, ""},
        {"http://server/", true, "server", 80, ""},
        {"http://server/a:b/c", true, "server", 80, "a:b/c"},
        {"no colon here", false, "", 0, ""},
        {"http:", false, "", 0, ""},
        {"http:///path", false, "", 0, ""},
        {"http://server:/x", false, "", 0, ""},
        {"http://server:0/x", false, "", 0, ""},
        {"http://server:65536/x", false, "", 0, ""},
        {"http://server:8o/x", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        HttpUrlParts parts;
        ASSERT_EQ(SplitHttpUrl(c.url, &parts), c.ok) << c.url;
        // The host, port and path in the rows that fail are fillers and aren't compared.
        if (!c.ok) continue;
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.path, c.path) << c.url;
    }
}

TEST(HttpGet, RequestIsBareGetWithLineFeeds) {
    EXPECT_EQ(MakeHttpGetRequest("pingmsg?x=1"), "GET /pingmsg?x=1 HTTP/1.0\n\n");
    std::string longPath(20000, 'p');
    EXPECT_EQ(MakeHttpGetRequest(longPath), "GET /" + longPath + " HTTP/1.0\n\n");
}

TEST(HttpGet, FindsHeaderEnd) {
    // The end is the index where the blank line starts and the body the index after it. In the
    // first row the text fills 0 to 14, line feeds are at 15 and 16, and the body starts at 17.
    // Line ends may be mixed, but a blank line at the very start doesn't count.
    struct Case {
        const char* text;
        size_t end;
        size_t body;
    } cases[] = {
        {"HTTP/1.0 200 OK\n\nbody", 16, 17},
        {"HTTP/1.0 200 OK\r\nA: b\r\n\r\nbody", 23, 25},
        {"HTTP/1.0 200 OK\nA: b\n\r\nbody", 21, 23},
        {"HTTP/1.0 200 OK\r\nA: b\r\n", std::string::npos, 0},
        {"\nline\n", std::string::npos, 0},
        {"", std::string::npos, 0},
    };
    for (const Case& c : cases) {
        size_t body = 0;
        EXPECT_EQ(FindHttpHeaderEnd(c.text, &body), c.end) << c.text;
        if (c.end != std::string::npos) {
            EXPECT_EQ(body, c.body) << c.text;
        }
    }
}

TEST(HttpGet, OnlyStatus200WithOkSucceeds) {
    // Both the number 200 and the whole word OK are needed, in either case of letters; "Okay"
    // fails.
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\n", true},
        {"HTTP/1.0 200 ok\n", true},
        {"HTTP/1.1 200 Okay\r\n", false},
        {"HTTP/1.1 404 OK\r\n", false},
        {"HTTP/1.1 400 Bad\r\n", false},
        {"garbage", false},
        {"", false},
        {"HTTP/1.1 200\r\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsHttpStatusOk(c.text), c.ok) << c.text;
}

TEST(HttpGet, MasksReplyDigest) {
    // The value ends in an equals sign, which must be masked too, while the line feed after it
    // stays.
    EXPECT_EQ(MaskReplyDigest("HTTP/1.1 200 OK\r\n\r\nsha1sum=qZk+NkcGgWq6PiVxeFDCbJzQ2J0=\n"),
              "HTTP/1.1 200 OK\r\n\r\nsha1sum=*\n");
    // The mask stops at an ampersand and is applied to each digest in the text.
    EXPECT_EQ(MaskReplyDigest("a sha1sum=x&sha1sum=y"), "a sha1sum=*&sha1sum=*");
    EXPECT_EQ(MaskReplyDigest("nothing"), "nothing");
}

}  // namespace
