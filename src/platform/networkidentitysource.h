#pragma once

// What the system tells about this machine's network identity: its adapters' hardware
// addresses, its host name and the IPv4 addresses of a name. The program's rules on top of
// these (which adapters count, how addresses are written, what is logged) live in
// support/networkidentity.h; this interface is small so that tests can replace it.
//
// Every operation keeps no state and may be called from any thread.

#include <cstdint>
#include <string>
#include <vector>

class NetworkIdentitySource {
  public:
    struct Adapter {
        std::string name;            // the system's interface name, for example "eth0"
        std::vector<uint8_t> bytes;  // the hardware address, at least six bytes
    };

    virtual ~NetworkIdentitySource() = default;

    // Fills adapters with every network adapter that has a hardware address of six or more
    // bytes, loopback excluded, in the order the system lists them. Returns 0, or the
    // system's error number when the list cannot be had (adapters is then left empty).
    virtual int ListAdapters(std::vector<Adapter>* adapters) = 0;
    // This machine's host name, at most 255 characters; "" when it cannot be had.
    virtual std::string HostName() = 0;
    // Fills addresses with every IPv4 address that the system's name lookup gives for host,
    // in dotted form and in the order given. Returns 0, or a non-zero lookup error code
    // (addresses is then left empty).
    virtual int LookupIPv4(const std::string& host, std::vector<std::string>* addresses) = 0;
};

// The system's own source (getifaddrs, gethostname, getaddrinfo); lives until the process
// ends.
NetworkIdentitySource& SystemNetworkIdentity();
