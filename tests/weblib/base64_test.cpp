/*
 * Checks Base64 encoding and decoding against fixed pairs, generated byte strings and texts with
 * foreign characters in them. Valid texts are run in both directions, so a fault in one direction
 * cannot hide behind the other.
 */
#include "weblib/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Passes the length along, so zero bytes are encoded and do not end the input.
std::string Encode(const std::string& bytes) { return Base64Encode(bytes.data(), bytes.size()); }

TEST(Base64, EncodesRfcVectorsWithPadding) {
    struct Case {
        const char* bytes;
        const char* text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, Encode(c.bytes)) << c.bytes;
        EXPECT_EQ(c.bytes, Base64Decode(c.text)) << c.text;
    }
}

TEST(Base64, UsesWholeAlphabet) {
    // These bytes split into the six-bit values 62, 63, 62, 63, the last two characters of the
    // alphabet.
    EXPECT_EQ("+/+/", Encode("\xfb\xff\xbf"));
    EXPECT_EQ("AAAA", Encode(std::string(3, '\0')));
}

TEST(Base64, RoundTripsEveryLengthUpTo70) {
    for (size_t length = 0; length <= 70; ++length) {
        std::string bytes;
        // The bytes depend on position and length, so zero and high values occur too.
        for (size_t i = 0; i < length; ++i) bytes += static_cast<char>((i * 37 + length) & 0xff);
        std::string text = Encode(bytes);
        // Each started group of three bytes takes four characters: 70 bytes give 24 groups and 96
        // characters.
        EXPECT_EQ((length + 2) / 3 * 4, text.size()) << length;
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                         "0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(bytes, Base64Decode(text)) << length;
    }
}

TEST(Base64, DecodeStopsAtFirstCharacterOutsideAlphabet) {
    struct Case {
        const char* text;
        const char* bytes;
    };
    const Case cases[] = {
        {"Zm9v YmFy", "foo"}, {"Zm9v\nYmFy", "foo"}, {"Zm9v\r\n", "foo"}, {"Zm8=YmFy", "fo"},
        {"Zg==Zm9v", "f"},    {"Zm9vY", "foo"},  // a lone last character gives no byte
        {"Zm9vYm", "foob"},   {"*Zm9v", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.bytes, Base64Decode(c.text)) << c.text;
}

TEST(Base64, IsBase64CharAcceptsLettersDigitsPlusAndSlash) {
    // Goes through all 256 values, including those that are negative where char is signed.
    for (int c = 0; c < 256; ++c) {
        char ch = static_cast<char>(c);
        bool expected = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '/';
        EXPECT_EQ(expected, IsBase64Char(ch)) << c;
    }
}

}  // namespace
