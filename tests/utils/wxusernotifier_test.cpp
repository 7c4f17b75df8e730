#include "utils/wxusernotifier.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/testing.h>

#include "testlib/modalanswer.h"
#include "utils/wxprogresssink.h"

namespace {

TEST(WxUserNotifier, LowerLayersMessagesBecomeMessageBoxes) {
    WxUserNotifier notifier;
    SetUserNotifier(&notifier);
    struct Case {
        int style;
        int button;
        int answer;
    } cases[] = {
        {wxOK | wxICON_ERROR, wxID_OK, wxOK},
        {wxYES_NO, wxID_YES, wxYES},
        {wxYES_NO, wxID_NO, wxNO},
        {wxOK | wxCANCEL, wxID_CANCEL, wxCANCEL},
    };
    for (const Case& c : cases) {
        wxString caption;
        wxString message;
        int answer = 0;
        wxTEST_DIALOG(
            answer = NotifyUser("Unable to add building.  Duplicate?", "Error", c.style, -1),
            testenv::AnswerModal<wxMessageDialog>([&](wxMessageDialog* dialog) {
                caption = dialog->GetTitle();
                message = dialog->GetMessage();
                return c.button;
            }));
        EXPECT_EQ(c.answer, answer);
        EXPECT_EQ("Error", caption);
        EXPECT_EQ("Unable to add building.  Duplicate?", message);
    }
    SetUserNotifier(nullptr);
}

TEST(WxProgressSink, ShowsTheTaskWhileItRuns) {
    WxProgressSink sink;
    SetProgressSink(&sink);
    ProgressSink& progress = CurrentProgressSink();
    EXPECT_TRUE(progress.Update(1, "nothing open")) << "no dialog: nothing to abort";
    progress.Begin("Exporting Quizzes", "Checking in with the server.", 10);
    ASSERT_NE(nullptr, sink.Dialog());
    EXPECT_EQ("Exporting Quizzes", sink.Dialog()->GetTitle());
    EXPECT_EQ(10, sink.Dialog()->GetRange());
    EXPECT_TRUE(progress.Update(4, "Exporting 4/10"));
    EXPECT_EQ(4, sink.Dialog()->GetValue());
    EXPECT_EQ("Exporting 4/10", sink.Dialog()->GetMessage());
    EXPECT_TRUE(progress.Update(25, "past the end")) << "values beyond the range are held at it";
    progress.End();
    EXPECT_EQ(nullptr, sink.Dialog());
    SetProgressSink(nullptr);
}

}  // namespace
