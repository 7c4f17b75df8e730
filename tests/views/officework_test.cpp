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
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controller/tournamentfixture.h"
#include "controller/tournamenttestsupport.h"
#include "model/tournamentmodel.h"
#include "model/tournamentofficeview.h"
#include "servlets/scoreeventclient.h"
#include "servlets/servlettestserver.h"
#include "support/database.h"
#include "support/scheduleinfo.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "support/usernotifier.h"
#include "testlib/generatedtournament.h"
#include "testlib/scopeddatabase.h"
#include "testlib/screenshot.h"
#include "testlib/testfiles.h"
#include "views/scriptedprompter.h"
#include "views/servedofficewindow.h"
#include "views/tournamentview.h"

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

// Long office work under watch: at the work's first report the window thread is sent a posted
// event and a room sends a score event of its own quiz, and the work goes on only once both
// have had their turn. So the events come in the order "work begun", the posted event and the
// stored score event in either order, "work done" exactly when the work ran off the window
// thread while the window and the rooms went on.
class WorkUnderWatch {
  public:
    WorkUnderWatch() {
        event_.bldgroom = "North 7";
        event_.key = "7";
        event_.rm = "Room 7";
        OfficeWork::SetObserver([this](const std::string&, int, int) {
            if (begun_.exchange(true)) return;
            order_.Record("work begun");
            wxTheApp->CallAfter([this] {
                order_.Record("posted event handled");
                handled_ = true;
            });
            room_ = std::thread([this] {
                const std::string reply = servlettest::Get(servlettest::EventPath(event_));
                if (reply.find(servlettest::ExpectedReply(event_.nonce)) != std::string::npos) {
                    order_.Record("score event stored");
                }
                stored_ = true;
            });
            WaitFor([this] { return handled_.load() && stored_.load(); });
        });
    }
    ~WorkUnderWatch() {
        OfficeWork::SetObserver(nullptr);
        if (room_.joinable()) room_.join();
    }

    // Called once the work has returned.
    void ExpectWindowAndRoomWentOn() {
        order_.Record("work done");
        if (room_.joinable()) room_.join();
        const std::vector<std::string> events = order_.Events();
        ASSERT_EQ(4u, events.size()) << testing::PrintToString(events);
        EXPECT_EQ("work begun", events[0]);
        EXPECT_EQ("work done", events[3]);
        EXPECT_TRUE((events[1] == "posted event handled" && events[2] == "score event stored") ||
                    (events[1] == "score event stored" && events[2] == "posted event handled"))
            << testing::PrintToString(events);
    }

  private:
    servlettest::EventFields event_;
    EventOrder order_;
    std::atomic<bool> begun_{false};
    std::atomic<bool> handled_{false};
    std::atomic<bool> stored_{false};
    std::thread room_;
};

class RecordingNotifier : public UserNotifier {
  public:
    int ShowMessage(const std::string& text, const std::string& title, int style) override {
        shown.push_back(title + "|" + text);
        return wxOK;
    }
    std::vector<std::string> shown;
};

class OfficeWorkTest : public viewtest::ServedOfficeWindowTest {
  protected:
    ~OfficeWorkTest() override {
        OfficeWork::SetObserver(nullptr);
        SetUserNotifier(nullptr);
    }

    // Three quizzes stored as games 2 to 4, all of them in the statistic "Open".
    StatInfo* StoreOpenStatistic() {
        const std::vector<FixtureQuiz> quizzes = {
            {.teams = {Team("Alpha", "0001112222"), Team("Bravo", "0120"),
                       Team("Charlie", "", "01")}},
            {.teams = {Team("Alpha", "01"), Team("Charlie", "000111")}},
            {.teams = {Team("Bravo", "0011"), Team("Charlie", "0")}},
        };
        auto* open = new StatInfo("Open");
        StatInfo::Add(open);
        for (size_t q = 0; q < quizzes.size(); ++q) {
            const int32_t game = 2 + static_cast<int32_t>(q);
            EXPECT_TRUE(tournamenttest::StoreQuiz(database_, game, quizzes[q]));
            open->AddGame(game);
        }
        return open;
    }
};

TEST_F(OfficeWorkTest, StandingsAreComputedWhileTheWindowAndTheRoomsGoOn) {
    StatInfo* open = StoreOpenStatistic();
    WorkUnderWatch watch;

    view_->ShowTeamStats("Open");
    view_->SetPage(kPageTeamStandings, "Open");
    watch.ExpectWindowAndRoomWentOn();
    EXPECT_FALSE(database_.Rows("select name from quiz where name = 'Eagles'").empty());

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

TEST_F(OfficeWorkTest, AnOpenedFileLoadsItsQuizzesWhileTheWindowAndTheRoomsGoOn) {
    const std::string previous = GetDatabasePath();
    testenv::ScopedDatabase other;
    for (int game = 2; game <= 6; ++game) {
        ASSERT_TRUE(
            other.InsertGame(game, "Spring", "Senior", "Room " + std::to_string(game), "1"));
    }
    SetDatabasePath(previous);
    viewtest::ScriptedPrompter operatorAtTheOffice;
    operatorAtTheOffice.files.push_back(viewtest::ScriptedPrompter::Chosen(other.Path()));
    WorkUnderWatch watch;

    wxCommandEvent open(wxEVT_MENU, TournamentView::kOpenId);
    open.SetEventObject(view_);
    view_->ProcessWindowEvent(open);
    watch.ExpectWindowAndRoomWentOn();

    // The room's event went into the file that was being opened, and every game is listed.
    EXPECT_EQ(other.Path(), GetDatabasePath());
    EXPECT_FALSE(other.Rows("select name from quiz where name = 'Eagles'").empty());
    for (int game = 2; game <= 6; ++game) {
        EXPECT_NE(nullptr, TDRRInfo::FindByTdrri(game)) << game;
    }
    EXPECT_EQ("Loading Quiz Done",
              view_->GetStatusBar()->GetStatusText(kStatusLoading).utf8_string());
    view_->SetPage(kPageQuizzes, "");
    view_->ShowQuizzes("");
    EXPECT_LE(5, view_->GetGrid()->GetNumberRows());
    const std::string picture = testenv::SaveScreenshot(view_, "file_opened_off_thread");
    EXPECT_TRUE(testenv::FileExists(picture)) << picture;
}

// The office's progress display as the window thread is asked to show it.
class RecordingOfficeProgress : public ProgressSink {
  public:
    RecordingOfficeProgress() { SetProgressSink(this); }
    ~RecordingOfficeProgress() override { SetProgressSink(nullptr); }
    void Begin(const std::string& title, const std::string&, int maximum) override {
        calls.push_back("begin over the room window " + title);
    }
    void BeginOffice(const std::string& title, const std::string&, int maximum) override {
        calls.push_back("begin over the tournament window " + title + " of " +
                        std::to_string(maximum));
    }
    bool Update(int value, const std::string& message) override {
        ++updates;
        lastMessage = message;
        return true;
    }
    void End() override { calls.push_back("end"); }

    std::vector<std::string> calls;
    int updates = 0;
    std::string lastMessage;
};

// File > Open of a tournament of 100 teams over 100 rounds: the schedule file (3,900 lines) is
// read off the window thread, which handles a posted event meanwhile, under a progress display
// over the tournament window that is not moved for every line.
TEST_F(OfficeWorkTest, AGeneratedTournamentsScheduleLoadsWhileTheWindowGoesOn) {
    const std::string previous = GetDatabasePath();
    testenv::ScopedDatabase other;
    const std::string schedule = GetDataFolder() + "namesched.src";
    testenv::GeneratedTournament made;
    ASSERT_TRUE(testenv::GenerateTournament(other.Path(), schedule, {.events = false}, &made));
    ASSERT_EQ(3400, made.games);
    ASSERT_EQ(3900, made.scheduleLines);
    SetDatabasePath(previous);

    EventOrder order;
    std::atomic<bool> begun{false};
    std::atomic<bool> handled{false};
    OfficeWork::SetObserver([&](const std::string& what, int, int) {
        if (what != "Loading Schedules" || begun.exchange(true)) return;
        order.Record("schedule loading");
        wxTheApp->CallAfter([&] {
            order.Record("posted event handled");
            handled = true;
        });
        // The file is read on only once the window thread has handled the event.
        WaitFor([&] { return handled.load(); });
    });
    RecordingOfficeProgress progress;
    viewtest::ScriptedPrompter operatorAtTheOffice;
    operatorAtTheOffice.files.push_back(viewtest::ScriptedPrompter::Chosen(other.Path()));
    wxCommandEvent open(wxEVT_MENU, TournamentView::kOpenId);
    open.SetEventObject(view_);
    view_->ProcessWindowEvent(open);
    order.Record("opened");
    OfficeWork::SetObserver(nullptr);

    EXPECT_EQ((std::vector<std::string>{"schedule loading", "posted event handled", "opened"}),
              order.Events());
    int scheduled = 0;
    while (ScheduleInfo::GetAt(scheduled) != nullptr) ++scheduled;
    EXPECT_EQ(3400, scheduled);
    EXPECT_NE(nullptr, TDRRInfo::FindByTdrri(3401));
    ASSERT_FALSE(progress.calls.empty());
    EXPECT_EQ("begin over the tournament window Loading Schedules of 3900", progress.calls.front());
    EXPECT_EQ("end", progress.calls.back());
    EXPECT_LT(progress.updates, made.scheduleLines) << "not moved for every line";
    EXPECT_NE(std::string::npos, progress.lastMessage.find("Loading Schedules from"));
    std::remove(schedule.c_str());
}

TEST_F(OfficeWorkTest, TheWebBuildComputesItsStandingsWhileTheWindowAndTheRoomsGoOn) {
    StatInfo* open = StoreOpenStatistic();
    // No pages can be written there; the build still brings the standings up to date.
    server_->Server().Model().SetWebRoot(testenv::Root() + "/no web root");
    WorkUnderWatch watch;

    server_->Server().Controller().StartWebBuild();
    for (int step = 0; step < 100 && server_->Server().Controller().BuildWebStep(); ++step) {
    }
    watch.ExpectWindowAndRoomWentOn();
    EXPECT_EQ(0, server_->Server().Controller().webBuildState.load());
    EXPECT_FALSE(open->IsDirty());
    EXPECT_EQ(3, open->GetTeamCount());
    EXPECT_FALSE(database_.Rows("select name from quiz where name = 'Eagles'").empty());
}

// The web build computes the statistic whose standings page is on show: the page lets go of
// the standings while they are written and shows them again once they are computed.
TEST_F(OfficeWorkTest, TheWebBuildTakesTheStandingsOffThePageOnShowWhileItComputesThem) {
    StatInfo* open = StoreOpenStatistic();
    server_->Server().Model().SetWebRoot(testenv::Root() + "/no web root");
    view_->SetPage(kPageTeamStandings, "Open");
    view_->ShowTeamStats("Open");
    TournamentGrid* grid = view_->GetGrid();
    ASSERT_EQ(open, view_->GetGrid()->GetSparseTable().GetStat());
    // A fourth quiz changes the standings.
    ASSERT_TRUE(tournamenttest::StoreQuiz(
        database_, 5, {.teams = {Team("Delta", "000011112222"), Team("Alpha", "")}}));
    open->AddGame(5);
    server_->Server().Controller().InvalidateStatistic("Open");

    std::atomic<bool> begun{false};
    std::atomic<bool> looked{false};
    std::atomic<bool> shownWhileComputing{true};
    OfficeWork::SetObserver([&](const std::string& what, int, int) {
        if (what != "Computing Standings" || begun.exchange(true)) return;
        wxTheApp->CallAfter([&] {
            // The window thread, while the standings are written on the worker.
            shownWhileComputing = view_->GetGrid()->GetSparseTable().GetStat() != nullptr;
            looked = true;
        });
        WaitFor([&] { return looked.load(); });
    });
    server_->Server().Controller().StartWebBuild();
    for (int step = 0; step < 100 && server_->Server().Controller().BuildWebStep(); ++step) {
    }
    OfficeWork::SetObserver(nullptr);

    ASSERT_TRUE(looked.load());
    EXPECT_FALSE(shownWhileComputing.load()) << "no page paints from standings being written";
    EXPECT_FALSE(open->IsDirty());
    EXPECT_EQ(open, grid->GetSparseTable().GetStat()) << "the page shows them again";
    ASSERT_EQ(4, grid->GetNumberRows()) << "Delta is among the teams";
    bool delta = false;
    for (int row = 0; row < 4; ++row) delta = delta || grid->GetCellValue(row, 1) == "Delta";
    EXPECT_TRUE(delta);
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
