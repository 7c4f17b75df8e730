/*
 * Checks how messages and progress from the lower layers reach the screen, and over which window.
 * NotifyUser and NotifyOffice go to the notifier that is set, and CurrentProgressSink gives the
 * sink that is set. A test that installs one of its own local objects sets the global back to null
 * at its end, or later calls would reach a destroyed object. The dialogs are answered through the
 * toolkit's testing hook.
 */
#include "utils/wxusernotifier.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/testing.h>

#include "testlib/modalanswer.h"
#include "testlib/scopedsettings.h"
#include "utils/wxprogresssink.h"
#include "views/genericview.h"
#include "views/tournamentview.h"

namespace {

TEST(WxUserNotifier, LowerLayersMessagesBecomeMessageBoxes) {
    WxUserNotifier notifier;
    SetUserNotifier(&notifier);
    struct Case {
        int style;
        int button;
        // The caller gets a flag such as wxNO, not the button id: wxID_NO has to be translated.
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

// The tournament office's messages stand over the tournament window, the room's over the room
// window.
TEST(WxUserNotifier, OfficeMessagesStandOverTheTournamentWindow) {
    testenv::ScopedConfig settings("[RallyHall]\nMainView=Nazarene\n");
    auto* office = new TournamentView(nullptr, wxID_ANY, "RallyHall Server : (default)",
                                      wxPoint(20, 30), wxSize(700, 500), 200);
    // The test creates only the office window itself; the room window has to exist once that is
    // built.
    ASSERT_NE(nullptr, gMainView);
    // A message box takes only a shown window as its parent.
    office->Show();
    gMainView->Show();
    WxUserNotifier notifier;
    SetUserNotifier(&notifier);
    wxWindow* parent = nullptr;
    // Shared by all the boxes below. Each one overwrites parent, so it has to be checked before
    // the next call.
    auto answer = testenv::AnswerModal<wxMessageDialog>([&](wxMessageDialog* dialog) {
        parent = dialog->GetParent();
        return wxID_OK;
    });
    wxTEST_DIALOG(NotifyOffice("Unable to add statistic.  Duplicate?", "Error", wxOK, wxOK),
                  answer);
    EXPECT_EQ(office, parent);
    wxTEST_DIALOG(NotifyUser("Error while writing database.", "Score Event", wxOK, wxOK), answer);
    EXPECT_EQ(gMainView, parent);
    {
        // The match model's message while the office drives the model.
        OfficeMessages driven;
        // The same call goes to the office window only while driven is alive; after the block it
        // goes to the room window again.
        wxTEST_DIALOG(NotifyUser("Error while reading database.", "Line Up", wxOK, wxOK), answer);
        EXPECT_EQ(office, parent);
    }
    wxTEST_DIALOG(NotifyUser("Error while reading database.", "Line Up", wxOK, wxOK), answer);
    EXPECT_EQ(gMainView, parent) << "the room's own reading";
    SetUserNotifier(nullptr);

    // Progress of the office over its window, the room's over the room window.
    WxProgressSink sink;
    sink.BeginOffice("Loading Schedules", "Loading Schedules", 3900);
    ASSERT_NE(nullptr, sink.Dialog());
    EXPECT_EQ(office, sink.Dialog()->GetParent());
    // Begun while the office's dialog is still open: from here on Dialog() must be the room's.
    sink.Begin("Importing Names", "Importing Names", 10);
    ASSERT_NE(nullptr, sink.Dialog());
    EXPECT_EQ(gMainView, sink.Dialog()->GetParent());
    // Ends before the windows are deleted, because deleting a window deletes its child dialogs and
    // the sink would be left with a dead pointer.
    sink.End();
    delete gMainView;
    delete office;
}

TEST(WxProgressSink, ShowsTheTaskWhileItRuns) {
    WxProgressSink sink;
    SetProgressSink(&sink);
    // The calls go through the interface, as the lower layers make them, while the checks look at
    // the dialog of the same object.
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
    // A null dialog marks the idle state, the same one in which the first Update ran.
    EXPECT_EQ(nullptr, sink.Dialog());
    SetProgressSink(nullptr);
}

}  // namespace
