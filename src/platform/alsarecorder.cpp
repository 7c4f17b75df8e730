/*
 * Records from an ALSA device into memory and writes the samples out as a wave file. Open makes a
 * Recording under a new number, Record starts a thread that runs Capture, and Stop, Save and Close
 * first end that thread through StopCapture. The atomic flags stop and capturing are how the two
 * threads signal each other, and joining the thread hands the samples back to the caller.
 */
#include "platform/alsarecorder.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/wavefile.h"

namespace {

constexpr snd_pcm_uframes_t kPieceFrames = 1600;
// How long the capture thread waits for sound before it looks at the stop flag again.
constexpr int kPollMs = 50;
// The most 16-bit mono frames a wave file can hold.
constexpr uint64_t kMaxWaveFrames = (UINT32_MAX - 44) / 2;

void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA gives failures as negative errno values, so -ENOENT becomes ENOENT; a result that is not
// negative becomes EIO, so a failure is never reported as 0.
int ErrorNumber(long alsaResult) { return alsaResult < 0 ? static_cast<int>(-alsaResult) : EIO; }

}  // namespace

struct AlsaRecorder::Recording {
    snd_pcm_t* pcm = nullptr;
    PcmFormat format;
    // Filled by the capture thread while it runs; read by the caller's thread only after the
    // thread has been joined.
    std::vector<int16_t> samples;
    std::thread capture;
    std::atomic<bool> stop{false};
    std::atomic<bool> capturing{false};
    int captureError = 0;

    // maxFrames limits the whole recording, not one take: samples from an earlier Record count
    // towards it, and new sound is appended behind them.
    void Capture(uint64_t maxFrames) {
        std::vector<int16_t> piece(kPieceFrames);
        while (!stop.load() && samples.size() < maxFrames) {
            // The last piece is cut to what is left: with 4000 frames allowed, full reads take
            // 1600, 1600 and 800.
            snd_pcm_uframes_t wanted = static_cast<snd_pcm_uframes_t>(
                std::min<uint64_t>(kPieceFrames, maxFrames - samples.size()));
            snd_pcm_sframes_t got = snd_pcm_readi(pcm, piece.data(), wanted);
            // The device is open in non-blocking mode, so -EAGAIN means no sound is ready; the
            // short wait keeps the thread from spinning and lets it notice stop.
            if (got == -EAGAIN) {
                snd_pcm_wait(pcm, kPollMs);
                continue;
            }
            if (got < 0) {
                // An overrun loses a little sound; the recording goes on.
                if (snd_pcm_recover(pcm, static_cast<int>(got), 1) == 0) continue;
                captureError = ErrorNumber(got);
                break;
            }
            samples.insert(samples.end(), piece.begin(), piece.begin() + got);
        }
        capturing.store(false);
    }

    // Does nothing when no thread was started or it was joined already, so Stop, Save and Close
    // may follow one another.
    void StopCapture() {
        if (!capture.joinable()) return;
        stop.store(true);
        capture.join();
    }
};

AlsaRecorder::AlsaRecorder(std::string pcmName) : pcmName_(std::move(pcmName)) {
    static std::once_flag quiet;
    std::call_once(quiet, [] { snd_lib_error_set_handler(SilentAlsaError); });
}

AlsaRecorder::~AlsaRecorder() {
    while (!recordings_.empty()) Close(recordings_.begin()->first);
}

AlsaRecorder::Recording* AlsaRecorder::Find(int device) {
    auto found = recordings_.find(device);
    return found == recordings_.end() ? nullptr : found->second.get();
}

int AlsaRecorder::Open(int* device) {
    auto recording = std::make_unique<Recording>();
    int rc =
        snd_pcm_open(&recording->pcm, pcmName_.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (rc < 0) return ErrorNumber(rc);

    snd_pcm_hw_params_t* params = nullptr;
    rc = snd_pcm_hw_params_malloc(&params);
    unsigned rate = kSampleRate;
    if (rc >= 0) rc = snd_pcm_hw_params_any(recording->pcm, params);
    if (rc >= 0) {
        rc = snd_pcm_hw_params_set_access(recording->pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED);
    }
    if (rc >= 0) rc = snd_pcm_hw_params_set_format(recording->pcm, params, SND_PCM_FORMAT_S16_LE);
    if (rc >= 0) rc = snd_pcm_hw_params_set_channels(recording->pcm, params, 1);
    // rate comes back as the rate really chosen; it goes into format below, so that the saved file
    // plays at the right speed.
    if (rc >= 0) rc = snd_pcm_hw_params_set_rate_near(recording->pcm, params, &rate, nullptr);
    if (rc >= 0) rc = snd_pcm_hw_params(recording->pcm, params);
    if (params != nullptr) snd_pcm_hw_params_free(params);
    if (rc < 0) {
        snd_pcm_close(recording->pcm);
        return ErrorNumber(rc);
    }
    recording->format.sampleRate = rate;
    recording->format.channels = 1;
    recording->format.bitsPerSample = 16;

    *device = nextDevice_++;
    recordings_[*device] = std::move(recording);
    return 0;
}

int AlsaRecorder::Record(int device, int maxMs) {
    Recording* recording = Find(device);
    if (recording == nullptr || maxMs <= 0) return EINVAL;
    // A capture that reached its length still has a thread to join, so Record gives EBUSY until
    // Stop or Save has joined it.
    if (recording->capture.joinable()) return EBUSY;
    int rc = snd_pcm_prepare(recording->pcm);
    if (rc >= 0) rc = snd_pcm_start(recording->pcm);
    if (rc < 0) return ErrorNumber(rc);
    // The product needs 64 bits: 300000 ms at 16000 Hz is 4800000000 before the division and
    // 4800000 frames after it.
    uint64_t maxFrames = static_cast<uint64_t>(maxMs) * recording->format.sampleRate / 1000;
    maxFrames = std::min(maxFrames, kMaxWaveFrames);
    // Both flags are set before the thread starts: stop may still be true from an earlier take,
    // and setting capturing later could overwrite the false that ends a short capture.
    recording->stop.store(false);
    recording->capturing.store(true);
    try {
        recording->capture = std::thread([recording, maxFrames] { recording->Capture(maxFrames); });
    } catch (const std::system_error& e) {
        recording->capturing.store(false);
        snd_pcm_drop(recording->pcm);
        return e.code().value() != 0 ? e.code().value() : EAGAIN;
    }
    return 0;
}

int AlsaRecorder::Stop(int device) {
    Recording* recording = Find(device);
    if (recording == nullptr) return EINVAL;
    recording->StopCapture();
    snd_pcm_drop(recording->pcm);
    return 0;
}

int AlsaRecorder::Save(int device, const std::string& path) {
    Recording* recording = Find(device);
    if (recording == nullptr) return EINVAL;
    recording->StopCapture();
    return WritePcmWaveFile(path, recording->format, recording->samples.data(),
                            recording->samples.size() * sizeof(int16_t));
}

int AlsaRecorder::Close(int device) {
    Recording* recording = Find(device);
    if (recording == nullptr) return EINVAL;
    // The thread uses the Recording and its pcm through a plain pointer, so it must be joined
    // before either goes away.
    recording->StopCapture();
    snd_pcm_close(recording->pcm);
    recordings_.erase(device);
    return 0;
}

bool AlsaRecorder::IsCapturing(int device) {
    Recording* recording = Find(device);
    return recording != nullptr && recording->capturing.load();
}
