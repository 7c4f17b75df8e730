#include "views/genericview.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>

#include "dialogs/genericmsgdialog.h"
#include "testlib/modalanswer.h"
#include "testlib/scopedsettings.h"

namespace {

using testenv::AnswerModal;
using testenv::ScopedConfig;

// Deleted at once, so that the window's registration ends with the scope.
struct ViewDeleter {
    void operator()(GenericView* view) const { delete view; }
};
using ViewPtr = std::unique_ptr<GenericView, ViewDeleter>;

ViewPtr MakeView() {
    return ViewPtr(new GenericView(6700, "RallyHall", wxPoint(10, 10), wxSize(600, 400)));
}

TEST(GenericViewTest, SwitchesAreReadFromTheSettings) {
    struct Case {
        const char* settings;
        bool demo;
        bool beep;
    } cases[] = {
        {"[RallyHall]\n", false, false},
        {"/DemoMode=true\n/UseSystemSpeakerBeep=TRUE\n", true, true},
        {"/DemoMode=1\n/UseSystemSpeakerBeep=yes\n", false, false},
        {"/DemoMode=TRUE\n/UseSystemSpeakerBeep=false\n", true, false},
    };
    for (const Case& c : cases) {
        ScopedConfig settings(c.settings);
        ViewPtr view = MakeView();
        EXPECT_EQ(c.demo, view->GetDemoMode()) << c.settings;
        EXPECT_EQ(c.beep, view->CheckSpeakerBeepDefault()) << c.settings;
    }
}

TEST(GenericViewTest, SpeakerSwitchIsSavedAtOnce) {
    ScopedConfig settings("[RallyHall]\n");
    ViewPtr view = MakeView();
    view->SetUseSystemSpeakerBeep(true);
    EXPECT_TRUE(view->CheckSpeakerBeepDefault());
    EXPECT_NE(std::string::npos, settings.Text().find("/UseSystemSpeakerBeep=true"));
    view->SetUseSystemSpeakerBeep(false);
    EXPECT_NE(std::string::npos, settings.Text().find("/UseSystemSpeakerBeep=false"));

    view->SetDemoMode(true);
    EXPECT_TRUE(view->GetDemoMode());
}

TEST(GenericViewTest, TheWindowIsTheModelLayersRoomViewWhileItLives) {
    ScopedConfig settings("[RallyHall]\n");
    ASSERT_EQ(nullptr, gRoomView.load());
    {
        ViewPtr view = MakeView();
        gMainView = view.get();
        EXPECT_EQ(static_cast<RoomView*>(view.get()), gRoomView.load());
        EXPECT_EQ(view.get(), view->GetEventTarget());
    }
    EXPECT_EQ(nullptr, gRoomView.load());
    EXPECT_EQ(nullptr, gMainView);

    GenericView windowless;
    EXPECT_EQ(nullptr, gRoomView.load());
}

TEST(GenericViewTest, LargeMessageIsAMessageDialogOfTheWindowsSize) {
    ScopedConfig settings("[RallyHall]\n");
    ViewPtr view = MakeView();
    view->Show();
    wxString title, text;
    wxColour colour;
    wxSize strip;
    wxTEST_DIALOG(view->ShowLargeMessage("Quiz Out!", "Zoë quizzed out with error.", *wxRED),
                  AnswerModal<GenericMsgDialog>([&](GenericMsgDialog* dialog) {
                      title = dialog->GetTitle();
                      text = dialog->GetMessageLabel()->GetLabel();
                      colour = dialog->GetMessageLabel()->GetForegroundColour();
                      strip = dialog->GetMessageLabel()->GetMinSize();
                      return wxID_OK;
                  }));
    EXPECT_EQ("Quiz Out!", title);
    EXPECT_EQ(wxString::FromUTF8("Zoë quizzed out with error."), text);
    EXPECT_EQ(*wxRED, colour);
    wxSize size = view->GetSize();
    EXPECT_EQ(wxSize(size.x / 8 * 7, size.y / 12), strip);
}

}  // namespace
