/*
 * Computes a sine tone sample by sample in memory, with a ramp at each end, and hands it to
 * WritePcmWaveFile in that format's default settings.
 */
#include "platform/tonewave.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/wavefile.h"

int WriteToneWaveFile(const std::string& path, int hz, int ms) {
    if (hz < 20 || hz > 8000 || ms < 1 || ms > 10000) return EINVAL;
    PcmFormat format;
    // The limits on ms keep this in range: 10000 ms gives a product of 160,000,000, which an int
    // holds, and 1 ms still gives 16 samples.
    const int samples = static_cast<int>(format.sampleRate) * ms / 1000;
    const int fade = static_cast<int>(format.sampleRate) * 5 / 1000;
    std::vector<int16_t> wave(samples);
    const double step = 2.0 * M_PI * hz / format.sampleRate;
    for (int i = 0; i < samples; ++i) {
        double gain = 1.0;
        if (i < fade) gain = static_cast<double>(i) / fade;
        if (samples - 1 - i < fade) gain = static_cast<double>(samples - 1 - i) / fade;
        wave[i] = static_cast<int16_t>(std::lround(12000.0 * gain * std::sin(step * i)));
    }
    return WritePcmWaveFile(path, format, wave.data(), wave.size() * sizeof(int16_t));
}
