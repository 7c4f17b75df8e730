/*
 * Picks the recorder anew at each call, so an installed one takes effect at the next
 * GetAudioRecorder, while references handed out earlier stay as they were.
 */
#include "platform/audiorecorder.h"

#include <atomic>

#include "platform/alsarecorder.h"

namespace {

std::atomic<AudioRecorder*> gInstalledRecorder{nullptr};

}  // namespace

AudioRecorder& GetAudioRecorder() {
    if (AudioRecorder* installed = gInstalledRecorder.load()) return *installed;
    static AlsaRecorder* system = new AlsaRecorder(AlsaRecorder::kDefaultInput);
    return *system;
}

void SetAudioRecorder(AudioRecorder* recorder) { gInstalledRecorder.store(recorder); }
