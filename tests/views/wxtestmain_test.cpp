#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

namespace {

// The GUI test binary has a live application and can answer modal dialogs.
TEST(WindowTests, FramesAndModalDialogsWork) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "probe");
    frame->Show();
    EXPECT_TRUE(frame->IsShown());
    int answer = wxID_NONE;
    wxTEST_DIALOG(answer = wxMessageDialog(frame, "Quit?", "Exit", wxYES_NO).ShowModal(),
                  wxExpectModal<wxMessageDialog>(wxID_YES));
    EXPECT_EQ(wxID_YES, answer);
    frame->Destroy();
}

}  // namespace
