#pragma once

// Writing sound samples as a standard PCM wave file.
//
// The file is a RIFF file of form "WAVE" with a 16-byte "fmt " chunk (format 1, integer PCM)
// followed by one "data" chunk; every number is little-endian, as every player expects.
// The file is written under a temporary name beside the target and renamed over it only when
// it is complete, so a failed write leaves an earlier file of that name as it was.
// Pure file I/O: any thread.

#include <cstddef>
#include <string>

struct PcmFormat {
    unsigned sampleRate = 16000;
    unsigned channels = 1;
    unsigned bitsPerSample = 16;
};

// Writes the samples (bytes long, whole frames) to path. Returns 0, or the errno of the
// failure (EINVAL for a format without channels or with a sample size that is not 8, 16, 24
// or 32 bits, EFBIG for more sound than a wave file can hold); nothing is left under the
// temporary name.
int WritePcmWaveFile(const std::string& path, const PcmFormat& format, const void* samples,
                     size_t bytes);
