/*
 * Matches the peer address text exactly against three loopback spellings.
 */
#include "weblib/localpeer.h"

bool IsLocalPeer(const std::string& address) {
    return address == "127.0.0.1" || address == "::1" || address == "::ffff:127.0.0.1";
}
