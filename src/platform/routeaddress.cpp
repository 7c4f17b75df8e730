/*
 * Finds the local IPv4 address by connecting a datagram socket to the host and asking which
 * address the system bound to it. The first address the lookup gives decides the route. Each
 * failing step stores errno in rc at once, before close and freeaddrinfo can change it.
 */
#include "platform/routeaddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

int LocalAddressToward(const std::string& host, std::string* address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), "80", &hints, &found) != 0 || found == nullptr) {
        return EHOSTUNREACH;
    }
    int rc = 0;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        rc = errno;
    } else if (connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        rc = errno;
    } else {
        // connect has made the system choose a route and with it the source address, which
        // getsockname now reads back.
        sockaddr_in local{};
        socklen_t length = sizeof local;
        char text[INET_ADDRSTRLEN];
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
            rc = errno;
        } else if (inet_ntop(AF_INET, &local.sin_addr, text, sizeof text) == nullptr) {
            rc = errno;
        } else {
            *address = text;
        }
    }
    if (fd >= 0) close(fd);
    freeaddrinfo(found);
    return rc;
}
