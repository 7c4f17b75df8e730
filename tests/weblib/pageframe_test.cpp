/*
 * Compares the page header, footer and text helpers against exact strings, so a changed blank or
 * tag order fails a test. The header tests pin the opening markup, the refresh tag and the closing
 * subtitle and navigation, while the time text in between may hold any clock reading. The
 * remaining tests cover the time, escape and decode helpers and end with a round trip in which
 * decoding undoes escaping.
 */
#include "weblib/pageframe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>

namespace {

// Describes the shape of the time text and not its value, since the header carries the current
// time. Days below ten are padded with a blank, hence the blank in the first day class.
const char kTimePattern[] =
    "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 123][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}";

TEST(PageFrame, PlainHeaderHasNoRefreshSubtitleOrNavigation) {
    std::string head = PlainPageHeader();
    std::regex expected(std::string("<HTML><BODY bgcolor=ffcc33><KBD><CENTER><BLOCKQUOTE><H3>"
                                    "RHServer Version 4\\.2 L56 ") +
                        kTimePattern + "</H3></BLOCKQUOTE></CENTER></KBD>");
    EXPECT_TRUE(std::regex_match(head, expected)) << head;
    // The time text starts at offset 81, so the first 60 characters stay equal even if the clock
    // ticks between the calls. A refresh tag would show up within them, which proves that zero and
    // negative intervals add none.
    EXPECT_EQ(head.substr(0, 60), PlainPageHeader(0).substr(0, 60));
    EXPECT_EQ(PlainPageHeader(-5).substr(0, 60), head.substr(0, 60));
}

TEST(PageFrame, RefreshForms) {
    std::string withUrl = PageHeader(5, "/next", "", false, "");
    EXPECT_EQ(0u, withUrl.find("<HTML><META HTTP-EQUIV=\"REFRESH\" CONTENT=\"5; /next\"><BODY "
                               "bgcolor=ffcc33><KBD><CENTER><BLOCKQUOTE><H3>RHServer  Version "))
        << withUrl;
    std::string bare = PlainPageHeader(90);
    EXPECT_EQ(0u, bare.find("<HTML><META HTTP-EQUIV=\"REFRESH\" CONTENT=\"90\"><BODY "
                            "bgcolor=ffcc33><KBD><CENTER><BLOCKQUOTE><H3>RHServer  Version "))
        << bare;
}

TEST(PageFrame, SubtitleAndNavigation) {
    std::string head = PageHeader(0, "", "Job Information", true, "/Torvi");
    std::string tail =
        "</H3></BLOCKQUOTE></CENTER></KBD><CENTER><H3>Job Information</H3></CENTER>\n"
        "<HR><A HREF=/>Main</A>&nbsp;<A HREF=/Torvi>Previous</A>&nbsp;"
        "<a href=\"#\" onClick=\"history.go(-1)\">Back</a><HR>";
    // Without this check, a header shorter than the tail would make the unsigned subtraction below
    // wrap around.
    ASSERT_GE(head.size(), tail.size());
    EXPECT_EQ(tail, head.substr(head.size() - tail.size()));
    EXPECT_EQ("</BODY></HTML>", PageFooter());
}

TEST(PageFrame, TimeTextIsCtimeWithoutLineFeed) {
    const char* saved = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer from getenv. The pointer itself is
    // still tested later, so a variable that was unset becomes unset again.
    std::string savedText = saved ? saved : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ("Thu Jan  1 00:00:00 1970", LocalTimeText(0));
    // 1734167107 is 20071 whole days plus 32707 seconds, and 32707 seconds are 9 h 5 min 7 s.
    EXPECT_EQ("Sat Dec 14 09:05:07 2024", LocalTimeText(1734167107));
    char buffer[32];
    time_t now = std::time(nullptr);
    std::string expected = ctime_r(&now, buffer);
    EXPECT_EQ(expected.substr(0, expected.size() - 1), LocalTimeText(now));
    if (saved) {
        ::setenv("TZ", savedText.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST(PageFrame, EscapedTextShowsAsText) {
    EXPECT_EQ(EscapeHtml("a<b>&\"c'd"), "a&lt;b&gt;&amp;&quot;c&#39;d");
    EXPECT_EQ(EscapeHtml("plain text 123"), "plain text 123");
    EXPECT_EQ(EscapeHtml(""), "");
}

TEST(PageFrame, DecodedTextReadsAsWritten) {
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {"a&lt;b&gt;&amp;&quot;c&#39;d", "a<b>&\"c'd"},
        {"&apos;&#233;&#xE9;&#X1F600;", "'\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80"},
        // Escaped twice: one level comes off.
        {"&amp;lt;b&amp;gt;", "&lt;b&gt;"},
        // Kept as they stand: unknown, unterminated, empty, not a character, too long.
        {"&nbsp; &amp &; &#; &#x; &#0; &#xD800; &#x110000; &#99999999999999;",
         "&nbsp; &amp &; &#; &#x; &#0; &#xD800; &#x110000; &#99999999999999;"},
        {"R&D & more; &lt", "R&D & more; &lt"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, DecodeHtml(c.html)) << c.html;
    // The sample already contains entity-like text, so the round trip holds only if escaping
    // covers ampersands too and decoding takes off exactly one level.
    const std::string text = "a<b>&\"c'd \xC3\xA9 &amp; &#39;";
    EXPECT_EQ(text, DecodeHtml(EscapeHtml(text)));
}

}  // namespace
