/*
 * Checks the plain functions behind the setup dialog: list entries for stored settings, update and
 * build times, and the next window size for a client width. Settings match without regard to case,
 * and unknown ones give a default or an empty result.
 */
#include "dialogs/setupchoices.h"

#include <gtest/gtest.h>

#include <string>

#include "dialogs/resolutionstep.h"
#include "testlib/scopedtimezone.h"

namespace {

TEST(SetupChoices, OrganizationFollowsMainViewWithNazareneForAnythingElse) {
    struct Case {
        const char* mainView;
        const char* shown;
    };
    const Case cases[] = {{"wesleyan", "Wesleyan"},
                          {"Nazarene", "Nazarene"},
                          {"WBQA", "WBQA"},
                          {"", "Nazarene"},
                          {"Baptist", "Nazarene"},
                          {"christian & missionary alliance", "Christian & Missionary Alliance"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, OrganizationForMainView(c.mainView)) << c.mainView;
    // The index constant and the order of the organization table have to stay in step.
    EXPECT_STREQ("Nazarene", kOrganizations[kNazareneOrganization]);
}

TEST(SetupChoices, InterfaceAndSeatTypes) {
    struct Case {
        const char* setting;
        const char* shown;
    };
    const Case cases[] = {{"", "Benchwick USB Kivo"},
                          {"Game Port", "Benchwick USB Kivo"},
                          {"lpt interface", "Lpt Interface"},
                          {"USB CORVANE", "USB Corvane"},
                          {"benchwick usb kivo", "Benchwick USB Kivo"}};
    for (const Case& c : cases) EXPECT_EQ(c.shown, InterfaceTypeForSetting(c.setting)) << c.setting;

    // Types 1 and 2 exist. Another number gives an empty label, and an empty label gives 0.
    EXPECT_EQ("Type 1 Seats", SeatTypeLabel(1));
    EXPECT_EQ("Type 2 Seats", SeatTypeLabel(2));
    EXPECT_EQ("", SeatTypeLabel(3));
    EXPECT_EQ(1, SeatTypeFromLabel("type 1 seats"));
    EXPECT_EQ(2, SeatTypeFromLabel("Type 2 Seats"));
    EXPECT_EQ(0, SeatTypeFromLabel(""));
}

TEST(SetupChoices, UpdateTimesInTheCtimeForm) {
    // The ctime form is local time, so the zone is pinned.
    testenv::ScopedTimeZone utc("UTC");
    const std::time_t now = 1800000000;  // Fri Jan 15 08:00:00 2027
    EXPECT_EQ("Never", UpdateTimeText("", "Never", now));
    // Without a stored time the fallback text is used; when that is null, the current time takes
    // its place. A stored "0" is a real time, not a missing one.
    EXPECT_EQ("Fri Jan 15 08:00:00 2027\n", UpdateTimeText("", nullptr, now));
    EXPECT_EQ("Sun Sep  9 01:46:40 2001\n", UpdateTimeText("1000000000", "Never", now));
    EXPECT_EQ("Thu Jan  1 00:00:00 1970\n", UpdateTimeText("0", "Never", now));
}

TEST(SetupChoices, BuildTimeHasTheCtimeFormWithoutItsLineEnd) {
    std::string built = BuildTimeText();
    ASSERT_EQ(24u, built.size()) << built;
    EXPECT_EQ(' ', built[3]);
    EXPECT_EQ(':', built[13]);
    // __DATE__ reads "Mmm dd yyyy", so its year starts at 7; in the 24-character ctime form it
    // starts at 20.
    EXPECT_EQ(std::string(__DATE__).substr(7), built.substr(20));
}

TEST(ResolutionStep, TheClientWidthChoosesTheNextSize) {
    struct Case {
        int clientWidth;
        ResolutionStep step;
    };
    // Upper bounds are inclusive: 800 gives 1024x768, but 1024 gives 1280x1024. Beyond 1920 the
    // cycle starts over at 640x480.
    const Case cases[] = {
        {300, {800, 600, true, false}},    {640, {800, 600, true, false}},
        {641, {1024, 768, false, false}},  {700, {1024, 768, false, false}},
        {800, {1024, 768, false, false}},  {1024, {1280, 1024, false, false}},
        {1025, {1600, 1200, false, true}}, {1280, {1600, 1200, false, true}},
        {1300, {1920, 1080, false, true}}, {1920, {1920, 1080, false, true}},
        {1921, {640, 480, false, false}},  {2560, {640, 480, false, false}},
    };
    for (const Case& c : cases) {
        ResolutionStep step = NextResolution(c.clientWidth);
        EXPECT_EQ(c.step.width, step.width) << c.clientWidth;
        EXPECT_EQ(c.step.height, step.height) << c.clientWidth;
        EXPECT_EQ(c.step.clientSize, step.clientSize) << c.clientWidth;
        EXPECT_EQ(c.step.fullScreen, step.fullScreen) << c.clientWidth;
    }
}

}  // namespace
