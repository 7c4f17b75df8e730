/*
 * Answers network identity questions through the C library: packet-family entries of the interface
 * list give the hardware addresses, and the resolver gives a name's IPv4 addresses. Both listing
 * methods clear the caller's vector first and copy their results into it, so the system's own list
 * can be freed before they return. Callers reach the single source object through
 * SystemNetworkIdentity.
 */
#include "platform/networkidentitysource.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if_arp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/datafolder.h"

namespace {

constexpr int kHardwareAddressBytes = 6;

class SystemSource : public NetworkIdentitySource {
  public:
    int ListAdapters(std::vector<Adapter>* adapters) override {
        adapters->clear();
        struct ifaddrs* list = nullptr;
        // Returning here leaves adapters empty. EIO stands in for an unset errno, since 0 would
        // read as success.
        if (getifaddrs(&list) != 0) return errno != 0 ? errno : EIO;
        for (struct ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
            // An interface is listed once per address it has and may come without any; only the
            // AF_PACKET entry carries the hardware address.
            if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET) continue;
            const auto* link = reinterpret_cast<const struct sockaddr_ll*>(entry->ifa_addr);
            // Loopback has an all-zero address and is no adapter of the machine.
            if (link->sll_hatype == ARPHRD_LOOPBACK) continue;
            if (link->sll_halen < kHardwareAddressBytes) continue;
            Adapter adapter;
            adapter.name = entry->ifa_name ? entry->ifa_name : "";
            // Longer addresses are kept whole, so a caller may get more than six bytes.
            adapter.bytes.assign(link->sll_addr, link->sll_addr + link->sll_halen);
            adapters->push_back(std::move(adapter));
        }
        freeifaddrs(list);
        return 0;
    }

    std::string HostName() override { return GetLocalHostName(); }

    int LookupIPv4(const std::string& host, std::vector<std::string>* addresses) override {
        addresses->clear();
        struct addrinfo hints = {};
        hints.ai_family = AF_INET;
        // One socket type, or each address would come once per type.
        hints.ai_socktype = SOCK_STREAM;
        struct addrinfo* found = nullptr;
        int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
        // This is a getaddrinfo code, not an errno value.
        if (rc != 0) return rc;
        for (struct addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
            if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
            const auto* in = reinterpret_cast<const struct sockaddr_in*>(entry->ai_addr);
            char text[INET_ADDRSTRLEN] = {0};
            if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) {
                addresses->push_back(text);
            }
        }
        freeaddrinfo(found);
        return 0;
    }
};

}  // namespace

NetworkIdentitySource& SystemNetworkIdentity() {
    // Never deleted, so threads that outlive the static destructors can still use it.
    static SystemSource* source = new SystemSource();
    return *source;
}
