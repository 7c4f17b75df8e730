#pragma once

// Bytes from the operating system's random source, for seeding generators.
//
// May be called from any thread.

#include <cstddef>
#include <string>

// Fills buffer with length random bytes from the kernel. Returns false when the source could
// not deliver them all (the buffer's content is then unspecified).
bool OsRandomBytes(void* buffer, size_t length);

// bytes random bytes as 2 * bytes lower-case hexadecimal digits; "" when the source failed.
std::string OsRandomHex(size_t bytes);
