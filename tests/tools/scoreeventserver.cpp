// The tournament server, wired as the program wires it, in a process of its own, for tests that
// end the server abruptly (kill -9) and then look at what its database holds.
//
//   scoreeventserver DATABASE
//
// Serves the tournament server's paths on a free port of 127.0.0.1 with DATABASE (a database
// file, checked at start) as the tournament database and the network switched on. Prints
// "listening on <port>" on a line of its own once it listens; stops on SIGINT or SIGTERM.

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "controller/tournamentserver.h"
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

    HttpServerTestSettings settings;
    settings.startDelayMs = 0;
    settings.listenRetryMs = 1000;
    settings.listenAddress = "127.0.0.1";
    SetHttpServerTestSettings(settings);
    // The server as the program wires it.
    TournamentServerSetup setup;
    setup.databasePath = argv[1];
    auto server = std::make_unique<TournamentServer>(setup);
    gNetworkOff = false;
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
    server.reset();
    return 0;
}
