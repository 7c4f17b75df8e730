/*
 * Checks the SHA-1 functions against known digests and pins down how a context behaves across
 * calls. A context starts empty or from a text, takes further bytes and is then read as Base64 or
 * hex; the first reading fixes the digest, so later additions have no effect. Other tests split a
 * message into pieces, copy a partly fed context, compute HMACs and parse what the self-test
 * prints.
 */
#include "weblib/sha1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Feeds the text in a single call, which gives the reference value for the test that feeds it in
// pieces.
std::string Base64Of(const std::string& text) {
    Sha1Context ctx = Sha1New();
    Sha1Add(ctx, text.size(), text.data());
    return Sha1Base64(ctx);
}

TEST(Sha1, KnownDigests) {
    struct Case {
        std::string text;
        const char* base64;
        const char* hex;
    };
    // SHA-1 adds one marker byte and an eight-byte length and fills up to a multiple of 64. So 55
    // bytes just fit one block (55 + 1 + 8 = 64) and 119 just fit two, while 120 spill into a
    // third.
    const Case cases[] = {
        {"abc", "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"", "2jmj7l5rSw0yVb/vlWAYkK/YBwk=", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {std::string(1000000, 'a'),
         "NKqXPNTE2qT2Husr260nMWU0AW8=", "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "hJg+RBw70m66rkqh+VEp5eVGcPE=", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        // Lengths on both sides of the block size and of the padding limit.
        {std::string(55, 'a'),
         "wci73CJ5bijA4VFj0giZtlYh1lo=", "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {std::string(63, 'a'),
         "A/CfWxWKeoza2SC93Cm4HBilUfU=", "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
        {std::string(64, 'a'),
         "AJi6gktcFkJ716ESKlpEKiXsZE0=", "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
        {std::string(65, 'a'),
         "EWVTJscI1wMZviYQ6KV9mluVnTs=", "11655326c708d70319be2610e8a57d9a5b959d3b"},
        {std::string(119, 'a'),
         "7pcQZaqgF+BjKoymx3uzv4sd/FY=", "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56"},
        {std::string(120, 'a'),
         "80wUiDhTRqVXCboFbd0IKA3UxtY=", "f34c1488385346a55709ba056ddd08280dd4c6d6"},
    };
    for (const Case& c : cases) {
        Sha1Context ctx = Sha1New();
        Sha1Add(ctx, c.text.size(), c.text.data());
        EXPECT_EQ(c.base64, Sha1Base64(ctx)) << c.text.size() << " bytes";
        // Read from the same context after the Base64 form, so the second reading must not pad or
        // hash again.
        EXPECT_EQ(c.hex, Sha1Hex(ctx)) << c.text.size() << " bytes";
    }
}

TEST(Sha1, FreshContextGivesDigestOfEmptyMessage) {
    Sha1Context ctx = Sha1New();
    std::string text = Sha1Base64(ctx);
    // The 20 digest bytes give 28 characters: 18 bytes make 24, and the last two make three more
    // and one padding sign.
    EXPECT_EQ(28u, text.size());
    EXPECT_EQ('=', text.back());
    EXPECT_EQ("2jmj7l5rSw0yVb/vlWAYkK/YBwk=", text);
}

TEST(Sha1, PiecesGiveTheSameDigestAsOneCall) {
    std::string text;
    // 13 is odd, so the low byte takes all 256 values within 256 steps. Zero bytes are among them,
    // so only the length argument can tell where a piece ends.
    for (int i = 0; i < 1000; ++i) text += static_cast<char>(i * 13 + 5);
    const std::string whole = Base64Of(text);
    // The sizes lie around the 64-byte block and the padding limit at 56. Some leave a short last
    // piece: 999 leaves 1 byte, and 7 leaves 6 after 142 full pieces.
    for (size_t piece : {1u, 7u, 55u, 56u, 63u, 64u, 65u, 999u}) {
        Sha1Context ctx = Sha1New();
        for (size_t at = 0; at < text.size(); at += piece) {
            Sha1Add(ctx, std::min(piece, text.size() - at), text.data() + at);
        }
        EXPECT_EQ(whole, Sha1Base64(ctx)) << "piece " << piece;
    }
}

TEST(Sha1, NewFromTextFeedsTheTextWithoutTerminator) {
    Sha1Context ctx = Sha1NewFromText("abc");
    EXPECT_EQ("qZk+NkcGgWq6PiVxeFDCbJzQ2J0=", Sha1Base64(ctx));
}

TEST(Sha1, ZeroLengthAddChangesNothing) {
    Sha1Context ctx = Sha1NewFromText("ab");
    // With length zero the pointer must not matter: neither the stray letters here nor the null
    // below may alter the digest of abc.
    Sha1Add(ctx, 0, "zzz");
    Sha1Add(ctx, 1, "c");
    Sha1Add(ctx, 0, nullptr);
    EXPECT_EQ("qZk+NkcGgWq6PiVxeFDCbJzQ2J0=", Sha1Base64(ctx));
}

TEST(Sha1, DigestIsFinalOnceTaken) {
    Sha1Context ctx = Sha1NewFromText("abc");
    const std::string first = Sha1Base64(ctx);
    // The digest has been read by now, so these bytes are dropped and both forms still give the
    // digest of abc, not of abcdef.
    Sha1Add(ctx, 3, "def");
    EXPECT_EQ(first, Sha1Base64(ctx));
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", Sha1Hex(ctx));
}

TEST(Sha1, CopiedContextsAreIndependent) {
    Sha1Context start = Sha1NewFromText("ab");
    // Copied with two bytes already taken in; contexts that shared their buffer would mix up the c
    // and the x added next.
    Sha1Context copy = start;
    Sha1Add(start, 1, "c");
    Sha1Add(copy, 1, "x");
    EXPECT_EQ("qZk+NkcGgWq6PiVxeFDCbJzQ2J0=", Sha1Base64(start));
    EXPECT_NE(Sha1Base64(start), Sha1Base64(copy));
}

// The self-test prints, per message, the computed digest in groups of four bytes and then
// the expected value; the two must agree.
std::string Hex(const std::string& bytes) {
    std::string text;
    // Room for two hex digits and the terminator.
    char digit[3];
    // The unsigned type matters: a signed 0xdd would be extended to ffffffdd, of which the buffer
    // keeps only ff.
    for (unsigned char byte : bytes) {
        std::snprintf(digit, sizeof digit, "%02x", byte);
        text += digit;
    }
    return text;
}

// The test cases of RFC 2202 for HMAC-SHA1, a key longer than a block among them.
TEST(Sha1, HmacGivesTheKnownDigests) {
    // HMAC replaces a key longer than the 64-byte block with its digest, which the 80-byte key
    // exercises; shorter keys are filled up with zeros.
    const struct {
        std::string key;
        std::string message;
        const char* expected;
    } cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'),
         "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, Hex(Sha1Hmac(c.key, c.message))) << c.key;
}

TEST(Sha1, SelfTestPrintsMatchingDigests) {
    testing::internal::CaptureStdout();
    Sha1SelfTest();
    std::string out = testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    // Three messages with two lines each. Stopping here on any other count also keeps the index 2
    // * i + 1 below within the vector.
    ASSERT_EQ(6u, lines.size()) << out;
    const char* expected[] = {"A9993E36 4706816A BA3E2571 7850C26C 9CD0D89D",
                              "84983E44 1C3BD26E BAAE4AA1 F95129E5 E54670F1",
                              "34AA973C D4C4DAA4 F61EEB2B DBAD2731 6534016F"};
    for (int i = 0; i < 3; ++i) {
        std::string computed = lines[2 * i];
        // Raised to upper case first, so the check does not depend on the case in which the
        // computed digest is printed.
        std::transform(computed.begin(), computed.end(), computed.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        EXPECT_EQ(std::string(" ") + expected[i], computed);
        EXPECT_EQ(std::string(" ") + expected[i] + " <= correct", lines[2 * i + 1]);
    }
}

}  // namespace
