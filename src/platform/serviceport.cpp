/*
 * Looks up a TCP service by name and converts its port from network to host byte order, or gives
 * the fallback.
 */
#include "platform/serviceport.h"

#include <arpa/inet.h>
#include <netdb.h>

int ServicePort(const std::string& name, int fallback) {
    struct servent entry;
    struct servent* found = nullptr;
    char buffer[1024];
    if (getservbyname_r(name.c_str(), "tcp", &entry, buffer, sizeof buffer, &found) != 0 ||
        found == nullptr) {
        return fallback;
    }
    return ntohs(static_cast<uint16_t>(found->s_port));
}
