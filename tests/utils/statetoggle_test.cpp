/*
 * Checks that a StateToggle's colours follow its state, whether the state is set by SetValue or by
 * a click. The colour of the new, raised toggle is kept in up_ as the one to compare with.
 */
#include "utils/statetoggle.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "utils/readablecolour.h"

namespace {

class StateToggleTest : public testing::Test {
  protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "toggles");
        toggle_ = new StateToggle(frame_, wxID_ANY, "Ann");
        up_ = toggle_->GetBackgroundColour();
    }
    void TearDown() override { frame_->Destroy(); }

    wxFrame* frame_ = nullptr;
    StateToggle* toggle_ = nullptr;
    wxColour up_;
};

TEST_F(StateToggleTest, ADownToggleStandsOutAndItsCaptionReads) {
    toggle_->SetValue(true);
    const wxColour down = toggle_->GetBackgroundColour();
    EXPECT_GE(ContrastRatio(down, up_), 3.0)
        << down.GetAsString() << " beside " << up_.GetAsString();
    EXPECT_GE(ContrastRatio(toggle_->GetForegroundColour(), down), kReadableContrast);

    toggle_->SetValue(false);
    EXPECT_EQ(up_, toggle_->GetBackgroundColour()) << "up again: the theme's look";
}

TEST_F(StateToggleTest, AClickShowsTheNewStateBeforeTheHandlersSeeIt) {
    wxColour seen;
    // Command events travel up to the parent, so the frame's handler runs after the toggle's own
    // and sees the colour that handler left.
    frame_->Bind(wxEVT_TOGGLEBUTTON,
                 [&](wxCommandEvent&) { seen = toggle_->GetBackgroundColour(); });
    wxToggleButton* plain = toggle_;
    // The qualified call bypasses StateToggle's SetValue, so the colour change must come from
    // handling the event.
    plain->wxToggleButton::SetValue(true);  // what the toolkit does on a click
    wxCommandEvent click(wxEVT_TOGGLEBUTTON, toggle_->GetId());
    click.SetEventObject(toggle_);
    click.SetInt(1);
    toggle_->ProcessWindowEvent(click);
    EXPECT_NE(up_, seen);
    EXPECT_EQ(toggle_->GetBackgroundColour(), seen);
}

}  // namespace
