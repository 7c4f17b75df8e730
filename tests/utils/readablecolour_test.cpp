/*
 * Checks the contrast ratio of two colours and ReadableOn, which builds on it: a colour that reads
 * well on its background is returned unchanged, another is shifted until it reaches
 * kReadableContrast, and an unset one becomes black or white.
 */
#include "utils/readablecolour.h"

#include <gtest/gtest.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

namespace {

TEST(ReadableColour, ContrastRunsFromOneToTwentyOne) {
    // The ratio is (lighter + 0.05) / (darker + 0.05) with luminances from 0 to 1, so white and
    // black give 1.05 / 0.05 = 21.
    EXPECT_NEAR(21.0, ContrastRatio(*wxBLACK, *wxWHITE), 0.01);
    EXPECT_NEAR(21.0, ContrastRatio(*wxWHITE, *wxBLACK), 0.01) << "order does not matter";
    EXPECT_NEAR(1.0, ContrastRatio(wxColour(90, 30, 200), wxColour(90, 30, 200)), 1e-9);
    // Pure blue on black is the classic hard-to-read pair; pure red just passes.
    EXPECT_NEAR(2.44, ContrastRatio(wxColour(0, 0, 255), *wxBLACK), 0.01);
    // Red has a luminance of 0.2126, so 0.2626 / 0.05 = 5.25; blue with 0.0722 reaches only 2.44.
    EXPECT_NEAR(5.25, ContrastRatio(wxColour(255, 0, 0), *wxBLACK), 0.01);
}

TEST(ReadableColour, ColoursThatReadWellStayAsTheyAre) {
    struct Case {
        wxColour colour, background;
    } cases[] = {{wxColour(255, 0, 0), *wxBLACK},
                 {wxColour(255, 255, 0), *wxBLACK},
                 {wxColour(0, 255, 0), *wxBLACK},
                 {wxColour(0, 0, 255), *wxWHITE}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.colour, ReadableOn(c.colour, c.background)) << c.colour.GetAsString();
    }
}

TEST(ReadableColour, DarkColoursAreLightenedOnBlackAndLightOnesDarkenedOnWhite) {
    const wxColour blue(0, 0, 255);
    const wxColour lighter = ReadableOn(blue, *wxBLACK);
    EXPECT_GE(ContrastRatio(lighter, *wxBLACK), kReadableContrast);
    EXPECT_GT(lighter.Blue(), lighter.Red()) << "still blue: " << lighter.GetAsString();
    // White would pass the contrast check too, so the red part shows that the colour was not
    // lightened all the way.
    EXPECT_LT(lighter.Red(), 200) << "not simply white";

    const wxColour yellow(255, 255, 0);
    const wxColour darker = ReadableOn(yellow, *wxWHITE);
    EXPECT_GE(ContrastRatio(darker, *wxWHITE), kReadableContrast);
    EXPECT_GT(darker.Red(), darker.Blue()) << darker.GetAsString();

    // Black text on black and an unset colour become the background's opposite.
    EXPECT_GE(ContrastRatio(ReadableOn(*wxBLACK, *wxBLACK), *wxBLACK), kReadableContrast);
    EXPECT_EQ(*wxWHITE, ReadableOn(wxColour(), *wxBLACK));
    EXPECT_EQ(*wxBLACK, ReadableOn(wxColour(), *wxWHITE));
    EXPECT_EQ(*wxWHITE, ReadableOn(wxColour(), wxColour())) << "no background: black";
}

}  // namespace
