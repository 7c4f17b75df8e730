#pragma once

// The audio recorder over ALSA: captures 16-bit mono PCM from a capture device into memory
// and saves it as a wave file (platform/wavefile.h).
//
// Open opens the device without blocking (a busy or missing device fails at once with its
// error number, for example ENOENT when the system has no sound card) and sets it to 16-bit
// little-endian mono at the rate nearest kSampleRate the device offers. Record starts a
// capture thread that reads until the length is reached or Stop is called; an overrun is
// recovered and capturing goes on, any other capture error ends the capture and keeps the
// sound taken so far. At 16 kHz five minutes take about 9.6 MB of memory.
//
// ALSA's own diagnostics are not printed; the error numbers carry the failures.
// Threads: see audiorecorder.h. The destructor stops and closes every recording still open.

#include <map>
#include <memory>
#include <string>

#include "platform/audiorecorder.h"

class AlsaRecorder : public AudioRecorder {
  public:
    static constexpr unsigned kSampleRate = 16000;
    // The system's default capture input.
    static constexpr char kDefaultInput[] = "default";

    // pcmName is an ALSA device name: "default", "hw:1,0", "null" (endless silence) ...
    explicit AlsaRecorder(std::string pcmName);
    ~AlsaRecorder() override;
    AlsaRecorder(const AlsaRecorder&) = delete;
    AlsaRecorder& operator=(const AlsaRecorder&) = delete;

    int Open(int* device) override;
    int Record(int device, int maxMs) override;
    int Stop(int device) override;
    int Save(int device, const std::string& path) override;
    int Close(int device) override;

    // True while the recording's capture thread takes sound (it ends at its length, at Stop,
    // or on a capture error).
    bool IsCapturing(int device);

  private:
    struct Recording;
    Recording* Find(int device);

    std::string pcmName_;
    std::map<int, std::unique_ptr<Recording>> recordings_;
    int nextDevice_ = 1;
};
