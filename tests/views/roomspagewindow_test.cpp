// The rooms page of the tournament window fed by room machines over the program's own web
// server: score events and pings from three simulated rooms, then a picture of the page; and a
// page of sixty rooms redrawn under the operator's scrolled view and selection.

#include <gtest/gtest.h>
#include <wx/grid.h>

#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include "controller/tournamentfixture.h"
#include "model/tournamentofficeview.h"
#include "servlets/scoreeventclient.h"
#include "servlets/servlettestserver.h"
#include "support/roominfo.h"
#include "testlib/httptexts.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/screenshot.h"
#include "testlib/testfiles.h"
#include "views/genericview.h"
#include "views/gridselection.h"
#include "views/roomspage.h"
#include "views/sparsegridtable.h"
#include "views/tournamentview.h"
#include "weblib/programglobals.h"

namespace {

bool IsOk(const std::string& reply) { return reply.find("HTTP/1.1 200 OK\r\n") == 0; }

std::string Ping(const std::string& bldgRoom, const std::string& key, const std::string& question,
                 const std::string& pending) {
    return "/pingmsg?bldgroom=" + servlettest::PercentEncode(bldgRoom) + "&key=" + key +
           "&tk=tk-1&tn=Spring&dn=Senior&rm=" + servlettest::PercentEncode("Room " + key) +
           "&rd=2&qn=" + question + "&rhv=4.2+L56&ts=1300000100&jp=" + pending;
}

class RoomsPageWindowTest : public testing::Test {
  protected:
    RoomsPageWindowTest() {
        gNetworkOff = false;
        servlettest::ResetRoomAndGameRegistries();
        view_ = new TournamentView(nullptr, wxID_ANY, "RallyHall Server : (default)", wxPoint(0, 0),
                                   wxSize(1270, 420), 150);
    }
    ~RoomsPageWindowTest() override {
        delete gMainView;
        delete view_;
        gNetworkOff = true;
        servlettest::ResetRoomAndGameRegistries();
    }

    testenv::ScopedConfig settings_{std::string("[RallyHall]\nMainView=Nazarene\n") +
                                    "/Tournament/SharedKey=" + servlettest::kTestSharedKey + "\n"};
    testenv::ScopedDatabase database_;
    servlettest::TestServer server_{database_.Path()};
    TournamentView* view_ = nullptr;
};

TEST_F(RoomsPageWindowTest, ThreeRoomsReportingOverTheNetwork) {
    servlettest::EventFields north;
    north.bldgroom = "North 7";
    north.key = "7";
    north.rm = "Room 7";
    ASSERT_TRUE(IsOk(servlettest::Get(servlettest::EventPath(north))));
    ASSERT_TRUE(IsOk(servlettest::Get(Ping("North 7", "7", "14", "0"))));

    ASSERT_TRUE(IsOk(servlettest::Get(Ping("South 2", "2", "6", "3"))));
    servlettest::EventFields south = north;
    south.bldgroom = "South 2";
    south.key = "2";
    south.rm = "Room 2";
    std::string refused = servlettest::Get(servlettest::EventPathWithCheck(south, "bad"));
    EXPECT_EQ(0u, refused.find("HTTP/1.1 400")) << refused;

    ASSERT_TRUE(IsOk(servlettest::Get(Ping("East 1", "1", "12", "1"))));
    // East 1 then falls silent for more than five minutes in the middle of its quiz.
    RoomInfo* east = RoomInfo::FindByKey("1");
    ASSERT_NE(nullptr, east);
    east->SetLastContact(static_cast<int64_t>(std::time(nullptr)) - 400);

    view_->SetPage(kPageRooms, "");
    view_->MarkPageDirty(kPageRooms);
    wxTimerEvent tick;
    view_->OnTimer(tick);  // the window's redraw of a marked page
    wxGrid* grid = view_->GetGrid();
    ASSERT_EQ(3, grid->GetNumberRows());
    ASSERT_EQ(11, grid->GetNumberCols());
    struct Row {
        const char* bldgRoom;
        const char* question;
        const char* pending;
        std::string status;
        const char* background;
    } rows[] = {
        {"East 1", "12", "1", kRoomLateText, "RED"},
        {"North 7", "14", "0", "", "WHITE"},
        {"South 2", "6", "3", "Data corrupted during transmission shas don't match", "RED"},
    };
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(rows[r].bldgRoom, grid->GetCellValue(r, 0));
        EXPECT_EQ(rows[r].question, grid->GetCellValue(r, 6));
        EXPECT_EQ(rows[r].pending, grid->GetCellValue(r, 9));
        EXPECT_EQ("4.2 L56", grid->GetCellValue(r, 8));
        EXPECT_EQ(rows[r].status, grid->GetCellValue(r, 10).ToStdString());
        EXPECT_EQ(wxTheColourDatabase->Find(rows[r].background),
                  grid->GetCellBackgroundColour(r, 3))
            << r;
    }
    std::string picture = testenv::SaveScreenshot(view_, "rooms_page");
    EXPECT_TRUE(testenv::FileExists(picture)) << picture;
}

// A room set up with another shared key than the server's: its every event is refused for its
// check value. It has never pinged, yet the page lists it with the reason, so the director
// sees which room to set up again.
TEST_F(RoomsPageWindowTest, ARoomRefusedForItsCheckValueIsListedWithTheReason) {
    servlettest::EventFields west;
    west.bldgroom = "West 3";
    west.key = "3";
    west.rm = "Room 3";
    std::string refused =
        servlettest::Get(servlettest::EventPathWithCheck(west, "signed-with-another-key"));
    EXPECT_EQ(0u, refused.find("HTTP/1.1 400")) << refused;

    view_->SetPage(kPageRooms, "");
    view_->MarkPageDirty(kPageRooms);
    wxTimerEvent tick;
    view_->OnTimer(tick);
    wxGrid* grid = view_->GetGrid();
    ASSERT_EQ(1, grid->GetNumberRows());
    EXPECT_EQ("West 3", grid->GetCellValue(0, 0));
    EXPECT_EQ("Data corrupted during transmission shas don't match", grid->GetCellValue(0, 10));
    EXPECT_EQ(wxTheColourDatabase->Find("RED"), grid->GetCellBackgroundColour(0, 0));
    std::string picture = testenv::SaveScreenshot(view_, "rooms_page_refused_room");
    EXPECT_TRUE(testenv::FileExists(picture)) << picture;
}

// Sixty rooms reporting while the operator looks at the middle of the page with two rooms
// selected: every redraw keeps the first visible row and the selected rooms, and takes no row
// away while the number of rooms stays.
TEST_F(RoomsPageWindowTest, SixtyRoomsKeepTheViewAndTheSelectedRoomsThroughRedraws) {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    auto addRoom = [now](const std::string& bldgRoom, int question) {
        auto* room = new RoomInfo("key-" + bldgRoom, bldgRoom, "Spring Rally", "Senior",
                                  "Room " + bldgRoom.substr(bldgRoom.size() - 2), "3", "10.0.0.9");
        room->SetLastContact(now - 20);
        room->SetCheckInTime(now - 20);
        room->SetQuestion(question);
        room->SetPendingJobs(question % 3);
        room->SetVersion("4.2 L56");
        RoomInfo::Add(room);
        return room;
    };
    std::vector<RoomInfo*> rooms;
    for (int i = 0; i < 60; ++i) {
        rooms.push_back(
            addRoom(wxString::Format("Hall %c/Room %02d", 'B' + i / 20, i % 20 + 1).utf8_string(),
                    i % 20 + 1));
    }
    rooms[7]->SetStatus("Bad check value");

    view_->Show();
    view_->SetPage(kPageRooms, "");
    view_->ShowRooms();
    TournamentGrid* grid = view_->GetGrid();
    ASSERT_EQ(60, grid->GetNumberRows());
    testenv::LetWindowsPaint();

    // The operator scrolls to the middle and selects two rooms.
    grid->Scroll(0, 30);
    grid->SelectRow(24);
    grid->SelectRow(28, true);
    testenv::LetWindowsPaint();
    int viewX = 0;
    int viewY = 0;
    grid->GetViewStart(&viewX, &viewY);
    ASSERT_GT(viewY, 0) << "the page scrolls";
    const std::vector<std::string> selected = SelectedGridKeys(*grid, 0);
    ASSERT_EQ((std::vector<std::string>{"Hall C/Room 05", "Hall C/Room 09"}), selected);
    const long deletedBefore = grid->GetSparseTable().DeletedRowCount();

    auto expectPlaceKept = [&](const char* what, std::vector<int> rows) {
        int x = -1;
        int y = -1;
        grid->GetViewStart(&x, &y);
        EXPECT_EQ(viewX, x) << what;
        EXPECT_EQ(viewY, y) << what;
        EXPECT_EQ(rows, SelectedGridRows(*grid)) << what;
        EXPECT_EQ(selected, SelectedGridKeys(*grid, 0)) << what;
    };

    // A room reports: the timer redraws the marked page in place.
    rooms[24]->SetQuestion(17);
    view_->MarkPageDirty(kPageRooms);
    wxTimerEvent tick;
    view_->OnTimer(tick);
    EXPECT_EQ("17", grid->GetCellValue(24, 6));
    expectPlaceKept("after a report", {24, 28});
    EXPECT_EQ(deletedBefore, grid->GetSparseTable().DeletedRowCount()) << "no row taken away";

    // A new room whose name sorts first: the selection follows its rooms one row down.
    addRoom("Hall A/Room 01", 2);
    view_->ShowRooms();
    EXPECT_EQ(61, grid->GetNumberRows());
    expectPlaceKept("after a new room", {25, 29});
    EXPECT_EQ(deletedBefore, grid->GetSparseTable().DeletedRowCount()) << "no row taken away";

    // A room silent for more than two hours drops out: only the surplus last row goes.
    rooms[0]->SetLastContact(now - 7300);
    view_->ShowRooms();
    EXPECT_EQ(60, grid->GetNumberRows());
    expectPlaceKept("after a room dropped out", {24, 28});
    EXPECT_EQ(deletedBefore + 1, grid->GetSparseTable().DeletedRowCount());
    EXPECT_EQ(wxTheColourDatabase->Find("RED"), grid->GetCellBackgroundColour(7, 0))
        << "Hall B/Room 08 with its status, one row up";
    EXPECT_EQ("Hall B/Room 08", grid->GetCellValue(7, 0));

    std::string picture = testenv::SaveScreenshot(view_, "rooms_page_60");
    EXPECT_TRUE(testenv::FileExists(picture)) << picture;

    // Coming from another page the rooms page starts afresh.
    view_->ClearGrid();
    view_->ShowRooms();
    EXPECT_EQ(60, grid->GetNumberRows());
    EXPECT_TRUE(SelectedGridRows(*grid).empty());
}

// A room that proved itself with a score event before the server was restarted, and after it
// only pings: the office's resend waits on the Rooms page until the room's next ping takes it,
// once.
class RoomResendTest : public testing::Test {
  protected:
    RoomResendTest() {
        gNetworkOff = false;
        servlettest::ResetRoomAndGameRegistries();
        server_ = std::make_unique<servlettest::TestServer>(database_.Path());
    }
    ~RoomResendTest() override {
        delete gMainView;
        delete view_;
        gNetworkOff = true;
        server_.reset();
        servlettest::ResetRoomAndGameRegistries();
    }

    // The server starts again on the same database: the registries are empty and the office
    // is made anew from the file.
    void Restart() {
        server_.reset();
        servlettest::ResetRoomAndGameRegistries();
        server_ = std::make_unique<servlettest::TestServer>(database_.Path());
    }

    std::string Ping(const std::string& from = "127.0.0.1") {
        return servlettest::Get(
            "/pingmsg?bldgroom=North+7&key=room-key-7&tk=tk-1&tn=Spring&dn=Senior&rm=Room+7"
            "&rd=1&qn=21&rhv=4.2+L56&ts=1300000100&jp=0",
            from);
    }

    // The Rooms page as the window draws it: the status cell and colour of North 7's row.
    std::pair<std::string, wxColour> NorthRow() {
        if (view_ == nullptr) {
            view_ = new TournamentView(nullptr, wxID_ANY, "RallyHall Server : (default)",
                                       wxPoint(0, 0), wxSize(1270, 300), 150);
            view_->SetPage(kPageRooms, "");
        }
        view_->MarkPageDirty(kPageRooms);
        wxTimerEvent tick;
        view_->OnTimer(tick);
        wxGrid* grid = view_->GetGrid();
        for (int row = 0; row < grid->GetNumberRows(); ++row) {
            if (grid->GetCellValue(row, 0) == "North 7") {
                return {grid->GetCellValue(row, 10).utf8_string(),
                        grid->GetCellBackgroundColour(row, 10)};
            }
        }
        return {"(no row)", wxColour()};
    }

    testenv::ScopedConfig settings_{std::string("[RallyHall]\nMainView=Nazarene\n") +
                                    "/Tournament/SharedKey=" + servlettest::kTestSharedKey + "\n"};
    testenv::ScopedDatabase database_;
    std::unique_ptr<servlettest::TestServer> server_;
    TournamentView* view_ = nullptr;
};

TEST_F(RoomResendTest, AResendForARoomThatOnlyPingsAfterARestartIsDeliveredOnce) {
    ASSERT_TRUE(IsOk(servlettest::Get(servlettest::EventPath(servlettest::EventFields()))));
    Restart();
    ASSERT_EQ("\n", testenv::BodyOf(Ping()));

    gTournamentController->RequestResend("Spring", "Senior", "Room 7", "1");
    EXPECT_EQ(
        std::make_pair(std::string(kRoomResendWaitingText), wxTheColourDatabase->Find("WHITE")),
        NorthRow());
    std::string picture = testenv::SaveScreenshot(view_, "rooms_page_resend_waiting");
    EXPECT_TRUE(testenv::FileExists(picture)) << picture;

    // Another machine that uses the room's key takes nothing.
    EXPECT_EQ("\n", testenv::BodyOf(Ping("127.0.0.2")));
    EXPECT_EQ(kRoomResendWaitingText, NorthRow().first);

    const int32_t handedOut = gResendCount.load();
    EXPECT_EQ("quizzes?cmd=Resend&tournament=Spring&division=Senior&room=Room+7&round=1\n\n",
              testenv::BodyOf(Ping()));
    EXPECT_EQ("\n", testenv::BodyOf(Ping()));
    EXPECT_EQ(handedOut + 1, gResendCount.load());
    EXPECT_EQ("", NorthRow().first);
}

}  // namespace
