/*
 * Checks that key commands installed by InstallButtonAccelerators end as button or toggle events.
 * The first two tests hand the frame the menu command that an accelerator produces, which needs
 * neither focus nor a shown frame. The last one types real keys and so covers the key table too.
 * The frames are heap objects released through Destroy, as wx requires for top-level windows.
 */
#include "utils/buttonaccelerators.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <map>
#include <utility>
#include <vector>

#include "testlib/screenshot.h"

namespace {

// A frame with a shown, a hidden and a disabled button that count their clicks.
class KeyFrame : public wxFrame {
  public:
    KeyFrame() : wxFrame(nullptr, wxID_ANY, "keys", wxPoint(50, 50), wxSize(300, 200)) {
        new wxButton(this, kShown, "Next Jump", wxPoint(0, 0));
        (new wxButton(this, kHidden, "Knock it off", wxPoint(0, 40)))->Hide();
        (new wxButton(this, kDisabled, "Msg", wxPoint(0, 80)))->Disable();
        // Button events travel up to the frame, so this one handler counts them by id, including
        // those for an id without a control.
        Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { ++clicks[event.GetId()]; });
    }
    static constexpr int kShown = 6706;
    static constexpr int kHidden = 6711;
    static constexpr int kDisabled = 6712;
    // No window is created with this id.
    static constexpr int kNoControl = 6710;
    std::map<int, int> clicks;
};

TEST(ButtonAccelerators, KeyCommandsReachTheirButtonsHiddenOrNot) {
    KeyFrame* frame = new KeyFrame;
    InstallButtonAccelerators(frame, {{'j', KeyFrame::kShown},
                                      {'K', KeyFrame::kHidden},
                                      {'m', KeyFrame::kDisabled},
                                      {'h', KeyFrame::kNoControl}});
    for (int id :
         {KeyFrame::kShown, KeyFrame::kHidden, KeyFrame::kDisabled, KeyFrame::kNoControl}) {
        wxCommandEvent command(wxEVT_MENU, id);
        frame->ProcessWindowEvent(command);
    }
    EXPECT_EQ(1, frame->clicks[KeyFrame::kShown]);
    EXPECT_EQ(1, frame->clicks[KeyFrame::kHidden]);
    // The command for a disabled button must be swallowed, as a mouse click on it would be.
    EXPECT_EQ(0, frame->clicks[KeyFrame::kDisabled]);
    // Without a control of that id, the frame must still receive a button event carrying it.
    EXPECT_EQ(1, frame->clicks[KeyFrame::kNoControl]);
    frame->Destroy();
}

TEST(ButtonAccelerators, AKeyFlipsAToggleAsTheMouseDoes) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "toggles");
    auto* shown = new wxToggleButton(frame, 7000, "1 - Eagles");
    auto* hidden = new wxToggleButton(frame, 7300, "1 - Eagles");
    hidden->Hide();
    std::vector<std::pair<int, int>> flips;
    frame->Bind(wxEVT_TOGGLEBUTTON,
                [&](wxCommandEvent& event) { flips.emplace_back(event.GetId(), event.GetInt()); });
    // A plain button event would be recorded with -1, so a toggle treated as a button fails the
    // comparison below.
    frame->Bind(wxEVT_BUTTON,
                [&](wxCommandEvent& event) { flips.emplace_back(event.GetId(), -1); });
    InstallButtonAccelerators(frame, {{'1', 7000}, {'2', 7300}});
    // The first toggle is commanded twice: it goes on (1), the hidden one goes on (1), then the
    // first goes off again (0).
    for (int id : {7000, 7300, 7000}) {
        wxCommandEvent command(wxEVT_MENU, id);
        frame->ProcessWindowEvent(command);
    }
    EXPECT_EQ((std::vector<std::pair<int, int>>{{7000, 1}, {7300, 1}, {7000, 0}}), flips);
    EXPECT_FALSE(shown->GetValue());
    EXPECT_TRUE(hidden->GetValue());
    frame->Destroy();
}

// Keys typed on the shared virtual display: the toolkit's own accelerators deliver them. Other
// tests' windows may take the pointer or the focus for a moment, so the keys are typed again
// (a few times at most) until a round reaches this frame.
TEST(ButtonAccelerators, TypedKeysInBothLetterCasesClickTheButtons) {
    KeyFrame* frame = new KeyFrame;
    // One letter is registered in upper case and one in lower case, to show that the case in the
    // table does not matter.
    InstallButtonAccelerators(frame, {{'J', KeyFrame::kShown}, {'k', KeyFrame::kHidden}});
    frame->Show();
    wxUIActionSimulator keyboard;
    for (int round = 0; round < 5; ++round) {
        // Clicks from an earlier round must not add to this one, since the counts are compared
        // exactly.
        frame->clicks.clear();
        frame->Raise();
        frame->FindWindow(KeyFrame::kShown)->SetFocus();
        // Rests the pointer inside the frame near its bottom right corner, away from the buttons
        // at the left.
        keyboard.MouseMove(frame->GetScreenRect().GetBottomRight() - wxPoint(20, 20));
        testenv::LetWindowsPaint();
        keyboard.Char('j');
        keyboard.Char('J', wxMOD_SHIFT);
        keyboard.Char('k');
        testenv::LetWindowsPaint();
        // Any click ends the retries, so a round that arrives only in part fails the checks
        // instead of being repeated.
        if (!frame->clicks.empty()) break;
    }
    // Two clicks, one from the plain j and one from the shifted J.
    EXPECT_EQ(2, frame->clicks[KeyFrame::kShown]);
    EXPECT_EQ(1, frame->clicks[KeyFrame::kHidden]);
    frame->Destroy();
}

}  // namespace
