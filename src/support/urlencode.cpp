/*
 * Encodes text byte by byte for URLs. Query values and hosts share one set of kept characters,
 * while path segments keep more marks and have no special case for the blank, which becomes %20
 * there.
 */
#include "support/urlencode.h"

namespace {

bool IsKept(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '*';
}

}  // namespace

std::string UrlEncode(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // A plain char may be signed; a byte such as 0xE9 would then be negative and c >> 4 would
        // index outside kHex. Unsigned, it gives %e9.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\0') break;
        if (IsKept(c)) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            // A literal plus comes here and becomes %2b, so it stays distinct from a blank.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0f];
        }
    }
    return out;
}

std::string UrlEncodeHost(const std::string& host) {
    // Only the first colon is kept: "a:b:1" gives "a:b%3a1".
    size_t colon = host.find(':');
    if (colon == std::string::npos) return UrlEncode(host);
    return UrlEncode(host.substr(0, colon)) + ":" + UrlEncode(host.substr(colon + 1));
}

std::string UrlEncodePathSegment(const std::string& segment) {
    static const char kHex[] = "0123456789abcdef";
    static const std::string kKeptMarks = "-._~!$&'()*+,;=@";
    std::string out;
    out.reserve(segment.size());
    for (char ch : segment) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\0') break;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            kKeptMarks.find(ch) != std::string::npos) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0f];
        }
    }
    return out;
}
