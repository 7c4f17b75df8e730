// Long office work off the window thread: the window thread handles its events and the rooms'
// score events are stored while the standings are computed; the work's messages are shown when
// it is done.

#include "views/officework.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/grid.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controller/tournamentfixture.h"
#include "controller/tournamenttestsupport.h"
#include "interfaces/seatinterface.h"
#include "model/tournamentofficeview.h"
#include "servlets/scoreeventclient.h"
#include "servlets/servlettestserver.h"
#include "support/statinfo.h"
#include "support/usernotifier.h"
#include "testlib/screenshot.h"
#include "testlib/testfiles.h"
#include "views/genericview.h"
#include "views/tournamentview.h"
#include "weblib/programglobals.h"

namespace {

using tournamenttest::FixtureQuiz;
using tournamenttest::Team;

// What happened, in the order it happened, from any thread.
class EventOrder {
  public:
    void Record(const std::string& what) {
        std::lock_guard<std::mutex> guard(lock_);
        events_.push_back(what);
    }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> guard(lock_);
        return events_;
    }

  private:
    std::mutex lock_;
    std::vector<std::string> events_;
};

// Waits, bounded, until done() holds; the work's thread waits here for the window thread.
bool WaitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class RecordingNotifier : public UserNotifier {
  public:
    int ShowMessage(const std::string& text, const std::string& title, int style) override {
        shown.push_back(title + "|" + text);
        return wxOK;
    }
    std::vector<std::string> shown;
};

class OfficeWorkTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { servlettest::StartServletTestServer(); }
    static void TearDownTestSuite() { servlettest::StopServletTestServer(); }

    OfficeWorkTest() {
        gNetworkOff = false;
        servlettest::ResetRoomAndGameRegistries();
        tournament_.MakeController();
        gSeatInterface = new SeatInterface();
        view_ = new TournamentView(nullptr, wxID_ANY, "RallyHall Server : (default)",
                                   wxPoint(20, 30), wxSize(900, 500), 250);
    }
    ~OfficeWorkTest() override {
        OfficeWork::SetObserver(nullptr);
        SetUserNotifier(nullptr);
        delete gMainView;
        gMainView = nullptr;
        delete view_;
        delete gSeatInterface;
        gSeatInterface = nullptr;
        gNetworkOff = true;
        servlettest::ResetRoomAndGameRegistries();
    }

    tournamenttest::Tournament tournament_{std::string("[RallyHall]\nMainView=Nazarene\n") +
                                           "/Tournament/SharedKey=" + servlettest::kTestSharedKey +
                                           "\n"};
    TournamentView* view_ = nullptr;
};

TEST_F(OfficeWorkTest, StandingsAreComputedWhileTheWindowAndTheRoomsGoOn) {
    const std::vector<FixtureQuiz> quizzes = {
        {.teams = {Team("Alpha", "0001112222"), Team("Bravo", "0120"), Team("Charlie", "", "01")}},
        {.teams = {Team("Alpha", "01"), Team("Charlie", "000111")}},
        {.teams = {Team("Bravo", "0011"), Team("Charlie", "0")}},
    };
    auto* open = new StatInfo("Open");
    StatInfo::Add(open);
    for (size_t q = 0; q < quizzes.size(); ++q) {
        const int32_t game = 2 + static_cast<int32_t>(q);
        ASSERT_TRUE(tournamenttest::StoreQuiz(tournament_.Database(), game, quizzes[q]));
        open->AddGame(game);
    }

    // A room reports an event of its own quiz while the standings are being computed.
    servlettest::EventFields event;
    event.bldgroom = "North 7";
    event.key = "7";
    event.rm = "Room 7";
    EventOrder order;
    std::atomic<bool> handled{false};
    std::atomic<bool> stored{false};
    std::thread room;
    OfficeWork::SetObserver([&](int done, int total) {
        if (done != 0) return;  // the first report: the computation has begun
        order.Record("computation begun");
        wxTheApp->CallAfter([&] {
            order.Record("posted event handled");
            handled = true;
        });
        room = std::thread([&] {
            const std::string reply = servlettest::Get(servlettest::EventPath(event));
            if (reply.find(servlettest::ExpectedReply(event.nonce)) != std::string::npos) {
                order.Record("score event stored");
            }
            stored = true;
        });
        // The computation goes on only once the window thread and the room have had their turn.
        WaitFor([&] { return handled.load() && stored.load(); });
    });

    view_->ShowTeamStats("Open");
    view_->SetPage(kPageTeamStandings, "Open");
    order.Record("computation done");
    if (room.joinable()) room.join();

    const std::vector<std::string> events = order.Events();
    ASSERT_EQ(4u, events.size()) << testing::PrintToString(events);
    EXPECT_EQ("computation begun", events[0]);
    EXPECT_EQ("computation done", events[3]);
    EXPECT_TRUE((events[1] == "posted event handled" && events[2] == "score event stored") ||
                (events[1] == "score event stored" && events[2] == "posted event handled"))
        << testing::PrintToString(events);
    EXPECT_FALSE(
        tournament_.Database().Rows("select name from quiz where name = 'Eagles'").empty());

    // The page shows the computed standings.
    wxGrid* grid = view_->GetGrid();
    ASSERT_EQ(3, grid->GetNumberRows());
    EXPECT_EQ("Alpha", grid->GetCellValue(0, 1).utf8_string());
    EXPECT_FALSE(open->IsDirty());
    EXPECT_EQ("Computing Standings Done",
              view_->GetStatusBar()->GetStatusText(kStatusLoading).utf8_string());
    const std::string picture = testenv::SaveScreenshot(view_, "standings_computed_off_thread");
    EXPECT_TRUE(testenv::FileExists(picture)) << picture;
}

TEST_F(OfficeWorkTest, MessagesOfTheWorkAreShownInOrderWhenItIsDone) {
    RecordingNotifier notifier;
    SetUserNotifier(&notifier);
    size_t shownDuringWork = 99;
    OfficeWork::Run("Testing", [&](const OfficeWork::Report& report) {
        report(0, 2);
        NotifyUser("first", "Work", wxOK, wxOK);
        report(1, 2);
        NotifyUser("second", "Work", wxOK, wxOK);
        report(2, 2);
        shownDuringWork = notifier.shown.size();
    });
    EXPECT_EQ(0u, shownDuringWork);
    EXPECT_EQ((std::vector<std::string>{"Work|first", "Work|second"}), notifier.shown);
    EXPECT_FALSE(OfficeWork::IsRunning());
    EXPECT_EQ("Testing Done", view_->GetStatusBar()->GetStatusText(kStatusLoading).utf8_string());
}

}  // namespace
