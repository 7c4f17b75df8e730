#pragma once

// This machine's own IP address toward a host, as the room's requests report it ("&myip=").
//
// Any thread: the answer is kept in one process-wide cache under its own lock and handed out
// as a copy.

#include <string>

// The dotted address of this machine on the route toward destination (a host name or a
// dotted address, optionally followed by ":" and a port, which is ignored). The last address
// found is kept and given again; one call in about a thousand forgets it first, so that a
// changed address is noticed. When no address can be found, logs WARNING
// "Unable to get my ip address for destination %s %d\n" (destination, error number) and
// returns "" (nothing is kept, so the next call asks again).
std::string GetMyIpAddress(const std::string& destination);

// Forgets the kept address; for tests.
void ClearMyIpAddressCache();
