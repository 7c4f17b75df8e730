// The tournament server's room-facing servlets in a process of their own, for tests that end
// the server abruptly (kill -9) and then look at what its database holds.
//
//   scoreeventserver DATABASE
//
// Serves "/scoreevent", "/pingmsg", "/helpmsg", "/tickertape" and "/namelist" on a free port of
// 127.0.0.1 with DATABASE (an existing, checked database file) as the tournament database and
// the network switched on. Prints "listening on <port>" on a line of its own once it listens;
// stops on SIGINT or SIGTERM.

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "model/genericmodel.h"
#include "servlets/helpmsgservlet.h"
#include "servlets/namelistservlet.h"
#include "servlets/pingmsgservlet.h"
#include "servlets/scoreeventservlet.h"
#include "servlets/tickertapeservlet.h"
#include "support/database.h"
#include "support/databasecommitgroup.h"
#include "weblib/http.h"
#include "weblib/httpserver.h"
#include "weblib/programglobals.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DATABASE\n", argv[0]);
        return 2;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    InitDatabaseLock();
    SetDatabasePath(argv[1]);
    KeepDatabaseConnection(true);
    auto* model = new GenericModel();
    model->SetServerSide(true);
    gModel = model;
    gNetworkOff = false;
    RegisterServlet("/scoreevent", new ScoreEventServlet());
    RegisterServlet("/namelist", new NameListServlet());
    RegisterServlet("/helpmsg", new HelpMsgServlet());
    RegisterServlet("/pingmsg", new PingMsgServlet());
    RegisterServlet("/tickertape", new TickerTapeServlet());

    static DatabaseCommitGroup commitGroup;
    SetServletCommitGroup(&commitGroup);
    HttpServerTestSettings settings;
    settings.startDelayMs = 0;
    settings.listenRetryMs = 1000;
    settings.listenAddress = "127.0.0.1";
    SetHttpServerTestSettings(settings);
    StartHttpServer(0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (GetHttpServerPort() < 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (GetHttpServerPort() < 0) {
        std::fprintf(stderr, "the server did not start listening\n");
        return 1;
    }
    std::printf("listening on %d\n", GetHttpServerPort());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    StopHttpServer();
    return 0;
}
