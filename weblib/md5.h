#pragma once

// MD5 message digest (RFC 1321), in the three steps of the RFC's reference interface.
//
// The digest covers exactly the bytes fed, nothing added. A context belongs to its caller
// and may be used on any thread; nothing is shared between contexts.

#include <cstddef>
#include <cstdint>

struct MD5Context {
    uint32_t state[4];         // chaining words A, B, C, D
    uint32_t count[2];         // message length in bits, low half first
    unsigned char buffer[64];  // the block being filled
};

// Starts a digest.
void MD5Init(MD5Context* context);
// Feeds length bytes.
void MD5Update(MD5Context* context, const void* input, size_t length);
// Pads the message, writes the 16-byte digest and overwrites the whole context with zeros.
void MD5Final(unsigned char digest[16], MD5Context* context);
