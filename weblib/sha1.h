#pragma once

// SHA-1 message digest (FIPS 180-1) and its text forms.
//
// The digest covers exactly the bytes fed. A Sha1Context is a plain value owned by its
// caller; it may be used on any thread, and contexts share nothing.
//
// Once a text form has been taken the digest is final: later Sha1Add calls are ignored and
// every text form of the context shows the same digest.

#include <cstddef>
#include <cstdint>
#include <string>

struct Sha1Context {
    uint32_t h[5];             // chaining words H0..H4
    uint32_t lengthLow;        // message length in bits so far, low half
    uint32_t lengthHigh;       // and high half
    unsigned char block[64];   // the block being filled
    bool finished;             // the digest has been computed
    unsigned char digest[20];  // the finished digest
};

// A started context.
Sha1Context Sha1New();
// A started context already fed with the bytes of text (not its terminator).
Sha1Context Sha1NewFromText(const char* text);
// Feeds length bytes; the length comes first.
void Sha1Add(Sha1Context& ctx, size_t length, const void* bytes);
// Finishes the digest when needed and returns it in base64: 28 characters ending in "=".
std::string Sha1Base64(Sha1Context& ctx);
// Finishes the digest when needed and returns it as 40 lower-case hexadecimal digits.
std::string Sha1Hex(Sha1Context& ctx);
// HMAC-SHA1 (RFC 2104) of message under key: the 20 raw bytes of the digest.
std::string Sha1Hmac(const std::string& key, const std::string& message);
// Prints the digests of the three test messages of FIPS 180-1 to standard output, each
// followed by the expected value and " <= correct".
void Sha1SelfTest();
