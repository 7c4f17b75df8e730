#pragma once

// What identifies this machine on the network: its adapters' hardware addresses, its IP
// addresses and its host name. The room machine's key generator mixes them into a digest.
//
// The functions keep no state and may run on any thread. No failure is fatal: each returns
// an empty result; only the adapter list logs. The overloads taking a source exist for tests;
// the others use the system's (platform/networkidentitysource.h).

#include <string>
#include <vector>

class NetworkIdentitySource;

// At most this many adapters are listed; a machine with more gets an empty list.
constexpr int kMaxNetworkAdapters = 16;

// One "%02x:%02x:%02x:%02x:%02x:%02x" text (the first six address bytes) per adapter, in the
// system's order. When the system gives no adapters, more than kMaxNetworkAdapters or an
// error, logs CRITICAL "Invalid return code from GetAdaptersInfo() - %d" with the error
// number (ENODATA for none, ENOBUFS for too many) and returns an empty list.
std::vector<std::string> GetMacAddresses();
std::vector<std::string> GetMacAddresses(NetworkIdentitySource& source);

// Every IPv4 address of the host name in dotted form, in the lookup's order. Prints
// "Host name: %s\n" and "IP #%d: %s\n" (counted from 1) to standard output. Empty when the
// host name cannot be had or its lookup fails.
std::vector<std::string> GetIpAddresses();
std::vector<std::string> GetIpAddresses(NetworkIdentitySource& source);

// The host name (at most 255 characters), "" when it cannot be had.
std::string GetNetworkHostName();
std::string GetNetworkHostName(NetworkIdentitySource& source);
