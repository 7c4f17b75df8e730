/*
 * Fills buffers from the kernel's getrandom and turns such bytes into hexadecimal text.
 */
#include "platform/osrandom.h"

#include <sys/random.h>

#include <cerrno>
#include <vector>

bool OsRandomBytes(void* buffer, size_t length) {
    unsigned char* out = static_cast<unsigned char*>(buffer);
    size_t filled = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so each round
    // asks only for the rest.
    while (filled < length) {
        ssize_t got = getrandom(out + filled, length - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        filled += static_cast<size_t>(got);
    }
    return true;
}

std::string OsRandomHex(size_t bytes) {
    std::vector<unsigned char> random(bytes);
    if (!OsRandomBytes(random.data(), random.size())) return "";
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * bytes);
    for (unsigned char byte : random) {
        // High half first: 0x3f becomes "3f".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0f];
    }
    return hex;
}
