/*
 * Checks the coloured announcement dialog: the size of its message strip, the font fitted to it,
 * its colours and its OK button. The size passed to the constructor is the base from which the
 * strip is worked out.
 */
#include "dialogs/genericmsgdialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>

namespace {

class GenericMsgDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        parent_ = new wxFrame(nullptr, wxID_ANY, "room", wxPoint(10, 10), wxSize(800, 600));
        parent_->Show();
    }
    // The dialogs are locals of the tests and so are gone before their parent is. Destroy, not
    // delete, is the way to get rid of a wxFrame.
    void TearDown() override { parent_->Destroy(); }

    wxFrame* parent_ = nullptr;
};

TEST_F(GenericMsgDialogTest, MessageStripIsSevenEighthsWideAndATwelfthHigh) {
    GenericMsgDialog dialog(parent_, wxID_ANY, "Quiz Out!", "Ann quizzed out without error.",
                            *wxBLUE, wxDefaultPosition, wxSize(800, 600), wxDOUBLE_BORDER);
    wxStaticText* label = dialog.GetMessageLabel();
    // 800 * 7 / 8 = 700 and 600 / 12 = 50. This is the minimum size; layout may make the label
    // larger, hence the comparisons by at least below.
    EXPECT_EQ(wxSize(700, 50), label->GetMinSize());
    EXPECT_GE(label->GetSize().x, 700);
    EXPECT_GE(label->GetSize().y, 50);
    EXPECT_GE(dialog.GetSize().x, 700);
}

TEST_F(GenericMsgDialogTest, MessageIsLargeColouredOnBlackAndFitsTheStrip) {
    const wxString message = "Third person bonus!";
    GenericMsgDialog dialog(parent_, wxID_ANY, "Bonus Points!", message, wxColour(255, 165, 0),
                            wxDefaultPosition, wxSize(800, 600), wxDOUBLE_BORDER);
    wxStaticText* label = dialog.GetMessageLabel();
    EXPECT_EQ(message, label->GetLabel());
    EXPECT_EQ(wxColour(255, 165, 0), label->GetForegroundColour());
    EXPECT_EQ(*wxBLACK, label->GetBackgroundColour());
    EXPECT_EQ(*wxBLACK, dialog.GetBackgroundColour());

    wxFont font = label->GetFont();
    EXPECT_GT(font.GetPointSize(), 12);
    EXPECT_LE(font.GetPointSize(), GenericMsgDialog::kMaxPointSize);
    int width = 0, height = 0;
    // Measures the text in the label's own font. Together with the lower bound of 12 points this
    // shows that the font is scaled to the strip, neither tiny nor spilling over.
    label->GetTextExtent(message, &width, &height, nullptr, nullptr, &font);
    EXPECT_LE(width, 700);
    EXPECT_LE(height, 50);
}

TEST_F(GenericMsgDialogTest, OkButtonEndsTheDialogWithOk) {
    GenericMsgDialog dialog(parent_, wxID_ANY, "Error Out!", "Error out - Bo", *wxRED,
                            wxDefaultPosition, wxSize(640, 480), wxDOUBLE_BORDER);
    auto* ok = wxDynamicCast(dialog.FindWindow(wxID_OK), wxButton);
    ASSERT_NE(nullptr, ok);
    EXPECT_EQ("OK", ok->GetLabel());
    // Pressed from inside the dialog's own modal loop, as a quizmaster would.
    wxTheApp->CallAfter([ok] {
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(ok);
        ok->ProcessWindowEvent(click);
    });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
}

}  // namespace
