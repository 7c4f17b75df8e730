/*
 * Checks that FitFontSize finds the largest font size at which a text fits a window's client area.
 * A panel of a chosen size supplies the area, and Fits measures the text again with the serif bold
 * font, so the checks hold whatever the installed font's metrics are.
 */
#include "utils/fitfontsize.h"

#include <gtest/gtest.h>
#include <wx/font.h>
#include <wx/frame.h>
#include <wx/panel.h>

namespace {

wxFont SerifBold(int size) {
    return wxFont(size, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
}

// Whether the text in the serif bold font of that size fits the window's client area, with
// the line height counted as FitFontSize counts it for several lines.
bool Fits(wxWindow* window, const wxString& text, int size, int lines) {
    int width = 0, height = 0, descent = 0, leading = 0;
    wxFont font = SerifBold(size);
    window->GetTextExtent(text, &width, &height, &descent, &leading, &font);
    wxSize client = window->GetClientSize();
    return width + leading <= client.x && (height + descent) * lines <= client.y;
}

class FitFontSizeTest : public testing::Test {
  protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "fit");
        panel_ = new wxPanel(frame_, wxID_ANY);
    }
    void TearDown() override { frame_->Destroy(); }

    // The panel is sized after the frame because a wxFrame stretches a sole child over its client
    // area when it handles a size change. The 50 spare pixels keep the panel wholly inside.
    void SetClientSize(int width, int height) {
        frame_->SetClientSize(width + 50, height + 50);
        panel_->SetSize(0, 0, width, height);
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
};

TEST_F(FitFontSizeTest, WindowTooSmallForAnySizeGivesFour) {
    SetClientSize(3, 3);
    EXPECT_EQ(4, FitFontSize(panel_->GetFont(), "Quiz Out!", panel_, false, 1));
}

TEST_F(FitFontSizeTest, TheLargestSizeThatFitsWins) {
    SetClientSize(700, 50);
    const wxString text = "Ann quizzed out without error.";
    int size = FitFontSize(panel_->GetFont(), text, panel_, false, 1);
    ASSERT_GT(size, 4);
    // Sizes are even, so the next candidate is two points up: if 24 is the answer, 26 must not
    // fit.
    EXPECT_EQ(0, size % 2);
    EXPECT_TRUE(Fits(panel_, text, size, 1));
    EXPECT_FALSE(Fits(panel_, text, size + 2, 1));
}

TEST_F(FitFontSizeTest, MoreLinesNeedASmallerFont) {
    SetClientSize(900, 120);
    const wxString text = "Third person bonus!";
    int oneLine = FitFontSize(panel_->GetFont(), text, panel_, false, 1);
    int twoLines = FitFontSize(panel_->GetFont(), text, panel_, false, 2);
    // The count is an argument, as the text has no line break: two lines in 120 pixels leave at
    // most 60 for each.
    EXPECT_LT(twoLines, oneLine);
    EXPECT_TRUE(Fits(panel_, text, twoLines, 2));
}

}  // namespace
