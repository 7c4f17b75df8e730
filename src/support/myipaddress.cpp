/*
 * Answers from a single cached address, whatever destination it was found for, and asks
 * LocalAddressToward only when the cache is empty.
 */
#include "support/myipaddress.h"

#include <cstdlib>
#include <mutex>

#include "platform/routeaddress.h"
#include "weblib/logger.h"

namespace {

constexpr int kForgetOneIn = 1000;

std::mutex gCacheMutex;
std::string gCachedAddress;

}  // namespace

std::string GetMyIpAddress(const std::string& destination) {
    {
        std::lock_guard<std::mutex> lock(gCacheMutex);
        if (!gCachedAddress.empty() && std::rand() % kForgetOneIn == 0) gCachedAddress.clear();
        if (!gCachedAddress.empty()) return gCachedAddress;
    }
    std::string host = destination.substr(0, destination.find(':'));
    std::string address;
    // Runs without the lock, so other callers are not held up by the lookup. Two threads may
    // therefore look up at once, and the last to finish sets the cache.
    int rc = LocalAddressToward(host, &address);
    if (rc != 0) {
        LogWarning("Unable to get my ip address for destination %s %d\n", destination.c_str(), rc);
        return std::string();
    }
    std::lock_guard<std::mutex> lock(gCacheMutex);
    gCachedAddress = address;
    return address;
}

void ClearMyIpAddressCache() {
    std::lock_guard<std::mutex> lock(gCacheMutex);
    gCachedAddress.clear();
}
