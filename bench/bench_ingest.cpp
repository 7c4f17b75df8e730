// Score-event ingestion with a real tournament loaded: the server is set up through the
// program's own wiring (TournamentServer: the kept connection, the office, the servlets, the
// commit group, the web server, the job handler) on a generated tournament of 100 teams in 100
// rounds, 3,400 played games (the tests' generator), and simulated rooms send their events to
// "/scoreevent" on a loopback port, each room one request after the other (as its ordered job queue
// does), all rooms at once, while this thread runs the office's idle work at the tournament
// window's pace (the audits the events ask for). Prints events per second and the p50 and p99
// latency of a request, and, in the same run and folder, the rate of the plain SQLite baseline (one
// open + insert + commit + close per event) measured before and after the ingest phase: the rooms
// must be served at 3x the baseline or more with p99 at most 3x p50 ("ok" or "OVER"). It also
// prints the servlet thread's CPU time per stored event, and what the ingest wrote to the
// program's log per stored event, beside the event log's one line per event written in the
// same run: the log has to hold a tournament day of 60 rooms in its two generations. Then the
// rooms send a round of new events alone, another while 8 clients load the quiz list
// ("/quizzes", every game of the tournament, over a megabyte) over and over, in which the rooms
// must keep at least half their rate alone ("ok" or "OVER"), and one while the clients load a
// static page of the same size instead, beside it. Then two more: while 50 clients read the quiz
// list as fast as they can (half on kept connections, half with a connection per request, as a
// load tool does), in which the rooms must keep 0.7 of their rate alone and no reader may be
// reset; and while 4,000 requests a second for the quiz list come that nobody reads (each
// connection closed a second after its request), in which the rooms must keep half their rate
// alone with p99 under a second.
//
//   bench_ingest [--rooms N] [--events M] [--teams T] [--rounds R]
//                (defaults 60 rooms x 100 events, 100 teams, 100 rounds)
//
// Everything it writes (database, event log, program log) goes to a fresh folder under
// $TMPDIR (default /tmp), removed at the end; it re-runs itself with APPDATA and LOGDIR
// pointing there, so the program's log never lands in the user's data folder.

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "benchfolder.h"
#include "controller/tournamentcontroller.h"
#include "controller/tournamentserver.h"
#include "model/scoreeventrequest.h"
#include "support/database.h"
#include "support/databasecheck.h"
#include "support/httpfile.h"
#include "support/scoreevent.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "support/tdrrinfo.h"
#include "testlib/generatedtournament.h"
#include "testlib/pagereader.h"
#include "weblib/httpserver.h"
#include "weblib/logger.h"
#include "weblib/programglobals.h"
#include "weblib/staticfiles.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kChildMark[] = "RH_BENCH_INGEST_FOLDER";
// The tournament window's timer, after whose ticks its idle work runs.
constexpr std::chrono::milliseconds kWindowTick(100);
// The bounds the ingest is held to.
constexpr double kLeastRateOverRaw = 3.0;
constexpr double kMostP99OverP50 = 3.0;
// Clients loading the quiz list leave the rooms at least this share of their rate alone.
constexpr int kQuizListClients = 8;
constexpr double kLeastQuizListShare = 0.5;
// Clients that read the quiz list as fast as they can leave the rooms at least this share.
constexpr int kFastReaders = 50;
constexpr double kLeastFastReaderShare = 0.7;
// Requests a second for the quiz list that nobody reads, each connection closed a second after
// its request, from this many clients; the rooms keep at least this share, with p99 at most.
constexpr int kUnreadPerSecond = 4000;
constexpr int kUnreadClients = 8;
constexpr double kLeastUnreadShare = 0.5;
constexpr double kMostUnreadP99Ms = 1000;

// The size of a file, 0 when it is not there.
uint64_t FileBytes(const std::string& path) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<uint64_t>(size);
}

// The bytes of the log entries that the server wrote to the program's log from offset on. The
// rooms' client (HttpFile) runs in this process too and logs into the same file, where a room
// machine logs into its own: its entries are left out.
uint64_t ServerLogBytes(const std::string& path, uint64_t offset) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uint64_t bytes = 0;
    // Each entry begins with "\n[<time stamp>] <level> <source file> <line>\n".
    for (size_t start = text.find("\n["); start != std::string::npos;) {
        const size_t next = text.find("\n[", start + 1);
        const size_t end = next == std::string::npos ? text.size() : next;
        const size_t headerEnd = std::min(text.find('\n', start + 1), end);
        const std::string header = text.substr(start, headerEnd - start);
        if (header.find(" httpfile.cpp ") == std::string::npos) bytes += end - start;
        start = next;
    }
    return bytes;
}

// The events stored for the rooms' tournament in a round, read after the server has let go of
// the file.
int StoredEvents(const std::string& database, const std::string& round) {
    SqlConnection db(database);
    SqlStatement count(db,
                       "select count(*) as n from quiz where tdrri in (select tdrri from games "
                       "where tournament = 'Ingest' and round = ?)");
    count.Bind(1, round);
    return count.Next() ? count.GetInt("n") : 0;
}

// The CPU time the thread of that name has used, in seconds; -1 when there is none.
double ThreadCpuSeconds(const char* name) {
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr) return -1;
    double seconds = -1;
    while (dirent* entry = ::readdir(tasks)) {
        const std::string task = std::string("/proc/self/task/") + entry->d_name;
        std::string comm = bench::ReadWhole(task + "/comm");
        if (!comm.empty() && comm.back() == '\n') comm.pop_back();
        if (comm != name) continue;
        // The first field of schedstat is the time on a CPU in nanoseconds.
        seconds = std::strtod(bench::ReadWhole(task + "/schedstat").c_str(), nullptr) / 1e9;
        break;
    }
    ::closedir(tasks);
    return seconds;
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(share * (values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// One open + insert + commit + close per event, as a program without a server would write.
double RawSqliteRate(const std::string& blank, const std::string& path, int events) {
    if (!bench::WriteWhole(path, blank)) return 0;
    const auto start = Clock::now();
    for (int i = 0; i < events; ++i) {
        SqlConnection db(path);
        SqlStatement(db, "begin").Run();
        SqlStatement insert(db,
                            "insert into quiz values (2, ?, 0, 'Quizzer', 0, 1, 'TC', '', '', "
                            "'2026-12-16-09.00.00.000000', '')");
        insert.Bind(1, i);
        insert.Run();
        SqlStatement(db, "commit").Run();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return events / seconds;
}

struct RoomResult {
    std::vector<double> latenciesMs;
    int failures = 0;
};

void RunRoom(int room, int events, int port, const std::string& key, const std::string& round,
             RoomResult& result) {
    ScoreEventIdentity identity{"127.0.0.1:" + std::to_string(port),
                                "Hall " + std::to_string(room),
                                "bench-room-" + std::to_string(room),
                                "tk",
                                "Ingest",
                                "Senior",
                                "Room " + std::to_string(room),
                                round};
    for (int i = 0; i < events; ++i) {
        // Questions 1 to 99 (all a score table holds), then again with the next event number.
        ScoreEvent event(1 + i % 99, i / 99, "Quizzer " + std::to_string(i % 5), i % 3, i % 5, "TC",
                         "", "", 1781600000 + i, "");
        const std::string nonce = std::to_string(room * 1000003 + i);
        const std::string url = ScoreEventRequest::BuildUrl(identity, event, "", "", nonce, key);
        const std::string expected = "sha1sum=" + ScoreEventRequest::ExpectedAnswer(nonce, key);
        const auto start = Clock::now();
        HttpFile reply;
        std::string body;
        if (reply.Open(url) == 0) {
            char buffer[256];
            for (int got; (got = reply.Read(buffer, sizeof buffer)) > 0;) body.append(buffer, got);
        }
        result.latenciesMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (body.rfind(expected, 0) != 0) ++result.failures;
    }
}

// What the rooms of one round did.
struct RoundResult {
    std::vector<RoomResult> rooms;
    double seconds = 0;
    int idleSteps = 0;
    double longestIdleStepMs = 0;
};

// Every room sends its events of the round, each one after the other and all rooms at once,
// while this thread runs the office's idle work after every tick of the tournament window.
RoundResult RunRound(int rooms, int events, int port, const std::string& key,
                     const std::string& round, TournamentServer& server) {
    RoundResult result;
    result.rooms.resize(rooms);
    std::vector<std::thread> threads;
    std::atomic<int> roomsLeft{rooms};
    const auto start = Clock::now();
    for (int room = 0; room < rooms; ++room) {
        threads.emplace_back([&, room] {
            RunRoom(room, events, port, key, round, result.rooms[room]);
            --roomsLeft;
        });
    }
    while (roomsLeft.load() > 0) {
        const auto stepStart = Clock::now();
        server.Controller().DoIdleWork();
        result.longestIdleStepMs =
            std::max(result.longestIdleStepMs,
                     std::chrono::duration<double, std::milli>(Clock::now() - stepStart).count());
        ++result.idleSteps;
        std::this_thread::sleep_for(kWindowTick);
    }
    for (std::thread& thread : threads) thread.join();
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

int Failures(const RoundResult& round) {
    int failures = 0;
    for (const RoomResult& room : round.rooms) failures += room.failures;
    return failures;
}

// Clients that load pages while the rooms send, until stopped: each runs on a thread of its own
// and counts what it got.
class Load {
  public:
    virtual ~Load() { Stop(); }

    // Waits until every client has had a page (the first one builds it) or one failed.
    void WaitUntilRunning() {
        while (pages_.load() < clients_ && failures_.load() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void Stop() {
        stop_ = true;
        for (std::thread& thread : threads_) thread.join();
        threads_.clear();
    }
    // Pages that arrived whole (requests sent, for clients that read nothing), the others,
    // the connections the server reset, and the bytes of the whole pages.
    long long Pages() const { return pages_.load(); }
    long long Failures() const { return failures_.load(); }
    long long Resets() const { return resets_.load(); }
    long long Bytes() const { return bytes_.load(); }

  protected:
    // Runs client(c) on a thread of its own for each of the clients.
    void Start(int clients, const std::function<void(int)>& client) {
        clients_ = clients;
        for (int c = 0; c < clients; ++c) threads_.emplace_back(client, c);
    }
    bool Stopping() const { return stop_.load(); }
    void Count(bool whole, bool reset, long long bytes) {
        (whole ? pages_ : failures_) += 1;
        if (reset) ++resets_;
        if (whole) bytes_ += bytes;
    }

  private:
    int clients_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<long long> pages_{0};
    std::atomic<long long> failures_{0};
    std::atomic<long long> resets_{0};
    std::atomic<long long> bytes_{0};
    std::vector<std::thread> threads_;
};

// Clients that load a page over and over (a browser's reload, a script) through the program's
// own HTTP client.
class PageLoaders : public Load {
  public:
    PageLoaders(int clients, int port, const std::string& path) {
        Start(clients, [this, port, path](int) {
            std::vector<char> buffer(HttpFile::kBufferSize);
            while (!Stopping()) {
                HttpFile reply;
                reply.SetMaxContentLength(int64_t{64} << 20);
                int64_t bytes = 0;
                bool whole = false;
                if (reply.Open("http://127.0.0.1:" + std::to_string(port) + path) == 0) {
                    for (int got;
                         (got = reply.Read(buffer.data(), static_cast<int>(buffer.size()))) > 0;) {
                        bytes += got;
                    }
                    whole = reply.HasContentLength() && bytes == reply.GetContentLength();
                }
                Count(whole, false, bytes);
            }
        });
    }
};

// Clients that read a page as fast as they can, as a load tool does: half of them on kept
// connections, half with a connection per request.
class FastReaders : public Load {
  public:
    FastReaders(int clients, int port, const std::string& path) {
        Start(clients, [this, port, path](int c) {
            testenv::FastPageReader reader(port, path, c % 2 == 0);
            while (!Stopping()) {
                const testenv::PageLoad load = reader.Load();
                Count(load.whole && load.status == 200, load.reset,
                      static_cast<long long>(load.bodyBytes));
            }
        });
    }
};

// A connection to 127.0.0.1:port that has sent request, or -1.
int SendOnNewConnection(int port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    struct sockaddr_in server = {};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (::connect(fd, reinterpret_cast<struct sockaddr*>(&server), sizeof server) != 0 ||
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Clients that send requests for a page and read nothing: each second, each client opens its
// share of perSecond connections, sends the request on each, waits out the second and closes
// them all. A request sent counts as a page.
class UnreadRequests : public Load {
  public:
    UnreadRequests(int clients, int perSecond, int port, const std::string& path) {
        const std::string request = "GET " + path + " HTTP/1.0\r\n\r\n";
        const int each = perSecond / clients;
        Start(clients, [this, port, request, each](int) {
            std::vector<int> open;
            while (!Stopping()) {
                const auto second = Clock::now() + std::chrono::seconds(1);
                for (int i = 0; i < each && Clock::now() < second && !Stopping(); ++i) {
                    const int fd = SendOnNewConnection(port, request);
                    if (fd >= 0) open.push_back(fd);
                    Count(fd >= 0, false, 0);
                }
                while (Clock::now() < second && !Stopping()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                for (int fd : open) ::close(fd);
                open.clear();
            }
        });
    }
};

// A round of the rooms, and what the web server's two threads did meanwhile; with clients
// loading a page over and over, what they loaded.
struct ServedRound {
    RoundResult round;
    double servletCpu = 0;      // seconds of the servlet thread
    double connectionsCpu = 0;  // seconds of the connections' thread
    long long pages = 0;        // pages loaded while the rooms sent
    long long failures = 0;     // pages that did not arrive whole
    double pageBytes = 0;

    double Rate(int total) const { return total / round.seconds; }
    double Busy(double cpu) const { return 100 * cpu / round.seconds; }
};

// The round while the load runs (none when it is null); the load is stopped after it.
ServedRound RunServedRound(int rooms, int events, int port, const std::string& key,
                           const std::string& round, Load* loaders, TournamentServer& server) {
    ServedRound result;
    long long pagesBefore = 0;
    if (loaders != nullptr) {
        loaders->WaitUntilRunning();
        pagesBefore = loaders->Pages();
    }
    const double servletBefore = ThreadCpuSeconds(kServletThreadName);
    const double connectionsBefore = ThreadCpuSeconds(kHttpThreadName);
    result.round = RunRound(rooms, events, port, key, round, server);
    result.servletCpu = ThreadCpuSeconds(kServletThreadName) - servletBefore;
    result.connectionsCpu = ThreadCpuSeconds(kHttpThreadName) - connectionsBefore;
    if (loaders != nullptr) {
        result.pages = loaders->Pages() - pagesBefore;
        loaders->Stop();
        result.failures = loaders->Failures();
    }
    return result;
}

// The p99 latency of the rooms' events in the round, in milliseconds.
double RoomsP99(const RoundResult& round) {
    std::vector<double> latencies;
    for (const RoomResult& room : round.rooms) {
        latencies.insert(latencies.end(), room.latenciesMs.begin(), room.latenciesMs.end());
    }
    return Percentile(latencies, 0.99);
}

struct Options {
    int rooms = 60;
    int events = 100;
    testenv::TournamentShape shape;
};

int Run(const std::string& folder, const Options& options) {
    // The program echoes its log to standard output; only the figures go there.
    FILE* figures = fdopen(dup(1), "w");
    if (figures == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    setvbuf(figures, nullptr, _IOLBF, 0);
    const std::string blank = bench::PrepareBlankFolder(folder);
    if (blank.empty()) return 1;
    const std::string database = folder + "/RHServer2.sdb";
    bench::MakeCheckedDatabase(database, blank);
    testenv::GeneratedTournament made;
    if (!testenv::GenerateTournament(database, folder + "/namesched.src", options.shape, &made)) {
        std::fprintf(stderr, "generating the tournament failed\n");
        return 1;
    }
    std::fprintf(figures, "tournament: %d teams, %d games, %ld events\n", options.shape.teams,
                 made.games, made.events);
    {
        // What the start-up check adds to look for damage, beside a plain read of every event
        // row of the same file.
        auto msOf = [](const std::function<void()>& work) {
            const Clock::time_point start = Clock::now();
            work();
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        };
        long rows = 0;
        const double readMs = msOf([&] {
            SqlConnection db(database);
            SqlStatement all(db, "select * from quiz");
            while (all.Next()) ++rows;
        });
        const double lookMs = msOf([&] { IsDatabaseWhole(database); });
        const double checkMs = msOf([&] { CheckDatabase(database, false); });
        std::fprintf(figures,
                     "start-up check: the look for damage (pragma quick_check) %.0f ms, the whole "
                     "check %.0f ms; a plain read of every event row (%ld rows) %.0f ms\n",
                     lookMs, checkMs, rows, readMs);
    }

    // The baseline first, on the same disk, before the server has written anything.
    const int rawEvents = std::min(options.rooms * options.events, 2000);
    const double rawBefore = RawSqliteRate(blank, folder + "/raw-before.sdb", rawEvents);

    bench::SetBenchServerSettings();
    TournamentServerSetup setup;
    setup.databasePath = database;
    auto server = std::make_unique<TournamentServer>(setup);
    const int port = bench::WaitForBenchServer();
    if (port <= 0) return 1;
    int listed = 0;
    while (TDRRInfo::GetAt(listed) != nullptr) ++listed;
    gNetworkOff = false;
    const std::string key = ScoreEventRequest::SharedKey();
    // One generation holds the whole run, so that the entries it wrote can be counted.
    gLogger.SetMaxSize(std::numeric_limits<int>::max());
    const std::string logPath = gLogger.CurrentPath();
    const uint64_t logBefore = FileBytes(logPath);

    const ServedRound first =
        RunServedRound(options.rooms, options.events, port, key, "1", nullptr, *server);
    const uint64_t logBytes = ServerLogBytes(logPath, logBefore);
    const uint64_t eventLogBytes = FileBytes(GetDataFolder() + "eventlog");

    // The rooms again, alone and then while clients load the quiz list (of every game of the
    // tournament) over and over; each round's events are new, and its first events make the
    // rooms' games of that round.
    const ServedRound alone =
        RunServedRound(options.rooms, options.events, port, key, "2", nullptr, *server);
    PageLoaders listLoaders(kQuizListClients, port, "/quizzes");
    ServedRound quizList =
        RunServedRound(options.rooms, options.events, port, key, "3", &listLoaders, *server);
    if (listLoaders.Pages() > 0) {
        quizList.pageBytes = static_cast<double>(listLoaders.Bytes()) / listLoaders.Pages();
    }
    // The same clients on a static page of the same size, which the connections' thread serves
    // without the servlet thread: what loading that many bytes costs the rooms on this machine.
    std::error_code folderMade;
    std::filesystem::create_directories(GetDocumentRoot(), folderMade);
    bench::WriteWhole(GetDocumentRoot() + "/same-size.html",
                      std::string(static_cast<size_t>(quizList.pageBytes), 'x'));
    PageLoaders sameLoaders(kQuizListClients, port, "/same-size.html");
    const ServedRound same =
        RunServedRound(options.rooms, options.events, port, key, "4", &sameLoaders, *server);
    // Readers that read as fast as they can, then requests that nobody reads.
    const uint64_t droppedBefore = GetHttpServerMemory().droppedConnections;
    FastReaders fastReaders(kFastReaders, port, "/quizzes");
    const ServedRound fast =
        RunServedRound(options.rooms, options.events, port, key, "5", &fastReaders, *server);
    const uint64_t droppedReaders = GetHttpServerMemory().droppedConnections - droppedBefore;
    UnreadRequests unreadRequests(kUnreadClients, kUnreadPerSecond, port, "/quizzes");
    const ServedRound unread =
        RunServedRound(options.rooms, options.events, port, key, "6", &unreadRequests, *server);
    const int total = options.rooms * options.events;
    server.reset();
    const int ingested = StoredEvents(database, "1");
    int ingestedLater = 0;
    for (const char* round : {"2", "3", "4", "5", "6"})
        ingestedLater += StoredEvents(database, round);

    std::vector<double> latencies;
    // A room's first event also makes its game: all rooms at once make the run's first round.
    std::vector<double> firstLatencies, laterLatencies;
    for (const RoomResult& result : first.round.rooms) {
        latencies.insert(latencies.end(), result.latenciesMs.begin(), result.latenciesMs.end());
        if (!result.latenciesMs.empty()) {
            firstLatencies.push_back(result.latenciesMs.front());
            laterLatencies.insert(laterLatencies.end(), result.latenciesMs.begin() + 1,
                                  result.latenciesMs.end());
        }
    }
    const int failures = Failures(first.round) + Failures(alone.round) + Failures(quizList.round) +
                         Failures(same.round) + Failures(fast.round) + Failures(unread.round);
    const double rate = first.Rate(total);
    const double p50 = Percentile(latencies, 0.50);
    const double p99 = Percentile(latencies, 0.99);

    const double rawAfter = RawSqliteRate(blank, folder + "/raw-after.sdb", rawEvents);
    const double raw = (rawBefore + rawAfter) / 2;
    const double overRaw = raw > 0 ? rate / raw : 0.0;
    const double spread = p50 > 0 ? p99 / p50 : 0.0;
    std::fprintf(figures,
                 "ingest: %d rooms x %d events with %d games listed: %.0f events/s, p50 %.2f ms, "
                 "p99 %.2f ms (p99/p50 %.1f, at most %g: %s), %d not acknowledged, %d stored, %d "
                 "idle steps of the office (the longest %.1f ms)\n",
                 options.rooms, options.events, listed, rate, p50, p99, spread, kMostP99OverP50,
                 spread <= kMostP99OverP50 ? "ok" : "OVER", failures, ingested,
                 first.round.idleSteps, first.round.longestIdleStepMs);
    std::fprintf(figures,
                 "baseline: raw SQLite open+insert+commit+close: %.0f events/s before, %.0f "
                 "after; ingest/raw %.2f (at least %g: %s)\n",
                 rawBefore, rawAfter, overRaw, kLeastRateOverRaw,
                 overRaw >= kLeastRateOverRaw ? "ok" : "OVER");
    std::fprintf(figures,
                 "the rooms' first events (each makes its game): p50 %.2f ms, max %.2f ms; the "
                 "events after them: p50 %.2f ms, p99 %.2f ms\n",
                 Percentile(firstLatencies, 0.50), Percentile(firstLatencies, 1.0),
                 Percentile(laterLatencies, 0.50), Percentile(laterLatencies, 0.99));
    std::fprintf(figures, "servlet thread: %.1f ms CPU in all, %.3f ms per stored event\n",
                 first.servletCpu * 1000, ingested > 0 ? first.servletCpu * 1000 / ingested : 0.0);
    const double perEvent = ingested > 0 ? static_cast<double>(logBytes) / ingested : 0.0;
    const double eventLogPerEvent =
        ingested > 0 ? static_cast<double>(eventLogBytes) / ingested : 0.0;
    std::fprintf(figures,
                 "log: %.0f bytes per stored event in the server's program log (%d events "
                 "stored), beside %.0f bytes of the event log's line; two 32 MiB generations "
                 "hold %.0f events\n",
                 perEvent, ingested, eventLogPerEvent,
                 perEvent > 0 ? 2.0 * 32 * 1024 * 1024 / perEvent : 0.0);
    const double aloneRate = alone.Rate(total);
    const double share = aloneRate > 0 ? quizList.Rate(total) / aloneRate : 0.0;
    std::fprintf(figures,
                 "quiz list: %d rooms x %d events alone: %.0f events/s; with %d clients loading "
                 "/quizzes (%d games, %.2f MB a page, %.0f pages/s): %.0f events/s, %.2f x alone "
                 "(at least %g: %s); with them loading a static page of the same size instead "
                 "(%.0f pages/s): %.0f events/s, %.2f x alone\n",
                 options.rooms, options.events, aloneRate, kQuizListClients, listed,
                 quizList.pageBytes / 1e6, quizList.pages / quizList.round.seconds,
                 quizList.Rate(total), share, kLeastQuizListShare,
                 share >= kLeastQuizListShare ? "ok" : "OVER", same.pages / same.round.seconds,
                 same.Rate(total), aloneRate > 0 ? same.Rate(total) / aloneRate : 0.0);
    std::fprintf(figures,
                 "quiz list: the servlet thread busy %.0f%% of the time alone, %.0f%% with the "
                 "quiz list, %.0f%% with the static page; the connections' thread %.0f%%, %.0f%%, "
                 "%.0f%%\n",
                 alone.Busy(alone.servletCpu), quizList.Busy(quizList.servletCpu),
                 same.Busy(same.servletCpu), alone.Busy(alone.connectionsCpu),
                 quizList.Busy(quizList.connectionsCpu), same.Busy(same.connectionsCpu));
    const double fastShare = aloneRate > 0 ? fast.Rate(total) / aloneRate : 0.0;
    std::fprintf(figures,
                 "fast readers: with %d clients reading /quizzes as fast as they can (half on kept "
                 "connections, half a connection per page; %.0f pages/s, %.0f MB/s): %.0f "
                 "events/s, %.2f x alone (at least %g: %s), p99 %.2f ms; the servlet thread busy "
                 "%.0f%%, the connections' thread %.0f%%\n",
                 kFastReaders, fast.pages / fast.round.seconds,
                 fast.pages * quizList.pageBytes / 1e6 / fast.round.seconds, fast.Rate(total),
                 fastShare, kLeastFastReaderShare,
                 fastShare >= kLeastFastReaderShare ? "ok" : "OVER", RoomsP99(fast.round),
                 fast.Busy(fast.servletCpu), fast.Busy(fast.connectionsCpu));
    std::fprintf(
        figures,
        "fast readers: %lld resets, %lld pages not whole, %llu connections dropped by "
        "the server's bound (0: %s)\n",
        fastReaders.Resets(), fast.failures, static_cast<unsigned long long>(droppedReaders),
        fastReaders.Resets() == 0 && fast.failures == 0 && droppedReaders == 0 ? "ok" : "OVER");
    const double unreadShare = aloneRate > 0 ? unread.Rate(total) / aloneRate : 0.0;
    const double unreadP99 = RoomsP99(unread.round);
    std::fprintf(figures,
                 "unread requests: with %.0f requests a second for /quizzes that nobody reads "
                 "(each connection closed a second later; %lld could not connect): %.0f "
                 "events/s, %.2f x alone (at least %g: %s), p99 %.2f ms (at most %g: %s); the "
                 "servlet thread busy %.0f%%, the connections' thread %.0f%%\n",
                 unread.pages / unread.round.seconds, unread.failures, unread.Rate(total),
                 unreadShare, kLeastUnreadShare, unreadShare >= kLeastUnreadShare ? "ok" : "OVER",
                 unreadP99, kMostUnreadP99Ms, unreadP99 <= kMostUnreadP99Ms ? "ok" : "OVER",
                 unread.Busy(unread.servletCpu), unread.Busy(unread.connectionsCpu));
    std::fclose(figures);
    return failures == 0 && ingested == total && ingestedLater == 5 * total &&
                   quizList.failures == 0 && same.failures == 0 && fast.failures == 0
               ? 0
               : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const int value = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--rooms") == 0) options.rooms = value;
        if (std::strcmp(argv[i], "--events") == 0) options.events = value;
        if (std::strcmp(argv[i], "--teams") == 0) options.shape.teams = std::max(3, value);
        if (std::strcmp(argv[i], "--rounds") == 0) options.shape.rounds = value;
    }
    return bench::RunInScratchFolder(
        argv, kChildMark, "bench_ingest",
        [&](const std::string& folder) { return Run(folder, options); });
}
