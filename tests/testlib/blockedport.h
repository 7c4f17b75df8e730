#pragma once

// A port for a test that keeps the web server off it for a while: taken outside the system's
// range of ephemeral ports, so that once the test lets it go, no other test's connection can
// be handed it before the server binds it (as one can be handed a port of that range).

#include <unistd.h>

#include <fstream>
#include <random>
#include <string>

#include "platform/tcpsocket.h"

namespace testenv {

// Listens with listener on 127.0.0.1 at a free port below the ephemeral range; the port, or -1.
inline int ListenBelowTheEphemeralPorts(TcpListener& listener) {
    int low = 32768;
    int high = 60999;
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    if (!(range >> low >> high) || low <= 11024) low = 32768;
    std::mt19937 random(static_cast<unsigned>(getpid()) * 7919u);
    std::uniform_int_distribution<int> ports(10000, low - 1);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = ports(random);
        if (listener.Listen("127.0.0.1", port) == 0) return port;
    }
    return -1;
}

}  // namespace testenv
