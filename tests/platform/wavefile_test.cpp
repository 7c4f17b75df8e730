/*
 * Writes small buffers with WritePcmWaveFile and compares the file, read back as raw bytes, with
 * values worked out by hand. The failure cases check the error code and that a file already at the
 * path keeps its content. Both decoders return uint32_t, so negative samples appear as their
 * unsigned bit patterns.
 */
#include "platform/wavefile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

uint32_t Little32(const std::string& bytes, size_t at) {
    // Each byte becomes unsigned before it is widened; a plain char of 0x80 or more could be
    // negative and would set all the higher bits.
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

uint32_t Little16(const std::string& bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

TEST(WaveFile, WritesTheCanonicalPcmHeaderAndTheSamples) {
    std::string path = testenv::WorkFolder() + "/tone.wav";
    std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32768};
    PcmFormat format;
    format.sampleRate = 16000;
    // The length is in bytes, not samples: five samples make 10, the data size expected below.
    ASSERT_EQ(WritePcmWaveFile(path, format, samples.data(), samples.size() * 2), 0);

    std::string file = testenv::ReadFile(path);
    ASSERT_EQ(file.size(), 44u + 10u);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(Little32(file, 4), file.size() - 8);
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Little32(file, 16), 16u);
    EXPECT_EQ(Little16(file, 20), 1u) << "integer PCM";
    EXPECT_EQ(Little16(file, 22), 1u) << "channels";
    EXPECT_EQ(Little32(file, 24), 16000u);
    EXPECT_EQ(Little32(file, 28), 32000u) << "bytes per second";
    EXPECT_EQ(Little16(file, 32), 2u) << "block align";
    EXPECT_EQ(Little16(file, 34), 16u);
    EXPECT_EQ(file.substr(36, 4), "data");
    EXPECT_EQ(Little32(file, 40), 10u);
    EXPECT_EQ(Little16(file, 44 + 2 * 3), 32767u);
    // -32768 is stored in two's complement as 00 80, which reads back unsigned as 0x8000.
    EXPECT_EQ(Little16(file, 44 + 2 * 4), 0x8000u);
    EXPECT_FALSE(testenv::FileExists(path + ".part"));
}

TEST(WaveFile, ATornLastFrameIsLeftOut) {
    std::string path = testenv::WorkFolder() + "/stereo.wav";
    PcmFormat format;
    format.channels = 2;
    // A stereo frame of 16-bit samples takes 4 bytes, so these 15 bytes are three whole frames and
    // 3 stray bytes; 12 must be written.
    std::vector<char> bytes(4 * 3 + 3, 'x');
    ASSERT_EQ(WritePcmWaveFile(path, format, bytes.data(), bytes.size()), 0);
    std::string file = testenv::ReadFile(path);
    EXPECT_EQ(Little32(file, 40), 12u);
    EXPECT_EQ(file.size(), 44u + 12u);
}

TEST(WaveFile, AFailedWriteLeavesTheEarlierFile) {
    std::string path = testenv::WorkFolder() + "/missing-folder/Q3.wav";
    PcmFormat format;
    int16_t sample = 7;
    EXPECT_EQ(WritePcmWaveFile(path, format, &sample, 2), ENOENT);

    std::string earlier = testenv::WorkFolder() + "/Q4.wav";
    ASSERT_TRUE(testenv::WriteFile(earlier, "earlier recording"));
    // This path can be written, so the refusal has to come from the sample width, and it must come
    // before the existing file is touched.
    format.bitsPerSample = 12;
    EXPECT_EQ(WritePcmWaveFile(earlier, format, &sample, 2), EINVAL);
    EXPECT_EQ(testenv::ReadFile(earlier), "earlier recording");
}

}  // namespace
