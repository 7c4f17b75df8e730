/*
 * Checks how FontSizeForScreen picks a stored font by name and window size, and when it falls back
 * to the font passed in. The window size comes from gMainView, so the first test runs once without
 * a window and once with one.
 */
#include "utils/fontsizeforscreen.h"

#include <gtest/gtest.h>

#include <memory>

#include "testlib/scopedsettings.h"
#include "views/genericview.h"

namespace {

using testenv::ScopedConfig;

const wxFont kDefault(11, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);

// Entries for three window sizes; "font/names2" and a line without the "/" after the name are
// other fonts' lines.
const char kSettings[] =
    "[RallyHall]\n"
    "font/names/640/480=18/72/90/92/0/Serif/0\n"
    "font/names/800/600=22/74/93/90/1/Sans/0\n"
    "font/names/1600/1200=40/72/90/92/0//0\n"
    "font/names2/800/600=99/72/90/92/0/Serif/0\n"
    "font/namesX=77/72/90/92/0/Serif/0\n";

TEST(FontSizeForScreen, ClosestEntryToTheRoomWindowWins) {
    ScopedConfig settings(kSettings);
    // A view left behind by another test would replace the 800 × 600 assumed without a window.
    ASSERT_EQ(nullptr, gMainView);
    wxFont chosen = FontSizeForScreen("names", kDefault);  // no window: 800 × 600
    EXPECT_EQ(22, chosen.GetPointSize());
    EXPECT_EQ(wxFONTSTYLE_ITALIC, chosen.GetStyle());
    EXPECT_TRUE(chosen.GetUnderlined());
    EXPECT_EQ("Sans", chosen.GetFaceName());

    // No entry matches 1500 × 1100 exactly. The 1600/1200 entry is 100 away on both axes, the
    // 800/600 entry 700 and 500, so size 40 wins.
    std::unique_ptr<GenericView> view(
        new GenericView(6700, "RallyHall", wxPoint(0, 0), wxSize(1500, 1100)));
    gMainView = view.get();
    wxFont large = FontSizeForScreen("names", kDefault);
    // Cleared before the checks, since the view is deleted at the end of the test and the global
    // would dangle.
    gMainView = nullptr;
    EXPECT_EQ(40, large.GetPointSize());
    EXPECT_EQ(wxFONTWEIGHT_BOLD, large.GetWeight());
    EXPECT_FALSE(large.GetUnderlined());
}

TEST(FontSizeForScreen, NoMatchingLineKeepsTheDefault) {
    const char* const settingsCases[] = {
        "[RallyHall]\n",
        "font/namesX/800/600=30/72/90/92/0/Serif/0\n",
        "font/other/800/600=30/72/90/92/0/Serif/0\n",
    };
    for (const char* text : settingsCases) {
        ScopedConfig settings(text);
        wxFont chosen = FontSizeForScreen("names", kDefault);
        EXPECT_EQ(kDefault.GetPointSize(), chosen.GetPointSize()) << text;
        EXPECT_EQ(kDefault.GetFamily(), chosen.GetFamily()) << text;
    }
}

}  // namespace
