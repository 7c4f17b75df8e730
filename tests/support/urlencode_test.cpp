/*
 * Checks the three encoders against tables of texts and results. They differ in what they leave
 * alone: UrlEncode turns a space into "+", the host form also keeps its first colon, and the path
 * segment form writes a space as "%20" and keeps signs such as "&" and "+".
 */
#include "support/urlencode.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlEncode, KeepsUnreservedEncodesTheRest) {
    struct Case {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"a b&c", "a+b%26c"},
        {"AZaz09-_.*", "AZaz09-_.*"},
        {"x=1/y?", "x%3d1%2fy%3f"},
        {"\xc3\xa9", "%c3%a9"},  // bytes above 127, lower-case hex
        {"\t\n", "%09%0a"},
        {"", ""},
        {std::string("ab\0cd", 5), "ab"},  // the text ends at its first NUL byte
    };
    for (const Case& c : cases) EXPECT_EQ(c.encoded, UrlEncode(c.text)) << c.text;
}

TEST(UrlEncode, AHostKeepsTheColonBeforeItsPort) {
    EXPECT_EQ(UrlEncodeHost("quiz-server.local"), "quiz-server.local");
    EXPECT_EQ(UrlEncodeHost("127.0.0.1:8080"), "127.0.0.1:8080");
    EXPECT_EQ(UrlEncodeHost("bad host/x?y"), "bad+host%2fx%3fy");
    // The first colon stands before the port; a second one is encoded like other signs.
    EXPECT_EQ(UrlEncodeHost("a:b:c"), "a:b%3ac");
}

TEST(UrlEncode, APathSegmentKeepsWhatBrowsersSendAsItIs) {
    struct Case {
        std::string segment;
        std::string encoded;
    } cases[] = {
        {"st._john's_(a)_schedule.html", "st._john's_(a)_schedule.html"},
        {"a&b+c=d;e,f!g$h@i~j*", "a&b+c=d;e,f!g$h@i~j*"},
        {"#1_team:_go", "%231_team%3a_go"},  // no fragment, no scheme
        {"<x>\"y\" %?/`{|}", "%3cx%3e%22y%22%20%25%3f%2f%60%7b%7c%7d"},
        {"\xc3\xa9", "%c3%a9"},
        {std::string("ab\0cd", 5), "ab"},
    };
    // The segment is also the failure message, which tells the cases apart.
    for (const Case& c : cases) EXPECT_EQ(c.encoded, UrlEncodePathSegment(c.segment)) << c.segment;
}

}  // namespace
