/*
 * Turns a byte stream of any length into a 16-byte digest, one 64-byte block at a time. MD5Init
 * must run first, then MD5Update any number of times, then MD5Final once. The context carries
 * everything between calls: the chaining words, the bit count and the tail of input that does not
 * yet fill a block. MD5Final pads through MD5Update itself, so the last block takes the same path
 * as the data.
 */
#include "weblib/md5.h"

#include <cstring>

namespace {

// Per-round shift amounts and the sine-derived constants of RFC 1321, in step order.
const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must stay within 1 to 31, since a shift by 32 is undefined; kShift holds 4 to 23.
uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Words of a block are little-endian whatever the host's byte order.
void Transform(uint32_t state[4], const unsigned char block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = uint32_t(block[i * 4]) | (uint32_t(block[i * 4 + 1]) << 8) |
               (uint32_t(block[i * 4 + 2]) << 16) | (uint32_t(block[i * 4 + 3]) << 24);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            // Each round reads all 16 words once in its own order; here i = 16, 17, 18 gives words
            // 1, 6, 11.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // Needs the old a and b, so it is computed before the four words move along. The sums rely
        // on unsigned wraparound at 32 bits.
        uint32_t next = b + RotateLeft(a + f + kSine[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void MD5Init(MD5Context* context) {
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    std::memset(context->buffer, 0, sizeof context->buffer);
}

void MD5Update(MD5Context* context, const void* input, size_t length) {
    const unsigned char* bytes = static_cast<const unsigned char*>(input);
    // Bytes already waiting in the buffer, taken from the bit count before this call's length is
    // added to it.
    size_t index = (context->count[0] >> 3) & 0x3f;
    uint64_t bits = (uint64_t(context->count[1]) << 32 | context->count[0]) + uint64_t(length) * 8;
    context->count[0] = uint32_t(bits);
    context->count[1] = uint32_t(bits >> 32);

    size_t room = 64 - index;
    size_t used = 0;
    if (length >= room) {
        std::memcpy(context->buffer + index, bytes, room);
        Transform(context->state, context->buffer);
        // With index 60 and length 70, 4 bytes complete the buffer, 64 are hashed straight from
        // the input and 2 are left for the buffer.
        for (used = room; used + 63 < length; used += 64) Transform(context->state, bytes + used);
        index = 0;
    }
    if (length > used) std::memcpy(context->buffer + index, bytes + used, length - used);
}

void MD5Final(unsigned char digest[16], MD5Context* context) {
    // Saved before padding, because MD5Update adds the padding to the count as well.
    unsigned char bits[8];
    for (int i = 0; i < 4; ++i) {
        bits[i] = static_cast<unsigned char>(context->count[0] >> (8 * i));
        bits[i + 4] = static_cast<unsigned char>(context->count[1] >> (8 * i));
    }
    static const unsigned char kPadding[64] = {0x80};
    size_t index = (context->count[0] >> 3) & 0x3f;
    // Leaves 8 bytes free in the last block for the length: index 55 pads 1 byte, index 56 pads 64
    // and so spills into another block.
    size_t padLength = index < 56 ? 56 - index : 120 - index;
    MD5Update(context, kPadding, padLength);
    MD5Update(context, bits, 8);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            digest[i * 4 + j] = static_cast<unsigned char>(context->state[i] >> (8 * j));
        }
    }
    // Leaves nothing of the message in memory.
    volatile unsigned char* wipe = reinterpret_cast<volatile unsigned char*>(context);
    // The volatile writes keep the compiler from dropping the wipe as dead stores.
    for (size_t i = 0; i < sizeof *context; ++i) wipe[i] = 0;
}
