/*
 * Calls WriteToneWaveFile and judges it only by the error code it returns and the bytes it leaves
 * in the work folder. Two small decoders turn those bytes into header fields and samples by
 * shifting, so the result does not depend on the machine's byte order. They index without a bounds
 * check, which is why the file's size is asserted before the header is read.
 */
#include "platform/tonewave.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

uint32_t Le32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // Goes from the highest byte down, so the lowest offset ends up lowest: 80 3E 00 00 gives
    // 0x3E80, or 16000.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}
uint16_t Le16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

TEST(ToneWave, ABeepIsAPcmWaveOfTheToneFadedInAndOut) {
    const std::string path = testenv::WorkFolder() + "/beep.wav";
    ASSERT_EQ(0, WriteToneWaveFile(path, 1000, 500));
    const std::string file = testenv::ReadFile(path);
    ASSERT_GE(file.size(), 44u);
    EXPECT_EQ("RIFF", file.substr(0, 4));
    EXPECT_EQ(file.size() - 8, Le32(file, 4));
    EXPECT_EQ("WAVEfmt ", file.substr(8, 8));
    EXPECT_EQ(16u, Le32(file, 16));
    EXPECT_EQ(1, Le16(file, 20)) << "integer PCM";
    EXPECT_EQ(1, Le16(file, 22)) << "mono";
    EXPECT_EQ(16000u, Le32(file, 24));
    EXPECT_EQ(32000u, Le32(file, 28)) << "bytes a second";
    EXPECT_EQ(2, Le16(file, 32)) << "bytes a frame";
    EXPECT_EQ(16, Le16(file, 34));
    EXPECT_EQ("data", file.substr(36, 4));
    const uint32_t bytes = Le32(file, 40);
    EXPECT_EQ(16000u, bytes) << "500 ms of 16000 two-byte samples a second";
    ASSERT_EQ(44u + bytes, file.size());

    std::vector<int> samples;
    for (size_t at = 44; at < file.size(); at += 2)
        samples.push_back(static_cast<int16_t>(Le16(file, at)));
    // 1000 periods a second for half a second: 500 rising zero crossings.
    int rising = 0;
    int peak = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        // The first sample has no predecessor, so a period that starts there is not counted; the
        // tolerance of one below allows for that.
        if (samples[i - 1] < 0 && samples[i] >= 0) ++rising;
        peak = std::max(peak, std::abs(samples[i]));
    }
    EXPECT_NEAR(500, rising, 1);
    EXPECT_GT(peak, 10000) << "loud enough to hear";
    EXPECT_LT(peak, 32767) << "never clipped";
    // The 5 ms (80 samples) fades: silent at both ends, quieter at their start than at the
    // full level in the middle.
    EXPECT_EQ(0, samples.front());
    EXPECT_EQ(0, samples.back());
    int edge = 0;
    // Twenty samples hold a whole 16-sample period, so the loop meets a crest. They are a quarter
    // of the fade: a linear rise has reached 19/80 there, about 0.24 of full level, below the
    // third allowed.
    for (int i = 0; i < 20; ++i) edge = std::max(edge, std::abs(samples[i]));
    EXPECT_LT(edge, peak / 3);
}

TEST(ToneWave, WhatIsNoAudibleToneOrCannotBeWrittenIsRefused) {
    const std::string folder = testenv::WorkFolder();
    // The first four rows each lie one step outside a limit; the last is a valid tone, so only its
    // path can fail.
    const struct {
        const char* name;
        std::string path;
        int hz, ms, error;
    } cases[] = {
        {"too low", folder + "/low.wav", 19, 100, EINVAL},
        {"too high", folder + "/high.wav", 8001, 100, EINVAL},
        {"no time", folder + "/none.wav", 1000, 0, EINVAL},
        {"too long", folder + "/long.wav", 1000, 10001, EINVAL},
        {"no such folder", folder + "/missing/beep.wav", 1000, 100, ENOENT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error, WriteToneWaveFile(c.path, c.hz, c.ms)) << c.name;
        EXPECT_FALSE(testenv::FileExists(c.path)) << c.name;
    }
    // The edges of the range are tones.
    EXPECT_EQ(0, WriteToneWaveFile(folder + "/edge-low.wav", 20, 1));
    EXPECT_EQ(0, WriteToneWaveFile(folder + "/edge-high.wav", 8000, 10000));
}

}  // namespace
