// Score-event ingestion: simulated rooms send their events to the tournament server's
// "/scoreevent" on a loopback port, each room one request after the other (as its ordered
// job queue does), all rooms at once, with the server set up as the program sets it up (one
// kept connection, events that wait together committed together). Prints events per second
// and the p50 and p99 latency of a request, and, in the same run and folder, the rate of the
// plain SQLite baseline (one open + insert + commit + close per event) measured before and
// after the ingest phase. It also prints what the ingest wrote to the program's log per stored
// event, beside the event log's one line per event written in the same run: the log has to hold
// a tournament day of 60 rooms in its two generations.
//
//   bench_ingest [--rooms N] [--events M]      (defaults 60 rooms x 100 events)
//
// Everything it writes (database, event log, program log) goes to a fresh folder under
// $TMPDIR (default /tmp), removed at the end; it re-runs itself with APPDATA and LOGDIR
// pointing there, so the program's log never lands in the user's data folder.

#include <sqlite3.h>
#include <sys/wait.h>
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
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "benchfolder.h"
#include "model/genericmodel.h"
#include "model/scoreeventrequest.h"
#include "servlets/scoreeventservlet.h"
#include "support/database.h"
#include "support/databasecommitgroup.h"
#include "support/httpfile.h"
#include "support/scoreevent.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "weblib/http.h"
#include "weblib/httpserver.h"
#include "weblib/logger.h"
#include "weblib/programglobals.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kChildMark[] = "RH_BENCH_INGEST_FOLDER";

const char* const kSchema[] = {
    "create table games (tournament varchar(32), division varchar(32), room varchar(32), "
    "round varchar(32), tdrri integer, \"ignore\" varchar(1), key4server varchar(64))",
    "create table quiz (tdrri integer, question integer, eventnum integer, name varchar(64), "
    "team integer, quizzer integer, event varchar(2), parm1 varchar(64), parm2 varchar(64), "
    "ts varchar(32), md5digest varchar(32))",
    "create unique index quizprim on quiz (tdrri,question,eventnum)",
};

bool CreateDatabase(const std::string& path) {
    SqlConnection db(path);
    for (const char* sql : kSchema) {
        if (!SqlStatement(db, sql).Run()) return false;
    }
    return SqlStatement(db, "insert into games values ('Sample','S','R','1',1,'N','')").Run();
}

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

int StoredEvents(const std::string& database) {
    SqlConnection db(database);
    SqlStatement count(db, "select count(*) as n from quiz");
    return count.Next() ? count.GetInt("n") : 0;
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(share * (values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// One open + insert + commit + close per event, as a program without a server would write.
double RawSqliteRate(const std::string& path, int events) {
    if (!CreateDatabase(path)) return 0;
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

void RunRoom(int room, int events, int port, const std::string& key, RoomResult& result) {
    ScoreEventIdentity identity{"127.0.0.1:" + std::to_string(port),
                                "Hall " + std::to_string(room),
                                "bench-room-" + std::to_string(room),
                                "tk",
                                "Bench",
                                "Senior",
                                "Room " + std::to_string(room),
                                "1"};
    for (int i = 0; i < events; ++i) {
        ScoreEvent event(i + 1, 0, "Quizzer " + std::to_string(i % 5), i % 3, i % 5, "TC", "", "",
                         1781600000 + i, "");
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

int Run(const std::string& folder, int rooms, int events) {
    // The program echoes its log to standard output; only the figures go there.
    FILE* figures = fdopen(dup(1), "w");
    if (figures == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    const std::string database = folder + "/ingest.sdb";
    if (!CreateDatabase(database)) {
        std::fprintf(stderr, "cannot create %s\n", database.c_str());
        return 1;
    }
    // The baseline first, on the same disk, before the server has written anything.
    const int rawEvents = std::min(rooms * events, 2000);
    const double rawBefore = RawSqliteRate(folder + "/raw-before.sdb", rawEvents);
    InitDatabaseLock();
    SetDatabasePath(database);
    KeepDatabaseConnection(true);
    static DatabaseCommitGroup commitGroup;
    SetServletCommitGroup(&commitGroup);
    auto* model = new GenericModel();
    model->SetServerSide(true);
    gModel = model;
    gNetworkOff = false;
    RegisterServlet("/scoreevent", new ScoreEventServlet());
    const int port = bench::StartBenchServer();
    if (port <= 0) return 1;
    const std::string key = ScoreEventRequest::SharedKey();
    // One generation holds the whole run, so that the entries it wrote can be counted.
    gLogger.SetMaxSize(std::numeric_limits<int>::max());
    const std::string logPath = gLogger.CurrentPath();
    const uint64_t logBefore = FileBytes(logPath);

    std::vector<RoomResult> results(rooms);
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int room = 0; room < rooms; ++room) {
        threads.emplace_back(RunRoom, room, events, port, key, std::ref(results[room]));
    }
    for (std::thread& thread : threads) thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    StopHttpServer();
    const uint64_t logBytes = ServerLogBytes(logPath, logBefore);
    const uint64_t eventLogBytes = FileBytes(GetDataFolder() + "eventlog");
    const int stored = StoredEvents(database);

    std::vector<double> latencies;
    int failures = 0;
    for (const RoomResult& result : results) {
        latencies.insert(latencies.end(), result.latenciesMs.begin(), result.latenciesMs.end());
        failures += result.failures;
    }
    const int total = rooms * events;
    const double rate = total / seconds;
    const double p50 = Percentile(latencies, 0.50);
    const double p99 = Percentile(latencies, 0.99);

    const double rawAfter = RawSqliteRate(folder + "/raw-after.sdb", rawEvents);
    const double raw = (rawBefore + rawAfter) / 2;
    std::fprintf(figures,
                 "ingest: %d rooms x %d events: %.0f events/s, p50 %.2f ms, p99 %.2f ms "
                 "(p99/p50 %.1f), %d not acknowledged\n",
                 rooms, events, rate, p50, p99, p50 > 0 ? p99 / p50 : 0.0, failures);
    std::fprintf(figures,
                 "baseline: raw SQLite open+insert+commit+close: %.0f events/s before, %.0f "
                 "after; ingest/raw %.2f\n",
                 rawBefore, rawAfter, raw > 0 ? rate / raw : 0.0);
    const double perEvent = stored > 0 ? static_cast<double>(logBytes) / stored : 0.0;
    const double eventLogPerEvent = stored > 0 ? static_cast<double>(eventLogBytes) / stored : 0.0;
    std::fprintf(figures,
                 "log: %.0f bytes per stored event in the server's program log (%d events "
                 "stored), beside %.0f bytes of the event log's line; two 32 MiB generations "
                 "hold %.0f events\n",
                 perEvent, stored, eventLogPerEvent,
                 perEvent > 0 ? 2.0 * 32 * 1024 * 1024 / perEvent : 0.0);
    std::fclose(figures);
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int rooms = 60;
    int events = 100;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rooms") == 0) rooms = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--events") == 0) events = std::max(1, std::atoi(argv[i + 1]));
    }
    return bench::RunInScratchFolder(
        argv, kChildMark, "bench_ingest",
        [&](const std::string& folder) { return Run(folder, rooms, events); });
}
