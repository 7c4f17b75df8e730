/*
 * Checks the MD5 code against fixed digests, against itself when the input comes in pieces, and
 * for what it leaves in memory. MD5Hex is compared with known hex strings, then serves as the
 * reference for MD5Init, MD5Update and MD5Final, which run in that order on one context.
 */
#include "weblib/md5.h"

#include <gtest/gtest.h>

#include <string>

#include "weblib/misc.h"

namespace {

TEST(MD5, HexOfRfcTestSuite) {
    struct Case {
        // A std::string keeps its length, so the case with a zero byte in the middle is hashed as
        // three bytes and not as "a".
        std::string text;
        const char* hex;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(200, 'a'), "887f30b43b2867f4a9accceee7d16e6c"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.hex, MD5Hex(c.text)) << c.text.size() << " bytes";
    }
}

TEST(MD5, PiecesGiveTheSameDigestAsOneCall) {
    std::string text;
    // The factor 7 is odd, so the first 256 bytes already hold each byte value once, zero
    // included.
    for (int i = 0; i < 300; ++i) text += static_cast<char>(i * 7);
    const std::string whole = MD5Hex(text);
    // Piece sizes around the 64-byte block and the 56-byte padding limit.
    for (size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 129u}) {
        MD5Context context;
        MD5Init(&context);
        for (size_t at = 0; at < text.size(); at += piece) {
            MD5Update(&context, text.data() + at, std::min(piece, text.size() - at));
        }
        unsigned char digest[16];
        MD5Final(digest, &context);
        char hex[33];
        // Each call writes two digits and a closing zero that the next call overwrites; the last
        // zero lands in hex[32].
        for (int i = 0; i < 16; ++i) snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        EXPECT_EQ(whole, hex) << "piece " << piece;
    }
}

TEST(MD5, FinalClearsTheContext) {
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, "secret", 6);
    unsigned char digest[16];
    MD5Final(digest, &context);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&context);
    for (size_t i = 0; i < sizeof context; ++i) ASSERT_EQ(0, bytes[i]) << "byte " << i;
}

}  // namespace
