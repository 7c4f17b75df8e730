#pragma once

// Bytes from the operating system's random source, for seeding generators.
//
// May be called from any thread.

#include <cstddef>

// Fills buffer with length random bytes from the kernel. Returns false when the source could
// not deliver them all (the buffer's content is then unspecified).
bool OsRandomBytes(void* buffer, size_t length);
