#pragma once

// This machine's own IPv4 address on the route toward another host.
//
// The route is asked of the system by connecting a datagram socket to the host's port 80:
// no packet is sent and nothing waits on the peer, so the answer is immediate even when the
// host is down. Keeps no state; any thread.

#include <string>

// Sets *address to the dotted local address the system would use toward host (a name or a
// dotted address, without port). Returns 0, or an errno value: EHOSTUNREACH when the name
// is unknown or has no IPv4 address, others as the socket calls report them (*address is
// then left alone).
int LocalAddressToward(const std::string& host, std::string* address);
