// A web server for shell tests: serves a document root and the test servlets ("/echo",
// "/fault", "/session") on the loopback address.
//
//   httptestserver PORT DOCUMENT_ROOT [ADDRESS]
//
// PORT 0 picks a free port. When the server listens, the program prints "listening on
// <port>" on a line of its own; it stops the server and exits on SIGINT or SIGTERM. ADDRESS
// defaults to 127.0.0.1.

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "../weblib/httptestservlets.h"
#include "weblib/httpserver.h"
#include "weblib/staticfiles.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PORT DOCUMENT_ROOT [ADDRESS]\n", argv[0]);
        return 2;
    }
    // The stop signals are taken by sigwait below, never by a handler in another thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    HttpServerTestSettings settings;
    settings.startDelayMs = 0;
    settings.listenRetryMs = 1000;
    settings.listenAddress = argc > 3 ? argv[3] : "127.0.0.1";
    SetHttpServerTestSettings(settings);
    SetDocumentRoot(argv[2]);
    RegisterTestServlets();
    StartHttpServer(std::atoi(argv[1]));

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (GetHttpServerPort() < 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (GetHttpServerPort() < 0) {
        std::fprintf(stderr, "the server did not start listening\n");
        StopHttpServer();
        return 1;
    }
    std::printf("listening on %d\n", GetHttpServerPort());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    StopHttpServer();
    return 0;
}
