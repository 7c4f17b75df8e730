#include "views/serverwindowposition.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerWindowPosition, StoredTextIsReadAndCorrected) {
    struct Case {
        const char* text;
        ServerWindowPosition expected;
    } cases[] = {
        {"", {0, 0, 600, 400, 480}},
        {"10,20,50,50,0", {10, 20, 600, 400, 480}},
        {"-5,-5,800,600,700", {0, 0, 800, 600, 700}},
        {"800", {800, 800, 800, 800, 800}},
        {"30,40,1024,700", {30, 40, 1024, 700, 700}},
        {"30,40,1024,768,21", {30, 40, 1024, 768, 21}},
        {"30,40,1000,768,20", {30, 40, 1000, 768, 800}},
        {"x,y,w,h,s", {0, 0, 600, 400, 480}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, ParseServerWindowPosition(c.text)) << c.text;
    }
}

TEST(ServerWindowPosition, WrittenTextReadsBackUnchanged) {
    ServerWindowPosition position{12, 34, 900, 650, 300};
    EXPECT_EQ("12,34,900,650,300", FormatServerWindowPosition(position));
    EXPECT_EQ(position, ParseServerWindowPosition(FormatServerWindowPosition(position)));
}

}  // namespace
