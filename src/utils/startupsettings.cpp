/*
 * Interprets a port setting and a host name, falling back to the default port on unusable text.
 */
#include "utils/startupsettings.h"

#include <cstdlib>

#include "support/textcompare.h"
#include "weblib/logger.h"

namespace {

// Host names that mark a developer's machine (no splash screen).
const char* const kDeveloperHostPrefixes[] = {"rhdev", "rallyhall-dev", "benchwick-dev"};

}  // namespace

int WebServerPort(const std::string& setting) {
    if (setting.empty()) return kDefaultServerPort;
    char* end = nullptr;
    long port = std::strtol(setting.c_str(), &end, 10);
    // An end equal to the start means no digits; a leftover character rejects "80x". strtol clamps
    // overflowing numbers to the limits of long, which the range test rejects.
    if (end == setting.c_str() || *end != '\0' || port < 0 || port > 65535) {
        LogError("Illegal web server port %s; using %d", setting.c_str(), kDefaultServerPort);
        return kDefaultServerPort;
    }
    return static_cast<int>(port);
}

bool IsDeveloperHost(const std::string& hostName) {
    for (const char* prefix : kDeveloperHostPrefixes) {
        // A host name shorter than the prefix stays short and compares unequal.
        std::string start = hostName.substr(0, std::string(prefix).size());
        if (EqualsNoCase(start, prefix)) return true;
    }
    return false;
}
