/*
 * Computes SHA-1 digests piece by piece and gives them as base64, hexadecimal or a raw HMAC.
 * Sha1New sets the start values, Sha1Add passes bytes to Update, which fills the context's block
 * and runs ProcessBlock whenever 64 bytes are there, and the text forms call Finish to pad the
 * message and store the digest. The message length in the context also tells how full the block
 * is, so the two cannot drift apart.
 */
#include "weblib/sha1.h"

#include <cstdio>
#include <cstring>

#include "weblib/base64.h"

namespace {

uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The block's words are read big-endian byte by byte, so the host's byte order never matters.
void ProcessBlock(Sha1Context& ctx) {
    uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
        const unsigned char* p = ctx.block + t * 4;
        w[t] = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    }
    // Each further word mixes four earlier ones, so the order of t matters: w[16] is built from
    // w[13], w[8], w[2] and w[0].
    for (int t = 16; t < 80; ++t) w[t] = RotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    uint32_t a = ctx.h[0], b = ctx.h[1], c = ctx.h[2], d = ctx.h[3], e = ctx.h[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f, k;
        // The function and constant change every 20 rounds: b chooses between c and d, then
        // parity, then the majority of the three, then parity again.
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        // Computed before the shifts below, which overwrite e first and a last so that each word
        // moves on with its old value.
        uint32_t temp = RotateLeft(a, 5) + f + e + w[t] + k;
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = temp;
    }
    ctx.h[0] += a;
    ctx.h[1] += b;
    ctx.h[2] += c;
    ctx.h[3] += d;
    ctx.h[4] += e;
}

// Bytes waiting in the block: the bit count divided by 8, modulo 64. The low half suffices because
// 2^32 bits is a whole number of blocks.
size_t BlockFill(const Sha1Context& ctx) { return (ctx.lengthLow >> 3) & 63; }

void Update(Sha1Context& ctx, const unsigned char* bytes, size_t length) {
    while (length > 0) {
        size_t fill = BlockFill(ctx);
        // Takes what still fits in the block. With an empty block, 100 bytes go in as 64, which
        // are processed, and then 36, which stay for the next call.
        size_t take = 64 - fill < length ? 64 - fill : length;
        std::memcpy(ctx.block + fill, bytes, take);
        // The two halves are joined for the addition so that a carry out of the low half reaches
        // the high one.
        uint64_t bits = ((uint64_t(ctx.lengthHigh) << 32) | ctx.lengthLow) + uint64_t(take) * 8;
        ctx.lengthLow = uint32_t(bits);
        ctx.lengthHigh = uint32_t(bits >> 32);
        bytes += take;
        length -= take;
        if (fill + take == 64) ProcessBlock(ctx);
    }
}

void Finish(Sha1Context& ctx) {
    // Padding a second time would change the digest, so a finished context is left alone.
    if (ctx.finished) return;
    size_t fill = BlockFill(ctx);
    uint32_t high = ctx.lengthHigh, low = ctx.lengthLow;
    ctx.block[fill++] = 0x80;
    // The last 8 bytes of a block hold the length. A 55-byte tail plus the 0x80 ends at 56 and
    // still fits; a 56-byte tail ends at 57, so this block is filled with zeros and the length
    // goes into another.
    if (fill > 56) {
        std::memset(ctx.block + fill, 0, 64 - fill);
        ProcessBlock(ctx);
        fill = 0;
    }
    std::memset(ctx.block + fill, 0, 56 - fill);
    for (int i = 0; i < 4; ++i) {
        ctx.block[56 + i] = static_cast<unsigned char>(high >> (24 - 8 * i));
        ctx.block[60 + i] = static_cast<unsigned char>(low >> (24 - 8 * i));
    }
    ProcessBlock(ctx);
    for (int i = 0; i < 20; ++i) {
        ctx.digest[i] = static_cast<unsigned char>(ctx.h[i / 4] >> (24 - 8 * (i % 4)));
    }
    ctx.finished = true;
}

}  // namespace

Sha1Context Sha1New() {
    Sha1Context ctx;
    std::memset(&ctx, 0, sizeof ctx);
    ctx.h[0] = 0x67452301;
    ctx.h[1] = 0xEFCDAB89;
    ctx.h[2] = 0x98BADCFE;
    ctx.h[3] = 0x10325476;
    ctx.h[4] = 0xC3D2E1F0;
    return ctx;
}

Sha1Context Sha1NewFromText(const char* text) {
    Sha1Context ctx = Sha1New();
    if (text) Sha1Add(ctx, std::strlen(text), text);
    return ctx;
}

void Sha1Add(Sha1Context& ctx, size_t length, const void* bytes) {
    if (ctx.finished || length == 0) return;
    Update(ctx, static_cast<const unsigned char*>(bytes), length);
}

std::string Sha1Base64(Sha1Context& ctx) {
    Finish(ctx);
    return Base64Encode(ctx.digest, sizeof ctx.digest);
}

std::string Sha1Hex(Sha1Context& ctx) {
    Finish(ctx);
    // Each snprintf writes two digits and a terminator that the next pair overwrites; the last one
    // lands in the 41st byte.
    char text[41];
    for (int i = 0; i < 20; ++i) std::snprintf(text + i * 2, 3, "%02x", ctx.digest[i]);
    return std::string(text, 40);
}

std::string Sha1Hmac(const std::string& key, const std::string& message) {
    constexpr size_t kBlock = 64;
    unsigned char padded[kBlock] = {};
    // HMAC needs a key of exactly one block. A longer key is replaced by its 20-byte digest, and a
    // shorter one keeps the zeros behind it.
    if (key.size() > kBlock) {
        Sha1Context shortened = Sha1New();
        Sha1Add(shortened, key.size(), key.data());
        Finish(shortened);
        std::memcpy(padded, shortened.digest, sizeof shortened.digest);
    } else {
        std::memcpy(padded, key.data(), key.size());
    }
    unsigned char inner[kBlock];
    unsigned char outer[kBlock];
    for (size_t i = 0; i < kBlock; ++i) {
        inner[i] = padded[i] ^ 0x36;
        outer[i] = padded[i] ^ 0x5c;
    }
    Sha1Context first = Sha1New();
    Sha1Add(first, kBlock, inner);
    Sha1Add(first, message.size(), message.data());
    Finish(first);
    Sha1Context second = Sha1New();
    Sha1Add(second, kBlock, outer);
    Sha1Add(second, sizeof first.digest, first.digest);
    Finish(second);
    return std::string(reinterpret_cast<const char*>(second.digest), sizeof second.digest);
}

void Sha1SelfTest() {
    struct Case {
        const char* message;
        int repeat;
        const char* expected;
    };
    static const std::string kMillionPiece(1000, 'a');
    const Case cases[] = {
        {"abc", 1, "A9993E36 4706816A BA3E2571 7850C26C 9CD0D89D"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1,
         "84983E44 1C3BD26E BAAE4AA1 F95129E5 E54670F1"},
        {kMillionPiece.c_str(), 1000, "34AA973C D4C4DAA4 F61EEB2B DBAD2731 6534016F"},
    };
    for (const Case& c : cases) {
        Sha1Context ctx = Sha1New();
        // The third message is a million letters fed in 1000 pieces of 1000. As 1000 is no
        // multiple of 64, this also exercises blocks filled across calls.
        for (int i = 0; i < c.repeat; ++i) Sha1Add(ctx, std::strlen(c.message), c.message);
        Finish(ctx);
        for (int i = 0; i < 20; ++i) {
            if (i % 4 == 0) std::fputc(' ', stdout);
            std::printf("%02x", ctx.digest[i]);
        }
        std::printf("\n %s <= correct\n", c.expected);
    }
    std::fflush(stdout);
}
