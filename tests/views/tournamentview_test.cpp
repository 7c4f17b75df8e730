#include "views/tournamentview.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/treectrl.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "controller/tournamentcontroller.h"
#include "controller/tournamentreports.h"
#include "controller/tournamenttestsupport.h"
#include "controller/tournamenttiming.h"
#include "dialogs/roomtestsupport.h"
#include "platform/tcpsocket.h"
#include "support/roominfo.h"
#include "testlib/blockedport.h"
#include "testlib/keypress.h"
#include "testlib/modalanswer.h"
#include "testlib/scopedsettings.h"
#include "testlib/screenshot.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "utils/wxprogresssink.h"
#include "views/genericview.h"
#include "views/officewindow.h"
#include "views/statusfieldwidths.h"
#include "weblib/httpserver.h"
#include "weblib/misc.h"
#include "weblib/programglobals.h"

namespace {

using testenv::AnswerModal;
using testenv::ScopedConfig;

std::vector<int> gExits;
void RecordExit(int code) { gExits.push_back(code); }

// The tournament window with its room window, both deleted at the end.
class TournamentViewTest : public testing::Test {
  protected:
    explicit TournamentViewTest(const std::string& settings = "[RallyHall]\nMainView=Nazarene\n")
        : settings_(settings) {
        gExits.clear();
        TournamentView::SetProcessExit(&RecordExit);
        view_ = new TournamentView(nullptr, wxID_ANY, "RallyHall Server : (default)",
                                   wxPoint(20, 30), wxSize(700, 500), 200);
    }
    ~TournamentViewTest() override {
        delete gMainView;
        delete view_;
        TournamentView::SetProcessExit(nullptr);
    }

    void Tick(int times = 1) {
        wxTimerEvent tick;
        for (int i = 0; i < times; ++i) view_->OnTimer(tick);
    }

    wxString Status(int field) { return view_->GetStatusBar()->GetStatusText(field); }

    ScopedConfig settings_;
    roomtest::RoomModel model_;
    TournamentView* view_ = nullptr;
};

TEST_F(TournamentViewTest, BuildsItsFrameAndTheRoomWindow) {
    EXPECT_EQ(view_, gTournamentView);
    EXPECT_EQ(static_cast<OfficeView*>(view_), gOfficeView.load());
    ASSERT_NE(nullptr, gMainView);
    EXPECT_EQ("RallyHall", gMainView->GetTitle());
    EXPECT_EQ(6, view_->GetStatusBar()->GetFieldsCount());
    EXPECT_EQ("StatBar", view_->GetStatusBar()->GetName());
    EXPECT_EQ(kPageQuizzes, view_->GetPage());
    EXPECT_EQ("", view_->GetPageTitle());
    EXPECT_EQ(TournamentView::kTreeId, view_->GetTree()->GetId());
    EXPECT_EQ(TournamentView::kGridId, view_->GetGrid()->GetId());
    EXPECT_TRUE(view_->GetSplitter()->IsSplit());
    EXPECT_EQ(200, view_->GetSplitter()->GetSashPosition());
    EXPECT_EQ(wxPORTRAIT, view_->GetPrintData().GetOrientation());
    EXPECT_EQ(wxPAPER_LETTER, view_->GetPrintData().GetPaperId());

    wxMenuBar* bar = view_->GetMenuBar();
    ASSERT_EQ(3u, bar->GetMenuCount());
    EXPECT_EQ("File", bar->GetMenuLabelText(0));
    EXPECT_EQ("Export/Import", bar->GetMenuLabelText(1));
    EXPECT_EQ("Help", bar->GetMenuLabelText(2));
    // Items whose command does nothing are greyed out.
    struct Item {
        int menu;
        int id;
        const char* label;
        const char* help;
        bool enabled;
    } items[] = {
        {0, 8000, "New", "Create a new Tournament", true},
        {0, 8002, "Close", "Close the Tournament file", false},
        {0, 5051, "(default)", "", true},
        {0, 8009, "Exit", "Exit the program.", true},
        {1, 8058, "Import Names/Schedule", "Import a names/Schedule csv file", true},
        {1, 8005, "Export Quizzes", "Export a quiz csv file", false},
        {1, 8006, "Export Names", "Export a names csv file", false},
        {1, 8008, "Export Individual Stats", "Export individual stats csv file", true},
        {2, 8020, "Contents", "Help Contents", false},
        {2, 8021, "Search", "Search the help files.", false},
        {2, 8022, "About RHServer", "What is RHServer all about!", true},
    };
    for (const Item& item : items) {
        wxMenuItem* found = bar->GetMenu(item.menu)->FindItem(item.id);
        ASSERT_NE(nullptr, found) << item.label;
        EXPECT_EQ(item.label, found->GetItemLabelText());
        EXPECT_EQ(item.help, found->GetHelp());
        EXPECT_EQ(item.enabled, found->IsEnabled()) << item.label;
    }
    EXPECT_EQ(7u, bar->GetMenu(0)->GetMenuItemCount()) << "no recent files yet";

    view_->RecentFile(0).Assign("/srv/quiz/Nationals 2026.sdb");
    view_->RecentFile(3).Assign("/srv/quiz/Districts.sdb");
    view_->CreateMenuBar();
    wxMenu* file = view_->GetMenuBar()->GetMenu(0);
    EXPECT_EQ(9u, file->GetMenuItemCount());
    EXPECT_EQ("Nationals 2026", file->FindItem(5052)->GetItemLabelText());
    EXPECT_EQ("Districts", file->FindItem(5055)->GetItemLabelText());

    view_->SetSize(1200, 700);
    view_->Move(0, 0);
    std::string picture = testenv::SaveScreenshot(view_, "tournamentview");
    EXPECT_TRUE(testenv::FileExists(picture)) << picture;
}

TEST_F(TournamentViewTest, DirtyPagesAreRedrawnOncePerTick) {
    view_->SetPage(kPageRooms, "");
    for (int i = 0; i < 10; ++i) view_->MarkPageDirty(kPageRooms);
    EXPECT_TRUE(view_->IsPageDirty(kPageRooms));
    Tick();
    EXPECT_FALSE(view_->IsPageDirty(kPageRooms));

    // A page that is not shown is only unmarked; pages without a redraw are logged.
    view_->SetPage(kPageQuizzes, "");
    view_->MarkPageDirty(kPageSchedule);
    view_->MarkPageDirty(kPageBuildings);
    size_t mark = testenv::LogMark();
    Tick();
    EXPECT_FALSE(view_->IsPageDirty(kPageSchedule));
    EXPECT_FALSE(view_->IsPageDirty(kPageBuildings));
    EXPECT_EQ(1, testenv::CountOf(testenv::LogSince(mark), "Illegal screen update"));

    // Page numbers outside 1 to 9 are ignored.
    for (int page : {0, 10, -1, 21}) view_->MarkPageDirty(page);
    for (int page = 0; page < TournamentView::kRedrawFlags; ++page) {
        EXPECT_FALSE(view_->IsPageDirty(page)) << page;
    }
}

TEST_F(TournamentViewTest, RoomsPageIsMarkedEvery601Ticks) {
    Tick();  // the countdown's first value is its full length
    int ticks = 1;
    while (!view_->IsPageDirty(kPageRooms) && ticks < 2000) {
        Tick();
        ++ticks;
    }
    EXPECT_EQ(601, ticks);
    Tick();
    int again = 1;
    while (!view_->IsPageDirty(kPageRooms) && again < 2000) {
        Tick();
        ++again;
    }
    EXPECT_EQ(601, again);
}

TEST_F(TournamentViewTest, IdleEventsCountInTheStatusBar) {
    wxIdleEvent idle;
    view_->OnIdle(idle);
    EXPECT_EQ("Idle: 0 Resend: 0", Status(kStatusIdle));
    gResendCount = 4;
    view_->OnIdle(idle);
    EXPECT_EQ("Idle: 1 Resend: 4", Status(kStatusIdle));
    gResendCount = 0;
    view_->SetStatus(kStatusLoading, "Loading Quizzes");
    EXPECT_EQ("Loading Quizzes", Status(kStatusLoading));
}

// Machines' records that the web server dropped to stay within its bound are counted where
// the operator looks, beside the idle count.
TEST_F(TournamentViewTest, DroppedRoomRecordsAreCountedInTheStatusBar) {
    RoomInfo::Init();
    for (int i = 0; i < RoomInfo::kMaxReportingRooms + 7; ++i) {
        RoomInfo::FindOrAdd(RoomInfo("key-" + std::to_string(i), "Hall " + std::to_string(i), "T",
                                     "D", "R", "1", "10.0.0.1"),
                            RoomInfo::Origin::kReport);
    }
    wxIdleEvent idle;
    view_->OnIdle(idle);
    EXPECT_EQ("Rooms dropped: 7; Idle: 0 Resend: 0", Status(kStatusIdle));
    view_->SetSize(1270, 500);  // the office's window, as wide as the room window's screen
    EXPECT_FALSE(testenv::SaveScreenshot(view_, "tournamentview-rooms-dropped").empty());
    RoomInfo::Clear();
    RoomInfo::Init();
    view_->OnIdle(idle);
    EXPECT_TRUE(Status(kStatusIdle).StartsWith("Idle: ")) << Status(kStatusIdle);
}

// What the process writes to its standard error while this lives, as a terminal shows it.
class TerminalCapture {
  public:
    explicit TerminalCapture(const std::string& path) : path_(path) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int file = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(file, 2);
        ::close(file);
    }
    ~TerminalCapture() { Restore(); }
    std::string Text() {
        Restore();
        return testenv::ReadFile(path_);
    }

  private:
    void Restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    std::string path_;
    int saved_ = -1;
};

// In a window narrower than its texts, the status fields that give way keep their margin or
// nothing, and a text written into a field without room draws nothing: the terminal gets no
// "*** BUG ***" block of the drawing library's for a rectangle of negative width. The text shows
// once the field has room again.
TEST_F(TournamentViewTest, ANarrowStatusBarDrawsNoFieldOutsideItsRoom) {
    RoomInfo::Init();
    for (int i = 0; i < RoomInfo::kMaxReportingRooms + 120; ++i) {
        RoomInfo::FindOrAdd(RoomInfo("key-" + std::to_string(i), "Hall " + std::to_string(i), "T",
                                     "D", "R", "1", "10.0.0.1"),
                            RoomInfo::Origin::kReport);
    }
    TerminalCapture terminal(testenv::Root() + "/narrow-status-bar.stderr");
    view_->SetSize(0, 0, 600, 400);
    view_->Show();
    for (int i = 0; i < 100 && !view_->IsShownOnScreen(); ++i) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(view_->IsShownOnScreen());
    wxStatusBar* bar = view_->GetStatusBar();
    wxIdleEvent idle;
    for (int width : {600, 520, 440, 360, 280, 200}) {
        view_->SetSize(0, 0, width, 400);
        wxTheApp->Yield(true);
        view_->SetStatus(kStatusLoading, "Auditing Quizzes Done");
        view_->SetStatus(kStatusWebBuild, "Web built @ 10:15");
        for (int round = 0; round < 3; ++round) {
            view_->OnIdle(idle);
            wxTheApp->Yield(true);
        }
        view_->SetStatus(kStatusWebBuild, "");
        for (int field = 0; field < bar->GetFieldsCount(); ++field) {
            wxRect inside;
            ASSERT_TRUE(bar->GetFieldRect(field, inside));
            const int room = inside.width + 2 * bar->GetBorderX();
            EXPECT_TRUE(room == 0 || room >= StatusFieldWidths::kMargin)
                << "at " << width << ": field " << field << " is " << room << " wide, "
                << Status(field);
        }
        if (width == 600) {
            EXPECT_FALSE(testenv::SaveScreenshot(view_, "tournamentview-status-600").empty());
        }
    }
    view_->OnIdle(idle);
    const wxString counters = Status(kStatusIdle);
    EXPECT_TRUE(counters.StartsWith("Rooms dropped: 120; ")) << counters;
    view_->SetSize(0, 0, 1280, 400);
    // The toolkit sizes the bar once the display has answered: a busy machine needs a few rounds.
    wxRect inside;
    for (int i = 0; i < 300; ++i) {
        wxTheApp->Yield(true);
        ASSERT_TRUE(bar->GetFieldRect(kStatusIdle, inside));
        if (inside.width >= bar->GetTextExtent(counters).x) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(inside.width, bar->GetTextExtent(counters).x) << counters;
    EXPECT_FALSE(testenv::SaveScreenshot(view_, "tournamentview-status-1280").empty());
    RoomInfo::Clear();
    RoomInfo::Init();

    const std::string written = terminal.Text();
    EXPECT_EQ(std::string::npos, written.find("*** BUG ***")) << written;
    EXPECT_EQ(std::string::npos, written.find("pixman")) << written;
}

TEST_F(TournamentViewTest, ExitAndCloseBoxSavePositionThenAsk) {
    view_->Move(40, 50);
    view_->SetSize(800, 600);
    std::vector<wxString> questions;
    auto answer = [&](int button) {
        return AnswerModal<wxMessageDialog>([&questions, button](wxMessageDialog* dialog) {
            questions.push_back(dialog->GetTitle() + "|" + dialog->GetMessage());
            return button;
        });
    };
    wxCommandEvent exitCommand(wxEVT_MENU, TournamentView::kExitId);
    wxTEST_DIALOG(view_->ProcessWindowEvent(exitCommand), answer(wxID_NO));
    EXPECT_TRUE(gExits.empty());
    std::string saved = gConfig->Get("/RHServerPos");
    EXPECT_EQ(0u, saved.find("40,50,800,600,")) << saved;
    EXPECT_NE(std::string::npos, settings_.Text().find("/RHServerPos=40,50,800,600,"));

    wxCloseEvent close(wxEVT_CLOSE_WINDOW, view_->GetId());
    close.SetCanVeto(true);
    wxTEST_DIALOG(view_->ProcessWindowEvent(close), answer(wxID_NO));
    EXPECT_TRUE(close.GetVeto());
    EXPECT_TRUE(gExits.empty());

    wxTEST_DIALOG(view_->ProcessWindowEvent(exitCommand), answer(wxID_YES));
    EXPECT_EQ(std::vector<int>{0}, gExits) << "a confirmed quit ends with exit status 0";
    EXPECT_EQ(3u, questions.size());
    EXPECT_EQ("Quit?|Do you really want to exit?", questions[0]);
}

TEST_F(TournamentViewTest, NetworkSwitchShowsItsStateOnTheNodeAndInTheStatusBar) {
    TournamentTreeCtrl* tree = view_->GetTree();
    wxTreeItemId network = tree->GetFixedNode(TournamentTreeCtrl::kNetwork);
    ASSERT_EQ("Network", tree->GetItemText(network));
    ASSERT_TRUE(gNetworkOff.load()) << "the network starts off";
    EXPECT_EQ(wxTheColourDatabase->Find("RED"), tree->GetItemTextColour(network));
    EXPECT_EQ("Network OFF - rooms' score events are refused",
              Status(TournamentView::kNetworkStatusField));

    // The warning is read whole in a window of the size a fresh start gets.
    view_->SetSize(600, 400);
    view_->Move(0, 0);
    wxRect field;
    ASSERT_TRUE(view_->GetStatusBar()->GetFieldRect(TournamentView::kNetworkStatusField, field));
    EXPECT_GE(field.width,
              view_->GetStatusBar()->GetTextExtent(Status(TournamentView::kNetworkStatusField)).x);
    EXPECT_FALSE(testenv::SaveScreenshot(view_, "tournamentview-network-off").empty());

    wxCommandEvent on(wxEVT_MENU, TournamentView::kNetworkOnId);
    view_->ProcessWindowEvent(on);
    EXPECT_FALSE(gNetworkOff.load());
    EXPECT_EQ(wxTheColourDatabase->Find("BLACK"), tree->GetItemTextColour(network));
    EXPECT_EQ("Network ON", Status(TournamentView::kNetworkStatusField));
    EXPECT_FALSE(testenv::SaveScreenshot(view_, "tournamentview-network-on").empty());

    // The office's progress texts never take the network's field.
    view_->SetStatus(TournamentView::kNetworkStatusField, "Loading Quizzes");
    EXPECT_EQ("Network ON", Status(TournamentView::kNetworkStatusField));

    wxCommandEvent off(wxEVT_MENU, TournamentView::kNetworkOffId);
    view_->ProcessWindowEvent(off);
    EXPECT_TRUE(gNetworkOff.load());
    EXPECT_EQ(wxTheColourDatabase->Find("RED"), tree->GetItemTextColour(network));
    EXPECT_EQ("Network OFF - rooms' score events are refused",
              Status(TournamentView::kNetworkStatusField));
}

// The web server's field shows its state as it is: while another program holds the port it
// says why the server cannot listen, and once the port is free and the retry listens, no trace
// of the problem is left and the log says where it listens. Each state is read whole in the
// window a fresh start opens (600 pixels wide) and at the display's full width.
TEST_F(TournamentViewTest, TheWebServerFieldShowsTheListeningStateAsItIs) {
    TcpListener blocker;
    const int port = testenv::ListenBelowTheEphemeralPorts(blocker);
    ASSERT_GT(port, 0);
    HttpServerTestSettings settings;
    settings.startDelayMs = 0;
    // The server tries 10 times: the pictures taken while the port is held, a few seconds on a
    // busy machine, must not outlast the tries.
    settings.listenRetryMs = 2500;
    settings.listenAddress = "127.0.0.1";
    SetHttpServerTestSettings(settings);
    const size_t mark = testenv::LogMark();
    StartHttpServer(port);
    auto waitFor = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    };
    auto poll = [this] { Tick(TournamentView::kTicksPerPoll); };
    // Each picture of the window, at both widths, with the field of the web server and the
    // network's read whole (the network's at full width; at 600 a web server problem comes
    // first), while the loading field says what the office's audit says after every start.
    auto look = [this](const std::string& name, bool networkWhole600) {
        view_->SetStatus(kStatusLoading, "Auditing Quizzes Done");
        wxStatusBar* bar = view_->GetStatusBar();
        for (int width : {600, 1280}) {
            view_->SetSize(0, 0, width, 400);
            EXPECT_FALSE(
                testenv::SaveScreenshot(view_, name + "-" + std::to_string(width)).empty());
            for (int field : {int(TournamentView::kWebServerStatusField),
                              int(TournamentView::kNetworkStatusField)}) {
                if (width == 600 && field == TournamentView::kNetworkStatusField &&
                    !networkWhole600) {
                    continue;
                }
                wxRect rect;
                ASSERT_TRUE(bar->GetFieldRect(field, rect));
                EXPECT_GE(rect.width, bar->GetTextExtent(Status(field)).x)
                    << name << " at " << width << ": field " << field << " " << Status(field);
                // As drawn in the picture: not cut short to an ellipsis.
                EXPECT_FALSE(bar->GetField(field).IsEllipsized())
                    << name << " at " << width << ": field " << field << " " << Status(field);
            }
        }
    };

    ASSERT_TRUE(waitFor([] { return !GetHttpServerProblem().empty(); }));
    poll();
    const std::string problem =
        "Web server cannot listen on port " + std::to_string(port) + ": Address already in use";
    EXPECT_EQ(problem, Status(TournamentView::kWebServerStatusField));
    look("tournamentview-webserver-cannot-listen", false);

    blocker.Close();
    ASSERT_TRUE(waitFor([port, mark] {
        return GetHttpServerPort() == port &&
               testenv::LogSince(mark).find("Http server started") != std::string::npos;
    }));
    poll();
    const std::string listening = "Web server listening on port " + std::to_string(port);
    EXPECT_EQ(listening, Status(TournamentView::kWebServerStatusField));
    for (int field = 0; field < view_->GetStatusBar()->GetFieldsCount(); ++field) {
        EXPECT_EQ(wxNOT_FOUND, Status(field).Find("cannot listen")) << field;
    }
    look("tournamentview-webserver-listening", true);

    // The log: the refused bind, then the bind, then the start.
    const std::string log = testenv::LogSince(mark);
    const size_t refused = log.find("Unable to bind http base socket to port " +
                                    std::to_string(port) + ": Address already in use");
    const size_t bound = log.find("Http server listening on port " + std::to_string(port));
    const size_t started = log.find("Http server started");
    ASSERT_NE(std::string::npos, refused) << log;
    ASSERT_NE(std::string::npos, bound) << log;
    ASSERT_NE(std::string::npos, started) << log;
    EXPECT_LT(refused, bound);
    EXPECT_LT(bound, started);

    StopHttpServer();
    poll();
    EXPECT_EQ("", Status(TournamentView::kWebServerStatusField)) << "no longer listening";
}

TEST_F(TournamentViewTest, SortColumnTogglesAndTheGridClears) {
    EXPECT_EQ(-1, view_->GetSortColumn());
    view_->ToggleSortColumn(2);
    EXPECT_EQ(2, view_->GetSortColumn());
    view_->ToggleSortColumn(3);
    EXPECT_EQ(3, view_->GetSortColumn());
    view_->ToggleSortColumn(3);
    EXPECT_EQ(-1, view_->GetSortColumn());
    EXPECT_EQ((std::vector<int>{2, 0, 1}), view_->SortRows({2, 0, 1})) << "unsorted keeps order";

    wxGrid* grid = view_->GetGrid();
    grid->InsertCols(0, 4);
    grid->InsertRows(0, 3);
    view_->SetQuizCell(1, 2, "Room B");
    view_->SetQuizCell(7, 2, "beyond the grid");
    EXPECT_EQ("Room B", grid->GetCellValue(1, 2));
    view_->ClearGrid();
    EXPECT_EQ(0, grid->GetNumberRows());
    EXPECT_EQ(0, grid->GetNumberCols());
}

// The quiz-row refresh's cell setter labels the quiz columns and leaves the grid read-only and
// without dragging of its lines.
TEST_F(TournamentViewTest, AQuizCellLabelsTheQuizColumnsAndKeepsTheGridReadOnly) {
    wxGrid* grid = view_->GetGrid();
    view_->ClearGrid();
    grid->InsertCols(0, 6);
    grid->InsertRows(0, 3);
    grid->EnableEditing(true);
    grid->EnableDragGridSize(true);
    view_->SetQuizCell(1, 2, "Room B");
    view_->SetQuizCell(7, 2, "beyond the grid");
    view_->SetQuizCell(0, 9, "beyond the columns");
    const char* labels[] = {"Tournament", "Division", "Room", "Round", "Selected"};
    for (int column = 0; column < 5; ++column) {
        EXPECT_EQ(labels[column], grid->GetColLabelValue(column)) << column;
    }
    EXPECT_EQ("Room B", grid->GetCellValue(1, 2));
    EXPECT_EQ(3, grid->GetNumberRows());
    EXPECT_EQ(6, grid->GetNumberCols());
    EXPECT_FALSE(grid->IsEditable());
    EXPECT_FALSE(grid->CanDragGridSize());

    // Once the cells are set, the columns are as wide as their texts.
    const std::string longest = "Alexandria Christian Academy Gymnasium";
    view_->SetQuizCell(2, 2, longest);
    wxYield();
    wxClientDC dc(grid);
    dc.SetFont(grid->GetDefaultCellFont());
    EXPECT_GE(grid->GetColSize(2), dc.GetTextExtent(longest).x);
}

// The window that start-up makes from "/RHServerPos": on a fresh start 600 x 400 with the sash
// at four fifths of the width, as the shown window lays it out; a saved place as saved.
TEST(TournamentViewPlacement, TheSashStandsWhereTheSavedPlaceSays) {
    ScopedConfig settings("[RallyHall]\nMainView=Nazarene\n");
    struct Case {
        const char* saved;
        wxSize size;
        int sash;
        const char* picture;
    } cases[] = {
        {"", wxSize(600, 400), 480, "tournament_window_fresh_start"},
        {"10,20,50,50,0", wxSize(600, 400), 480, ""},
        {"30,40,900,560,260", wxSize(900, 560), 260, ""},
    };
    for (const Case& c : cases) {
        TournamentView* view = TournamentView::CreateAtSavedPosition(c.saved);
        view->Show();
        testenv::LetWindowsPaint();
        EXPECT_EQ(c.size, view->GetSize()) << c.saved;
        EXPECT_EQ(c.sash, view->GetSplitter()->GetSashPosition()) << c.saved;
        EXPECT_EQ("RallyHall Server : (default)", view->GetTitle());
        if (*c.picture != '\0') EXPECT_FALSE(testenv::SaveScreenshot(view, c.picture).empty());
        delete gMainView;
        delete view;
    }
}

TEST_F(TournamentViewTest, RemovableVolumesReachTheRoomWindow) {
    const std::string root = testenv::Root() + "/mounts";
    const std::string disk = root + "/devices/usb1/1-1/block/sdb";
    ::mkdir(root.c_str(), 0700);
    for (const std::string& folder :
         {root + "/devices", root + "/devices/usb1", root + "/devices/usb1/1-1",
          root + "/devices/usb1/1-1/block", disk, disk + "/sdb1", root + "/class",
          root + "/class/block"}) {
        ::mkdir(folder.c_str(), 0700);
    }
    ::symlink((disk + "/sdb1").c_str(), (root + "/class/block/sdb1").c_str());
    const std::string table = root + "/mountinfo";
    const std::string base = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
    testenv::WriteFile(table, base);
    view_->SetMountWatcher(std::make_unique<MountWatcher>(table, root));

    size_t mark = testenv::LogMark();
    testenv::WriteFile(table, base + "90 22 8:17 / /media/stick rw - vfat /dev/sdb1 rw\n");
    Tick(10);
    testenv::WriteFile(table, base);
    Tick(10);
    std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("Drive /media/stick: arrived")) << log;
    EXPECT_NE(std::string::npos, log.find("Drive /media/stick: was removed")) << log;
}

class TournamentViewPrintTest : public TournamentViewTest {
  protected:
    TournamentViewPrintTest()
        : TournamentViewTest("[RallyHall]\n/PrintoutOrientation=2\n/PaperSize=3\n") {}
};

TEST_F(TournamentViewPrintTest, PrintDataComesFromTheSettings) {
    EXPECT_EQ(wxLANDSCAPE, view_->GetPrintData().GetOrientation());
    EXPECT_EQ(wxPAPER_A4, view_->GetPrintData().GetPaperId());
}

// The automatic export as the program runs it: requested by the background tick, written by
// the tournament window's idle work, a game or a few at a time, while a quizmaster works in the
// room window. No progress display opens, both windows keep their input all along, an Escape
// typed meanwhile reaches the room window (which asks whether to quit, answered No) and does
// not end the export, and the export says in the status bar that it is done.
class AutomaticExportWindowTest : public viewtest::OfficeWindowTest {
  protected:
    // The program's progress display, watched: what was opened, and whether the windows took
    // input while it was up. An Escape is typed into it at its third update, as a quizmaster
    // typing into whatever is in front of him would.
    class WatchedProgress : public ProgressSink {
      public:
        WatchedProgress() { SetProgressSink(this); }
        ~WatchedProgress() override { SetProgressSink(nullptr); }
        void Begin(const std::string& title, const std::string& message, int maximum) override {
            opened.push_back(title);
            shown_.Begin(title, message, maximum);
        }
        bool Update(int value, const std::string& message) override {
            if (!gTournamentView->IsEnabled() || !gMainView->IsEnabled()) ++windowsHeld;
            if (++updates == 3 && shown_.Dialog() != nullptr) {
                testenv::PressKey(shown_.Dialog(), WXK_ESCAPE);
            }
            return shown_.Update(value, message);
        }
        void End() override { shown_.End(); }
        std::vector<std::string> opened;
        int updates = 0;
        int windowsHeld = 0;

      private:
        WxProgressSink shown_;
    };

    static int64_t Now() { return tournamenttest::QuizStart() + 60; }

    AutomaticExportWindowTest() {
        for (int game = 2; game < 2 + kGames; ++game) {
            tournamenttest::FixtureQuiz quiz;
            quiz.room = "Room " + std::to_string(game);
            quiz.round = "1";
            quiz.teams = {tournamenttest::Team("Alpha", "0001"),
                          tournamenttest::Team("Bravo", "01")};
            EXPECT_TRUE(tournamenttest::StoreQuiz(tournament_.Database(), game, quiz));
        }
        ::mkdir(folder_.c_str(), 0700);
        tournament_.Model().SetExportDirectory(folder_);
        SetTournamentClock(&Now);
        saved_ = GetTournamentTiming();
        TournamentTiming timing = saved_;
        timing.officeStepMs = 0;  // one game a step
        SetTournamentTiming(timing);
    }
    ~AutomaticExportWindowTest() override {
        SetTournamentTiming(saved_);
        SetTournamentClock(nullptr);
    }

    static constexpr int kGames = 12;
    std::string folder_ = testenv::Root() + "/automatic";
    TournamentTiming saved_;
};

TEST_F(AutomaticExportWindowTest, TheExportTakesNoInputFromEitherWindowAndAnEscapeDoesNotEndIt) {
    WatchedProgress progress;
    TournamentController& office = tournament_.Controller();
    office.auditState = 0;
    view_->Show();
    gMainView->Show();
    office.StartAutoExport();

    // The loop's turns one by one: an idle event for the tournament window, as the loop sends
    // one when it has handled the rest, and the windows' own events now and then; the quizmaster
    // presses Escape in the room window at every turn.
    int turns = 0;
    int windowsHeld = 0;
    int escapes = 0;
    std::string shownMidway;
    while (office.autoExportState.load() != 0 && turns < 10 * kGames) {
        wxIdleEvent idle;
        view_->ProcessWindowEvent(idle);
        if (++turns % 10 == 0) wxTheApp->Yield(true);
        if (!view_->IsEnabled() || !gMainView->IsEnabled()) ++windowsHeld;
        if (turns == kGames) {
            shownMidway = view_->GetStatusBar()->GetStatusText(1).utf8_string();
        }
        if (office.autoExportState.load() != 0) {
            testenv::PressKey(gMainView, WXK_ESCAPE);
            ++escapes;
        }
    }
    EXPECT_EQ(0, office.autoExportState.load());
    EXPECT_TRUE(progress.opened.empty()) << progress.opened.front();
    EXPECT_EQ(0, progress.windowsHeld);
    EXPECT_EQ(0, windowsHeld);
    // A step a game, spread over the loop's turns.
    EXPECT_GT(turns, kGames);
    EXPECT_EQ(0u, shownMidway.find("Exporting Quizzes (")) << shownMidway;
    // Each Escape reached the room window, which asked and was told No.
    EXPECT_EQ(static_cast<size_t>(escapes), operator_.Lines("notify Quit?|").size());
    EXPECT_GE(escapes, kGames);
    EXPECT_TRUE(testenv::FileExists(testenv::SaveScreenshot(gMainView, "automatic-export-room")));
    EXPECT_TRUE(testenv::FileExists(testenv::SaveScreenshot(view_, "automatic-export-office")));

    // Every event of every quiz is in the file, and the export says it is done.
    const std::string path = TournamentReports::AutoExportPath(folder_, Now());
    const int eventsOfAQuiz =
        std::stoi(tournament_.Database().Rows("select count(*) from quiz where tdrri = 2").at(0));
    EXPECT_EQ(kGames * eventsOfAQuiz, testenv::CountOf(testenv::ReadFile(path), "\n"));
    EXPECT_EQ(FormatText("Exported %d quizzes @ 10:01", kGames),
              view_->GetStatusBar()->GetStatusText(1).utf8_string());
    EXPECT_NE(std::string::npos,
              testenv::LogText().find(FormatText("Automatic export into %s: %d quizzes exported",
                                                 path.c_str(), kGames)));
}

}  // namespace
