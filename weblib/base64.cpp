/*
 * Converts between raw bytes and Base64 text by collecting 24 bits at a time in an unsigned group,
 * read as three bytes or as four 6-bit values. The encoder looks characters up in kAlphabet and
 * the decoder reverses that through ValueOf, so the two must agree on the order.
 */
#include "weblib/base64.h"

#include <cctype>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The character's value in the alphabet, or -1.
int ValueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string Base64Encode(const void* bytes, size_t length) {
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < length because length - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < length; i += 3) {
        unsigned group = (unsigned(in[i]) << 16) | (unsigned(in[i + 1]) << 8) | in[i + 2];
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += kAlphabet[(group >> 6) & 63];
        out += kAlphabet[group & 63];
    }
    if (i < length) {
        // The missing bytes count as zero bits: the single byte "M" (0x4D) gives the values 19 and
        // 16, so "TQ==".
        unsigned group = unsigned(in[i]) << 16;
        if (i + 1 < length) group |= unsigned(in[i + 1]) << 8;
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += i + 1 < length ? kAlphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64Decode(const std::string& text) {
    std::string out;
    unsigned group = 0;
    int count = 0;
    for (char c : text) {
        int value = ValueOf(c);
        if (value < 0) break;
        group = (group << 6) | unsigned(value);
        if (++count == 4) {
            out += static_cast<char>((group >> 16) & 0xff);
            out += static_cast<char>((group >> 8) & 0xff);
            out += static_cast<char>(group & 0xff);
            group = 0;
            count = 0;
        }
    }
    if (count >= 2) {
        // Moves a short group to where a full one would stand. "TWE=" leaves 0x13584 after three
        // characters; shifted by 6 it is 0x4D6100, which yields "Ma".
        group <<= 6 * (4 - count);
        out += static_cast<char>((group >> 16) & 0xff);
        if (count == 3) out += static_cast<char>((group >> 8) & 0xff);
    }
    return out;
}

bool IsBase64Char(char c) {
    // The cast matters where char is signed, since isalnum is undefined for negative values other
    // than EOF.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
}
