/*
 * Checks the measuring functions that choose a font size for button captions, using a real button
 * in a frame. CaptionExtent measures a caption and ButtonFrame gives what the button adds around
 * it. ButtonSizeFor and FitButtonFontSize then work in opposite directions: from captions and a
 * font to a button size, and from a given size to the largest font. Expected extents are measured
 * at run time, so they follow the installed fonts.
 */
#include "utils/fitbuttonfont.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/frame.h>

namespace {

class FitButtonFontTest : public testing::Test {
  protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "buttons");
        button_ = new wxButton(frame_, wxID_ANY, "&Challenge\n&Appeal\n&Foul", wxDefaultPosition,
                               wxDefaultSize, wxBU_EXACTFIT);
    }
    // The button is a child of the frame and is deleted with it, so button_ must not be deleted
    // separately.
    void TearDown() override { frame_->Destroy(); }

    wxFrame* frame_ = nullptr;
    wxButton* button_ = nullptr;
};

TEST_F(FitButtonFontTest, ACaptionIsItsWidestLineByItsLinesWithoutMnemonicMarks) {
    const wxFont font = button_->GetFont();
    wxClientDC dc(button_);
    dc.SetFont(font);
    EXPECT_EQ(dc.GetMultiLineTextExtent("Challenge\nAppeal\nFoul"),
              CaptionExtent(button_, "&Challenge\n&Appeal\n&Foul", font));
    EXPECT_EQ(dc.GetTextExtent("Next Jump"), CaptionExtent(button_, "Next& Jump", font));
    const wxSize one = CaptionExtent(button_, "Msg", font);
    EXPECT_EQ(3 * one.y, CaptionExtent(button_, "Msg\n\nMsg", font).y) << "an empty line counts";
}

TEST_F(FitButtonFontTest, TheFrameIsWhatTheButtonNeedsBeyondItsCaption) {
    const wxSize frame = ButtonFrame(button_);
    const wxSize caption = CaptionExtent(button_, button_->GetLabel(), button_->GetFont());
    EXPECT_EQ(button_->GetBestSize(), caption + frame);
    EXPECT_GE(frame.x, 0);
    EXPECT_GE(frame.y, 0);
}

TEST_F(FitButtonFontTest, ACaptionSetNeedsItsWidestWidthAndTallestHeightWithTheFrame) {
    wxFont font = button_->GetFont();
    font.SetPointSize(6);
    const wxSize frame(3, 5);
    const wxSize three = CaptionExtent(button_, "&Challenge\n&Appeal\n&Foul", font);
    const wxSize wide = CaptionExtent(button_, "Waiting for Jump", font);
    // The width has to come from one caption and the height from the other. If one caption were
    // larger both ways, taking the maximum per axis would look the same as taking the largest
    // caption.
    ASSERT_GT(wide.x, three.x);
    ASSERT_GT(three.y, wide.y);
    EXPECT_EQ(
        wxSize(wide.x + 3, three.y + 5),
        ButtonSizeFor(button_, {"&Challenge\n&Appeal\n&Foul", "Waiting for Jump"}, font, frame));
    // Without captions not even the frame counts: the result is (0, 0), not (3, 5).
    EXPECT_EQ(wxSize(0, 0), ButtonSizeFor(button_, {}, font, frame));
    // A button of that size holds the caption at that size.
    EXPECT_EQ(6, FitButtonFontSize(
                     button_, {"&Challenge\n&Appeal\n&Foul"}, font, frame,
                     ButtonSizeFor(button_, {"&Challenge\n&Appeal\n&Foul"}, font, frame), 12, 4));
}

TEST_F(FitButtonFontTest, TheLargestSizeAtWhichEveryCaptionFitsWins) {
    const wxFont font = button_->GetFont();
    const int normal = font.GetPointSize();
    const wxSize frame(2, 2);
    const std::vector<wxString> captions = {"&Challenge\n&Appeal\n&Foul", "Hold"};
    // Recomputes the fit apart from FitButtonFontSize: each caption plus the frame has to stay
    // within the box on both axes, and an exact fit counts.
    auto fits = [&](int size, const wxSize& box) {
        wxFont sized = font;
        sized.SetPointSize(size);
        for (const wxString& caption : captions) {
            const wxSize extent = CaptionExtent(button_, caption, sized);
            if (extent.x + frame.x > box.x || extent.y + frame.y > box.y) return false;
        }
        return true;
    };
    // Room to spare: the normal size, never larger.
    EXPECT_EQ(normal,
              FitButtonFontSize(button_, captions, font, frame, wxSize(400, 300), normal, 6));
    // The quiz room's smallest button: 54 × 33.
    const wxSize small(54, 33);
    const int size = FitButtonFontSize(button_, captions, font, frame, small, normal, 6);
    ASSERT_LT(size, normal);
    // A result of 6 may be just the lower limit, returned even when nothing fits, so only a larger
    // result has to pass. The next size up must fail in either case.
    if (size > 6) {
        EXPECT_TRUE(fits(size, small));
    }
    EXPECT_FALSE(fits(size + 1, small));
    // Nothing fits: the smallest size.
    EXPECT_EQ(6, FitButtonFontSize(button_, captions, font, frame, wxSize(10, 10), normal, 6));
}

}  // namespace
