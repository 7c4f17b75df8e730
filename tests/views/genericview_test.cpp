/*
 * Checks the room window against the real toolkit: its switches in the settings, its registration
 * with the model layer, its messages, and the events it hands to a controller. Most tests lay down
 * a settings text, build a window and then look at labels, log or settings while that window
 * lives. The parts meet in globals (gRoomView, gMainView, gController, gModel, gSeatInterface), so
 * each test has to leave them as it found them, and the order in which objects are built and
 * destroyed matters. The last tests go further: they let the settings choose the window class,
 * then bring up models, controller and both windows together and compare screen, model and
 * database.
 */
#include "views/genericview.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <thread>

#include "controller/genericcontroller.h"
#include "controller/nazarenecontroller.h"
#include "controller/tournamentfixture.h"
#include "controller/tournamenttestsupport.h"
#include "dialogs/genericmsgdialog.h"
#include "dialogs/roomtestsupport.h"
#include "interfaces/hardwarereport.h"
#include "interfaces/jumpreport.h"
#include "testlib/modalanswer.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/screenshot.h"
#include "testlib/testfiles.h"
#include "utils/wxtext.h"
#include "views/nazareneview.h"
#include "views/scriptedprompter.h"
#include "views/tournamentview.h"
#include "views/wesleyanview.h"

namespace {

using testenv::AnswerModal;
using testenv::ScopedConfig;

// Deleted at once, so that the window's registration ends with the scope.
struct ViewDeleter {
    void operator()(GenericView* view) const { delete view; }
};
using ViewPtr = std::unique_ptr<GenericView, ViewDeleter>;

// The returned pointer owns the window. Callers declare it after their settings and controller, so
// that it is destroyed first and those two outlive it.
ViewPtr MakeView() {
    return ViewPtr(new GenericView(6700, "RallyHall", wxPoint(10, 10), wxSize(600, 400)));
}

// The word true switches a setting on in lower or upper case. A missing key counts as off, and so
// do "1" and "yes".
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
    // The settings are read back while the window still exists, so a switch that was written out
    // only by the destructor would fail here.
    EXPECT_NE(std::string::npos, settings.Text().find("/UseSystemSpeakerBeep=true"));
    view->SetUseSystemSpeakerBeep(false);
    EXPECT_NE(std::string::npos, settings.Text().find("/UseSystemSpeakerBeep=false"));

    view->SetDemoMode(true);
    EXPECT_TRUE(view->GetDemoMode());
}

TEST(GenericViewTest, TheWindowIsTheModelLayersRoomViewWhileItLives) {
    ScopedConfig settings("[RallyHall]\n");
    // A registration left behind by an earlier test would show up here rather than confuse the
    // checks below.
    ASSERT_EQ(nullptr, gRoomView.load());
    {
        ViewPtr view = MakeView();
        // Set by hand, so that the check after the scope proves that destroying the window clears
        // this pointer as well.
        gMainView = view.get();
        // The cast yields the address of the window's RoomView part, which is what the model layer
        // holds and which may differ from the address of the window object.
        EXPECT_EQ(static_cast<RoomView*>(view.get()), gRoomView.load());
        EXPECT_EQ(view.get(), view->GetEventTarget());
    }
    EXPECT_EQ(nullptr, gRoomView.load());
    EXPECT_EQ(nullptr, gMainView);

    // A default-constructed view must not register itself, even while it is alive.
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
    wxSize size;
    // The call blocks while the dialog is modal, and the callback runs during that time.
    // Everything of interest is copied into the locals above, because the dialog cannot be relied
    // on once the call has returned.
    wxTEST_DIALOG(view->ShowLargeMessage("Quiz Out!", "Zoë quizzed out with error.", *wxRED),
                  AnswerModal<GenericMsgDialog>([&](GenericMsgDialog* dialog) {
                      // The real size is taken instead of the requested 600 by 400, since a window
                      // manager may grant another one.
                      size = view->GetSize();
                      title = dialog->GetTitle();
                      text = dialog->GetMessageLabel()->GetLabel();
                      colour = dialog->GetMessageLabel()->GetForegroundColour();
                      strip = dialog->GetMessageLabel()->GetMinSize();
                      return wxID_OK;
                  }));
    EXPECT_EQ("Quiz Out!", title);
    EXPECT_EQ(wxString::FromUTF8("Zoë quizzed out with error."), text);
    EXPECT_EQ(*wxRED, colour);
    // Whole-number division comes first: a window of 600 by 400 gives 600 / 8 * 7 = 525 by 400 /
    // 12 = 33. A width of 604 would also give 525, so multiplying before dividing would not match.
    EXPECT_EQ(wxSize(size.x / 8 * 7, size.y / 12), strip);
}

// Records what the window hands to the controller.
class RecordingController : public GenericController {
  public:
    // Takes over the global controller for its own lifetime. The destructor sets null and does not
    // restore an earlier controller, so two of these must not overlap.
    RecordingController() { gController = this; }
    ~RecordingController() override { gController = nullptr; }

    // Each call becomes one line of text, so a test can compare kind, values and order at once.
    // Set 2, seat 3, pressed gives "jump 2 3 pressed"; a report that is not pressed has no last
    // word.
    void OnJumpReport(const JumpReport& report) override {
        calls.push_back("jump " + std::to_string(report.GetSet()) + " " +
                        std::to_string(report.GetSeat()) + (report.IsPressed() ? " pressed" : ""));
    }
    void OnHardwareReport(const HardwareReport& report) override {
        calls.push_back("hardware " + std::to_string(report.GetStatus()));
    }
    void OnDriveArrived(const std::string& mountPath) override {
        calls.push_back("drive " + mountPath);
    }

    std::vector<std::string> calls;
};

TEST(GenericViewTest, SeatEventsPostedFromAnotherThreadReachTheController) {
    ScopedConfig settings("[RallyHall]\n");
    RecordingController controller;
    ViewPtr view = MakeView();
    // The target is fetched on the main thread and the other thread only posts to it.
    // AddPendingEvent queues a copy, so the local reports may go out of scope when the thread
    // ends.
    std::thread seatThread([target = view->GetEventTarget()] {
        JumpReport jump(2, 3, 1, MilliTime(), false);
        jump.SetPressed(true);
        target->AddPendingEvent(jump);
        target->AddPendingEvent(HardwareReport(HardwareReport::kFound));
    });
    seatThread.join();
    // After the join both events are queued, yet nothing may have reached the controller: delivery
    // belongs to the main thread, when it processes its pending events.
    EXPECT_TRUE(controller.calls.empty());
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ((std::vector<std::string>{"jump 2 3 pressed", "hardware 2"}), controller.calls);
}

TEST(GenericViewTest, DriveNoticesAreLoggedAndArrivalsHandedOn) {
    ScopedConfig settings("[RallyHall]\n");
    RecordingController controller;
    ViewPtr view = MakeView();
    size_t mark = testenv::LogMark();
    view->OnDriveArrival("/media/usb0");
    view->OnDriveRemoval("/media/usb0");
    // One entry for two notices: the removal goes to the log but not to the controller.
    EXPECT_EQ(std::vector<std::string>{"drive /media/usb0"}, controller.calls);
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("Drive /media/usb0: arrived"));
    EXPECT_NE(std::string::npos, log.find("Drive /media/usb0: was removed"));
}

using roomtest::RoomModel;

TEST(GenericViewTest, ControllerNoticesComeUpAsLargeMessages) {
    ScopedConfig settings("[RallyHall]\n");
    testenv::ScopedDatabase database;
    RoomModel model;
    NazareneController controller;
    ViewPtr view = MakeView();
    view->Show();
    model.SetCurrentQuestion(1);
    model.AddNamedEvent("Eagles", 0, 0, "TN");
    model.AddNamedEvent("Ann", 0, 1, "QN");
    controller.RescoreAndShow(0);
    model.SetCurrentQuestion(2);
    // Three judged and finished toss-ups lead up to the notice. The fourth, below, is the one
    // expected to raise it, which is why that call alone is wrapped for a dialog.
    for (int i = 0; i < 3; ++i) {
        controller.JudgeTossUp(0, 1, false, true);
        controller.FinishTossUp();
    }
    std::vector<std::string> shown;
    // Title and text are joined by a bar, and the comparison with a one-element list also proves
    // that the message came up once.
    auto record = [&](GenericMsgDialog* dialog) {
        shown.push_back(std::string(dialog->GetTitle().utf8_str()) + "|" +
                        std::string(dialog->GetMessageLabel()->GetLabel().utf8_str()));
        return wxID_OK;
    };
    wxTEST_DIALOG(controller.JudgeTossUp(0, 1, false, true), AnswerModal<GenericMsgDialog>(record));
    EXPECT_EQ(std::vector<std::string>{"Quiz Out!|Ann quizzed out without error."}, shown);
}

}  // namespace

namespace {

// Key and value are matched without regard to letter case. A value that is not recognised,
// including one with a leading space, falls back to the Nazarene window and is replaced in the
// settings.
TEST(CreateViewTest, SettingsChooseTheRoomWindow) {
    struct Case {
        const char* settings;
        bool rewritten;  // "MainView=Nazarene" written back
        bool wesleyan;   // the Wesleyan window, else the Nazarene one
    } cases[] = {
        {"[RallyHall]\n", false, false},       {"MainView=Nazarene\n", false, false},
        {"mainview=NAZARENE\n", false, false}, {"MainView=wesleyan\n", false, true},
        {"MAINVIEW=WESLEYAN\n", false, true},  {"MainView= Wesleyan\n", true, false},
        {"MainView=Baptist\n", true, false},
    };
    for (const Case& c : cases) {
        testenv::ScopedConfig settings(c.settings);
        ViewPtr view(GenericView::CreateView());
        ASSERT_NE(nullptr, view.get()) << c.settings;
        // Holds for the Wesleyan cases too, because that window is also a NazareneView; the next
        // check tells the two apart.
        EXPECT_NE(nullptr, dynamic_cast<NazareneView*>(view.get())) << c.settings;
        EXPECT_EQ(c.wesleyan, dynamic_cast<WesleyanView*>(view.get()) != nullptr) << c.settings;
        EXPECT_EQ("RallyHall", view->GetTitle());
        EXPECT_EQ(wxPoint(10, 10), view->GetPosition());
        EXPECT_EQ(wxSize(600, 400), view->GetSize());
        // Any change to the text counts as a rewrite, so "mainview=NAZARENE" has to stay exactly
        // as it was typed.
        EXPECT_EQ(c.rewritten, settings.Text() != c.settings) << c.settings;
        if (c.rewritten) EXPECT_EQ("Nazarene", gConfig->Get("MainView")) << c.settings;
    }
}

// The program's start-up in its order: the tournament model (with the match model, which
// loads the room's newest game), the controller, the tournament window with the room window,
// then the loading of the tournament. Afterwards the room window shows the quiz that the
// match model records into, on a fresh data folder and on a database of 24 stored games of
// this room, and a No Jump lands in that quiz and nowhere else.
TEST(RoomStartUpTest, TheRoomWindowShowsTheQuizTheModelRecordsInto) {
    struct Case {
        const char* what;
        int lastGame;  // games 2..lastGame are stored; 1 for none
        const char* picture;
    } cases[] = {{"a fresh data folder", 1, "roomstartup_fresh"},
                 {"games 2 to 25", 25, "roomstartup_games"}};
    for (const Case& c : cases) {
        // The stored quizzes carry the room key "K4"; this machine is that room.
        tournamenttest::Tournament tournament("MainView=Nazarene\n/Tournament/Key4Server=K4\n");
        for (int game = 2; game <= c.lastGame; ++game) {
            tournamenttest::FixtureQuiz quiz;
            // Room and round carry the game's number, so the header label alone tells which stored
            // game is on show.
            quiz.room = "Room " + std::to_string(game);
            quiz.round = std::to_string(game);
            quiz.teams = {tournamenttest::Team("Alpha " + std::to_string(game), "0011"),
                          tournamenttest::Team("Bravo " + std::to_string(game), "01", "0")};
            ASSERT_TRUE(tournamenttest::StoreQuiz(tournament.Database(), game, quiz)) << game;
        }
        tournament.MakeController();
        gSeatInterface = new SeatInterface();
        viewtest::ScriptedPrompter operator_;
        auto* office = new TournamentView(nullptr, wxID_ANY, "RallyHall Server : (default)",
                                          wxPoint(20, 30), wxSize(900, 600), 250);
        // Building the tournament window has also produced the room window, which is reached
        // through the global.
        auto* room = dynamic_cast<NazareneView*>(gMainView);
        ASSERT_NE(nullptr, room) << c.what;
        // Without ticks, nothing timed can change the window between the checks.
        room->GetTickTimer()->Stop();
        room->Show();
        tournament.Controller().LoadTournament();

        // With nothing stored the model reports game 0 and no game at all.
        const int game = c.lastGame > 1 ? c.lastGame : 0;
        EXPECT_EQ(game, gModel->GetTdrri()) << c.what;
        EXPECT_EQ(c.lastGame > 1, gModel->HasGame()) << c.what;
        // What the window shows is the model's quiz.
        EXPECT_EQ(gModel->GetTournament(), FromWx(room->GetHeaderLabel(0)->GetLabel()));
        EXPECT_EQ("Room: " + gModel->GetRoom() + " Round: " + gModel->GetRound(),
                  FromWx(room->GetHeaderLabel(2)->GetLabel()))
            << c.what;
        EXPECT_EQ(c.lastGame > 1 ? "Room: Room 25 Round: 25" : "Room:  Round: ",
                  FromWx(room->GetHeaderLabel(2)->GetLabel()))
            << c.what;
        for (int team = 0; team < gModel->GetTeamCount(); ++team) {
            EXPECT_EQ(gModel->GetTeamName(team), FromWx(room->GetTeamNameLabel(team)->GetLabel()))
                << c.what << " " << team;
            EXPECT_EQ(std::to_string(gModel->GetTeamScore(team)),
                      FromWx(room->GetTeamScoreLabel(team)->GetLabel()))
                << c.what << " " << team;
        }
        if (c.lastGame > 1) {
            EXPECT_EQ("Alpha 25", FromWx(room->GetTeamNameLabel(0)->GetLabel()));
            EXPECT_EQ("Done", FromWx(room->GetQuestionLabel()->GetLabel()));
        } else {
            EXPECT_EQ("Red", FromWx(room->GetTeamNameLabel(0)->GetLabel()));
        }
        testenv::SaveScreenshot(room, c.picture);

        // A No Jump: into the quiz on the screen, or, without a quiz, nowhere and said so.
        const std::vector<std::string> before =
            tournament.Database().Rows("select tdrri, count(*) from quiz group by tdrri");
        gController->NoJump();
        std::vector<std::string> expected = before;
        if (c.lastGame > 1) {
            for (std::string& row : expected) {
                // A row reads "game|count". Matching the bar as well pins game 25, and substr(3)
                // skips that prefix, so "25|6" becomes "25|7".
                if (row.rfind("25|", 0) == 0)
                    row = "25|" + std::to_string(std::stoi(row.substr(3)) + 1);
            }
            // The new event lands on question 21, for team index 0.
            EXPECT_EQ(std::vector<std::string>{"21|0|NJ"},
                      tournament.Database().Rows(
                          "select question, team, event from quiz where tdrri = 25 and "
                          "question > 20"));
            EXPECT_TRUE(operator_.Lines("notify").empty()) << c.what;
        } else {
            ASSERT_EQ(1u, operator_.Lines("notify").size()) << c.what;
            // Position 0 means that the notice begins with this text; whatever follows it is left
            // open.
            EXPECT_EQ(0u, operator_.Lines("notify")[0].find(
                              "notify Lineup|Nothing was recorded: this room has no quiz yet."));
        }
        // Comparing the counts of every game shows that no other quiz gained or lost an event. On
        // the fresh folder the counts must be unchanged.
        EXPECT_EQ(expected,
                  tournament.Database().Rows("select tdrri, count(*) from quiz group by tdrri"))
            << c.what;

        // The room window goes first, then the tournament window, then the seat interface, which
        // was created before both and so outlives them. The globals are cleared for the next case.
        delete gMainView;
        gMainView = nullptr;
        delete office;
        delete gSeatInterface;
        gSeatInterface = nullptr;
    }
}

}  // namespace
