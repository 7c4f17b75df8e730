/*
 * Reports this machine's MAC addresses, IPv4 addresses and host name as text. Each function
 * without parameters hands SystemNetworkIdentity() to its overload, which does the work on
 * whatever source it is given. The IPv4 lookup starts from the host name, so an empty name gives
 * an empty list.
 */
#include "support/networkidentity.h"

#include <cerrno>
#include <cstdio>

#include "platform/networkidentitysource.h"
#include "weblib/logger.h"

namespace {

constexpr size_t kMaxHostNameLength = 255;

}  // namespace

std::vector<std::string> GetMacAddresses() { return GetMacAddresses(SystemNetworkIdentity()); }

std::vector<std::string> GetMacAddresses(NetworkIdentitySource& source) {
    std::vector<NetworkIdentitySource::Adapter> adapters;
    int rc = source.ListAdapters(&adapters);
    // An empty or oversized list becomes an error number, so it is logged and answered like a
    // failed call. Exactly kMaxNetworkAdapters adapters still pass.
    if (rc == 0 && adapters.empty()) rc = ENODATA;
    if (rc == 0 && adapters.size() > static_cast<size_t>(kMaxNetworkAdapters)) rc = ENOBUFS;
    std::vector<std::string> result;
    if (rc != 0) {
        LogCritical("Invalid return code from GetAdaptersInfo() - %d", rc);
        return result;
    }
    for (const auto& adapter : adapters) {
        // Six bytes are read below, so shorter addresses are skipped; longer ones are cut to six.
        if (adapter.bytes.size() < 6) continue;
        // Six pairs of digits, five colons and the closing zero make 18.
        char text[18];
        std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", adapter.bytes[0],
                      adapter.bytes[1], adapter.bytes[2], adapter.bytes[3], adapter.bytes[4],
                      adapter.bytes[5]);
        result.push_back(text);
    }
    return result;
}

std::vector<std::string> GetIpAddresses() { return GetIpAddresses(SystemNetworkIdentity()); }

std::vector<std::string> GetIpAddresses(NetworkIdentitySource& source) {
    std::vector<std::string> addresses;
    std::string host = GetNetworkHostName(source);
    if (host.empty()) return addresses;
    std::printf("Host name: %s\n", host.c_str());
    if (source.LookupIPv4(host, &addresses) != 0) {
        addresses.clear();
        return addresses;
    }
    for (size_t i = 0; i < addresses.size(); ++i) {
        std::printf("IP #%d: %s\n", static_cast<int>(i + 1), addresses[i].c_str());
    }
    return addresses;
}

std::string GetNetworkHostName() { return GetNetworkHostName(SystemNetworkIdentity()); }

std::string GetNetworkHostName(NetworkIdentitySource& source) {
    std::string name = source.HostName();
    if (name.size() > kMaxHostNameLength) name.resize(kMaxHostNameLength);
    return name;
}
