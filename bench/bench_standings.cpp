// Standings of a large tournament: 100 teams and 4950 played quizzes of 60 to 80 events each
// in a database file. Measures, beside a plain sqlite3_step loop over the same event rows in
// the same run (the floor every figure is compared with):
//  (a) reading every event row as a game's load reads them (columns by name, the time stamp
//      parsed, a score event made): at most 2x the floor;
//  (b) computing the standings of one statistic over every quiz from nothing, once under each
//      rule set: at most 5x;
//  (c) bringing them up to date after 60 games each got one new event: at most 0.2x;
//  (d) one redraw of the tournament window's largest page, the quizzers' results by round, in
//      a grid on the screen: at most 0.3 s.
// (a) to (c) are timed in this thread's CPU time (wall time beside it), so that other work on a
// shared machine does not count; (d) in wall time, as the redraw also waits for the display.
// Each line ends "ok" or "OVER" against its bound. Without a display the program starts itself
// again under a virtual one (xvfb-run). An argument gives another number of teams (a smaller
// tournament for a profiler); the bounds are for the 100 teams.

#include <sqlite3.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "benchfolder.h"
#include "controller/tournamentstandings.h"
#include "support/database.h"
#include "support/databasecheck.h"
#include "support/gametables.h"
#include "support/propitems.h"
#include "support/quiztimestamp.h"
#include "support/scoreevent.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "support/statinfo.h"
#include "support/tdrrinfo.h"
#include "testlib/generatedtournament.h"
#include "views/standingspages.h"
#include "views/tournamentgrid.h"
#include "weblib/config.h"

namespace {

constexpr int kDefaultTeams = 100;
constexpr int kFirstGame = 2;
// Games that get one more event before the standings are brought up to date.
constexpr int kChangedGames = 60;

using Clock = std::chrono::steady_clock;

// Where the figures go: standard output as the program found it (the program's own log, which
// echoes to standard output, goes to /dev/null).
FILE* gFigures = stdout;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The CPU time this thread has used, in seconds.
double ThreadSeconds() {
    struct timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// CPU and wall seconds of one piece of work.
struct Timing {
    double cpu = 0;
    double wall = 0;
};

template <typename Work>
Timing Time(Work work) {
    const double cpu = ThreadSeconds();
    const Clock::time_point start = Clock::now();
    work();
    return Timing{ThreadSeconds() - cpu, SecondsSince(start)};
}

bool Generate(const std::string& path, int teamCount, int& quizzes, long& events) {
    SqlConnection db(path);
    if (!db.IsOpen()) return false;
    std::mt19937 random(20090314);
    const std::string ts = QuizTimestampText(1237024800);
    SqlStatement(db, "begin").Run();
    int game = kFirstGame;
    for (int a = 0; a < teamCount; ++a) {
        for (int b = a + 1; b < teamCount; ++b, ++game) {
            std::vector<int> teams = {a, b};
            const int third = (b + 1) % teamCount;
            if (game % 3 == 0 && third != a) teams.push_back(third);
            SqlStatement insertGame(db,
                                    "insert into games (tournament, division, room, round, "
                                    "tdrri, \"ignore\", key4server) values (?, ?, ?, ?, ?, "
                                    "'N', 'bench')");
            insertGame.Bind(1, std::string("Bench"));
            insertGame.Bind(2, std::string("Open"));
            insertGame.Bind(3, "Room " + std::to_string(game % 12));
            insertGame.Bind(4, std::to_string(game));
            insertGame.Bind(5, game);
            if (!insertGame.Run()) return false;
            const long stored = testenv::InsertGeneratedQuiz(db, game, teams, random, ts);
            if (stored < 0) return false;
            events += stored;
        }
    }
    quizzes = game - kFirstGame;
    return SqlStatement(db, "commit").Run();
}

// The floor: every event row stepped through with SQLite's own calls, each column read once,
// on a connection without SQLite's own locking (as the program's shared connection is opened).
long PlainStepRead(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, "select * from quiz order by tdrri, question, eventnum", -1, &rows,
                       nullptr);
    long count = 0;
    long check = 0;
    const int columns = sqlite3_column_count(rows);
    while (sqlite3_step(rows) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(rows, c) == SQLITE_INTEGER) {
                check += sqlite3_column_int(rows, c);
            } else {
                check += sqlite3_column_bytes(rows, c);
                const unsigned char* text = sqlite3_column_text(rows, c);
                if (text != nullptr) check += text[0];
            }
        }
        ++count;
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return count + (check < 0 ? 1 : 0);
}

// Reads every event row as a game's load reads its rows: every column, the time stamp parsed,
// a score event made.
long ReadEveryEvent() {
    DbBracket bracket(__FILE__, __LINE__);
    SqlStatement rows("select * from quiz order by tdrri, question, eventnum");
    long count = 0;
    long check = 0;
    while (rows.Next()) {
        ScoreEvent event(rows.GetInt("question"), rows.GetInt("eventnum"), rows.GetText("name"),
                         rows.GetInt("team"), rows.GetInt("quizzer"), rows.GetText("event"),
                         rows.GetText("parm1"), rows.GetText("parm2"),
                         ParseQuizTimestamp(rows.GetText("ts")), rows.GetText("md5digest"));
        check += event.getQuestion() + static_cast<long>(event.getName().size());
        ++count;
    }
    return count + (check < 0 ? 1 : 0);
}

// Draws the quizzers' results by round of the statistic into a grid on the screen and paints
// it once; the seconds it took, or a negative value when there is no display.
double TimeLargestPageRedraw(const std::string& statistic, int& rows, int& columns) {
    int argc = 1;
    char name[] = "bench_standings";
    char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return -1;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1200, 900));
    auto* grid = new TournamentGrid(frame, 8100, wxPoint(0, 0), wxSize(1200, 900));
    frame->Show();
    wxTheApp->Yield(true);
    Clock::time_point start = Clock::now();
    DrawIndividualRoundStatsPage(*grid, statistic, nullptr);
    grid->Refresh();
    grid->Update();
    const double seconds = SecondsSince(start);
    rows = grid->GetNumberRows();
    columns = grid->GetNumberCols();
    frame->Destroy();
    wxTheApp->Yield(true);
    wxEntryCleanup();
    return seconds;
}

}  // namespace

int main(int, char** argv) {
    bench::RunUnderVirtualDisplay(argv);
    // The log and the data folder are opened before main runs; the program starts itself
    // again with both in a scratch folder, so nothing lands in the user's data folder.
    const char* scratch = std::getenv("RH_BENCH_FOLDER");
    if (scratch == nullptr) {
        std::string folderTemplate = bench::ScratchPattern("rhbench");
        const char* folder = ::mkdtemp(folderTemplate.data());
        if (folder == nullptr) return 1;
        setenv("RH_BENCH_FOLDER", folder, 1);
        setenv("LOGDIR", folder, 1);
        setenv("APPDATA", folder, 1);
        ::execv("/proc/self/exe", argv);
        return 1;
    }
    gFigures = fdopen(dup(1), "w");
    if (gFigures == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    setvbuf(gFigures, nullptr, _IOLBF, 0);
    const std::string root = scratch;
    const char* folder = scratch;
    const std::string blank = bench::PrepareBlankFolder(folder);
    if (blank.empty()) return 1;
    const std::string path = root + "/bench.sdb";
    bench::MakeCheckedDatabase(path, blank);
    InitDatabaseLock();
    SetDatabasePath(path);
    // As the program does after its start-up check: one connection kept open.
    KeepDatabaseConnection(true);

    int quizzes = 0;
    long events = 0;
    int refreshRound = 0;
    const int teamCount = argv[1] != nullptr ? std::max(3, std::atoi(argv[1])) : kDefaultTeams;
    if (!Generate(path, teamCount, quizzes, events)) {
        std::fprintf(stderr, "generating the tournament failed\n");
        return 1;
    }
    std::fprintf(gFigures, "tournament: %d teams, %d quizzes, %ld events\n", teamCount, quizzes,
                 events);

    // Each read twice, the faster run counted, so that the file's first reading from the disk
    // counts for neither.
    Timing floor{1e9, 1e9};
    Timing reading{1e9, 1e9};
    long floorRows = 0;
    long read = 0;
    for (int run = 0; run < 2; ++run) {
        const Timing f = Time([&] { floorRows = PlainStepRead(path); });
        if (f.cpu < floor.cpu) floor = f;
        const Timing r = Time([&] { read = ReadEveryEvent(); });
        if (r.cpu < reading.cpu) reading = r;
    }
    std::fprintf(
        gFigures,
        "floor: plain sqlite3_step over every event row (%ld rows): %.3f s CPU (%.3f s wall)\n",
        floorRows, floor.cpu, floor.wall);
    auto report = [&](const char* what, const Timing& t, double bound) {
        std::fprintf(gFigures, "%s: %.3f s CPU (%.3f s wall), %.2f x the floor (at most %g): %s\n",
                     what, t.cpu, t.wall, t.cpu / floor.cpu, bound,
                     t.cpu <= bound * floor.cpu ? "ok" : "OVER");
    };
    const std::string readWhat = "(a) reading every event row (" + std::to_string(read) + " rows)";
    report(readWhat.c_str(), reading, 2);

    StatInfo::Init();
    TDRRInfo::Init();
    PropItems properties(path);
    RHMutex statisticsMutex;
    TournamentStandings standings(&statisticsMutex, [&properties] { return &properties; });
    StatInfo statistic("Bench");
    for (int game = kFirstGame; game < kFirstGame + quizzes; ++game) statistic.AddGame(game);
    StatInfo::Add(&statistic);
    for (const char* ruleSet : {"Nazarene", "Wesleyan"}) {
        const std::string ini = root + "/" + ruleSet + ".ini";
        bench::WriteWhole(ini, std::string("MainView=") + ruleSet + "\n");
        Config config(ini);
        gConfig = &config;
        // From nothing: every game read again, as "Force Recalc" asks.
        standings.InvalidateStatistic("Bench");
        const Timing compute = Time([&] { standings.ComputeStatistic("Bench"); });
        const std::string computeWhat =
            std::string("(b) standings from nothing, ") + ruleSet + " rules (" +
            std::to_string(statistic.GetTeamCount()) + " teams, " +
            std::to_string(statistic.GetIndividualCount()) + " quizzers ranked)";
        report(computeWhat.c_str(), compute, 5);

        // 60 games get one more event each, stored as the rooms' events are, and the
        // statistic is marked as the audit of a changed game marks it.
        const std::string ts = QuizTimestampText(1237024800);
        for (int g = 0; g < kChangedGames; ++g) {
            const int game = kFirstGame + (g * quizzes) / kChangedGames;
            DbBracket bracket(__FILE__, __LINE__);
            InsertScoreEvent(path, game, 20, 100 + refreshRound, "No Jump", 0, 0, kEventNoJump, "",
                             "", ts, true, "");
        }
        ++refreshRound;
        statistic.SetDirty(true);
        const Timing refresh = Time([&] { standings.ComputeStatistic("Bench"); });
        const std::string refreshWhat = "(c) standings brought up to date after " +
                                        std::to_string(kChangedGames) + " games got an event, " +
                                        ruleSet + " rules";
        report(refreshWhat.c_str(), refresh, 0.2);
        gConfig = nullptr;
    }
    int rows = 0;
    int columns = 0;
    const double redrawSeconds = TimeLargestPageRedraw("Bench", rows, columns);
    if (redrawSeconds < 0) {
        std::fprintf(gFigures, "(d) redraw of the largest page: no display, not measured\n");
    } else {
        std::fprintf(
            gFigures,
            "(d) one redraw of the largest page (quizzers by round, %d rows x %d columns): "
            "%.3f s wall, %.2f x the floor's wall time (at most 0.3 s): %s\n",
            rows, columns, redrawSeconds, redrawSeconds / floor.wall,
            redrawSeconds <= 0.3 ? "ok" : "OVER");
    }
    StatInfo::RemoveByName("Bench");
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
