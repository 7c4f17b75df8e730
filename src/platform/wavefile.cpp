/*
 * Checks the format, builds the 44-byte header in memory, then writes header and samples through
 * WriteAll to a side file that takes the target's name as the last step. The first error stops
 * further writing and is the one returned, after the side file is removed.
 */
#include "platform/wavefile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr size_t kHeaderBytes = 44;

void PutLittle16(unsigned char* at, uint32_t value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void PutLittle32(unsigned char* at, uint32_t value) {
    PutLittle16(at, value & 0xffff);
    PutLittle16(at + 2, value >> 16);
}

int WriteAll(int fd, const void* data, size_t length) {
    const char* next = static_cast<const char*>(data);
    while (length > 0) {
        ssize_t written = write(fd, next, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write may take only part of the data, so the next one starts where this one stopped.
        next += written;
        length -= static_cast<size_t>(written);
    }
    return 0;
}

}  // namespace

int WritePcmWaveFile(const std::string& path, const PcmFormat& format, const void* samples,
                     size_t bytes) {
    unsigned bits = format.bitsPerSample;
    if (format.channels == 0 || format.channels > 0xffff || format.sampleRate == 0 ||
        (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        return EINVAL;
    }
    // Bytes in one frame: 2 channels of 16 bits give 4, so 10 bytes of samples are cut to 8 below.
    uint32_t blockAlign = format.channels * (bits / 8);
    // The RIFF size below is a 32-bit field that counts header bytes too, so the samples must
    // leave room for them.
    if (bytes > std::numeric_limits<uint32_t>::max() - kHeaderBytes) return EFBIG;
    // Only whole frames are sound; a torn last frame would shift every channel after it.
    bytes -= bytes % blockAlign;

    unsigned char header[kHeaderBytes];
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 32000 bytes of samples give 32036.
    PutLittle32(header + 4, static_cast<uint32_t>(kHeaderBytes - 8 + bytes));
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLittle32(header + 16, 16);
    PutLittle16(header + 20, 1);
    PutLittle16(header + 22, format.channels);
    PutLittle32(header + 24, format.sampleRate);
    PutLittle32(header + 28, format.sampleRate * blockAlign);
    PutLittle16(header + 32, blockAlign);
    PutLittle16(header + 34, bits);
    std::memcpy(header + 36, "data", 4);
    PutLittle32(header + 40, static_cast<uint32_t>(bytes));

    std::string temporary = path + ".part";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    int rc = WriteAll(fd, header, sizeof header);
    if (rc == 0 && bytes > 0) rc = WriteAll(fd, samples, bytes);
    // The data must reach the disk before the rename, or a crash could leave the target name on an
    // incomplete file.
    if (rc == 0 && fsync(fd) != 0) rc = errno;
    // The descriptor is closed on failure too, but a close error never replaces an earlier one.
    if (close(fd) != 0 && rc == 0) rc = errno;
    if (rc == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) rc = errno;
    if (rc != 0) unlink(temporary.c_str());
    return rc;
}
