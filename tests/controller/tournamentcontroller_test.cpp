/*
 * Drives the tournament controller through idle steps, timed ticks, loading, resetting and
 * deleting, and checks the atomic task states, the registries, the database rows and the calls a
 * recording view collects. A timed tick moves the countdowns and at most sets a task's state to 1,
 * while the idle steps do the work, so a test of the ticks plays the idle half by clearing the
 * state itself. The clock, the pause and the lock wait are process-wide hooks, so a test that
 * replaces one puts it back. A ScopedDatabase made later becomes the program's database, which is
 * how opening another file is played.
 */
#include "controller/tournamentcontroller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "controller/genericcontroller.h"
#include "controller/tournamentbackgroundwork.h"
#include "controller/tournamentfixture.h"
#include "controller/tournamenttestsupport.h"
#include "controller/tournamenttiming.h"
#include "model/genericmodel.h"
#include "model/roomview.h"
#include "support/bldginfo.h"
#include "support/database.h"
#include "support/jobtestsupport.h"
#include "support/propitems.h"
#include "support/registrytables.h"
#include "support/scheduleinfo.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "testlib/httptexts.h"
#include "testlib/lockholder.h"
#include "testlib/testfiles.h"
#include "weblib/http.h"
#include "weblib/httpserver.h"

namespace {

using tournamenttest::RecordingOfficeView;
using tournamenttest::Tournament;

// Takes the reply by value because it lower-cases it in place; the match then holds whatever
// capitals the page uses.
bool SaysPageNotFound(std::string reply) {
    // The cast matters where char is signed: a byte above 127 would reach tolower as a negative
    // number, for which its behaviour is undefined.
    for (char& c : reply) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return reply.find("page not found") != std::string::npos;
}

// An audit is already waiting (state 1) while export and web build rest at 0, so the first idle
// round has an audit to do without a request. Making the controller must also leave both global
// pointers set.
TEST(TournamentController, StartsWithAnAuditRequestedAndMakesTheRuleSetsController) {
    Tournament tournament;
    TournamentController& controller = tournament.MakeController();
    EXPECT_EQ(1, controller.auditState.load());
    EXPECT_FALSE(controller.auditAgain.load());
    EXPECT_EQ(0, controller.webBuildState.load());
    EXPECT_EQ(0, controller.autoExportState.load());
    EXPECT_NE(nullptr, gController);
    EXPECT_EQ(&controller, gTournamentController);
}

// A call takes one step and passes the turn on whether or not that task was requested: here just
// the start-up audit is waiting, yet export and web build get their turns too. Calls 1 to 3 make
// one round, calls 4 to 6 repeat it.
TEST(TournamentController, SixIdleCallsRunAuditExportAndWebBuildTwiceInTurn) {
    Tournament tournament;
    TournamentController& controller = tournament.MakeController();
    std::vector<int> steps;
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(controller.DoIdleWork());
        steps.push_back(controller.GetLastIdleStep());
    }
    using C = TournamentController;
    EXPECT_EQ((std::vector<int>{C::kIdleAudit, C::kIdleAutoExport, C::kIdleBuildWeb, C::kIdleAudit,
                                C::kIdleAutoExport, C::kIdleBuildWeb}),
              steps);
}

// The ticks (1 = the first after the settings were set) in which a task was requested; the
// test plays the idle step by setting the state back to 0.
std::vector<int> TicksRequesting(TournamentController& controller, std::atomic<int>& state,
                                 int ticks) {
    std::vector<int> requested;
    for (int tick = 1; tick <= ticks; ++tick) {
        controller.DoTimedWork();
        // Reading and clearing in one step makes a request count for one tick; left at 1, the
        // state would make the following ticks look like requests too.
        if (state.exchange(0) == 1) requested.push_back(tick);
    }
    return requested;
}

// With period 5 the countdown reaches its end in ticks 5, 10 and 15 and is refilled in the same
// tick as the request, so it stands at 5 again after 15 ticks.
TEST(TournamentController, ExportCountdownRequestsAnExportEveryPeriodWhileSwitchedOn) {
    struct Case {
        bool on;
        int period;
        std::vector<int> ticks;
        int countdownAfter;
    };
    // Period 0 means no export even when switched on, not one in each tick. Switched off, the
    // countdown does not move: it is still 5 after 15 ticks.
    const Case cases[] = {
        {true, 5, {5, 10, 15}, 5},
        {true, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 1},
        {true, 0, {}, 0},
        {false, 5, {}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.on) + " " + std::to_string(c.period));
        Tournament tournament;
        TournamentController& controller = tournament.MakeController();
        tournament.Model().SetAutoExport(c.on);
        tournament.Model().SetExportTimer(c.period);
        EXPECT_EQ(c.ticks, TicksRequesting(controller, controller.autoExportState, 15));
        EXPECT_EQ(c.countdownAfter, tournament.Model().GetExportCountdown());
        EXPECT_EQ(0, controller.webBuildState.load());
    }
}

// The tick after the period is shortened from 30 to 10 finds 29 left, which is above the new
// period, and stores 10 instead of counting down to 28. Ten more ticks then bring the first
// request and another ten the second.
TEST(TournamentController, WebCountdownClampsToAShortenedPeriod) {
    Tournament tournament;
    // The settings go in as rows before the controller is made, so that the web countdown starts
    // at 30. SetWebTimer alone does not fill it, as the lock test below shows with its countdown
    // of 0.
    tournament.Database().Execute(
        "insert into propitems values ('/Tournament/AutoUpdateWeb', 'true')");
    tournament.Database().Execute("insert into propitems values ('/Tournament/WebTimer', '30')");
    TournamentController& controller = tournament.MakeController();
    TournamentModel& model = tournament.Model();
    EXPECT_EQ(30, model.GetWebCountdown());
    controller.DoTimedWork();
    EXPECT_EQ(29, model.GetWebCountdown());
    model.SetWebTimer(10);
    controller.DoTimedWork();
    EXPECT_EQ(10, model.GetWebCountdown()) << "the next tick stores the new period";
    EXPECT_EQ((std::vector<int>{10, 20}),
              TicksRequesting(controller, controller.webBuildState, 20));
    EXPECT_EQ(0, controller.autoExportState.load());
}

// An export period of 1 makes the first tick that runs request an export, so a state still at 0
// shows that the whole tick was skipped and not merely that nothing was due.
TEST(TournamentController, LockTimeOutSkipsTheTickAndLeavesTheCountdowns) {
    Tournament tournament;
    TournamentController& controller = tournament.MakeController();
    tournament.Model().SetAutoExport(true);
    tournament.Model().SetExportTimer(1);
    tournament.Model().SetAutoUpdateWeb(true);
    tournament.Model().SetWebTimer(1);
    TournamentTiming saved = GetTournamentTiming();
    TournamentTiming timing = saved;
    // The tick waits this long for the statistics lock before it gives up; 50 ms keeps the test
    // short.
    timing.statisticsLockWaitMs = 50;
    SetTournamentTiming(timing);
    size_t mark = testenv::LogMark();
    {
        // The mutex is held for this block, so the tick inside it cannot get the lock: its wait
        // runs out, it logs the deadlock text and returns without touching a countdown.
        testenv::LockHolder<RHMutex> holder(&gStatisticsMutex);
        controller.DoTimedWork();
    }
    SetTournamentTiming(saved);
    EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("StatInfo deadlock"));
    EXPECT_EQ(1, tournament.Model().GetExportCountdown());
    EXPECT_EQ(0, tournament.Model().GetWebCountdown()) << "never set, never moved";
    EXPECT_EQ(0, controller.autoExportState.load());
    EXPECT_EQ(0, controller.webBuildState.load());
}

// A start request moves a state from 0 to 1 and leaves a higher one alone: 3 stays 3 for the web
// build and 2 stays 2 for the export. Setting it back to 1 would begin running work anew.
TEST(TournamentController, StartRequestsOnlyStartAnIdleTask) {
    Tournament tournament;
    TournamentController& controller = tournament.MakeController();
    controller.StartWebBuild();
    EXPECT_EQ(1, controller.webBuildState.load());
    controller.webBuildState = 3;
    controller.StartWebBuild();
    EXPECT_EQ(3, controller.webBuildState.load()) << "a build under way goes on";
    controller.autoExportState = 2;
    controller.StartAutoExport();
    EXPECT_EQ(2, controller.autoExportState.load());
    controller.autoExportState = 0;
    controller.StartAutoExport();
    EXPECT_EQ(1, controller.autoExportState.load());
}

// A request from a score event leaves an audit in state 2 or 3 running and sets auditAgain, while
// states 0 and -1 become 1. Any other request starts over at 1, even from state 2, and does not
// set the flag.
TEST(TournamentController, AuditRequests) {
    struct Case {
        int stateBefore;
        bool fromScoreEvent;
        int stateAfter;
        bool again;
    };
    const Case cases[] = {
        {0, true, 1, true}, {-1, true, 1, true},  {2, true, 2, true},
        {3, true, 3, true}, {2, false, 1, false}, {0, false, 1, false},
    };
    Tournament tournament;
    TournamentController& controller = tournament.MakeController();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stateBefore) + " " + std::to_string(c.fromScoreEvent));
        controller.auditState = c.stateBefore;
        // One controller serves all the cases, so the flag must be cleared each time; otherwise a
        // true left by a score event would spoil the two cases that expect false.
        controller.auditAgain = false;
        controller.RequestAudit(c.fromScoreEvent);
        EXPECT_EQ(c.stateAfter, controller.auditState.load());
        EXPECT_EQ(c.again, controller.auditAgain.load());
    }
}

// The office clock and pause of the background ticks: each pause moves the clock on, and a
// tick takes what the test says.
std::atomic<int64_t> gFakeNow{1000000};
std::vector<int> gPauses;
std::atomic<int> gTickSeconds{0};

// Records the pause and moves the clock by it in whole seconds, 60000 ms becoming 60, so the test
// spends no real time waiting.
void FakeSleep(int ms) {
    gPauses.push_back(ms);
    gFakeNow += ms / 1000;
}
int64_t FakeNow() { return gFakeNow.load(); }

// Four ticks are traced. The first takes 0 s, so the pause stays at 60000 ms; the second takes 20
// s, which leaves 40000; the third takes 75 s, which leaves -15000; the fourth seems to take -30
// s, and the result is capped at 60000.
TEST(BackGroundTicker, PauseIsTheMinuteLessTheLastTicksLength) {
    Tournament tournament;
    TournamentController& controller = tournament.MakeController();
    tournament.Model().SetAutoExport(true);
    tournament.Model().SetExportTimer(3);
    gPauses.clear();
    SetTournamentClock(FakeNow);
    SetTournamentSleep(FakeSleep);
    // The tick's work is slow for as long as the test's log rotation would say; the clock moves
    // by the next call's jump instead.
    BackGroundTicker ticker;
    EXPECT_EQ(60000, ticker.NextPauseMs());
    ticker.Tick();
    EXPECT_EQ(60000, ticker.NextPauseMs()) << "a tick in the same second";
    // fetch_add returns the old value, so two readings in a row lie 20 s apart. The expected
    // length therefore rests on a tick reading the clock once at its start and once at its end.
    SetTournamentClock([]() -> int64_t { return gFakeNow.fetch_add(20); });
    ticker.Tick();  // start and end 20 s apart
    EXPECT_EQ(40000, ticker.NextPauseMs());
    SetTournamentClock([]() -> int64_t { return gFakeNow.fetch_add(75); });
    ticker.Tick();
    EXPECT_EQ(-15000, ticker.NextPauseMs());
    // The second reading lies 30 s before the first, so the length is negative and the plain sum
    // would be 60 + 30 = 90 s; the cap brings it back to a minute.
    SetTournamentClock([]() -> int64_t { return gFakeNow.fetch_sub(30); });
    ticker.Tick();  // no pause before it; the clock was set back meanwhile
    EXPECT_EQ(60000, ticker.NextPauseMs()) << "never more than one minute";
    SetTournamentClock(nullptr);
    SetTournamentSleep(nullptr);
    // Four ticks leave three pauses, because a negative pause is not handed to the sleep hook at
    // all.
    EXPECT_EQ((std::vector<int>{60000, 60000, 40000}), gPauses);
    EXPECT_EQ(1, controller.autoExportState.load()) << "the third tick requested the export";
}

// Atomic because the work's thread counts here while the test's thread resets and reads it.
std::atomic<int> gThreadPauses{0};

// The hook turns a minute into a millisecond, so the three ticks that an export period of 3 needs
// pass quickly on the real thread. The work is stopped and destroyed before the hook is taken off,
// so the thread cannot meet a changing hook.
TEST(BackGroundWork, ThreadRunsTheTimedWorkAfterEachPause) {
    Tournament tournament;
    TournamentController& controller = tournament.MakeController();
    tournament.Model().SetAutoExport(true);
    tournament.Model().SetExportTimer(3);
    gThreadPauses = 0;
    SetTournamentSleep([](int ms) {
        if (ms == 60000) ++gThreadPauses;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    {
        BackGroundWork work;
        work.Start();
        EXPECT_TRUE(jobtest::WaitUntil([&] { return controller.autoExportState.load() == 1; }));
        work.Stop();
    }
    SetTournamentSleep(nullptr);
    // At least 3, not exactly 3: the thread may begin more pauses between the request being seen
    // and Stop taking effect.
    EXPECT_GE(gThreadPauses.load(), 3) << "a minute's pause before each tick";
}

// Stop has to wake the thread out of its real pause, or the test would take a minute. With period
// 1 a single tick would set the state to 1, so the state is what proves that none ran.
TEST(BackGroundWork, StopEndsTheMinutesPauseWithoutATick) {
    Tournament tournament;
    TournamentController& controller = tournament.MakeController();
    tournament.Model().SetAutoExport(true);
    tournament.Model().SetExportTimer(1);
    BackGroundWork work;
    work.Start();
    work.Stop();  // the real pause of a minute is under way or about to begin
    EXPECT_EQ(0, controller.autoExportState.load()) << "no tick after a stop";
    EXPECT_EQ(1, tournament.Model().GetExportCountdown());
}

// Deleting has to reach the game registry, the games and quiz tables, the statitems rows and the
// game lists of both statistics, while game 3 stays in each of them.
TEST(TournamentController, DeleteQuizRemovesTheGameEverywhere) {
    Tournament tournament;
    testenv::ScopedDatabase& database = tournament.Database();
    ASSERT_TRUE(database.InsertGame(2, "Spring", "Senior", "North 1", "1"));
    ASSERT_TRUE(database.InsertGame(3, "Spring", "Senior", "North 1", "2"));
    ASSERT_TRUE(database.InsertEvents(2, {{1, 0, "Eagles", 0, 0, "TN"}}));
    ASSERT_TRUE(database.InsertEvents(3, {{1, 0, "Hawks", 0, 0, "TN"}}));
    for (const char* name : {"Seniors", "Everything"}) {
        // The row with -1 stands for the statistic itself and is not one of its games: after the
        // deletion it is still in the table, yet GetGames returns just 3.
        ASSERT_TRUE(InsertStatItem(name, -1));
        ASSERT_TRUE(InsertStatItem(name, 2));
        ASSERT_TRUE(InsertStatItem(name, 3));
    }
    TournamentController& controller = tournament.MakeController();
    controller.LoadTournament();
    ASSERT_NE(nullptr, TDRRInfo::FindByTdrri(2));

    // The names differ in case from the stored "Spring", "Senior" and "North 1", so this also
    // checks that the game is found regardless of capitals.
    controller.DeleteQuiz("spring", "SENIOR", "north 1", "1");
    EXPECT_EQ(nullptr, TDRRInfo::FindByTdrri(2));
    EXPECT_NE(nullptr, TDRRInfo::FindByTdrri(3));
    EXPECT_EQ((std::vector<std::string>{"3"}),
              database.Rows("select tdrri from games where tdrri > 1"));
    EXPECT_EQ((std::vector<std::string>{"3"}),
              database.Rows("select distinct tdrri from quiz where tdrri > 1"));
    EXPECT_EQ(
        (std::vector<std::string>{"Everything|-1", "Everything|3", "Seniors|-1", "Seniors|3"}),
        database.Rows("select statname, tdrri from statitems order by statname, tdrri"));
    for (const char* name : {"Seniors", "Everything"}) {
        ASSERT_NE(nullptr, StatInfo::FindByName(name));
        EXPECT_EQ((std::vector<int32_t>{3}), StatInfo::FindByName(name)->GetGames()) << name;
    }

    // No game has round 9, so nothing may go, although tournament, division and room do match game
    // 3.
    controller.DeleteQuiz("Spring", "Senior", "North 1", "9");
    EXPECT_EQ((std::vector<std::string>{"3"}),
              database.Rows("select tdrri from games where tdrri > 1"));
}

// The data folder's schedule file: one name row and one schedule row.
void WriteScheduleFile() {
    // A failed ASSERT leaves this helper, not the test that called it. The file has to be in place
    // before LoadTournament, which imports it.
    ASSERT_TRUE(testenv::WriteFile(
        GetDataFolder() + "namesched.src",
        "\"Eagles\",\"Ann\"\n"
        "\"2006-06-01-08:00:00.000000\",\"Spring\",\"Senior\",\"North 1\",\"1\",\"Eagles\","
        "\"Hawks\",\"\",\"QM\",\"CJ\",\"SK\",\"Prelims\"\n"));
}

// The file's two rows give the schedule steps 1/2 and 2/2. The quiz step counts by game number,
// not by games loaded: the single game 2 shows as 2/2. Its key matches the room's Key4Server, so
// the room takes it up.
TEST(TournamentController, LoadTournamentShowsItsStepsAndLoadsGameTwo) {
    Tournament tournament("MainView=Nazarene\n/Tournament/Key4Server=ROOM-A\n");
    WriteScheduleFile();
    ASSERT_TRUE(tournament.Database().InsertGame(2, "Spring", "Senior", "North 1", "1", "ROOM-A"));
    ASSERT_TRUE(tournament.Database().InsertEvents(2, {{1, 0, "Eagles", 0, 0, "TN"}}));
    TournamentController& controller = tournament.MakeController();
    RecordingOfficeView view;
    controller.LoadTournament();
    EXPECT_EQ((std::vector<std::string>{"status 3 Importing Schedules",
                                        "status 3 Loading Schedules (1/2)",
                                        "status 3 Loading Schedules (2/2)",
                                        "status 3 Loading Quizzes", "status 3 Loading Quiz (2/2)"}),
              view.Calls());
    EXPECT_EQ(2, gModel->GetTdrri());
    ASSERT_NE(nullptr, ScheduleInfo::GetAt(0));
    EXPECT_EQ("North 1", ScheduleInfo::GetAt(0)->GetRoom());
}

// The room goes on with its own newest game of the database, never with a game another room
// sends to this server, and its window is told to show what the model now holds; a database
// without a game of the room leaves it without one.
TEST(TournamentController, LoadingATournamentGivesTheRoomItsOwnNewestGame) {
    // Registers itself as the room's window while it lives. It is declared before the tournament
    // and so destroyed after it, which keeps gRoomView valid throughout.
    struct Window : RoomView {
        Window() { gRoomView = this; }
        ~Window() override { gRoomView = nullptr; }
        // Notes the model's game at the moment of the call, which shows that the model was already
        // filled when the window was told.
        void ShowLoadedQuiz() override { shown.push_back(gModel->GetTdrri()); }
        std::vector<int> shown;
    } window;
    Tournament tournament("MainView=Nazarene\n/Tournament/Key4Server=ROOM-A\n");
    testenv::ScopedDatabase& first = tournament.Database();
    ASSERT_TRUE(first.InsertGame(2, "Spring", "Senior", "North 1", "1", "ROOM-A"));
    ASSERT_TRUE(first.InsertGame(3, "Spring", "Senior", "North 1", "2", "ROOM-A"));
    // The highest number in the database belongs to another room's key, so choosing by number
    // alone would wrongly give 4.
    ASSERT_TRUE(first.InsertGame(4, "Spring", "Senior", "South 1", "2", "ROOM-B"));
    ASSERT_TRUE(
        first.InsertEvents(3, {{1, 0, "Tournament", 0, 0, "RM"}, {1, 1, "Eagles", 0, 0, "TN"}}));
    TournamentController& controller = tournament.MakeController();
    controller.LoadTournament();
    EXPECT_EQ(3, gModel->GetTdrri());
    EXPECT_EQ("2", gModel->GetRound());
    EXPECT_EQ("Eagles", gModel->GetTeamName(0));
    EXPECT_EQ(std::vector<int>{3}, window.shown);

    testenv::ScopedDatabase second;  // now the program's database
    ASSERT_TRUE(second.InsertGame(2, "Fall", "Junior", "South 1", "1", "ROOM-B"));
    controller.ResetTournament();
    controller.LoadTournament();
    EXPECT_FALSE(gModel->HasGame());
    EXPECT_EQ("", gModel->GetTournament());
    EXPECT_EQ(3, gModel->GetTeamCount());  // the default set-up
    // The window is told a second time even though there is no game to show; the model's number is
    // then 0.
    EXPECT_EQ((std::vector<int>{3, 0}), window.shown);
}

// Here the view runs the long work on a thread of its own while a reader walks the registry, so
// adding a game must not upset a reader. Games 2 to 40 are 39 games, reported as 2/40 up to 40/40.
TEST(TournamentController, GamesAreLoadedAsLongWorkWhileTheirRegistryIsRead) {
    Tournament tournament("MainView=Nazarene\n/Tournament/Key4Server=ROOM-A\n");
    WriteScheduleFile();
    constexpr int kHighest = 40;
    for (int game = 2; game <= kHighest; ++game) {
        ASSERT_TRUE(tournament.Database().InsertGame(
            game, "Spring", "Senior", "North " + std::to_string(game), "1", "ROOM-A"));
    }
    TournamentController& controller = tournament.MakeController();
    RecordingOfficeView view;
    view.workOnThread = true;
    // The window's pages read the registry while the games are being added to it.
    view.whileWorking = [] {
        // GetAt returns null past the last game, which ends the walk; how many games it meets
        // depends on how far the loading has come.
        for (int index = 0; TDRRInfo* game = TDRRInfo::GetAt(index); ++index) game->GetRoom();
    };
    controller.LoadTournament();

    const std::vector<std::string> calls = view.Calls();
    // The schedule file is read as long work too; the registry gets its rows afterwards.
    std::vector<std::string> expected = {
        "status 3 Importing Schedules", "work Loading Schedules", "report 1/2", "report 2/2",
        "status 3 Loading Quizzes",     "work Loading Quiz"};
    for (int game = 2; game <= kHighest; ++game) {
        expected.push_back("report " + std::to_string(game) + "/" + std::to_string(kHighest));
    }
    EXPECT_EQ(expected, calls);
    for (int game = 2; game <= kHighest; ++game) {
        EXPECT_NE(nullptr, TDRRInfo::FindByTdrri(game)) << game;
    }
    EXPECT_EQ(kHighest, gModel->GetTdrri()) << "the room goes on with its own newest game";
    ASSERT_NE(nullptr, ScheduleInfo::GetAt(0));
    // The text has one character before the name, so the seven letters of "Prelims" start at
    // position 1.
    EXPECT_EQ("Prelims", ScheduleInfo::GetAt(0)->GetStatsText().substr(1, 7));
}

// A statistic is computed again during a build just when it is dirty. The first build does the
// work and clears the mark, and the second, with nothing changed, must not add another long work.
TEST(TournamentController, TheWebBuildComputesAChangedStatisticAsLongWork) {
    Tournament tournament;
    ASSERT_TRUE(tournamenttest::StoreQuiz(
        tournament.Database(), 2,
        {.teams = {tournamenttest::Team("Alpha", "01"), tournamenttest::Team("Bravo", "0011")}}));
    TournamentController& controller = tournament.MakeController();
    auto* statistic = new StatInfo("Seniors");  // the registry keeps it, as in the program
    statistic->AddGame(2);
    StatInfo::Add(statistic);
    tournament.Model().SetWebRoot(testenv::Root() + "/no web root");
    RecordingOfficeView view;
    view.workOnThread = true;
    auto build = [&] {
        controller.StartWebBuild();
        // A step returns false when the build has ended; the limit of 100 keeps a build that does
        // not end from hanging the test.
        for (int step = 0; step < 100 && controller.BuildWebStep(); ++step) {
        }
    };
    // Counts from the view's first call onwards, so the total staying at 1 after the second build
    // means that build added none.
    auto longWork = [&] {
        const std::vector<std::string> calls = view.Calls();
        return std::count(calls.begin(), calls.end(), "work Computing Standings");
    };

    build();
    EXPECT_EQ(1, longWork());
    EXPECT_FALSE(statistic->IsDirty());
    EXPECT_EQ(2, statistic->GetTeamCount());

    // Nothing changed since: the next build finds the standings as they stand.
    build();
    EXPECT_EQ(1, longWork());
    // State 0 shows that the build finished and did not just run into the limit of 100 steps.
    EXPECT_EQ(0, controller.webBuildState.load());
}

// The registries outlive a database, so the reset has to empty them before the new file is loaded.
// The timer of 7 exists in the first file alone; reading 0 afterwards shows that no old setting
// was kept.
TEST(TournamentController, OpeningASecondDatabaseLeavesNothingOfTheFirst) {
    Tournament tournament;
    testenv::ScopedDatabase& first = tournament.Database();
    ASSERT_TRUE(first.InsertGame(2, "Spring", "Senior", "North 1", "1"));
    ASSERT_TRUE(InsertStatItem("Seniors", -1));
    ASSERT_TRUE(InsertStatItem("Seniors", 2));
    ASSERT_TRUE(InsertBldgRoom("North", "North"));
    ASSERT_TRUE(InsertBldgRoom("North", "North 1"));
    ASSERT_TRUE(first.Execute("insert into propitems values ('/Tournament/ExportTimer', '7')"));
    TournamentController& controller = tournament.MakeController();
    controller.LoadTournament();
    ASSERT_NE(nullptr, TDRRInfo::FindByTdrri(2));
    ASSERT_NE(nullptr, StatInfo::FindByName("Seniors"));
    ASSERT_NE(nullptr, BldgInfo::FindByName("North"));

    // The helpers that insert statistics and buildings take no database and write to the program's
    // current one, so they must be called after this line to land in the second file.
    testenv::ScopedDatabase second;  // now the program's database
    ASSERT_TRUE(second.InsertGame(3, "Fall", "Junior", "South 1", "1"));
    ASSERT_TRUE(InsertStatItem("Juniors", -1));
    ASSERT_TRUE(InsertBldgRoom("South", "South"));
    RecordingOfficeView view;
    controller.ResetTournament();
    controller.LoadTournament();

    EXPECT_EQ(nullptr, TDRRInfo::FindByTdrri(2));
    EXPECT_NE(nullptr, TDRRInfo::FindByTdrri(3));
    EXPECT_EQ(nullptr, StatInfo::FindByName("Seniors"));
    EXPECT_NE(nullptr, StatInfo::FindByName("Juniors"));
    EXPECT_EQ(nullptr, BldgInfo::FindByName("North"));
    EXPECT_NE(nullptr, BldgInfo::FindByName("South"));
    EXPECT_EQ(0, tournament.Model().GetExportTimer()) << "settings come from the new file";
    std::vector<std::string> calls = view.Calls();
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "stat nodes"));

    // Set with true also writes the row. It must land in the second file and not in the first,
    // which is still open here.
    tournament.Model().GetProperties()->Set("/SMTPHOST", "mail.example", true);
    const char* query = "select propsval from propitems where propsname = '/SMTPHOST'";
    EXPECT_EQ((std::vector<std::string>{"mail.example"}), second.Rows(query));
    EXPECT_TRUE(first.Rows(query).empty());
}

// Being registered is not enough: each path is also fetched over a real connection. A reply with
// an error status passes, as long as it is HTTP and not the page-not-found text.
TEST(TournamentController, EveryRegisteredPathAnswersOnARunningServer) {
    // The paths of the tournament server; each is added here when its servlet is registered.
    const char* const paths[] = {
        "/quizzes", "/HttpStatus",   "/registration", "/bldgcoord",
        "/login",   "/chat_handler", "/bldg_handler",
    };
    Tournament tournament;
    tournament.MakeController();
    tournamenttest::LoopbackServer server;
    ASSERT_TRUE(server.IsListening());
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        EXPECT_NE(nullptr, FindServlet(path));
        std::string reply = testenv::Curl(server.Url(path));
        EXPECT_NE(std::string::npos, reply.find("HTTP/1.1 ")) << reply;
        EXPECT_FALSE(SaysPageNotFound(reply)) << reply;
    }
    // The counter-check: a path without a servlet does give the text, so its absence above means
    // something.
    std::string unknown = testenv::Curl(server.Url("/nothing-here"));
    EXPECT_TRUE(SaysPageNotFound(unknown)) << unknown;
}

// EXPECT_EXIT runs the call in a child process, so the test program itself survives. Googletest
// runs suites whose names end in DeathTest before the others.
TEST(TournamentControllerDeathTest, ExitEndsTheProcessWithTheCode) {
    Tournament tournament;
    TournamentController& controller = tournament.MakeController();
    EXPECT_EXIT(controller.Exit(3), testing::ExitedWithCode(3), "");
}

}  // namespace
